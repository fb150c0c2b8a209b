#pragma once

// The command line of orbenta-server:
//   orbenta-server init  [--database URL] [--admin-password-file F] [--company-name NAME]
//   orbenta-server serve [--database URL] [--listen ADDR:PORT] [--tls-cert F --tls-key F]
//                        [--client-package F] [--client-version V]
//   orbenta-server keygen --out KEYFILE
//   orbenta-server sign-client --key KEYFILE --package INSTALLER --out PACKAGE
// Secrets never come on the command line: the administrator's password comes from a file or
// the terminal, a PostgreSQL password from ~/.pgpass or PGPASSWORD.
//
//   const TCommandLine cmd = TCommandLine::parse(app.arguments());   // ECommandLineError

#include "DatabaseUrl.h"

#include "base/Exceptions.h"

#include <QString>
#include <QStringList>

ORBENTA_EXCEPTION(ECommandLineError, EError)

struct TCommandLine
{
    enum class Command { Init, Serve, Keygen, SignClient, Version, Help };

    Command command = Command::Help;
    TDatabaseUrl database;
    QString adminPasswordFile;
    QString companyName;
    QString listenHost = QStringLiteral("127.0.0.1");
    quint16 listenPort = 8095;
    QString tlsCertFile;
    QString tlsKeyFile;
    QString clientPackage;
    QString clientVersion; // empty: the server's own version
    // keygen and sign-client
    QString keyFile;
    QString packageInput;
    QString outputFile;

    static TCommandLine parse(const QStringList &arguments);
    static QString usage();
};

// The administrator's password from a file: the text without its final line break.
QString readPasswordFile(const QString &path);
// Asks twice on the terminal with echo off; throws ECommandLineError without a terminal.
QString askPasswordOnTerminal();
