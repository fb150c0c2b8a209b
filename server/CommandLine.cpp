/*
 * Turns the program's arguments into a TCommandLine and obtains the administrator's password from
 * a file or the terminal. TCommandLine::parse picks the command from the first argument, then
 * reads the options of init and serve itself and leaves those of keygen and sign-client to
 * parsePackageOptions. Wrong usage ends in ECommandLineError, whose text names the option or value
 * at fault. The password functions stand apart from the parser, which only records the password
 * file's path.
 */
#include "CommandLine.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

void parseListen(const QString &text, TCommandLine &cmd)
{
    // The last colon separates the port because an IPv6 address has colons of its own:
    // "[::1]:8095" gives host "[::1]", stored below without brackets as "::1", and port 8095. A
    // missing colon (-1) and an empty host (0) are both refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        throw ECommandLineError(QStringLiteral("--listen needs ADDR:PORT, got \"%1\"").arg(text));
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    // Port 0 takes any free port; serve prints the one it got.
    if (!ok || port < 0 || port > 65535)
        throw ECommandLineError(QStringLiteral("--listen: invalid port in \"%1\"").arg(text));
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    cmd.listenHost = host;
    cmd.listenPort = static_cast<quint16>(port);
}

// keygen --out F; sign-client --key F --package F --out F (each option "--x V" or "--x=V").
TCommandLine parsePackageOptions(const QStringList &arguments, TCommandLine &cmd)
{
    const bool sign = cmd.command == TCommandLine::Command::SignClient;
    // Index 0 is the program and 1 the command, so options start at 2. If an option is repeated,
    // the last value wins.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        // Splitting at the first equals sign lets the value contain others: "--out=a=b" names the
        // file "a=b".
        const qsizetype eq = option.indexOf(u'=');
        if (option.startsWith(QLatin1String("--")) && eq > 0) {
            value = option.mid(eq + 1);
            option = option.left(eq);
        } else if (i + 1 < arguments.size()) {
            // The value is consumed before the option name is checked, so an unknown option
            // standing last is reported as lacking a value.
            value = arguments[++i];
        } else {
            throw ECommandLineError(QStringLiteral("%1 needs a value").arg(option));
        }
        if (option == QLatin1String("--out"))
            cmd.outputFile = value;
        else if (sign && option == QLatin1String("--key"))
            cmd.keyFile = value;
        else if (sign && option == QLatin1String("--package"))
            cmd.packageInput = value;
        else
            throw ECommandLineError(QStringLiteral("unknown option %1 for %2").arg(option, arguments[1]));
    }
    // Testing for empty text catches an option left out and one given with nothing after the
    // equals sign, such as "--out=". Only sign-client needs the other two.
    if (cmd.outputFile.isEmpty() || (sign && (cmd.keyFile.isEmpty() || cmd.packageInput.isEmpty())))
        throw ECommandLineError(sign ? QStringLiteral("sign-client needs --key F --package F --out F")
                                     : QStringLiteral("keygen needs --out F"));
    return cmd;
}

} // namespace

