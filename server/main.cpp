// orbenta-server: the application server the desktop client talks to.
//   init   creates or migrates the database and, on a new one, the administrator
//   serve  serves the remote API until SIGTERM or SIGINT
//   keygen, sign-client  make the station's update key and sign a client package with it

#include "comercial/ComercialArea.h"
#include "financeiro/FinanceiroArea.h"
#include "musical/MusicalArea.h"
#include "integracao/IntegracaoArea.h"
#include "ouvintes/OuvintesArea.h"
#include "jornalismo/JornalismoArea.h"
#include "gravacao/GravacaoArea.h"
#include "server/ClientPackage.h"
#include "server/CommandLine.h"
#include "server/Migrations.h"
#include "server/PasswordHasher.h"
#include "server/ServerInstance.h"
#include "server/ServerSetup.h"
#include "server/ServerVersion.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 0 is the end the event loop reads, index 1 the end the handler writes. The pair sits at
// namespace scope because a signal handler receives only the signal number and has no other way to
// reach it.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, allocation and locks are not allowed; write() is
// async-signal-safe. The byte's value carries nothing, its arrival alone wakes the notifier.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT reach the event loop through a socket pair, so the server stops between
// calls and closes its database cleanly.
void quitOnSignals(QCoreApplication &app)
{
    // Without the pair no handler is installed, so both signals keep their default action and end
    // the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
        // One byte is enough to quit; with the notifier off, a second signal during shutdown only
        // leaves an unread byte in the socket.
        notifier->setEnabled(false);
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        app.quit();
    });
    // The handlers go in last, once the pair and its notifier exist, so onSignal never writes to
    // descriptor -1.
    struct sigaction sa
    {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Lets restartable system calls that a signal interrupts resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// Asks for a password only when the database still needs an administrator, so a later run that
// just migrates can go unattended. The password then stays empty when it is passed to initialize.
int runInit(const TCommandLine &cmd, QTextStream &out)
{
    TDatabase db(cmd.database);
    QString password;
    if (TServerSetup::needsAdministrator(db))
        password = cmd.adminPasswordFile.isEmpty() ? askPasswordOnTerminal() : readPasswordFile(cmd.adminPasswordFile);
    const TPasswordHasher hasher;
    const auto result = TServerSetup::initialize(db, hasher, password, cmd.companyName);
    out << "orbenta-server: database " << cmd.database.displayText() << " at schema version "
        << TMigrations::latestVersion() << " (" << result.migrationsApplied << " migrations applied)" << Qt::endl;
    if (result.adminCreated)
        out << "orbenta-server: administrator \"" << TServerSetup::AdminUserName << "\" created" << Qt::endl;
    return 0;
}

int runServe(const TCommandLine &cmd, QCoreApplication &app, QTextStream &out)
{
    TServerOptions options;
    options.clientPackagePath = cmd.clientPackage;
    // With no client version on the command line, clients are held to the server's own version.
    options.requiredClientVersion = cmd.clientVersion.isEmpty() ? orbentaServerVersion() : cmd.clientVersion;
    TServerInstance::keepFreedMemory();
    TServerInstance server(cmd.database, options);
    QHostAddress address;
    if (cmd.listenHost == QLatin1String("localhost"))
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(cmd.listenHost))
        throw ECommandLineError(QStringLiteral("--listen: \"%1\" is not an IP address").arg(cmd.listenHost));
    server.listen(address, cmd.listenPort, cmd.tlsCertFile, cmd.tlsKeyFile);
    quitOnSignals(app);
    out << "orbenta-server: serving " << cmd.database.displayText() << " on " << address.toString() << ':'
        << server.serverPort() << (cmd.tlsCertFile.isEmpty() ? "" : " (TLS)") << Qt::endl;
    // Blocks until the notifier calls quit(), which makes exec() return 0, so a stop by signal
    // counts as success.
    const int rc = app.exec();
    out << "orbenta-server: stopped" << Qt::endl;
    return rc;
}

} // namespace

// The exit code is 0 on success, 2 for a command line error, which also prints the usage, and 1
// for another EError. The --listen error thrown in runServe ends here as a 2 as well.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orbenta-server"));
    // The feature areas, before any database is migrated or served.
    registerComercialArea();
    registerFinanceiroArea();
    registerMusicalArea();
    registerIntegracaoArea();
    registerOuvintesArea();
    registerJornalismoArea();
    registerGravacaoArea();
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        const TCommandLine cmd = TCommandLine::parse(app.arguments());
        switch (cmd.command) {
        case TCommandLine::Command::Version: out << "orbenta-server " << orbentaServerVersion() << Qt::endl; return 0;
        case TCommandLine::Command::Help: out << TCommandLine::usage() << Qt::endl; return 0;
        case TCommandLine::Command::Init: return runInit(cmd, out);
        case TCommandLine::Command::Serve: return runServe(cmd, app, out);
        case TCommandLine::Command::Keygen: {
            const QString pub = TClientPackage::GerarChaves(cmd.outputFile);
            out << "orbenta-server: secret key in " << cmd.outputFile << ", public key in " << cmd.outputFile
                << ".pub\nChaveAtualizacao=" << pub << Qt::endl;
            return 0;
        }
        case TCommandLine::Command::SignClient: {
            const QString pub = TClientPackage::Assinar(cmd.keyFile, cmd.packageInput, cmd.outputFile);
            out << "orbenta-server: " << cmd.outputFile << " signed; ChaveAtualizacao=" << pub << Qt::endl;
            return 0;
        }
        }
    } catch (const ECommandLineError &e) {
        err << "orbenta-server: " << e.message() << Qt::endl << TCommandLine::usage() << Qt::endl;
        return 2;
    } catch (const EError &e) {
        // One line, also for a driver message that spans several.
        err << "orbenta-server: " << e.message().simplified() << Qt::endl;
        return 1;
    }
    return 0;
}
