/*
 * Carries the data sets' reads, commands and saves to the server through service proxies that
 * share one message object. Each call asks the getter for the current channel, and a missing one
 * raises before anything is sent. ApplyDeltas is the only call repeated here: it pins one request
 * id for all its attempts and, when it gives up without an answer, remembers that id with the
 * request's bytes for the next save. That memory and the pinned message are shared state without a
 * lock, so calls on one provider must not overlap.
 */
#include "RemoteDataSetProvider.h"

#include "Logging.h"

#include "remote/LibROProxies.h"
#include "rpc/RpcChannel.h"
#include "rpc/RpcErrors.h"

namespace {

// AS_GetRecords: every record, with the field definitions.
constexpr qint32 AllRecords = -1;
constexpr qint32 grMetaData = 1;

// Pins a request id on the message for the calls made while it lives.
class TPinnedRequestId
{
public:
    TPinnedRequestId(TRpcMessage &message, quint64 id) : m_message(message) { m_message.pinRequestId(id); }
    // Releases the pin with id 0 also when the save raises; otherwise later calls on the message
    // would go out under the save's id.
    ~TPinnedRequestId() { m_message.pinRequestId(0); }
    TPinnedRequestId(const TPinnedRequestId &) = delete;
    TPinnedRequestId &operator=(const TPinnedRequestId &) = delete;

private:
    TRpcMessage &m_message;
};

} // namespace

TRemoteDataSetProvider::TRemoteDataSetProvider(TRpcMessage &message, ChannelGetter channel)
    : m_message(message), m_channel(std::move(channel))
{}

TRemoteDataSetProvider::TRemoteDataSetProvider(TRpcMessage &message, TRpcChannel &channel)
    : TRemoteDataSetProvider(message, [&channel] { return &channel; })
{}

TRpcChannel &TRemoteDataSetProvider::channel() const
{
    // An empty getter and a null result end alike in the exception, so callers can use the
    // reference unchecked.
    TRpcChannel *c = m_channel ? m_channel() : nullptr;
    if (!c)
        throw EError(QStringLiteral("Sem conexão com o servidor."));
    return *c;
}

QCborValue TRemoteDataSetProvider::OwnerDataToCbor(const TVariant &value)
{
    // Unassigned and Null stay distinct on the wire, as undefined and null. The trip back does not
    // restore each kind: a DateTime travels as a double, and a Currency as text.
    switch (value.kind()) {
    case TVariant::Kind::Unassigned: return QCborValue(QCborSimpleType::Undefined);
    case TVariant::Kind::Null: return QCborValue(QCborValue::Null);
    case TVariant::Kind::Bool: return QCborValue(value.toBool());
    case TVariant::Kind::Int: return QCborValue(qint64(value.toInt()));
    case TVariant::Kind::Float:
    case TVariant::Kind::DateTime: return QCborValue(value.toDouble());
    case TVariant::Kind::Bytes: return QCborValue(value.toBytes());
    case TVariant::Kind::Currency:
    case TVariant::Kind::String: break;
    }
    return QCborValue(value.toString());
}

TVariant TRemoteDataSetProvider::OwnerDataFromCbor(const QCborValue &value)
{
    if (value.isUndefined() || value.isInvalid())
        return TVariant();
    if (value.isNull())
        return TVariant::null();
    if (value.isBool())
        return TVariant(value.toBool());
    if (value.isInteger())
        return TVariant(std::int64_t(value.toInteger()));
    if (value.isDouble())
        return TVariant(value.toDouble());
    if (value.isByteArray())
        return TVariant(value.toByteArray());
    // What is left is read as text; a CBOR value that is not a string, such as an array, gives an
    // empty string.
    return TVariant(value.toString());
}

QByteArray TRemoteDataSetProvider::GetRecords(const QString &provider, const TParams &params, const QString &ownerData)
{
    TRpcChannel &c = channel();
    TDataSnapService_Proxy service(m_message, c);
    qint32 recsOut = 0;
    QByteArray paramPacket = params.encode();
    QString owner = ownerData;
    return service.AS_GetRecords(provider, AllRecords, recsOut, grMetaData, QString(), paramPacket, owner);
}

void TRemoteDataSetProvider::Execute(const QString &provider, const QString &command, TParams &params)
{
    TDataSnapService_Proxy service(m_message, channel());
    QByteArray packet = params.encode();
    QString owner;
    service.AS_Execute(provider, command, packet, owner);
    // The packet carries the parameters out and the answer back, so an empty answer clears them.
    // If the call raises, params keeps its old contents.
    params = packet.isEmpty() ? TParams() : TParams::decode(packet);
}

std::vector<TProviderUpdateResult> TRemoteDataSetProvider::ApplyDeltas(const std::vector<TProviderDelta> &deltas,
                                                                       int maxErrors)
{
    TDeltaArray request;
    for (const TProviderDelta &d : deltas) {
        TDeltaToApply *item = request.Add();
        item->Provider = d.provider;
        item->Delta = d.delta;
        item->OwnerData = OwnerDataToCbor(d.ownerData);
    }

    // Fetched once, so every repeat and the reconnecting below work on the same channel.
    TRpcChannel &c = channel();
    // The same changes as a save whose answer never came keep that save's id: the server may
    // have stored them, and then answers from its result instead of storing them twice.
    const QByteArray fingerprint = QCborValue(request.toCbor()).toCbor() + QByteArray::number(maxErrors);
    // If a save under id 7 got no answer, sending the same deltas with the same maxErrors uses 7
    // again. A change in either alters the fingerprint and reserves a new id.
    const quint64 id =
        m_unanswered && m_unanswered->fingerprint == fingerprint ? m_unanswered->requestId : c.reserveRequestId();
    const TPinnedRequestId pinned(m_message, id);
    TUpdateResultArray answer;
    // The loop counter is the member itself, so LastAttempts is right also when the save raises.
    for (m_lastAttempts = 1;; ++m_lastAttempts) {
        try {
            TDataSnapService_Proxy service(m_message, c);
            answer = service.ApplyDeltas(request, maxErrors);
            // An answer arrived, so the remembered id is dropped and an identical later save
            // counts as a new one.
            m_unanswered.reset();
            break;
        } catch (const ERpcTimeout &) {
            // The server may still be applying: repeating now would race with it. A later save
            // of the same changes keeps this id, so it is answered from what the server stored.
            m_unanswered = Unanswered{id, fingerprint};
            throw;
        } catch (const ERpcChannelError &e) {
            TLog::Instance().LogException(QString::fromLatin1(SocketErrorTitle), e);
            // Down and up again: the next call connects anew, also after giving up.
            c.deactivate();
            c.activate();
            // With MaxSocketRetries at 3, failures 1 to 3 loop again and the fourth raises, so the
            // request is sent at most four times.
            if (m_lastAttempts > MaxSocketRetries) {
                m_unanswered = Unanswered{id, fingerprint};
                throw;
            }
        }
    }

    std::vector<TProviderUpdateResult> results;
    results.reserve(std::size_t(answer.Count()));
    for (auto e = answer.GetEnumerator(); e.MoveNext();) {
        const TUpdateResult *r = e.Current();
        // A null entry raises instead of being skipped, so the caller never takes a shortened list
        // for the full result.
        if (!r)
            throw EError(QStringLiteral("Resposta incompleta do servidor ao gravar."));
        results.push_back({r->Data, r->ProviderName, r->ErrorCount, OwnerDataFromCbor(r->OwnerData)});
    }
    return results;
}
