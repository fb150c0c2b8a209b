#pragma once

// Numbered schema changes. Each migration is a short list of statements in the SQL subset that
// SQLite and PostgreSQL both run ({BLOB} for binary columns); it is applied once, in its own
// transaction, and its number recorded in SCHEMA_VERSAO. A database newer than this program is
// refused rather than used.
//
//   TMigrations::migrate(db);            // init: brings any database up to date
//   TMigrations::requireCurrent(db);     // serve: refuses a database that init did not prepare

#include <QString>
#include <QStringList>

#include <vector>

class TDatabase;

struct TMigration
{
    int version;
    QString name;
    QStringList statements;
};

namespace TMigrations {

const std::vector<TMigration> &all();
int latestVersion();
// The version recorded in the database; 0 for a new one.
int currentVersion(TDatabase &db);
// Applies the missing migrations; returns how many were applied.
int migrate(TDatabase &db);
// Throws EDatabaseError when the database is not at latestVersion().
void requireCurrent(TDatabase &db);

} // namespace TMigrations
