/*
 * Runs the SQL behind generators, the log and the session rows. The stores keep only a reference
 * to the database given at construction, so it must outlive them. Optional ids that arrive empty
 * are written as NULL.
 */
#include "ServerStores.h"

#include "Database.h"

#include "base/Guid.h"

std::optional<std::int64_t> TGeneratorStore::next(const QString &name)
{
    // A stored 41 becomes 42 and 42 is returned. An unknown name matches no row, so nothing comes
    // back to read.
    TSqlQuery q(m_db, QStringLiteral("UPDATE GENERATORS SET VALUE = VALUE + 1 WHERE NAME = ? RETURNING VALUE"), {name});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

void TLogStore::insert(const QString &userId, const QString &acao, const QString &descricao)
{
    // The action is cut to 30 characters; the description goes in whole.
    TSqlQuery::exec(
        m_db,
        QStringLiteral("INSERT INTO LOG (LOG_ID, PESSOA_ID, DATA_HORA, LOG_ACAO, DESCRICAO) VALUES (?, ?, ?, ?, ?)"),
        {Guid::create(), userId.isEmpty() ? QVariant() : QVariant(userId), QDateTime::currentDateTime(), acao.left(30),
         descricao});
}

void TSessionStore::insert(const TSession &session)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Removes any row an earlier login left under this client id, so the insert replaces it.
    TSqlQuery::exec(m_db, QStringLiteral("DELETE FROM SESSOES WHERE CLIENT_ID = ?"), {session.clientId});
    // Both times take the same instant. CONECTADA is not listed, so it holds the column's default
    // until setConnected() writes it.
    TSqlQuery::exec(m_db,
                    QStringLiteral("INSERT INTO SESSOES (CLIENT_ID, USUARIO_ID, EMPRESA_ID, MODULO, COMPUTADOR, "
                                   "VERSAO_CLIENTE, INICIO, ULTIMO_ACESSO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {session.clientId, session.userId,
                     session.companyId.isEmpty() ? QVariant() : QVariant(session.companyId), session.module,
                     session.computer.left(100), session.clientVersion.left(50), now, now});
}

void TSessionStore::touch(const QString &clientId, const QDateTime &when)
{
    // The caller supplies the time; an id without a row updates nothing.
    TSqlQuery::exec(m_db, QStringLiteral("UPDATE SESSOES SET ULTIMO_ACESSO = ? WHERE CLIENT_ID = ?"), {when, clientId});
}

void TSessionStore::setConnected(const QString &clientId, bool connected)
{
    TSqlQuery::exec(m_db, QStringLiteral("UPDATE SESSOES SET CONECTADA = ? WHERE CLIENT_ID = ?"),
                    {connected ? QStringLiteral("1") : QStringLiteral("0"), clientId});
}

void TSessionStore::setCompany(const QString &clientId, const QString &companyId)
{
    TSqlQuery::exec(m_db, QStringLiteral("UPDATE SESSOES SET EMPRESA_ID = ? WHERE CLIENT_ID = ?"),
                    {companyId.isEmpty() ? QVariant() : QVariant(companyId), clientId});
}

void TSessionStore::remove(const QString &clientId)
{
    TSqlQuery::exec(m_db, QStringLiteral("DELETE FROM SESSOES WHERE CLIENT_ID = ?"), {clientId});
}

void TSessionStore::removeIdleSince(const QDateTime &before)
{
    // The comparison is strict: a row last used exactly at the limit stays.
    TSqlQuery::exec(m_db, QStringLiteral("DELETE FROM SESSOES WHERE ULTIMO_ACESSO < ?"), {before});
}
