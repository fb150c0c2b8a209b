#pragma once

// Carries table-change events between the servers of one PostgreSQL database, so that a client
// of one server hears the changes committed through another. Each committed change goes out as
// a NOTIFY on the database's channel; every server LISTENs on it on a connection of its own and
// announces what the others sent to its own sessions. A server skips its own notifications
// (they come back to it too): it already announced them at the commit.
//
//   TChangeRelay relay(db, context, registry);        // PostgreSQL only
//   context.setChangeRelay([&](auto &p, auto &s) { relay.send(p, s); });

#include <QByteArray>
#include <QObject>
#include <QSqlDriver>
#include <QString>
#include <QTimer>

#include <optional>

class TDatabase;
class TProviderRegistry;
class TServerContext;

struct TRelayedChange
{
    QString serverId;
    QString provider;
    QString senderId;
};

class TChangeRelay : public QObject
{
    Q_OBJECT

public:
    // Starts listening at once; a database that does not answer is retried by a timer, and
    // the server serves meanwhile (its clients only miss the other servers' changes).
    TChangeRelay(TDatabase &db, TServerContext &context, const TProviderRegistry &registry, QObject *parent = nullptr);
    ~TChangeRelay() override;

    // Tells the other servers about a committed change; called on any thread, after the
    // commit. Never throws: the change is stored whatever happens to its event.
    void send(const QString &providerName, const QString &senderId);

    const QString &serverId() const { return m_serverId; }
    // The NOTIFY channel: one per schema of the database.
    const QString &channel() const { return m_channel; }
    bool isListening() const { return m_listening; }

    // The payload: a small JSON object; decode refuses anything that is not one with short
    // texts in its three fields.
    static QByteArray encodePayload(const TRelayedChange &change);
    static std::optional<TRelayedChange> decodePayload(const QByteArray &payload);

private:
    void listen();
    void stopListening();
    void checkListener();
    void onNotification(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);

    TDatabase &m_db;
    TServerContext &m_context;
    const TProviderRegistry &m_registry;
    QString m_serverId;
    QString m_connectionName;
    QString m_channel;
    bool m_listening = false;
    QTimer m_watch;
};
