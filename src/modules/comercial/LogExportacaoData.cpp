/*
 * Reads and writes the export log through one dataset, cds. Abrir loads the rows of a schedule day
 * after DiaArmazenado accepts its age, while Adicionar empties the dataset and sends a single new
 * row. The company, the user and the export time come from the new-record handler, so Adicionar
 * fills in only the key, the day and the text.
 */
#include "LogExportacaoData.h"

#include "core/ParamManager.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Guid.h"

TDmLogExportacao::TDmLogExportacao(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmLogExportacao"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspLogExportacao"));
    TQueryDataSet &ds = *cds;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("USUARIO_ID"), TFieldType::ftFixedChar, 38)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Usuário"));
    ds.AddField(QStringLiteral("DATA_HORA"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Exportada em"));
    ds.AddField(QStringLiteral("DATA_PROGRAMACAO"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Programação"));
    ds.AddField(QStringLiteral("NOMECOMPLETO"), TFieldType::ftString, 50)
        .SetDisplayLabel(QStringLiteral("Exportada por"))
        .SetReadOnly(true);
    ds.AddField(QStringLiteral("LOG"), TFieldType::ftMemo).SetDisplayLabel(QStringLiteral("Log"));
    ds.SetPKField(QStringLiteral("ID"));
    ds.OnNewRecord = [this](TDataSet &d) {
        const TParamManager &params = GetParamManager();
        d.FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(params.CompanyID());
        // The server writes the session's user where none is known here.
        if (!params.UserID().isEmpty())
            d.FieldByName(QStringLiteral("USUARIO_ID")).SetAsString(params.UserID());
        d.FieldByName(QStringLiteral("DATA_HORA")).SetAsDateTime(TDateTime::fromDateTime(agora()));
    };
    SetDataSet(cds);
}

// Only the date of the limit counts, not its hour. With no clock change in between, 2026-12-15
// 10:00 less 2160 hours is 2026-09-16 10:00, so 2026-09-16 is accepted and 2026-09-15 refused.
bool TDmLogExportacao::DiaArmazenado(const QDate &dataProgramacao, const QDateTime &agora)
{
    return !(dataProgramacao < agora.addSecs(-2160LL * 3600).date());
}

void TDmLogExportacao::Abrir(const QDate &dataProgramacao)
{
    if (!DiaArmazenado(dataProgramacao, agora()))
        throw EValidationError(QStringLiteral("O sistema só armazena os registros dos últimos 90 dias."));
    // Both ways out call EnableControls once, so a failed opening does not leave the bound views
    // frozen.
    cds->DisableControls();
    try {
        cds->Close();
        cds->ClearConditions();
        cds->AddCondition(cds->FieldByName(QStringLiteral("DATA_PROGRAMACAO")), qcEqual,
                          TVariant(TDateTime::fromDate(dataProgramacao)));
        cds->Open();
    } catch (...) {
        cds->EnableControls();
        throw;
    }
    cds->EnableControls();
}

void TDmLogExportacao::Adicionar(const QDate &dataProgramacao, const QString &log)
{
    if (cds->Active())
        cds->Close();
    // Starting from an empty dataset makes the new row the only one sent; rows loaded by Abrir are
    // gone afterwards.
    cds->OpenEmpty();
    cds->Append();
    cds->FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
    cds->FieldByName(QStringLiteral("DATA_PROGRAMACAO")).SetAsDateTime(TDateTime::fromDate(dataProgramacao));
    cds->FieldByName(QStringLiteral("LOG")).SetAsString(log);
    cds->Post();
    ApplyUpdates(0);
}

#include "moc_LogExportacaoData.cpp"
