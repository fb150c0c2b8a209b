#pragma once

// What "orbenta-server init" does to a database: brings its schema up to date and, on a
// database without users, creates the first company and the administrator account (user
// "admin" in the full-access group "Administradores") with the password the operator chose.
// No password is built in: without one a new database is refused.
//
//   TServerSetup::TResult r = TServerSetup::initialize(db, hasher, password, "Rádio Central");

#include <QString>

class TDatabase;
class TPasswordHasher;

namespace TServerSetup {

inline const QString AdminUserName = QStringLiteral("admin");

struct TResult
{
    int migrationsApplied = 0;
    bool adminCreated = false;
    QString adminUserId;
    QString companyId;
};

// True when the database has no user yet (so init must be given the administrator password).
bool needsAdministrator(TDatabase &db);
// Throws EValidationError for a missing password on a new database, EDatabaseError when the
// database fails.
TResult initialize(TDatabase &db, const TPasswordHasher &hasher, const QString &adminPassword,
                   const QString &companyName);

} // namespace TServerSetup
