/*
 * Answers a client's general requests: a generator's next number, the server's and the database's
 * clocks, notifications on or off, and a log line. Every method first hands the client id to
 * requireSession, before it touches a store, a query or a setting. The service keeps no state but
 * the context reference, and refusals leave through ServerFaults::refuse.
 */
#include "DataSnapService.h"

#include "Database.h"
#include "ServerContext.h"
#include "ServerFaults.h"
#include "ServerStores.h"

#include <limits>

int TDataSnapService::getGeneratorValue(const QString &clientId, const QString &generatorName)
{
    m_context.requireSession(clientId);
    const auto value = TGeneratorStore(m_context.db()).next(generatorName);
    if (!value)
        ServerFaults::refuse(QStringLiteral("Gerador desconhecido: %1").arg(generatorName));
    // The stored value can be wider than the int sent back: 2147483647 still passes, 2147483648 is
    // refused here instead of being changed by the cast.
    if (*value > std::numeric_limits<int>::max())
        ServerFaults::refuse(QStringLiteral("O gerador %1 passou do maior valor possível.").arg(generatorName));
    return static_cast<int>(*value);
}

void TDataSnapService::executeSQL(const QString &clientId, const QString &)
{
    m_context.requireSession(clientId);
    ServerFaults::refuse(
        QStringLiteral("ExecuteSQL não é oferecido por este servidor: comandos SQL de clientes não são executados."));
}

TDateTime TDataSnapService::getServerDateTime(const QString &clientId)
{
    m_context.requireSession(clientId);
    return TDateTime::now();
}

TDateTime TDataSnapService::getDatabaseDateTime(const QString &clientId)
{
    m_context.requireSession(clientId);
    TDatabase &db = m_context.db();
    const QString text = TSqlQuery::scalar(db, db.dialect().utcNowSql()).toString();
    // The database's text is read as UTC and then moved to the server's zone: at UTC-3, 15:00
    // becomes 12:00.
    const QDateTime utc = TSqlDialect::parseUtcNow(text);
    if (!utc.isValid())
        throw EDatabaseError(QStringLiteral("the database answered its clock as \"%1\"").arg(text));
    return TDateTime::fromDateTime(utc.toLocalTime());
}

void TDataSnapService::disableNotifications(const QString &clientId)
{
    m_context.requireSession(clientId);
    m_context.setNotificationsEnabled(clientId, false);
}

void TDataSnapService::enableNotifications(const QString &clientId)
{
    m_context.requireSession(clientId);
    m_context.setNotificationsEnabled(clientId, true);
}

void TDataSnapService::gerarLog(const QString &clientId, const QString &id, const QString &mensagemLog)
{
    const TSession session = m_context.requireSession(clientId);
    // The user is taken from the session, not from the client's arguments.
    TLogStore(m_context.db()).insert(session.userId, id.isEmpty() ? QStringLiteral("Personalizada") : id, mensagemLog);
}
