/*
 * Keeps the filler rows and the themes in use as two client datasets, and turns the rows into
 * plain values for other code. The constructor lays out the fields, the key, the check of the
 * period and the refresh of the themes after a post. CarregarCalhaus remembers a day and reopens
 * the rows; Calhaus later walks them and applies that day, so the load has to come first.
 * Reproduzir works on the dataset's current row instead, through a player it makes when first
 * needed.
 */
#include "CalhauData.h"

#include "MaterialData.h"

#include "ui/main/IntegracaoFactory.h"

#include "audio/ArquivoPlayer.h"
#include "core/CampoDuracao.h"
#include "core/TimeFormat.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Guid.h"

namespace {

// Drops the time of day, so that a period's limits compare as whole days: an end stored as 10 May
// 15:00 still covers all of 10 May. A null field stays an open limit.
std::optional<QDate> calhauData(const TField &f)
{
    if (f.IsNull())
        return std::nullopt;
    return f.AsDateTime().date();
}

} // namespace

// With a start of 10 May and no end, 9 May fails, while 10 May and every later day pass.
bool TCalhau::ValidoEm(const QDate &dia) const
{
    return (!DataInicio || *DataInicio <= dia) && (!DataFim || *DataFim >= dia);
}

TDmCalhau::TDmCalhau(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmCalhau"));
    cdsCalhau = &AddDataSet(QStringLiteral("cdsCalhau"), QStringLiteral("dspCalhau"));
    TQueryDataSet &ds = *cdsCalhau;
    ds.AddField(QStringLiteral("CALHAU_ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("MATERIAL_ID"), TFieldType::ftFixedChar, 38).SetRequired(true).SetVisible(false);
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("CLIENTE_ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetReadOnly(true);
    ds.AddField(QStringLiteral("CLIENTE_NOMEFANTASIA"), TFieldType::ftString, 50)
        .SetDisplayLabel(QStringLiteral("Cliente"));
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Material"));
    ds.AddField(QStringLiteral("TEMA"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Tema"));
    ds.AddField(QStringLiteral("DATA_INICIO"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Data Início"));
    ds.AddField(QStringLiteral("DATA_FIM"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Data Fim"));
    ds.AddField(QStringLiteral("FORMATO_DESCRICAO"), TFieldType::ftString, 50)
        .SetDisplayLabel(QStringLiteral("Formato"));
    TField &tempo =
        ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Tempo"));
    MarcarDuracao(tempo);
    // The caption depends on the playout integration in use, so it is asked of the factory and not
    // fixed here.
    ds.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftString, 50)
        .SetDisplayLabel(GetIntegracaoFactory().DisplayLabelCampoArquivo());
    ds.AddField(QStringLiteral("CADASTRADO_EM"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Cadastrado em"));
    ds.AddField(QStringLiteral("LOCUTOR_NOME"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Locutor"));
    ds.AddField(QStringLiteral("DATAHORA"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Gravado em"));
    ds.SetPKField(QStringLiteral("CALHAU_ID"));
    // Ties the name of the unique constraint to the text the user reads when a material is used
    // twice as a filler.
    ds.AddErrorMessage(QStringLiteral("UNQ_CALHAU_MATERIAL_ID_EMPRESA_ID"),
                       QStringLiteral("Material já utilizado como calhau!"));
    // The key is made as soon as the row is inserted, so a new filler has its identity before it
    // is posted.
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("CALHAU_ID")).SetAsString(Guid::create()); };
    // Throwing here stops the post. A missing limit skips the check, and a start and an end on the
    // same day pass whatever their times.
    ds.BeforePost = [](TDataSet &d) {
        const auto inicio = calhauData(d.FieldByName(QStringLiteral("DATA_INICIO")));
        const auto fim = calhauData(d.FieldByName(QStringLiteral("DATA_FIM")));
        if (fim && inicio && *inicio > *fim)
            throw EValidationError(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
    };
    cdsTemasCalhau = &AddDataSet(QStringLiteral("cdsTemasCalhau"), QStringLiteral("dspTemasCalhau"));
    cdsTemasCalhau->AddField(QStringLiteral("TEMA"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Tema"));
    // The themes follow the filler rows.
    ds.AfterPost = [this](TDataSet &) {
        // A list that is still closed needs no refresh, as OpenLookups will read it when it opens
        // it.
        if (cdsTemasCalhau->Active())
            cdsTemasCalhau->ReOpen();
    };
    SetDataSet(cdsCalhau);
}

// Defined here because the header only forward-declares TArquivoPlayer, and the unique_ptr needs
// the complete type to delete it.
TDmCalhau::~TDmCalhau() = default;

void TDmCalhau::Reproduzir()
{
    if (!cdsCalhau->Active() || cdsCalhau->IsEmpty())
        return;
    // Later calls reuse this player, which lives until the data module is destroyed.
    if (!FAudio)
        FAudio = GetIntegracaoFactory().CriarArquivoPlayer();
    TDmMaterial::ReproduzirArquivo(*FAudio, cdsCalhau->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed());
}

void TDmCalhau::OpenLookups()
{
    if (!cdsTemasCalhau->Active())
        cdsTemasCalhau->Open();
}

void TDmCalhau::CarregarCalhaus(const QDate &dia)
{
    // The day is only remembered, not passed to the dataset: Calhaus does the filtering. An
    // invalid QDate turns the filter off.
    m_dia = dia;
    // Closing first forces a new read of the rows.
    if (cdsCalhau->Active())
        cdsCalhau->Close();
    cdsCalhau->Open();
}

std::vector<TCalhau> TDmCalhau::Calhaus() const
{
    std::vector<TCalhau> lista;
    TQueryDataSet &ds = *cdsCalhau;
    if (!ds.Active())
        return lista;
    // The const of the method does not reach the dataset behind the pointer: this walk moves the
    // shared cursor and ends after the last row, so place it again before using the current row.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TCalhau c;
        // Ids come from fixed-width fields and are trimmed, so that they compare equal to ids
        // without padding.
        c.MaterialID = ds.FieldByName(QStringLiteral("MATERIAL_ID")).AsString().trimmed();
        c.Descricao = ds.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        c.Tempo = ds.FieldByName(QStringLiteral("TEMPO")).AsInteger();
        c.ClienteID = ds.FieldByName(QStringLiteral("CLIENTE_ID")).AsString().trimmed();
        c.Cliente = ds.FieldByName(QStringLiteral("CLIENTE_NOMEFANTASIA")).AsString();
        c.Tema = ds.FieldByName(QStringLiteral("TEMA")).AsString();
        c.Arquivo = ds.FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed();
        c.DataInicio = calhauData(ds.FieldByName(QStringLiteral("DATA_INICIO")));
        c.DataFim = calhauData(ds.FieldByName(QStringLiteral("DATA_FIM")));
        // Without a valid day every row is taken, as when the dataset was opened by other means
        // than CarregarCalhaus.
        if (!m_dia.isValid() || c.ValidoEm(m_dia))
            lista.push_back(std::move(c));
    }
    return lista;
}

#include "moc_CalhauData.cpp"
