/*
 * Sets up a throwaway database server as a child process and tears it down again. Iniciar makes
 * one attempt through iniciar, which checks the installed pieces, fills a temporary folder, writes
 * the configuration, creates both databases with isql and only then starts the server and polls
 * its port. The steps share the folder, the port, the password and the process environment, so
 * their order matters. A step that fails leaves its reason in m_motivo, and Parar then clears what
 * was half made.
 */
#pragma once

// A private Firebird 3 server for the tests of the Orbenta Automação adapter: started from the
// test on a free loopback port, with its own configuration, security database (user SYSDBA with
// a password made for the run) and the on-air database under the alias "Automacao", whose
// schema (LOG, ARQUIVO, VERSAO_DB) the test creates; stopped and removed at the end. The
// machine's own Firebird service is neither used nor needed.
//
//   static TFirebirdTeste fb;            // once per test program
//   if (!fb.Iniciar()) GTEST_SKIP() << fb.Motivo();
//   servidor.SetNome(fb.Endereco());     // "127.0.0.1/<port>"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Owns the server process and its folder through unique_ptr, so it cannot be copied. The port,
// password and database path are meaningful only after Iniciar has returned true.
class TFirebirdTeste
{
public:
    ~TFirebirdTeste() { Parar(); }

    // The loopback port nobody listens on (an on-air server that is down).
    static int PortaLivre()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname then reads back. The socket
        // is closed before returning so that a server can bind the number; the result stays 0 when
        // either call fails.
        a.sin_port = 0;
        socklen_t n = sizeof a;
        int porta = 0;
        if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0)
            porta = ntohs(a.sin_port);
        ::close(s);
        return porta;
    }

    // True when the server runs (started on the first call); Motivo() says why not.
    bool Iniciar()
    {
        // A failure is final: once m_motivo has text, later calls return false without trying
        // again, so each test can skip quickly. After a good start followed by Parar, m_motivo is
        // empty and a new call starts afresh with another folder, port and password.
        if (m_iniciado || !m_motivo.isEmpty())
            return m_iniciado;
        m_iniciado = iniciar();
        // Parar does not touch m_motivo, so the reason outlives the clean-up.
        if (!m_iniciado)
            Parar();
        return m_iniciado;
    }
    const QString &Motivo() const { return m_motivo; }
    QString Endereco() const { return QStringLiteral("127.0.0.1/%1").arg(m_porta); }
    int Porta() const { return m_porta; }
    QString Usuario() const { return QStringLiteral("SYSDBA"); }
    const QString &Senha() const { return m_senha; }
    // Empty before the folder is made and after Parar has removed it.
    QString ArquivoBanco() const { return m_dir ? m_dir->filePath(QStringLiteral("automacao.fdb")) : QString(); }

    void Parar()
    {
        // The process must be gone before m_dir is reset, because resetting it deletes the folder
        // that holds the server's databases. It gets ten seconds to end by itself, then is killed
        // and given five more.
        if (m_servidor) {
            m_servidor->terminate();
            if (!m_servidor->waitForFinished(10000)) {
                m_servidor->kill();
                m_servidor->waitForFinished(5000);
            }
            m_servidor.reset();
        }
        m_iniciado = false;
        m_dir.reset();
    }

