/*
 * Brings a database to the point where the server can use it. Migrations run first, because the
 * user queries need their tables; then, if no user exists, one transaction writes the company, the
 * group and the administrator as its member. On a database that has users, only the migrations
 * take effect.
 */
#include "ServerSetup.h"

#include "Database.h"
#include "Migrations.h"
#include "PasswordHasher.h"
#include "Transaction.h"
#include "UserStore.h"

#include "base/Exceptions.h"

namespace TServerSetup {

bool needsAdministrator(TDatabase &db)
{
    // Version 0 is tested first: the short circuit keeps userCount() from querying an unmigrated
    // schema.
    return TMigrations::currentVersion(db) == 0 || TUserStore(db).userCount() == 0;
}

TResult initialize(TDatabase &db, const TPasswordHasher &hasher, const QString &adminPassword,
                   const QString &companyName)
{
    TResult result;
    result.migrationsApplied = TMigrations::migrate(db);
    TUserStore users(db);
    if (users.userCount() > 0)
        return result;
    if (adminPassword.isEmpty())
        throw EValidationError(QStringLiteral("the administrator's password must not be empty"));
    // Hashed before the transaction opens, so the transaction does not span the hashing.
    const QByteArray hash = hasher.hash(adminPassword);

    TScopedTransaction tx(db);
    // A second init racing this one finds the user made and stops.
    if (users.userCount() > 0)
        return result;
    result.companyId = users.createCompany(companyName.isEmpty() ? QStringLiteral("Empresa") : companyName);
    const QString group = users.createGroup(QStringLiteral("Administradores"), true);
    result.adminUserId = users.createUser(AdminUserName, QStringLiteral("Administrador"), hash);
    users.addMember(result.adminUserId, group);
    tx.commit();
    result.adminCreated = true;
    return result;
}

} // namespace TServerSetup
