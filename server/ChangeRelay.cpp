/*
 * Passes committed changes between servers through PostgreSQL notifications. Going out, send packs
 * this server's id, the provider and the sender into JSON and raises it on the channel through the
 * shared database object. Coming in, the driver of a separate connection signals onNotification,
 * which decodes the payload, drops this server's own and unknown ones and hands the rest to the
 * server context. A timer probes that connection and rebuilds it through stopListening and listen.
 * The channel name must be set before the first listen, and the old connection removed before its
 * name is opened again.
 */
#include "ChangeRelay.h"
#include "ScheduleEvents.h"

#include "Database.h"
#include "Providers.h"
#include "ServerContext.h"

#include "base/Guid.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcRelay, "orbenta.server.relay")

namespace {

// How often the listening connection is checked, and reopened when it went away.
constexpr int kWatchIntervalMs = 10'000;
// Longest texts a payload may carry: a server or client id is a GUID, a provider a short name.
constexpr int kMaxIdLength = 64;
constexpr int kMaxProviderLength = 128;

// Refuses an empty text as well as a long one. Control characters are kept out because an accepted
// provider name can end up in a log line, where a line break would split the entry.
bool plainText(const QString &text, int maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// One channel per schema: servers of different schemas of one database are different systems.
QString channelFor(const QString &schema)
{
    QString name = schema.toLower();
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_]"));
    name.replace(other, QStringLiteral("_"));
    // PostgreSQL identifiers hold 63 bytes by default, and after the replacement each character is
    // one byte. The prefix takes 16, which leaves 47 for the schema; schema "Loja-1" gives
    // orbenta_changes_loja_1.
    return (QStringLiteral("orbenta_changes_") + name).left(63);
}

} // namespace

TChangeRelay::TChangeRelay(TDatabase &db, TServerContext &context, const TProviderRegistry &registry, QObject *parent)
    : QObject(parent), m_db(db), m_context(context), m_registry(registry), m_serverId(Guid::create()),
      m_connectionName(QStringLiteral("orbenta-relay-") + Guid::createHex())
{
    m_channel = channelFor(TSqlQuery::scalar(m_db, QStringLiteral("SELECT current_schema()")).toString());
    listen();
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &TChangeRelay::checkListener);
    m_watch.start();
}

TChangeRelay::~TChangeRelay()
{
    stopListening();
}

void TChangeRelay::listen()
{
    try {
        QSqlDatabase connection = m_db.openDedicated(m_connectionName);
        if (!connection.driver()->subscribeToNotification(m_channel))
            throw EDatabaseError(connection.driver()->lastError().text());
        connect(connection.driver(), &QSqlDriver::notification, this, &TChangeRelay::onNotification);
        m_listening = true;
    } catch (const EError &e) {
        qCWarning(lcRelay, "cannot listen for the other servers' changes (retrying): %s", qPrintable(e.message()));
        // Drops a connection that opened but could not subscribe, so that the next attempt finds
        // the name free. The local handle lived in the try block and is already gone here.
        stopListening();
    }
}

void TChangeRelay::stopListening()
{
    m_listening = false;
    // The inner block ends the local handle first, since removeDatabase expects no live
    // QSqlDatabase copy of the connection. The false argument keeps the lookup from reopening a
    // lost one.
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
            if (connection.isOpen())
                connection.driver()->unsubscribeFromNotification(m_channel);
            connection.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void TChangeRelay::checkListener()
{
    if (m_listening) {
        bool alive = false;
        {
            // The query sits in a block of its own so that it is destroyed before stopListening
            // removes its connection.
            QSqlQuery probe(QSqlDatabase::database(m_connectionName, false));
            alive = probe.exec(QStringLiteral("SELECT 1"));
        }
        if (alive)
            return;
        qCWarning(lcRelay, "the listening connection went away; changes of the other servers meanwhile were missed");
        stopListening();
    }
    // Reached after a failed probe and also when the previous listen failed, so a server that is
    // not listening tries again at each tick, 10 seconds apart.
    listen();
}

void TChangeRelay::send(const QString &providerName, const QString &senderId)
{
    try {
        // The NOTIFY statement takes no bound parameters; the pg_notify function does, so channel
        // and payload need no quoting.
        TSqlQuery::exec(m_db, QStringLiteral("SELECT pg_notify(?, ?)"),
                        {m_channel, QString::fromUtf8(encodePayload({m_serverId, providerName, senderId}))});
    } catch (const EError &e) {
        qCWarning(lcRelay, "change of %s not relayed to the other servers: %s", qPrintable(providerName),
                  qPrintable(e.message()));
    }
}

void TChangeRelay::onNotification(const QString &name, QSqlDriver::NotificationSource, const QVariant &payload)
{
    if (name != m_channel)
        return;
    const auto change = decodePayload(payload.toString().toUtf8());
    if (!change) {
        qCWarning(lcRelay, "malformed change notification dropped");
        return;
    }
    if (change->serverId == m_serverId)
        return;
    // A day's schedule change names its company, schedule and day instead of a provider.
    if (EhAlteracaoProgramacao(change->provider)) {
        // Has to come before the registry lookup, which would drop such a name as an unknown
        // provider.
        m_context.announceChange(change->provider, change->senderId);
        return;
    }
    const TProviderDef *provider = m_registry.find(change->provider);
    if (!provider) {
        qCWarning(lcRelay, "change notification for an unknown provider dropped: %s", qPrintable(change->provider));
        return;
    }
    m_context.announceChange(provider->name, change->senderId);
}

QByteArray TChangeRelay::encodePayload(const TRelayedChange &change)
{
    QJsonObject o;
    o.insert(QStringLiteral("server"), change.serverId);
    o.insert(QStringLiteral("provider"), change.provider);
    o.insert(QStringLiteral("sender"), change.senderId);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<TRelayedChange> TChangeRelay::decodePayload(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing key reads as an undefined value, which isString refuses, so absent and wrongly
    // typed fields fail alike. Additional fields are ignored.
    const QJsonValue server = o.value(QStringLiteral("server"));
    const QJsonValue provider = o.value(QStringLiteral("provider"));
    const QJsonValue sender = o.value(QStringLiteral("sender"));
    if (!server.isString() || !provider.isString() || !sender.isString())
        return std::nullopt;
    TRelayedChange change{server.toString(), provider.toString(), sender.toString()};
    if (!plainText(change.serverId, kMaxIdLength) || !plainText(change.provider, kMaxProviderLength)
        || !plainText(change.senderId, kMaxIdLength))
        return std::nullopt;
    return change;
}
