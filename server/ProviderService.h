#pragma once

// The data-set operations every service of both libraries carries (AS_GetRecords, AS_RowRequest,
// AS_GetParams, AS_DataRequest, AS_GetProviderNames, AS_ApplyUpdates, AS_Execute of the
// providers' named commands) and
// DataSnapService.ApplyDeltas, over the declared providers.
//
// Reads run the provider's query with its fixed scope, the session's values for the session
// parameters and the client's WHERE text parsed by TConditionParser. ApplyDeltas writes every
// data set of one call in one transaction, in order, all or nothing: updates and deletes match
// the key and the old values, rights and scope are checked per row, database errors come back
// in the texts the client reconciles, and an answer is stored with the changes so a repeated
// request id gets it again without a second apply. After the commit every connected client
// hears RefreshDataTable(provider, sender).
//
//   TProviderService providers(context, registry);
//   auto page = providers.getRecords(clientId, "dspEmpresas", params, "(#NOME# LIKE '%FM%')");

#include "Providers.h"

#include "data/Params.h"

#include <QByteArray>
#include <QCborValue>
#include <QDateTime>
#include <QString>

#include <vector>

class TServerContext;

struct TRecordsAnswer
{
    QByteArray packet;
    int recordCount = 0;
};

struct TApplyEntry
{
    QString provider;
    QByteArray delta;
    QCborValue ownerData;
};

struct TApplyResult
{
    QByteArray data; // TReconcilePacket
    QString providerName;
    int errorCount = 0;
    QCborValue ownerData;
};

class TProviderService
{
public:
    // The texts the client's reconcile recognises.
    static inline const QString RecordChangedText = QStringLiteral("Record not found or changed by another user");

    TProviderService(TServerContext &context, const TProviderRegistry &registry);

    // A date-time as the database hands it back: a QDateTime, or its text (ISO with milliseconds,
    // or "yyyy-MM-dd HH:mm:ss"); an invalid QDateTime for anything else.
    static QDateTime readDateTime(const QVariant &v);

    // count < 0: every record.
    TRecordsAnswer getRecords(const QString &clientId, const QString &provider, const TParams &params,
                              const QString &where, int count = -1);
    QByteArray getParams(const QString &clientId, const QString &provider);
    // A provider's answer to a free-form data request: none of ours handles one, so the answer
    // is empty (a null packet), as for a provider without a data-request handler.
    QByteArray dataRequest(const QString &clientId, const QString &provider);
    QStringList getProviderNames(const QString &clientId);
    // requestId 0: not repeatable (no stored answer).
    std::vector<TApplyResult> applyDeltas(const QString &clientId, quint64 requestId,
                                          const std::vector<TApplyEntry> &entries, int maxErrors);
    // Runs the provider's command named by commandText with the given parameters, which come
    // back with the values the command set. Anything not declared is refused and logged.
    void execute(const QString &clientId, const QString &provider, const QString &commandText, TParams &params);

    static QByteArray encodeResults(const std::vector<TApplyResult> &results);
    static std::vector<TApplyResult> decodeResults(const QByteArray &bytes);

private:
    const TProviderDef &requireProvider(const QString &name) const;

    TServerContext &m_context;
    const TProviderRegistry &m_registry;
};
