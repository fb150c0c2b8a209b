/*
 * Runs the file helpers against a real file system: unique names, moves under three policies for
 * an existing target, listing by mask, temporary files and folder deletion. The fixture gives each
 * of its tests a fresh temporary folder; files are written there and read back, so results are
 * judged by what is on disk as well as by return values. Expected failures are mostly compared by
 * message text through messageOf. Environment variables, the working folder and the deletion
 * question belong to the whole process, so tests that change them set them back for those that
 * follow.
 */
#include "core/OrbentaLibArquivos.h"

#include "base/Exceptions.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class Arquivos : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Makes the parent folders first, so a name such as "d.v/b" works directly. Writing the same
    // name again truncates the file, and the full path is returned for use as a move source.
    QString write(const QString &name, const QByteArray &content = "x") const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return p;
    }

    static QByteArray read(const QString &p)
    {
        QFile f(p);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

// Turns a raised EError into its text. Exceptions of other types pass through and fail the test,
// and the fixed text at the end shows that nothing was raised.
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EError &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

// The marker is held for the life of the process: another taker finds it locked.
TEST(MarcaInstancia, IsHeldWhileTheProcessRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(CriarMarcaInstancia(dir.path()));
    const QString path = dir.filePath(QFileInfo(NomeArquivoModulo()).fileName() + QStringLiteral(".lock"));
    EXPECT_TRUE(QFile::exists(path));
    QLockFile outro(path);
    // A timeout of 0 makes the attempt fail at once instead of waiting for the holder.
    EXPECT_FALSE(outro.tryLock(0));
}

TEST_F(Arquivos, NomeArquivoUnico)
{
    const QString a = path(QStringLiteral("a.txt"));
    EXPECT_EQ(NomeArquivoUnico(a), a);
    write(QStringLiteral("a.txt"));
    write(QStringLiteral("a-2.txt"));
    // Numbering starts at 2 and goes before the extension: a.txt and a-2.txt are taken, so a-3.txt
    // is the first free name.
    EXPECT_EQ(NomeArquivoUnico(a), path(QStringLiteral("a-3.txt")));
    write(QStringLiteral("sem"));
    EXPECT_EQ(NomeArquivoUnico(path(QStringLiteral("sem"))), path(QStringLiteral("sem-2")));
    write(QStringLiteral("d.v/b"));
    EXPECT_EQ(NomeArquivoUnico(path(QStringLiteral("d.v/b"))), path(QStringLiteral("d.v/b-2"))); // a dot in the folder
}

TEST_F(Arquivos, MoverArquivoPolicies)
{
    const QString destino = path(QStringLiteral("destino/sub"));
    // Missing target folder: created with its parents.
    EXPECT_EQ(MoverArquivo(write(QStringLiteral("a.txt"), "1"), destino, TPoliticaArquivoExistente::paeErro),
              destino + QStringLiteral("/a.txt"));
    EXPECT_EQ(read(destino + QStringLiteral("/a.txt")), "1");

    // The first move took a.txt away, so the source is written again with new content to tell the
    // copies apart.
    const QString origem2 = write(QStringLiteral("a.txt"), "2");
    EXPECT_EQ(messageOf([&] { MoverArquivo(origem2, destino, TPoliticaArquivoExistente::paeErro); }),
              QStringLiteral("Arquivo destino já existe: %1/a.txt").arg(destino));
    // A refused move has to leave the source where it was.
    EXPECT_TRUE(QFileInfo::exists(origem2));

    EXPECT_EQ(MoverArquivo(origem2, destino, TPoliticaArquivoExistente::paeRenomear),
              destino + QStringLiteral("/a-2.txt"));
    EXPECT_EQ(read(destino + QStringLiteral("/a-2.txt")), "2");

    const QString origem3 = write(QStringLiteral("a.txt"), "3");
    EXPECT_EQ(MoverArquivo(origem3, destino, TPoliticaArquivoExistente::paeSubstituir),
              destino + QStringLiteral("/a.txt"));
    EXPECT_EQ(read(destino + QStringLiteral("/a.txt")), "3");
    EXPECT_FALSE(QFileInfo::exists(origem3));
}

TEST_F(Arquivos, MoverArquivoReplacesInPlaceWithoutDeletingFirst)
{
    const QString destino = path(QStringLiteral("destino"));
    const QString alvo = write(QStringLiteral("destino/a.txt"), "antigo");
    // A second name of the old file: a replace by rename leaves it holding the old content,
    // while the target name shows the new file at once.
    ASSERT_EQ(
        ::link(QFile::encodeName(alvo).constData(), QFile::encodeName(path(QStringLiteral("vinculo"))).constData()), 0);
    MoverArquivo(write(QStringLiteral("a.txt"), "novo"), destino, TPoliticaArquivoExistente::paeSubstituir);
    EXPECT_EQ(read(alvo), "novo");
    // Writing into the old file instead would show "novo" here too, because both names share one
    // inode.
    EXPECT_EQ(read(path(QStringLiteral("vinculo"))), "antigo");
}

TEST_F(Arquivos, MoverArquivoRaisesWhenTheMoveFails)
{
    const QString destino = path(QStringLiteral("destino"));
    const QString alvo = write(QStringLiteral("destino/a.txt"), "antigo");
    // Never created, so the move itself fails for want of a source.
    const QString ausente = path(QStringLiteral("a.txt"));
    for (auto politica : {TPoliticaArquivoExistente::paeSubstituir, TPoliticaArquivoExistente::paeRenomear}) {
        SCOPED_TRACE(static_cast<int>(politica));
        // The message names the target that was really tried: a.txt for a replace, but a-2.txt for
        // a rename, since a.txt is already taken in the folder.
        const QString message = messageOf([&] { MoverArquivo(ausente, destino, politica); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível mover o arquivo %1 para %2")
                                           .arg(ausente)
                                           .arg(politica == TPoliticaArquivoExistente::paeSubstituir
                                                    ? alvo
                                                    : destino + QStringLiteral("/a-2.txt"))))
            << message.toStdString();
        // The file already in the folder survives a failed replace.
        EXPECT_EQ(read(alvo), "antigo");
    }
    // A name still free in the target folder, so that paeErro gets past its check for an existing
    // file and reaches the failing move.
    const QString ausente2 = path(QStringLiteral("b.txt"));
    EXPECT_TRUE(
        messageOf([&] {
            MoverArquivo(ausente2, destino, TPoliticaArquivoExistente::paeErro);
        }).startsWith(QStringLiteral("Não foi possível mover o arquivo %1 para %2/b.txt").arg(ausente2, destino)));

    // A target folder that cannot be made: a file stands where a parent folder should be.
    const QString bloqueio = write(QStringLiteral("arquivo"));
    const QString impossivel = bloqueio + QStringLiteral("/pasta");
    EXPECT_EQ(messageOf([&] {
                  MoverArquivo(write(QStringLiteral("c.txt")), impossivel, TPoliticaArquivoExistente::paeErro);
              }),
              QStringLiteral("Não foi possível criar pasta destino para mover arquivo: %1").arg(impossivel));
    // An empty source name is a caller's mistake and raises an assertion instead of the move
    // message.
    EXPECT_THROW(MoverArquivo(QString(), destino, TPoliticaArquivoExistente::paeErro), EAssertionFailed);
}

TEST_F(Arquivos, ListarArquivosByMask)
{
    write(QStringLiteral("b.TXT"));
    write(QStringLiteral("a.txt"));
    write(QStringLiteral("c.doc"));
    write(QStringLiteral(".oculto.txt"));
    QDir(m_dir.path()).mkdir(QStringLiteral("pasta.txt"));

    // Starts with an entry to show that ListarArquivos appends and does not clear the list.
    QStringList lista{QStringLiteral("antes")};
    // The mask ignores case and takes in hidden files and folders too: b.TXT, .oculto.txt and
    // pasta.txt are listed, c.doc is not. The result comes sorted, with full paths.
    ListarArquivos(path(QStringLiteral("*.txt")), &lista);
    const QString pasta = m_dir.path() + u'/';
    EXPECT_EQ(lista, (QStringList{QStringLiteral("antes"), pasta + QStringLiteral(".oculto.txt"),
                                  pasta + QStringLiteral("a.txt"), pasta + QStringLiteral("b.TXT"),
                                  pasta + QStringLiteral("pasta.txt")}));
    EXPECT_THROW(ListarArquivos(path(QStringLiteral("*")), nullptr), EAssertionFailed);
}

TEST_F(Arquivos, PastasETemporarios)
{
    EXPECT_TRUE(PastaPermiteGravacao(m_dir.path()));
    // The check for write access must leave nothing behind in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(PastaPermiteGravacao(path(QStringLiteral("nao-existe"))));

    EXPECT_TRUE(PastaTemporaria().endsWith(u'/'));
    const QString tmp = ArquivoTemporario(QStringLiteral("orb"));
    EXPECT_TRUE(QFileInfo(tmp).fileName().startsWith(QStringLiteral("orb")));
    EXPECT_EQ(QFileInfo(tmp).size(), 0);
    EXPECT_NE(ArquivoTemporario(QStringLiteral("orb")), tmp);
    // Removed only after the second call, so that call had to find another name while this one was
    // still taken.
    QFile::remove(tmp);

    const QByteArray antes = qgetenv("TMPDIR");
    // Points at a folder that does not exist, so creating the file fails with ENOENT.
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("sem-pasta"))));
    const QString message = messageOf([] { ArquivoTemporario(QStringLiteral("orb")); });
    // Restored before the message is checked. qgetenv gives an empty result for an unset variable
    // as well as an empty one, and either case ends up unset.
    qputenv("TMPDIR", antes);
    if (antes.isEmpty())
        qunsetenv("TMPDIR");
    EXPECT_TRUE(message.startsWith(QStringLiteral("Win32 Error %1: ").arg(ENOENT))) << message.toStdString();

    EXPECT_FALSE(NomeArquivoModulo().isEmpty());
    EXPECT_TRUE(QFileInfo(NomeArquivoModulo()).isExecutable());
}