private:
    // Probes the port with a real connection, closed at once; a refused connection means the
    // server is not ready yet.
    static bool escutando(int porta)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(porta));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

    // Needs m_dir to exist. A short write counts as a failure, while an empty file passes because
    // 0 bytes written equals a size of 0, as with plugins.conf.
    bool escrever(const QString &nome, const QByteArray &bytes)
    {
        QFile f(m_dir->filePath(nome));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // isql-fb on the embedded engine of the private configuration.
    bool isql(const QByteArray &script, const QStringList &args = {})
    {
        QProcess p;
        p.setProcessEnvironment(m_ambiente);
        p.setWorkingDirectory(m_dir->path());
        // With -b isql stops at the first error instead of running the rest of the script on a
        // half-made database.
        p.start(m_isql, QStringList{QStringLiteral("-q"), QStringLiteral("-b")} + args);
        if (!p.waitForStarted(10000)) {
            m_motivo = QStringLiteral("isql-fb não iniciou: ") + p.errorString();
            return false;
        }
        p.write(script);
        // The script comes through standard input, so closing the channel is what tells isql that
        // it has ended; otherwise it would wait for more until the timeout below.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        const QByteArray saida = p.readAllStandardOutput() + p.readAllStandardError();
        // The output is searched as well as the exit code, so a statement reported as failed
        // counts even if isql ends with code 0.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || saida.contains("Statement failed")) {
            m_motivo = QStringLiteral("isql-fb falhou: ") + QString::fromLocal8Bit(saida);
            return false;
        }
        return true;
    }

    bool iniciar()
    {
        const QString raiz = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
        const QString servidor = QStringLiteral("/usr/sbin/firebird");
        m_isql = QStringLiteral("/usr/bin/isql-fb");
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE"))) {
            m_motivo = QStringLiteral("o driver QIBASE do Qt não está instalado (libqt6sql6-ibase)");
            return false;
        }
        // Stops at the first file that is missing and names it in the reason.
        for (const QString &f : {raiz + QStringLiteral("/plugins/libEngine12.so"), servidor, m_isql})
            if (!QFileInfo::exists(f)) {
                m_motivo = QStringLiteral("Firebird 3 não está instalado (falta %1; pacotes firebird3.0-server e "
                                          "firebird3.0-utils)")
                               .arg(f);
                return false;
            }
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orbenta-fb-XXXXXX"));
        if (!m_dir->isValid()) {
            m_motivo = QStringLiteral("sem pasta temporária");
            return false;
        }
        const QDir d(m_dir->path());
        // The private folder takes the place of the Firebird root, so the installed parts the
        // engine looks for there are linked in rather than copied.
        for (const char *item : {"firebird.msg", "plugins", "lib", "UDF"})
            QFile::link(raiz + u'/' + QString::fromLatin1(item), d.filePath(QString::fromLatin1(item)));
        // The character sets: the engine does not find them through a linked folder.
        d.mkpath(QStringLiteral("intl"));
        // QFile::copy does not create folders, so intl has to exist by now.
        for (const char *item : {"intl/libfbintl.so", "intl/fbintl.conf"})
            QFile::copy(raiz + u'/' + QString::fromLatin1(item), d.filePath(QString::fromLatin1(item)));
        d.mkpath(QStringLiteral("lock"));
        d.mkpath(QStringLiteral("tmp"));
        // Chosen before firebird.conf is written, since the number goes into that file and into
        // Endereco.
        m_porta = PortaLivre();
        // A 64-bit number in base 36 gives at most 13 digits and lowercase letters, so it can
        // stand between quotes in the SQL below without escaping.
        m_senha = QString::number(QRandomGenerator::system()->generate64(), 36);
        const QByteArray pasta = m_dir->path().toLocal8Bit();
        // The security3.fdb path must be the same in both files and in the CREATE DATABASE script
        // further down, or the server would look for its users elsewhere.
        if (!escrever(QStringLiteral("firebird.conf"),
                      "RemoteServicePort = " + QByteArray::number(m_porta)
                          + "\nRemoteBindAddress = 127.0.0.1\n"
                            "SecurityDatabase = "
                          + pasta
                          + "/security3.fdb\nAuthServer = Srp\nAuthClient = Srp\n"
                            "UserManager = Srp\nWireCrypt = Enabled\nServerMode = Super\nGuardianOption = 0\n")
            || !escrever(QStringLiteral("databases.conf"),
                         "Automacao = " + pasta + "/automacao.fdb\nsecurity.db = " + pasta + "/security3.fdb\n")
            || !escrever(QStringLiteral("plugins.conf"), "")) {
            m_motivo = QStringLiteral("configuração não gravada");
            return false;
        }
        // Starts from the system environment and then points Firebird at the private folder; isql
        // and the server both run with it, so they read the same configuration.
        m_ambiente = QProcessEnvironment::systemEnvironment();
        m_ambiente.insert(QStringLiteral("FIREBIRD"), m_dir->path());
        m_ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), d.filePath(QStringLiteral("lock")));
        m_ambiente.insert(QStringLiteral("FIREBIRD_TMP"), d.filePath(QStringLiteral("tmp")));
        // Firebird clients fall back on these two variables for a login, so values from the
        // developer's shell must not leak into the run.
        m_ambiente.remove(QStringLiteral("ISC_USER"));
        m_ambiente.remove(QStringLiteral("ISC_PASSWORD"));
        // The security database and the on-air database, made on the embedded engine.
        if (!isql("CREATE DATABASE '" + pasta
                  + "/security3.fdb' USER 'SYSDBA';\n"
                    "CREATE USER SYSDBA PASSWORD '"
                  + m_senha.toLatin1() + "' USING PLUGIN Srp;\nCOMMIT;\n"))
            return false;
        // The schema goes in the same script as the creation, which leaves isql connected to the
        // new database.
        if (!isql("CREATE DATABASE '" + pasta + "/automacao.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;\n"
                  + Esquema()))
            return false;
        m_servidor = std::make_unique<QProcess>();
        m_servidor->setProcessEnvironment(m_ambiente);
        m_servidor->setWorkingDirectory(m_dir->path());
        // Merged so that readAll below also returns what the server wrote to standard error before
        // ending.
        m_servidor->setProcessChannelMode(QProcess::MergedChannels);
        m_servidor->start(servidor, {});
        if (!m_servidor->waitForStarted(10000)) {
            m_motivo = QStringLiteral("o servidor Firebird não iniciou: ") + m_servidor->errorString();
            return false;
        }
        // Being started does not mean accepting connections. Up to 200 probes with 50 ms between
        // them give about ten seconds, and the loop ends early if the process has died.
        for (int i = 0; i < 200 && !escutando(m_porta); ++i) {
            if (m_servidor->state() == QProcess::NotRunning) {
                m_motivo =
                    QStringLiteral("o servidor Firebird terminou: ") + QString::fromLocal8Bit(m_servidor->readAll());
                return false;
            }
            QThread::msleep(50);
        }
        if (!escutando(m_porta)) {
            m_motivo = QStringLiteral("o servidor Firebird não escuta a porta %1").arg(m_porta);
            return false;
        }
        return true;
    }

