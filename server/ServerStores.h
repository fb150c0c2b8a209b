#pragma once

// The small stores of the generic operations: named generators, the server log and the rows
// of open sessions shown in the list of logged-in users.

#include "Sessions.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

class TDatabase;

class TGeneratorStore
{
public:
    explicit TGeneratorStore(TDatabase &db) : m_db(db) {}
    // The next value of the generator: one atomic UPDATE ... RETURNING, so concurrent callers,
    // on one server or on several sharing a database, never get the same value.
    // std::nullopt for a name that is not a generator.
    std::optional<std::int64_t> next(const QString &name);

private:
    TDatabase &m_db;
};

class TLogStore
{
public:
    explicit TLogStore(TDatabase &db) : m_db(db) {}
    void insert(const QString &userId, const QString &acao, const QString &descricao);

private:
    TDatabase &m_db;
};

class TSessionStore
{
public:
    explicit TSessionStore(TDatabase &db) : m_db(db) {}
    void insert(const TSession &session);
    void touch(const QString &clientId, const QDateTime &when);
    // Whether the session's connection stands (the list of logged-in users shows those).
    void setConnected(const QString &clientId, bool connected);
    void setCompany(const QString &clientId, const QString &companyId);
    void remove(const QString &clientId);
    // Rows left by a process that ended without logging its sessions out.
    void removeIdleSince(const QDateTime &before);

private:
    TDatabase &m_db;
};
