#pragma once

// TRemoteDataSetProvider is how the client data sets reach the server's providers: records
// through AS_GetRecords of the data-set service (the WHERE text in OwnerData, the named
// parameters as a parameter packet), and the deltas of every data set of one save through one
// ApplyDeltas call.
//
// A save must reach the database exactly once. When the channel fails during ApplyDeltas
// (the connection dropped; nothing has been reconciled yet), the channel is taken down and the
// whole call is sent again, at most MaxSocketRetries times, under the SAME request id: a server
// that already applied it answers from the result it stored, so the changes are never stored
// twice. Any other failure propagates and leaves every change pending. When every repeat failed,
// the next save of exactly the same changes goes under that same id again, so a save whose
// answer was lost is never stored twice either.
//
//   TRemoteDataSetProvider provider(connection.message(), [&] { return &connection.channel(); });
//   ds.SetProvider(&provider);
//   ds.Open();

#include "data/DataSetProvider.h"

#include <QCborValue>

#include <functional>
#include <optional>

class TRpcChannel;
class TRpcMessage;

class TRemoteDataSetProvider : public IDataSetProvider
{
public:
    static constexpr int MaxSocketRetries = 3;
    // The title of the log entry of a dropped apply.
    static constexpr const char *SocketErrorTitle = "Erro de Socket no TClientConnection.InternalApplyCDS.";

    using ChannelGetter = std::function<TRpcChannel *()>;

    // The message and the channel's owner must outlive the provider; the getter is asked for the
    // active channel at every call, so a switch of host is followed.
    TRemoteDataSetProvider(TRpcMessage &message, ChannelGetter channel);
    TRemoteDataSetProvider(TRpcMessage &message, TRpcChannel &channel);

    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override;
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override;
    // AS_Execute of the data-set service: a command the provider declares, run once (a dropped
    // link is not repeated; the caller reads again to learn what the server kept).
    void Execute(const QString &provider, const QString &command, TParams &params) override;

    // Attempts made by the last ApplyDeltas (1 when nothing failed).
    int LastAttempts() const { return m_lastAttempts; }

    // Owner data between the data sets' variants and the wire.
    static QCborValue OwnerDataToCbor(const TVariant &value);
    static TVariant OwnerDataFromCbor(const QCborValue &value);

private:
    TRpcChannel &channel() const;

    // The last save that got no answer after every repeat.
    struct Unanswered
    {
        quint64 requestId;
        QByteArray fingerprint; // the request's bytes
    };

    TRpcMessage &m_message;
    ChannelGetter m_channel;
    int m_lastAttempts = 0;
    std::optional<Unanswered> m_unanswered;
};