public:
    // The tables of the playout system that the adapter reads and writes.
    static QByteArray Esquema()
    {
        // The script commits its own work, so the version row is there for the connections that
        // come later.
        return "CREATE TABLE LOG (LOG_ID VARCHAR(38) NOT NULL PRIMARY KEY, HORARIO TIMESTAMP NOT NULL,"
               " ARQUIVO VARCHAR(260), ACAO CHAR(1) NOT NULL, CANAL CHAR(1) NOT NULL);\n"
               "CREATE TABLE ARQUIVO (ARQUIVO_ID CHAR(32) NOT NULL PRIMARY KEY, CATEGORIA VARCHAR(50) NOT NULL,"
               " ARTISTA_CLIENTE VARCHAR(100), TITULO VARCHAR(100) NOT NULL, LOCAL VARCHAR(500) NOT NULL,"
               " CODIGO VARCHAR(260) NOT NULL, DURACAO INTEGER NOT NULL, INTRODUCAO INTEGER NOT NULL,"
               " EOM INTEGER NOT NULL, ULTIMA_MODIFICACAO_REGISTRO TIMESTAMP,"
               " ULTIMA_MODIFICACAO_ARQUIVO TIMESTAMP NOT NULL, INATIVO_DESDE TIMESTAMP);\n"
               "CREATE TABLE VERSAO_DB (VERSAO INTEGER NOT NULL);\n"
               "INSERT INTO VERSAO_DB (VERSAO) VALUES (1);\nCOMMIT;\n";
    }

private:
    // Declared before m_servidor, so members destroyed in reverse order would also drop the
    // process before the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_servidor;
    QProcessEnvironment m_ambiente;
    QString m_isql;
    QString m_motivo;
    QString m_senha;
    int m_porta = 0;
    bool m_iniciado = false;
};
