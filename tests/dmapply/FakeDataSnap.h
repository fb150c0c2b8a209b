#pragma once

// A small DataSnapService on an in-process TRpcServer: tables in memory by provider, one
// transaction per ApplyDeltas (all data sets or none), the error texts a database gives (unique
// key, foreign key, changed by another user, server validation), and the result of each request
// id stored so that a repeat is answered without applying again. It can drop the client's
// channel right after applying, before its answer leaves.

#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/Delta.h"
#include "data/Params.h"
#include "remote/DeclaredService.h"
#include "remote/LibRO.h"
#include "rpc/RpcChannel.h"
#include "rpc/RpcServer.h"

#include <QMutex>

#include <atomic>
#include <map>

class TFakeDataSnap
{
public:
    struct Table
    {
        TFieldDefs defs;
        std::vector<std::vector<TVariant>> rows; // column 0 is the key
    };

    TRpcServer server;
    std::map<QString, Table> tables; // by provider name
    std::atomic<int> applyCalls{0}; // ApplyDeltas requests received
    std::atomic<int> applied{0}; // transactions committed
    std::atomic<int> getRecordsCalls{0};
    QString lastOwnerData;
    TParams lastParams;
    std::vector<quint64> requestIds; // of every ApplyDeltas received
    // Drops the connection of this many ApplyDeltas calls (new or repeated) before answering.
    std::atomic<int> dropAfterCommit{0};
    // Makes every ApplyDeltas take this long before it starts (a busy server).
    std::atomic<int> applyDelayMs{0};
    TRpcChannel *clientChannel = nullptr;

    TFakeDataSnap();

    static TFieldDef def(const char *name, TFieldType type, int size = 0);
    int rowCount(const QString &provider) const;
    TVariant value(const QString &provider, const QString &key, const QString &field) const;

private:
    void getRecords(TRpcCall &call);
    void applyDeltas(TRpcCall &call);
    void dropIfAsked(QMutexLocker<QMutex> &lock);
    // Applies one delta to the working copy; the refused records' errors are returned.
    std::vector<TReconcileError> apply(std::map<QString, Table> &work, const QString &provider, const TDelta &delta);

    mutable QMutex m_mutex;
    std::map<std::pair<QString, quint64>, QCborValue> m_results; // (client id, request id)
};