TCommandLine TCommandLine::parse(const QStringList &arguments)
{
    TCommandLine cmd;
    // Set before any option is read, so --database only has to override it.
    cmd.database = TDatabaseUrl::defaultUrl();
    if (arguments.size() < 2)
        throw ECommandLineError(QStringLiteral("missing command: init, serve, keygen or sign-client"));
    const QString verb = arguments[1];
    // Version and help return at once; arguments after them are not looked at.
    if (verb == QLatin1String("--version") || verb == QLatin1String("version")) {
        cmd.command = Command::Version;
        return cmd;
    }
    if (verb == QLatin1String("--help") || verb == QLatin1String("-h") || verb == QLatin1String("help")) {
        cmd.command = Command::Help;
        return cmd;
    }
    if (verb == QLatin1String("init"))
        cmd.command = Command::Init;
    else if (verb == QLatin1String("serve"))
        cmd.command = Command::Serve;
    else if (verb == QLatin1String("keygen"))
        cmd.command = Command::Keygen;
    else if (verb == QLatin1String("sign-client"))
        cmd.command = Command::SignClient;
    else
        throw ECommandLineError(
            QStringLiteral("unknown command \"%1\": use init, serve, keygen or sign-client").arg(verb));
    // These two commands work on files alone and leave before the database and server options are
    // considered.
    if (cmd.command == Command::Keygen || cmd.command == Command::SignClient)
        return parsePackageOptions(arguments, cmd);

    // Only init and serve get this far, so in the loop below !init means serve. An option of the
    // other command falls through to the unknown-option error.
    const bool init = cmd.command == Command::Init;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        const qsizetype eq = option.indexOf(u'=');
        // Name and value are parted before the comparisons, so "--admin-password=x" meets the same
        // refusal as the spaced form, and the messages for refused options quote the name without
        // its value.
        const bool inlineValue = option.startsWith(QLatin1String("--")) && eq > 0;
        if (inlineValue) {
            value = option.mid(eq + 1);
            option = option.left(eq);
        }
        // Yields the inline value or steps i on to the next argument. It captures i by reference,
        // so the loop then skips the consumed value; call it once per option, and only after the
        // name has matched.
        auto takeValue = [&]() {
            if (inlineValue)
                return value;
            if (i + 1 >= arguments.size())
                throw ECommandLineError(QStringLiteral("%1 needs a value").arg(option));
            return arguments[++i];
        };
        if (option == QLatin1String("--database")) {
            // A bad URL is rethrown as ECommandLineError, so the caller sees it like other usage
            // errors, with the option's name in front.
            try {
                cmd.database = TDatabaseUrl::parse(takeValue());
            } catch (const EDatabaseUrlError &e) {
                throw ECommandLineError(QStringLiteral("--database: %1").arg(e.message()));
            }
            // Arguments can show up in process listings and shell history, hence the refusal even
            // though the URL itself was parsed without error.
            if (cmd.database.hasPassword())
                throw ECommandLineError(QStringLiteral("--database must not hold a password; put it in ~/.pgpass "
                                                       "or the PGPASSWORD environment variable"));
        } else if (init && option == QLatin1String("--admin-password-file"))
            cmd.adminPasswordFile = takeValue();
        else if (init && option == QLatin1String("--company-name"))
            cmd.companyName = takeValue();
        else if (!init && option == QLatin1String("--listen"))
            parseListen(takeValue(), cmd);
        else if (!init && option == QLatin1String("--tls-cert"))
            cmd.tlsCertFile = takeValue();
        else if (!init && option == QLatin1String("--tls-key"))
            cmd.tlsKeyFile = takeValue();
        else if (!init && option == QLatin1String("--client-package"))
            cmd.clientPackage = takeValue();
        else if (!init && option == QLatin1String("--client-version"))
            cmd.clientVersion = takeValue();
        else if (option == QLatin1String("--admin-password"))
            throw ECommandLineError(QStringLiteral("passwords are not taken on the command line; use "
                                                   "--admin-password-file F or answer the prompt"));
        else
            throw ECommandLineError(QStringLiteral("unknown option %1 for %2").arg(option, verb));
    }
    // The two tests differ only when exactly one of the files is given. Both or neither pass, and
    // init, which accepts neither option, always does.
    if (cmd.tlsCertFile.isEmpty() != cmd.tlsKeyFile.isEmpty())
        throw ECommandLineError(QStringLiteral("--tls-cert and --tls-key go together"));
    return cmd;
}

QString TCommandLine::usage()
{
    // The default path comes from the same defaultUrl that parse starts with, so the help text
    // follows it if it changes.
    return QStringLiteral(
               "usage: orbenta-server init  [--database URL] [--admin-password-file F] [--company-name NAME]\n"
               "       orbenta-server serve [--database URL] [--listen ADDR:PORT] [--tls-cert F --tls-key F]\n"
               "                            [--client-package F] [--client-version V]\n"
               "       orbenta-server keygen --out KEYFILE\n"
               "       orbenta-server sign-client --key KEYFILE --package INSTALLER --out PACKAGE\n"
               "URL is sqlite:PATH (default: %1) or a PostgreSQL connection string.")
        .arg(TDatabaseUrl::defaultUrl().path);
}

QString readPasswordFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECommandLineError(QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // Removes one line break at most, first the line feed and then a carriage return: "abc\r\n"
    // gives "abc", while "abc\n\n" keeps one line feed. Spaces are left alone, as they may belong
    // to the password.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    // Checked after the line break is gone, so a file holding just an empty line is refused too.
    if (bytes.isEmpty())
        throw ECommandLineError(QStringLiteral("the password file %1 is empty").arg(path));
    return QString::fromUtf8(bytes);
}

namespace {

QString readLineNoEcho(const char *prompt)
{
    // The prompt goes to stderr, which keeps it out of redirected standard output.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed but not yet read, so keys pressed before the prompt do
    // not become part of the answer.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    QByteArray line;
    char c = 0;
    // Reads byte by byte without stdio, so nothing beyond the line feed is taken. End of input or
    // a read error also ends the line, and what was read so far is returned.
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line.append(c);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // With echo off the user's Enter is not shown, so the line is ended here by hand.
    std::fputs("\n", stderr);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

QString askPasswordOnTerminal()
{
    // Checked before prompting, because switching echo off needs a terminal; with piped input the
    // message points to the password file instead.
    if (!isatty(STDIN_FILENO))
        throw ECommandLineError(QStringLiteral("a new database needs the administrator's password: give "
                                               "--admin-password-file F or run init on a terminal"));
    // An empty first answer is refused at once, without asking for the repetition.
    const QString first = readLineNoEcho("Senha do administrador: ");
    if (first.isEmpty())
        throw ECommandLineError(QStringLiteral("the administrator's password must not be empty"));
    const QString second = readLineNoEcho("Repita a senha: ");
    if (first != second)
        throw ECommandLineError(QStringLiteral("the two passwords differ"));
    return first;
}
