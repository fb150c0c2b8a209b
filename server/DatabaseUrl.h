#pragma once

// Where the server keeps its data, as the operator writes it on the command line:
// "sqlite:/var/lib/orbenta/orbenta.db", a PostgreSQL URL ("postgresql://user@host:5432/orbenta")
// or a PostgreSQL key/value string ("host=127.0.0.1 port=5432 dbname=orbenta user=orbenta").
//
//   const TDatabaseUrl url = TDatabaseUrl::parse(argument);   // throws EDatabaseUrlError

#include "base/Exceptions.h"

#include <QString>

ORBENTA_EXCEPTION(EDatabaseUrlError, EError)

enum class TDatabaseKind { dkSqlite, dkPostgres };

struct TDatabaseUrl
{
    TDatabaseKind kind = TDatabaseKind::dkSqlite;
    QString path; // SQLite file
    QString host; // PostgreSQL
    int port = -1; // -1: the driver's default
    QString databaseName;
    QString userName;
    QString password; // never shown; the command line refuses it (libpq reads ~/.pgpass)
    QString options; // further libpq options, "sslmode=require;connect_timeout=5"

    static TDatabaseUrl parse(const QString &text);
    // The default database: "orbenta-server.db" in the user's data folder.
    static TDatabaseUrl defaultUrl();

    bool isSqlite() const { return kind == TDatabaseKind::dkSqlite; }
    bool hasPassword() const { return !password.isEmpty(); }
    // For messages and logs: the password is left out.
    QString displayText() const;
};
