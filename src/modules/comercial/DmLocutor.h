#pragma once

// The announcers who read live materials and programs; saving or deleting one needs the right
// "Comercial - Alterar Locutores". Names are unique ("Locutor já cadastrado!").

#include "core/CustomDM.h"

#include "base/Exceptions.h"

class TDmLocutor : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmLocutor(QObject *owner = nullptr);

    TQueryDataSet *cdsLocutores = nullptr;

    void OpenLookups() override;

    // Fills an announcer of the commercial schedule (TLocutor: SetCodigo, SetNome, SetSexo,
    // SetIgnorarChoque) from the current record; the announcer must be given.
    template <class TAnunciante> void CarregarLocutor(TAnunciante *L) const
    {
        ORBENTA_ASSERT_MSG(L, QStringLiteral("CarregarLocutor sem locutor"));
        L->SetCodigo(cdsLocutores->FieldByName(QStringLiteral("CODIGO")).AsString());
        L->SetNome(cdsLocutores->FieldByName(QStringLiteral("LOCUTOR")).AsString());
        L->SetSexo(cdsLocutores->FieldByName(QStringLiteral("SEXO")).AsString());
        L->SetIgnorarChoque(cdsLocutores->FieldByName(QStringLiteral("IGNORARCHOQUE")).AsString() == u"1");
    }
};
