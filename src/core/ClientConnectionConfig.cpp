/*
 * Loads the server address file into members and hands out its hosts through the cursor m_next,
 * which stands one past the entry last handed out. Carregar comes first: it resets the cursor and
 * keeps the path that ReorderHosts later writes to. ReorderHosts takes the entry before the cursor
 * as the one that answered, so call it after a successful connection and before asking for another
 * host.
 */
#include "ClientConnectionConfig.h"

#include "base/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString FileName = QStringLiteral("ClientConnection.ini");
const QString Servidor0 = QStringLiteral("Servidor0");

QString &iniOverride()
{
    static QString path;
    return path;
}

// Only a plain "off" gives plain TCP: a value this reader does not understand, or a file that
// names a certificate to trust without saying "TLS", must not quietly drop the encryption.
bool lerTls(const QString &valor, bool certificadoIndicado)
{
    if (valor.isEmpty())
        return certificadoIndicado;
    bool numero = false;
    const int n = valor.toInt(&numero);
    // Any number but zero means TLS, so "2" turns it on; text such as "no" falls through to the
    // last test and turns it on too.
    if (numero)
        return n != 0;
    return valor.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

} // namespace

QString TClientConnectionConfig::ClientConnectionIniFileName()
{
    // An empty override counts as none, so setting an empty path brings the normal search back.
    if (!iniOverride().isEmpty())
        return iniOverride();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(FileName);
    if (QFileInfo::exists(beside))
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("Orbenta/") + FileName);
}

void TClientConnectionConfig::SetIniFileNameOverride(const QString &path)
{
    iniOverride() = path;
}

void TClientConnectionConfig::Carregar(const QString &path)
{
    m_path = path;
    TIniFile ini(path);
    ini.load();
    const QString endereco = ini.readString(Servidor0, QStringLiteral("Endereco"));
    // Blanks and empty entries stay in the list: "a, b," gives "a", " b" and "". TrySetNextHost
    // trims only the copy it hands out.
    if (!endereco.isEmpty())
        m_hosts = endereco.split(u',');
    m_next = 0;
    m_port = ini.readInteger(Servidor0, QStringLiteral("PortaTCP"), DefaultPort);
    m_timeout = ini.readInteger(QStringLiteral("Config"), QStringLiteral("Timeout"), DefaultTimeoutMs);
    m_chaveAtualizacao = ini.readString(QStringLiteral("Config"), QStringLiteral("ChaveAtualizacao")).trimmed();
    const QDir folder = QFileInfo(path).absoluteDir();
    auto file = [&](const char *key) {
        const QString name = ini.readString(Servidor0, QString::fromLatin1(key)).trimmed();
        // A missing name must stay empty: resolved against the folder it would become the folder's
        // own path, and lerTls would take it for a named certificate.
        return name.isEmpty() ? QString() : QDir::cleanPath(folder.absoluteFilePath(name));
    };
    m_caFile = file("CertificadoCA");
    m_pinnedCertificateFile = file("CertificadoServidor");
    m_peerVerifyName = ini.readString(Servidor0, QStringLiteral("NomeCertificado")).trimmed();
    m_tls = lerTls(ini.readString(Servidor0, QStringLiteral("TLS")).trimmed(),
                   !m_caFile.isEmpty() || !m_pinnedCertificateFile.isEmpty());
}

bool TClientConnectionConfig::TrySetNextHost(QString &host)
{
    while (m_next < m_hosts.size()) {
        const QString entry = m_hosts.at(m_next++).trimmed();
        if (!entry.isEmpty()) {
            host = entry;
            return true;
        }
    }
    return false;
}

void TClientConnectionConfig::ReorderHosts()
{
    // With "a,b,c" and b answering, m_next is 2 and last is 1, so the list becomes "b,a,c". The
    // cursor then goes to 1, so b still counts as the entry last tried and a second call changes
    // nothing.
    const int last = m_next - 1;
    if (last <= 0 || last >= m_hosts.size())
        return;
    m_hosts.move(last, 0);
    m_next = 1;
    TIniFile ini(m_path);
    ini.load();
    ini.writeString(Servidor0, QStringLiteral("Endereco"), m_hosts.join(u','));
    ini.save();
}
