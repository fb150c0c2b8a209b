#pragma once

// Shared pieces of the session tests: a keyring in memory, an in-process orbenta-server on a
// temporary SQLite file listening on a loopback port, and an address file writer.

#include "core/ParamManager.h"

#include "server/ServerInstance.h"

#include "base/IniFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

struct FakeKeyring : ISecretStore
{
    QMap<QString, QString> secrets;
    std::optional<QString> ReadSecret(const QString &key) override
    {
        if (!secrets.contains(key))
            return std::nullopt;
        return secrets.value(key);
    }
    bool WriteSecret(const QString &key, const QString &value) override
    {
        secrets.insert(key, value);
        return true;
    }
    void DeleteSecret(const QString &key) override { secrets.remove(key); }
};

inline const QString AdminPassword = QStringLiteral("S3nha do admin");

// The server as a client reaches it: over TCP on 127.0.0.1, a port of its own; over TLS when
// given a certificate and its key.
struct TTestServer
{
    QTemporaryDir dir;
    std::unique_ptr<TServerInstance> server;

    explicit TTestServer(TServerOptions options = TServerInstance::testOptions(), const QString &tlsCertFile = {},
                         const QString &tlsKeyFile = {})
    {
        server =
            TServerInstance::inProcess(dir.filePath(QStringLiteral("orbenta.db")), AdminPassword, std::move(options));
        server->listen(QHostAddress::LocalHost, 0, tlsCertFile, tlsKeyFile);
    }
    quint16 port() const { return server->serverPort(); }
};

inline void writeIni(const QString &path, const QString &endereco, int port)
{
    TIniFile ini(path);
    ini.writeString(QStringLiteral("Servidor0"), QStringLiteral("Endereco"), endereco);
    ini.writeInteger(QStringLiteral("Servidor0"), QStringLiteral("PortaTCP"), port);
    ini.save();
}

inline QString readEndereco(const QString &path)
{
    TIniFile ini(path);
    ini.load();
    return ini.readString(QStringLiteral("Servidor0"), QStringLiteral("Endereco"));
}

// Runs the event loop until the condition holds or 10 s passed.
inline bool processUntil(const std::function<bool()> &condition, int timeoutMs = 10'000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
