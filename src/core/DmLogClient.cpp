/*
 * Defines the log's data set and adds entries to it on the client. InserirLog fills and posts one
 * row, taking the user and the time from replaceable functions; sending it is left to the caller,
 * who can so gather several rows and apply them together.
 */
#include "DmLogClient.h"

#include "ParamManager.h"

// The user is kept as a function and asked at each insertion, so a login after construction is
// still seen.
TDmLogClient::TDmLogClient(IDataSetProvider *provider, QObject *owner)
    : TCustomDM(owner), cdsLog(this), UsuarioAtual([] { return GetParamManager().UserID(); })
{
    cdsLog.SetProvider(provider);
    AddDataSet(cdsLog, QStringLiteral("cdsLog"), QStringLiteral("dspLog"));
    cdsLog.AddField(QStringLiteral("LOG_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    cdsLog.AddField(QStringLiteral("PESSOA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    cdsLog.AddField(QStringLiteral("DATA_HORA"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Data"));
    cdsLog.AddField(QStringLiteral("PESSOA_NOME"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Pessoa"));
    cdsLog.AddField(QStringLiteral("LOG_ACAO"), TFieldType::ftString, 30)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Ação"));
    cdsLog.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftMemo)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    cdsLog.AddField(QStringLiteral("DIAS_PARA_EXCLUSAO"), TFieldType::ftInteger).SetVisible(false);
    cdsLog.SetPKField(QStringLiteral("LOG_ID"));
    // DATA_HORA is named twice, as the index's field and as its descending field, which puts the
    // newest entry first.
    cdsLog.AddIndex(QStringLiteral("cdsLogIndexDATA_HORA"), QStringLiteral("DATA_HORA"), 0,
                    QStringLiteral("DATA_HORA"));
    cdsLog.SetIndexName(QStringLiteral("cdsLogIndexDATA_HORA"));
    SetDataSet(&cdsLog);
}

void TDmLogClient::InserirLog(const QString &ID, const QString &Mensagem, int DiasParaExclusao)
{
    // Adding an entry needs none of the existing ones, so a closed log is opened without rows. One
    // already open keeps its rows.
    if (!cdsLog.Active())
        cdsLog.OpenEmpty();
    cdsLog.Append();
    // LOG_ID is the primary key, so the caller must pass a new ID for each entry.
    cdsLog.FieldByName(QStringLiteral("LOG_ID")).SetAsString(ID);
    cdsLog.FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(UsuarioAtual());
    cdsLog.FieldByName(QStringLiteral("DATA_HORA")).SetAsDateTime(Agora());
    cdsLog.FieldByName(QStringLiteral("LOG_ACAO")).SetAsString(QStringLiteral("Personalizada"));
    cdsLog.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(Mensagem);
    // Only -1 leaves the field unset; 0 is stored as a number.
    if (DiasParaExclusao != -1)
        cdsLog.FieldByName(QStringLiteral("DIAS_PARA_EXCLUSAO")).SetAsInteger(DiasParaExclusao);
    cdsLog.Post();
}

#include "moc_DmLogClient.cpp"
