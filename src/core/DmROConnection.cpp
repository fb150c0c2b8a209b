/*
 * Gives each product service its own data-set provider while all of them share one client
 * connection. A read builds a short-lived proxy on the connection's message, so the data-set call
 * goes out under the service's name; a save skips that proxy and hands the deltas to the
 * connection's remote server. The module holds the five providers by value, passes a channel to
 * them together, and registers itself as the current module for as long as it lives.
 */
#include "DmROConnection.h"

#include "ClientConnection.h"

#include "remote/LibROProxies.h"

#include <QPointer>

namespace {

// The product library's data-set operations under the name of one of its services.
class TProductAppServerProxy : public TAppServer_Proxy
{
public:
    TProductAppServerProxy(TRpcMessage &message, TRpcChannel &channel, QString service)
        : TAppServer_Proxy(message, channel, QStringLiteral("NevraLibrary")), m_service(std::move(service))
    {}
    QString interfaceName() const override { return m_service; }

private:
    QString m_service;
};

QPointer<TDmROConnection> &currentDmROConnection()
{
    // A QPointer turns null by itself when its object is destroyed, so callers get null and not a
    // dangling pointer.
    static QPointer<TDmROConnection> module;
    return module;
}

} // namespace

TRODataSnapConnection::TRODataSnapConnection(TClientConnection &connection, QString serviceName)
    : m_connection(connection), m_serviceName(std::move(serviceName))
{}

TRpcChannel &TRODataSnapConnection::Channel() const
{
    // Resolved at each call and not stored: while no channel is set, reads follow whatever channel
    // the connection has at that moment.
    return m_channel ? *m_channel : m_connection.Channel();
}

QByteArray TRODataSnapConnection::GetRecords(const QString &provider, const TParams &params, const QString &ownerData)
{
    TProductAppServerProxy service(m_connection.Message(), Channel(), m_serviceName);
    qint32 recsOut = 0;
    QByteArray paramPacket = params.encode();
    QString owner = ownerData;
    // -1: every record; 1: with the metadata.
    return service.AS_GetRecords(provider, -1, recsOut, 1, QString(), paramPacket, owner);
}

std::vector<TProviderUpdateResult> TRODataSnapConnection::ApplyDeltas(const std::vector<TProviderDelta> &deltas,
                                                                      int maxErrors)
{
    return m_connection.RemoteServer().ApplyDeltas(deltas, maxErrors);
}

TDmROConnection::TDmROConnection(TClientConnection &connection, QObject *owner)
    : QObject(owner), RODataSnapAdmin(connection, QStringLiteral("AdminService")),
      RODataSnapComercial(connection, QStringLiteral("ComercialService")),
      RODataSnapFinanceiro(connection, QStringLiteral("FinanceiroService")),
      RODataSnapMusical(connection, QStringLiteral("MusicalService")),
      RODataSnapOuvintes(connection, QStringLiteral("OuvintesService"))
{
    setObjectName(QStringLiteral("DmROConnection"));
    currentDmROConnection() = this;
}

TDmROConnection::~TDmROConnection()
{
    // A newer module may already have taken the place: with A made and then B, destroying A must
    // leave B current.
    if (currentDmROConnection() == this)
        currentDmROConnection() = nullptr;
}

TDmROConnection *TDmROConnection::Current()
{
    return currentDmROConnection();
}

void TDmROConnection::SetChannel(TRpcChannel *channel)
{
    for (TRODataSnapConnection *c :
         {&RODataSnapAdmin, &RODataSnapComercial, &RODataSnapFinanceiro, &RODataSnapMusical, &RODataSnapOuvintes})
        c->SetChannel(channel);
}

#include "moc_DmROConnection.cpp"