TEST_F(Arquivos, ExcluirPasta)
{
    // The trash lives under the data folder: keep it inside the test's folder.
    const QByteArray antes = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("dados"))));
    // Where the folder lies on another device than the data folder, the trash may be made
    // relative to the working folder: run from the test's folder so nothing lands elsewhere.
    const QString pastaAntes = QDir::currentPath();
    QDir().mkpath(path(QStringLiteral("cwd")));
    QDir::setCurrent(path(QStringLiteral("cwd")));
    write(QStringLiteral("vitima/sub/a.txt"));
    const QString arquivo = write(QStringLiteral("arquivo.txt"));

    EXPECT_TRUE(ExcluirPasta(path(QStringLiteral("vitima"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("vitima"))));
    // A plain file is refused and stays in place; only a folder is accepted.
    EXPECT_FALSE(ExcluirPasta(arquivo));
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    EXPECT_FALSE(ExcluirPasta(path(QStringLiteral("nao-existe"))));

    // A link to a folder is not a folder to delete: the folder it points to stays whole.
    write(QStringLiteral("alvo/b.txt"));
    // Creates atalho as the link and alvo as its target.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("alvo")), path(QStringLiteral("atalho"))));
    EXPECT_FALSE(ExcluirPasta(path(QStringLiteral("atalho"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("alvo/b.txt"))));

    // Leaves the temporary folder before the fixture removes it.
    QDir::setCurrent(pastaAntes);
    if (antes.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", antes);
}

TEST_F(Arquivos, ExcluirPastaQueALixeiraRecusaPerguntaAntesDeExcluirDeVez)
{
    // The question outlives this test unless cleared, and the one set below captures local
    // variables by reference. The guard clears it on every way out of the test, a failed check
    // included.
    const auto restaurar = qScopeGuard([] { DefinirPerguntaExclusaoDefinitiva({}); });
    // A trash that takes nothing; its false sends ExcluirPasta on to the question.
    const auto semLixeira = [](const QString &) { return false; };
    const QString vitima = path(QStringLiteral("vitima"));
    write(QStringLiteral("vitima/sub/a.txt"));

    // Without a question nothing is deleted for good.
    EXPECT_FALSE(ExcluirPasta(vitima, semLixeira));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("vitima/sub/a.txt"))));

    QStringList perguntas;
    bool resposta = false;
    // The answer is captured by reference, so the test can switch from no to yes without setting
    // the question again.
    DefinirPerguntaExclusaoDefinitiva([&](const QString &p) {
        perguntas << p;
        return resposta;
    });
    EXPECT_FALSE(ExcluirPasta(vitima, semLixeira));
    // Asked once, with the absolute path; the earlier call came before a question was set and is
    // not in the list.
    EXPECT_EQ(perguntas, QStringList{QFileInfo(vitima).absoluteFilePath()});
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("vitima/sub/a.txt"))));
    resposta = true;
    EXPECT_TRUE(ExcluirPasta(vitima, semLixeira));
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(vitima));
    // A folder the trash takes is not asked about.
    write(QStringLiteral("outra/a.txt"));
    EXPECT_TRUE(
        ExcluirPasta(path(QStringLiteral("outra")), [](const QString &p) { return QDir(p).removeRecursively(); }));
    // Still the two questions from the first folder: one answered no, one answered yes.
    EXPECT_EQ(perguntas.size(), 2);
}
