/*
 * Describes the announcer dataset, with the defaults of a new record and a check of the user's
 * right before a post or delete. Duplicate names are not searched for here: the database
 * constraint rejects them, and only its message is replaced.
 */
#include "DmLocutor.h"

#include "ComercialDireitos.h"

#include "base/Guid.h"

TDmLocutor::TDmLocutor(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmLocutor"));
    cdsLocutores = &AddDataSet(QStringLiteral("cdsLocutores"), QStringLiteral("DSPLocutor"));
    TQueryDataSet &ds = *cdsLocutores;
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("LOCUTOR"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nome"));
    ds.AddField(QStringLiteral("IGNORARCHOQUE"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Ignorar Choque"));
    ds.AddField(QStringLiteral("SEXO"), TFieldType::ftFixedChar, 1)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Sexo"));
    ds.AddField(QStringLiteral("SAGAX_ID"), TFieldType::ftInteger).SetVisible(false);
    ds.AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Ativo"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    // A look-up lists the announcers by name.
    ds.setProperty("camposLookup", QStringList{QStringLiteral("LOCUTOR")});
    // The key is the constraint's name in the database; if that is renamed, this text no longer
    // appears.
    ds.AddErrorMessage(QStringLiteral("UNQ_LOCUTORES_LOCUTOR"), QStringLiteral("Locutor já cadastrado!"));
    // LOCUTOR is required and gets no default, so a new record cannot be posted until a name is
    // entered.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("IGNORARCHOQUE")).SetAsString(QStringLiteral("0"));
    };
    const auto exigirDireito = [](TDataSet &) { ComercialExigirDireito(ComercialDireitos::AlterarLocutores); };
    ds.BeforePost = exigirDireito;
    ds.BeforeDelete = exigirDireito;
    SetDataSet(cdsLocutores);
}

void TDmLocutor::OpenLookups()
{
    // An open set keeps its rows and position.
    if (!cdsLocutores->Active())
        cdsLocutores->Open();
}
