#include "core/AppInfo.h"
#include "core/Logging.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(LogConfig, ParseKeysAndReportProblems)
{
    const TLogConfig c = LogConfig::Parse(
        "; comment\nenabled = sim\nlevel=DEBUG ; inline\nfile=logs/a.log\nbogus\ncolor=red\nlevel=loud\n",
        QStringLiteral("/etc/x"), QStringLiteral("orbenta.log"));
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.level, TLogLevel::llDebug);
    EXPECT_EQ(c.file, QStringLiteral("/etc/x/logs/a.log"));
    EXPECT_EQ(c.problems.size(), 3);
    EXPECT_TRUE(c.problems[0].startsWith(QStringLiteral("line 5:")));

    const TLogConfig off = LogConfig::Parse("level=error\n", QStringLiteral("/d"), QStringLiteral("orbenta.log"));
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(off.file, QStringLiteral("/d/orbenta.log"));
}

TEST(LogConfig, BesideTheExecutableFirstThenTheConfigurationFolder)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/orbenta"));
    const QString config = dir.filePath(QStringLiteral("config"));
    EXPECT_TRUE(LogConfig::Find(exe, config).isEmpty());
    writeFile(config + QStringLiteral("/orbenta.sic"), "enabled=true\n");
    EXPECT_EQ(LogConfig::Find(exe, config), config + QStringLiteral("/orbenta.sic"));
    writeFile(dir.filePath(QStringLiteral("bin/orbenta.sic")), "enabled=true\n");
    EXPECT_EQ(LogConfig::Find(exe, config), dir.filePath(QStringLiteral("bin/orbenta.sic")));
    writeFile(dir.filePath(QStringLiteral("bin/log.sic")), "enabled=true\n");
    EXPECT_EQ(LogConfig::Find(exe, config), dir.filePath(QStringLiteral("bin/log.sic")));
}

TEST(Logging, NothingIsWrittenWithoutAnEnablingConfiguration)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("orbenta"));
    TLog log;
    EXPECT_FALSE(log.Iniciar(exe, {}));
    log.LogError(QStringLiteral("x"));
    log.Finalizar();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("orbenta.log"))));

    writeFile(dir.filePath(QStringLiteral("log.sic")), "enabled=false\n");
    EXPECT_FALSE(log.Iniciar(exe, {}));
    log.LogError(QStringLiteral("x"));
    log.Finalizar();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("orbenta.log"))));
}

TEST(Logging, StartAndEndLinesAndSecretsMasked)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("orbenta"));
    writeFile(dir.filePath(QStringLiteral("log.sic")), "enabled=true\nlevel=trace\nfile=out.log\n");
    TLog log;
    log.Redactor().RegisterSecretName(QStringLiteral("SMTP_CONTA"));
    ASSERT_TRUE(log.Iniciar(exe, {}, QStringLiteral("orbenta -admin")));
    log.LogMessage(QStringLiteral("login usuario=ana senha=abc123 ok"));
    log.LogValue(QStringLiteral("SMTP_CONTA"), QStringLiteral("conta-secreta"));
    log.LogFields(QStringLiteral("Registro"),
                  {{QStringLiteral("NOME"), QStringLiteral("Ana")}, {QStringLiteral("SENHA"), QStringLiteral("p4ss")}});
    {
        TLogMethod m(QStringLiteral("TDmConexao"), QStringLiteral("Conectar"), log);
    }
    log.Finalizar();
    const QString text = readFile(dir.filePath(QStringLiteral("out.log")));
    EXPECT_TRUE(text.contains(QStringLiteral("orbenta versão '%1' iniciado no ").arg(AppInfo::version())));
    EXPECT_TRUE(text.contains(QStringLiteral("orbenta finalizado.")));
    EXPECT_TRUE(text.contains(QStringLiteral("usuario=ana senha=*** ok")));
    EXPECT_TRUE(text.contains(QStringLiteral("NOME = Ana")));
    EXPECT_TRUE(text.contains(QStringLiteral("Entrando em TDmConexao.Conectar")));
    EXPECT_FALSE(text.contains(QStringLiteral("abc123")));
    EXPECT_FALSE(text.contains(QStringLiteral("conta-secreta")));
    EXPECT_FALSE(text.contains(QStringLiteral("p4ss")));
}

TEST(LogRedactor, SecretNamesAndValuesInText)
{
    TLogRedactor r;
    r.RegisterSecretName(QStringLiteral("LembrarAcesso"));
    struct Row
    {
        const char *in;
        const char *out;
    };
    const Row rows[] = {
        {"user=ana password=x1 next", "user=ana password=*** next"},
        {"SMTP_SENHA: \"a b\"; porta=587", "SMTP_SENHA: ***; porta=587"},
        {"PalistoAPIKey=abcd&x=1", "PalistoAPIKey=***&x=1"},
        {"lembraracesso = 99", "lembraracesso = ***"},
        {"Senha inválida", "Senha inválida"},
        {"https://ana:pw@srv/x", "https://ana:***@srv/x"},
        {"token:eyJhbGci", "token:***"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(r.RedactText(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
    EXPECT_EQ(r.RedactValue(QStringLiteral("SMTP_SENHA_USUARIO"), QStringLiteral("x")), QVariant(TLogRedactor::Mask));
    EXPECT_EQ(r.RedactValue(QStringLiteral("SMTP_HOST"), QStringLiteral("x")), QVariant(QStringLiteral("x")));
}

TEST(LogRedactor, SettingsRowNamingASecretHasItsValueMasked)
{
    TLogRedactor r;
    r.RegisterSecretName(QStringLiteral("PalistoAPIKey"));
    using Fields = std::vector<std::pair<QString, QVariant>>;
    const Fields secret = r.RedactFields({{QStringLiteral("NOME"), QStringLiteral("PalistoAPIKey")},
                                          {QStringLiteral("EMPRESA_ID"), QStringLiteral("{E}")},
                                          {QStringLiteral("VALOR"), QStringLiteral("k-123")},
                                          {QStringLiteral("DADOS"), QVariant()}});
    EXPECT_EQ(secret[0].second, QVariant(QStringLiteral("PalistoAPIKey")));
    EXPECT_EQ(secret[1].second, QVariant(QStringLiteral("{E}")));
    EXPECT_EQ(secret[2].second, QVariant(TLogRedactor::Mask));
    EXPECT_TRUE(secret[3].second.isNull());
    const Fields plain = r.RedactFields({{QStringLiteral("NOME"), QStringLiteral("SMTP_HOST")},
                                         {QStringLiteral("VALOR"), QStringLiteral("smtp.radio")}});
    EXPECT_EQ(plain[1].second, QVariant(QStringLiteral("smtp.radio")));
}
