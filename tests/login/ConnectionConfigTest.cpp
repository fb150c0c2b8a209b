// The address file: host list with blanks and empty entries, the host that answered written
// first, defaults.

#include "core/ClientConnectionConfig.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Writes address files into a temporary folder, loads them with Carregar and checks the hosts,
// port, timeout and TLS settings read from them. TrySetNextHost hands out one host a call and
// returns false when none is left, which is how triedHosts collects the whole list. ReorderHosts
// treats the host handed out last as the one that answered, so a test stops at that host before
// calling it. Loading again starts the walk over.
QStringList triedHosts(TClientConnectionConfig &cfg)
{
    QStringList hosts;
    QString h;
    while (cfg.TrySetNextHost(h))
        hosts << h;
    return hosts;
}

} // namespace

TEST(ClientConnectionConfig, HostsAreTrimmedAndTheOneThatAnsweredIsWrittenFirstAsItStood)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientConnection.ini"));
    writeIni(path, QStringLiteral("srv1, srv2 ,srv3,"), 9000);

    TClientConnectionConfig cfg;
    cfg.Carregar(path);
    EXPECT_EQ(cfg.Port(), 9000);
    QString h;
    ASSERT_TRUE(cfg.TrySetNextHost(h));
    EXPECT_EQ(h, QStringLiteral("srv1"));
    ASSERT_TRUE(cfg.TrySetNextHost(h));
    EXPECT_EQ(h, QStringLiteral("srv2"));
    ASSERT_TRUE(cfg.TrySetNextHost(h));
    EXPECT_EQ(h, QStringLiteral("srv3"));
    cfg.ReorderHosts();
    // Only srv3 moves: the blanks around srv2 and the empty entry after the last comma are written
    // back as they were.
    EXPECT_EQ(readEndereco(path), QStringLiteral("srv3,srv1, srv2 ,"));

    // The trailing empty entry is no host.
    cfg.Carregar(path);
    EXPECT_EQ(triedHosts(cfg), (QStringList{"srv3", "srv1", "srv2"}));
}

TEST(ClientConnectionConfig, FirstHostAnsweringWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientConnection.ini"));
    writeIni(path, QStringLiteral("srv1 ,srv2"), 8095);
    // The raw bytes are kept, so even a rewrite that only dropped the blank after srv1 would be
    // noticed.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    TClientConnectionConfig cfg;
    cfg.Carregar(path);
    QString h;
    ASSERT_TRUE(cfg.TrySetNextHost(h));
    cfg.ReorderHosts();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(ClientConnectionConfig, EmptyOrMissingFileGivesNoHostAndTheDefaults)
{
    QTemporaryDir dir;
    TClientConnectionConfig cfg;
    // A missing file is not an error: loading returns normally and leaves the defaults.
    cfg.Carregar(dir.filePath(QStringLiteral("absent.ini")));
    QString h;
    EXPECT_FALSE(cfg.TrySetNextHost(h));
    EXPECT_EQ(cfg.Port(), 8095);
    EXPECT_EQ(cfg.Timeout(), 120000);

    const QString path = dir.filePath(QStringLiteral("ClientConnection.ini"));
    // Here the file exists but its host list is empty, which must not count as one host with an
    // empty name.
    writeIni(path, QString(), 8095);
    cfg.Carregar(path);
    EXPECT_FALSE(cfg.TrySetNextHost(h));
}

TEST(ClientConnectionConfig, TlsAndItsCertificatesComeFromTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientConnection.ini"));
    writeIni(path, QStringLiteral("srv1"), 8095);
    TClientConnectionConfig cfg;
    cfg.Carregar(path);
    EXPECT_FALSE(cfg.Tls());
    EXPECT_TRUE(cfg.CaFile().isEmpty());

    {
        TIniFile ini(path);
        // Loaded before the keys are added, so that saving keeps the address already in the file.
        ini.load();
        ini.writeString(QStringLiteral("Servidor0"), QStringLiteral("TLS"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("Servidor0"), QStringLiteral("CertificadoCA"), QStringLiteral("certs/ca.pem"));
        ini.writeString(QStringLiteral("Servidor0"), QStringLiteral("CertificadoServidor"),
                        QStringLiteral("/etc/orbenta/srv.pem"));
        ini.writeString(QStringLiteral("Servidor0"), QStringLiteral("NomeCertificado"),
                        QStringLiteral("orbenta.radio"));
        ini.save();
    }
    cfg.Carregar(path);
    EXPECT_TRUE(cfg.Tls());
    // A relative path is taken from the folder of the address file, not from the working
    // directory; the absolute one below stays as it is.
    EXPECT_EQ(cfg.CaFile(), QDir(dir.path()).filePath(QStringLiteral("certs/ca.pem"))); // beside the file
    EXPECT_EQ(cfg.PinnedCertificateFile(), QStringLiteral("/etc/orbenta/srv.pem"));
    EXPECT_EQ(cfg.PeerVerifyName(), QStringLiteral("orbenta.radio"));
}

TEST(ClientConnectionConfig, OnlyAPlainOffTurnsTlsOff)
{
    struct Case
    {
        const char *tls; // nullptr: no key
        const char *certificado; // "CertificadoServidor", nullptr: none
        bool expected;
    };
    // The certificate decides only when the key is absent or empty: with "srv.pem" both turn TLS
    // on, while "0" keeps it off in spite of the certificate. With no key and no certificate TLS
    // is off.
    const Case cases[] = {
        {nullptr, nullptr, false},
        {"0", nullptr, false},
        {"false", nullptr, false},
        {"1", nullptr, true},
        // A value not understood, or a certificate to trust, keeps the encryption.
        {"sim", nullptr, true},
        {"true", nullptr, true},
        {nullptr, "srv.pem", true},
        {"", "srv.pem", true},
        {"0", "srv.pem", false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientConnection.ini"));
    for (const Case &c : cases) {
        // A null pointer cannot be made into a std::string, hence the "(none)" for a key that is
        // left out.
        SCOPED_TRACE(std::string(c.tls ? c.tls : "(none)") + " / " + (c.certificado ? c.certificado : "(none)"));
        // Each case starts from a new file; otherwise a TLS or certificate key of the case before
        // could remain and change the result.
        QFile::remove(path);
        writeIni(path, QStringLiteral("srv1"), 8095);
        TIniFile ini(path);
        ini.load();
        // Null writes no key at all, while "" writes the key with an empty value; the table tests
        // both.
        if (c.tls)
            ini.writeString(QStringLiteral("Servidor0"), QStringLiteral("TLS"), QString::fromLatin1(c.tls));
        if (c.certificado)
            ini.writeString(QStringLiteral("Servidor0"), QStringLiteral("CertificadoServidor"),
                            QString::fromLatin1(c.certificado));
        ini.save();
        TClientConnectionConfig cfg;
        cfg.Carregar(path);
        EXPECT_EQ(cfg.Tls(), c.expected);
    }
}
