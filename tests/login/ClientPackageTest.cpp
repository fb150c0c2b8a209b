// The client package of scripts/make-client-package, unpacked by its own installer over a
// running installation: every executable the client runs and the release notes arrive, and the
// new client is the one started, with the program's arguments. The program's launcher names its
// own folder to the installer.

#include "core/UpdateDownloader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

void escrever(const QString &caminho, const QByteArray &conteudo, bool executavel = true)
{
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(conteudo);
    f.close();
    if (executavel)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A client that notes who it is and how it was started.
QByteArray cliente(const char *versao)
{
    return QByteArray("#!/bin/sh\necho \"") + versao + " $*\" > \"$MARCA\"\n";
}

int executar(const QString &programa, const QStringList &args, const QProcessEnvironment &ambiente, QString &saida)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    if (!p.waitForFinished(60'000))
        return -1;
    saida = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(ClientPackage, InstallsEveryExecutableAndTheNotesOverTheRunningInstallationAndStartsTheNewClient)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A build folder as make-client-package reads it.
    const QString build = dir.filePath(QStringLiteral("build"));
    escrever(build + QStringLiteral("/src/app/orbenta"), cliente("nova"));
    escrever(build + QStringLiteral("/bin/orbenta-leitor-mdb"), "#!/bin/sh\necho leitor-novo\n");
    escrever(build + QStringLiteral("/src/doc/Novidades.html"), "<h2>Versão 0.2.0</h2>", false);
    QDir().mkpath(build + QStringLiteral("/server"));
    ASSERT_TRUE(QFile::link(QStringLiteral(ORBENTA_SERVER_EXE), build + QStringLiteral("/server/orbenta-server")));

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    QString saida;
    const QString chave = dir.filePath(QStringLiteral("update.key"));
    ASSERT_EQ(executar(QStringLiteral(ORBENTA_SERVER_EXE), {QStringLiteral("keygen"), QStringLiteral("--out"), chave},
                       ambiente, saida),
              0)
        << saida.toStdString();
    const QString pacote = dir.filePath(QStringLiteral("orbenta-client.pkg"));
    ASSERT_EQ(executar(QStringLiteral(ORBENTA_SOURCE_DIR "/scripts/make-client-package"), {chave, pacote, build},
                       ambiente, saida),
              0)
        << saida.toStdString();

    // The installer as the client writes it: the package without its 64-byte signature.
    const QString instalador = dir.filePath(QStringLiteral("orbenta-update"));
    escrever(instalador, ler(pacote).mid(64));

    // The running installation, started from its own folder (not the default one).
    const QString instalacao = dir.filePath(QStringLiteral("estacao/orbenta"));
    escrever(instalacao + QStringLiteral("/orbenta"), cliente("velha"));
    escrever(instalacao + QStringLiteral("/orbenta-leitor-mdb"), "#!/bin/sh\necho leitor-velho\n");
    const QString marca = dir.filePath(QStringLiteral("marca"));
    ambiente.insert(QStringLiteral("ORBENTA_DESTINO"), instalacao);
    ambiente.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    ambiente.insert(QStringLiteral("MARCA"), marca);
    ASSERT_EQ(executar(instalador, {QStringLiteral("-comercial"), QStringLiteral("/silent")}, ambiente, saida), 0)
        << saida.toStdString();

    EXPECT_EQ(ler(instalacao + QStringLiteral("/orbenta")), cliente("nova"));
    EXPECT_EQ(ler(instalacao + QStringLiteral("/orbenta-leitor-mdb")), QByteArray("#!/bin/sh\necho leitor-novo\n"));
    EXPECT_TRUE(QFileInfo(instalacao + QStringLiteral("/orbenta-leitor-mdb")).isExecutable());
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("estacao/doc/Novidades.html"))), QByteArray("<h2>Versão 0.2.0</h2>"));
    // The new client was started with the program's arguments, "/silent" left out.
    EXPECT_EQ(ler(marca), QByteArray("nova -comercial\n"));
    // Nothing went to the default installation folder, and no unpacking folder is left.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("home/.local/opt/orbenta"))));
    EXPECT_EQ(QDir(instalacao).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("orbenta"), QStringLiteral("orbenta-leitor-mdb")}));
}

TEST(ClientPackage, TheProgramsLauncherNamesItsOwnFolderToTheInstaller)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saida = dir.filePath(QStringLiteral("destino"));
    const QString instalador = dir.filePath(QStringLiteral("instalador"));
    escrever(
        instalador,
        QByteArray("#!/bin/sh\nprintf '%s|%s' \"$ORBENTA_DESTINO\" \"$*\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n"));
    ASSERT_TRUE(TDownloader::IniciarInstalador(instalador, {saida, QStringLiteral("/silent")}));
    for (int i = 0; i < 500 && !QFileInfo::exists(saida); ++i)
        QThread::msleep(10);
    EXPECT_EQ(QString::fromUtf8(ler(saida)),
              QCoreApplication::applicationDirPath() + u'|' + saida + QStringLiteral(" /silent"));
}

TEST(ClientPackage, TheBuildMakesTheReleaseNotesFromTheReadmesChangesByVersion)
{
    // The notes the build wrote where the program looks for them, beside its own folder.
    const QString notas = QString::fromUtf8(ler(QStringLiteral(ORBENTA_BUILD_DIR "/src/doc/Novidades.html")));
    ASSERT_FALSE(notas.isEmpty());
    const QString readme = QString::fromUtf8(ler(QStringLiteral(ORBENTA_SOURCE_DIR "/README.md")));
    const qsizetype secao = readme.indexOf(QStringLiteral("\n## Changes by version\n"));
    ASSERT_GE(secao, 0);
    const qsizetype fim = readme.indexOf(QStringLiteral("\n## "), secao + 1);
    int versoes = 0;
    for (const QString &linha : readme.mid(secao, fim - secao).split(u'\n'))
        if (linha.startsWith(QStringLiteral("### "))) {
            ++versoes;
            EXPECT_TRUE(notas.contains(QStringLiteral("<h2>Versão %1</h2>").arg(linha.mid(4).trimmed())))
                << linha.toStdString();
        }
    EXPECT_GT(versoes, 0);
    EXPECT_TRUE(notas.contains(QStringLiteral("<code>orbenta-leitor-mdb</code>")));
    EXPECT_TRUE(notas.contains(QStringLiteral("&gt;")));

    // A README without the section stops the build instead of installing an empty page.
    QTemporaryDir dir;
    const QString semSecao = dir.filePath(QStringLiteral("README.md"));
    escrever(semSecao, "# Orbenta\n\n## Installing\n\n- nothing\n", false);
    QString saida;
    EXPECT_NE(
        executar(QStringLiteral(ORBENTA_CMAKE),
                 {QStringLiteral("-DREADME=") + semSecao,
                  QStringLiteral("-DOUTPUT=") + dir.filePath(QStringLiteral("n.html")), QStringLiteral("-DVERSION=9"),
                  QStringLiteral("-P"), QStringLiteral(ORBENTA_SOURCE_DIR "/cmake/Novidades.cmake")},
                 QProcessEnvironment::systemEnvironment(), saida),
        0);
    EXPECT_TRUE(saida.contains(u"Changes by version")) << saida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("n.html"))));
}
