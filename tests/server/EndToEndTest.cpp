// The executable as an operator runs it: init on a new SQLite file, serve, a client logs in
// over TCP, SIGTERM stops it cleanly.

#include "server/RemoteServices.h"

#include "rpc/RpcErrors.h"
#include "rpc/RpcTcpChannel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Runs the built server executable twice on one temporary database, first to initialise it and
// then to serve it, and talks to the second process over a TCP channel. A password file feeds the
// first run, the port to connect to is read from the output of the second, and login3 builds the
// parameters of both login attempts, which differ in the password alone. The order matters:
// serving needs the database that init leaves behind, and the final Ping travels on the message
// that has just logged in.
TRpcParams login3(const QString &password)
{
    TRpcParams in;
    in.add(QStringLiteral("NomeUsuario"), RpcValue::fromString(QStringLiteral("admin")));
    in.add(QStringLiteral("Senha"), RpcValue::fromString(password));
    in.add(QStringLiteral("ModuloID"), RpcValue::fromInteger(8));
    in.add(QStringLiteral("NomeComputador"), RpcValue::fromString(QStringLiteral("PC")));
    in.add(QStringLiteral("VersaoCliente"), RpcValue::fromString(QStringLiteral(ORBENTA_VERSION)));
    return in;
}

} // namespace

TEST(EndToEnd, InitThenServeAcceptsALoginAndStopsOnSigterm)
{
    QTemporaryDir dir;
    const QString exe = QStringLiteral(ORBENTA_SERVER_EXE);
    const QString database = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("orbenta.db"));
    const QString passwordFile = dir.filePath(QStringLiteral("senha"));
    {
        // The inner block closes the file, which flushes it to disk before the init process reads
        // it.
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file ends in a newline while the login below sends the password without one, so the
        // accepted login also shows that the line ending is no part of the password.
        f.write("Pr1meira senha\n");
    }

    QProcess init;
    init.start(exe, {QStringLiteral("init"), QStringLiteral("--database"), database,
                     QStringLiteral("--admin-password-file"), passwordFile});
    ASSERT_TRUE(init.waitForFinished(60'000));
    const QString initOutput = QString::fromUtf8(init.readAllStandardOutput() + init.readAllStandardError());
    ASSERT_EQ(init.exitCode(), 0) << initOutput.toStdString();
    EXPECT_FALSE(initOutput.contains(QLatin1String("Pr1meira"))) << "the password was printed";

    QProcess serve;
    serve.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port, so the number is known from the process output
    // alone.
    serve.start(exe, {QStringLiteral("serve"), QStringLiteral("--database"), database, QStringLiteral("--listen"),
                      QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(serve.waitForStarted());
    QString output;
    static const QRegularExpression portLine(QStringLiteral("on 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch match;
    // The output is gathered across reads because the line with the port may arrive in pieces. The
    // wait takes at most 100 turns of 200 ms, about 20 seconds.
    for (int i = 0; i < 100 && !(match = portLine.match(output)).hasMatch(); ++i) {
        serve.waitForReadyRead(200);
        output += QString::fromUtf8(serve.readAll());
    }
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();

    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = static_cast<quint16>(match.captured(1).toUInt());
    TRpcTcpChannel channel(settings);
    channel.activate();
    const TRpcMessage message;
    try {
        channel.call(message, QStringLiteral("NevraLibrary"), QStringLiteral("NevraLoginService"),
                     QStringLiteral("Login3"), login3(QStringLiteral("errada")));
        ADD_FAILURE() << "wrong password accepted";
    } catch (const EROServerException &e) {
        EXPECT_EQ(e.faultClass(), QStringLiteral("ELoginError"));
    } catch (const EROException &e) {
        // Raised as its own class once a test of this program registered the remote library.
        EXPECT_EQ(e.className(), QStringLiteral("ELoginError"));
    }
    const TRpcParams out = channel.call(message, QStringLiteral("NevraLibrary"), QStringLiteral("NevraLoginService"),
                                        QStringLiteral("Login3"), login3(QStringLiteral("Pr1meira senha")));
    EXPECT_EQ(out.asString(QStringLiteral("UsuarioID")).size(), 38);
    channel.call(message, QStringLiteral("NevraLibrary"), QStringLiteral("AdminService"), QStringLiteral("Ping"), {});
    channel.deactivate();

    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(30'000));
    // A process killed by the signal itself would be reported as CrashExit, so this requires that
    // SIGTERM is handled and the program returns.
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0) << QString::fromUtf8(serve.readAll()).toStdString();
}
