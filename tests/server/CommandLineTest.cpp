// The command line of orbenta-server and the administrator's password file.

#include "server/CommandLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks how the server's arguments become a TCommandLine and how the administrator's password is
// read from a file. The parse helper puts the program name in front, so the cases list just what
// follows it. Bad input is expected to raise ECommandLineError, whose message must fit on one line
// and must not repeat a password.
TCommandLine parse(const QStringList &args)
{
    return TCommandLine::parse(QStringList{QStringLiteral("orbenta-server")} + args);
}

} // namespace

TEST(CommandLine, ServeAndInitOptions)
{
    // Mixes the two ways of giving a value, "--name value" and "--name=value"; both must parse.
    // The listen text is split into host and port.
    const TCommandLine serve = parse({"serve", "--database", "sqlite:/tmp/x.db", "--listen=0.0.0.0:9000", "--tls-cert",
                                      "c.pem", "--tls-key", "k.pem"});
    EXPECT_EQ(serve.command, TCommandLine::Command::Serve);
    EXPECT_EQ(serve.database.path, QStringLiteral("/tmp/x.db"));
    EXPECT_EQ(serve.listenHost, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(serve.listenPort, 9000);
    EXPECT_EQ(serve.tlsKeyFile, QStringLiteral("k.pem"));

    // Without --database the command falls back to an SQLite file named orbenta-server.db.
    const TCommandLine init = parse({"init", "--admin-password-file", "/run/secrets/pw"});
    EXPECT_EQ(init.command, TCommandLine::Command::Init);
    EXPECT_TRUE(init.database.isSqlite());
    EXPECT_TRUE(init.database.path.endsWith(QLatin1String("orbenta-server.db")));
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // removed from the stored host.
    EXPECT_EQ(parse({"serve", "--listen", "[::1]:8095"}).listenHost, QStringLiteral("::1"));
}

TEST(CommandLine, PackageSigningCommands)
{
    const TCommandLine keygen = parse({"keygen", "--out", "/srv/orbenta/update.key"});
    EXPECT_EQ(keygen.command, TCommandLine::Command::Keygen);
    EXPECT_EQ(keygen.outputFile, QStringLiteral("/srv/orbenta/update.key"));
    const TCommandLine sign = parse({"sign-client", "--key=k", "--package", "inst.sh", "--out", "pkg"});
    EXPECT_EQ(sign.command, TCommandLine::Command::SignClient);
    EXPECT_EQ(sign.keyFile, QStringLiteral("k"));
    EXPECT_EQ(sign.packageInput, QStringLiteral("inst.sh"));
    EXPECT_EQ(sign.outputFile, QStringLiteral("pkg"));
}

TEST(CommandLine, BadArgumentsGiveOneClearLine)
{
    // Covers a missing or unknown command, a missing port, a port above 65535, a certificate
    // without its key, options without a value, an unknown database scheme, options given to the
    // wrong command, and passwords written on the command line.
    const QList<QStringList> bad = {
        {},
        {"start"},
        {"serve", "--listen", "localhost"},
        {"serve", "--listen", "localhost:70000"},
        {"serve", "--tls-cert", "c.pem"},
        {"serve", "--database"},
        {"serve", "--database", "oracle://x"},
        {"serve", "--admin-password-file", "f"},
        {"init", "--admin-password", "segredo"},
        {"init", "--database", "postgresql://u:segredo@h/db"},
        {"keygen"},
        {"keygen", "--key", "k"},
        {"sign-client", "--key", "k", "--out", "p"},
        {"sign-client", "--key", "k", "--package"},
    };
    for (const QStringList &args : bad) {
        // The exception is caught by hand because its message is examined too, which EXPECT_THROW
        // does not allow.
        try {
            parse(args);
            ADD_FAILURE() << args.join(u' ').toStdString() << ": accepted";
        } catch (const ECommandLineError &e) {
            EXPECT_FALSE(e.message().contains(u'\n')) << e.what();
            // "segredo" is the password in two of the cases; printing it back would put it in
            // terminals and logs.
            EXPECT_FALSE(e.message().contains(QLatin1String("segredo"))) << e.what();
        }
    }
}

// One "\n" or "\r\n" at the end is dropped and the rest kept, spaces included: " com espaço \n\n"
// keeps its first line break.
TEST(CommandLine, PasswordFileLosesOnlyItsFinalLineBreak)
{
    QTemporaryDir dir;
    const struct
    {
        QByteArray content;
        QString password;
    } cases[] = {
        {"s3nha\n", QStringLiteral("s3nha")}, {"s3nha\r\n", QStringLiteral("s3nha")},
        {"s3nha", QStringLiteral("s3nha")},   {" com espaço \n\n", QStringLiteral(" com espaço \n")},
        {"ção", QStringLiteral("ção")},
    };
    for (const auto &c : cases) {
        // The cases share one file name, so Truncate is needed to stop a longer earlier content
        // from leaving its tail behind.
        const QString path = dir.filePath(QStringLiteral("pw"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        EXPECT_EQ(readPasswordFile(path), c.password) << c.content.toStdString();
    }
    QFile f(dir.filePath(QStringLiteral("empty")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\n");
    f.close();
    // A file with nothing but a line break leaves an empty password, which is refused just like a
    // missing file.
    EXPECT_THROW(readPasswordFile(f.fileName()), ECommandLineError);
    EXPECT_THROW(readPasswordFile(dir.filePath(QStringLiteral("missing"))), ECommandLineError);
}
