#pragma once

// Database errors of a write turned into the texts the client's reconcile reads, the same on
// both engines: a unique key names its constraint after "UNIQUE KEY constraint" (found in the
// table's own definition on SQLite, whose message names only the columns), a foreign key says
// "REFERENCE", a check constraint names its "CHK" constraint, a missing required value is a
// "ValidationError: ". Anything else keeps the driver's text.
//
//   const QString text = TDatabaseErrors::normalise(db, "EMPRESAS", "INSERT", query.lastError());

#include <QSqlError>
#include <QString>

class TDatabase;

namespace TDatabaseErrors {

QString normalise(TDatabase &db, const QString &table, const QString &verb, const QSqlError &error);

} // namespace TDatabaseErrors
