// The file rules of a program item's audio file: the path split and extension removal of the
// file editor, the folder fallback, and what may be handed to a player once ".." and links are
// resolved.

#include "comercial/ItemProgramaArquivoRegras.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Makes the missing folders and writes the same four bytes whatever the extension, so a difference
// between two such files can only come from their name, place or kind. The assertions need a void
// function and leave only this helper when they fail, not the test that called it.
void regrasCriarArquivo(const QString &caminho)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

} // namespace

TEST(ItemProgramaArquivoRegras, AFullPathSplitsIntoFolderAndNameAndLosesItsExtensionWhenAsked)
{
    // The cut is at the last separator of either kind, since paths from Windows and from Unix are
    // both stored, and the folder keeps that separator. Only the last extension goes:
    // "fim.final.ogg" becomes "fim.final". A text that ends in a separator is all folder and gives
    // an empty name.
    struct Caso
    {
        const char *texto;
        bool removerExtensao;
        const char *pasta;
        const char *nome;
    } casos[] = {
        {"/srv/audio/abertura.mp3", false, "/srv/audio/", "abertura.mp3"},
        {"/srv/audio/abertura.mp3", true, "/srv/audio/", "abertura"},
        {"C:\\Playout\\Itens\\vinheta.wav", false, "C:\\Playout\\Itens\\", "vinheta.wav"},
        {"\\\\servidor\\itens/mix\\fim.final.ogg", true, "\\\\servidor\\itens/mix\\", "fim.final"},
        {"abertura.mp3", true, "", "abertura"}, // no folder: CAMINHO is emptied
        {"/srv/audio/.wav", true, "/srv/audio/", ".wav"}, // only an extension: the name stays
        {"/srv/audio/sem_extensao", true, "/srv/audio/", "sem_extensao"},
        {"/srv/audio/", false, "/srv/audio/", ""},
        {"", true, "", ""},
    };
    for (const Caso &c : casos) {
        const TCaminhoArquivo r =
            TItemProgramaArquivoRegras::DividirCaminho(QString::fromUtf8(c.texto), c.removerExtensao);
        EXPECT_EQ(r.pasta, QString::fromUtf8(c.pasta)) << c.texto;
        EXPECT_EQ(r.nome, QString::fromUtf8(c.nome)) << c.texto;
    }
    // A separator is added only when the folder does not already end in one. "C:\a\" is joined as
    // it stands and gets no second separator.
    EXPECT_EQ(TItemProgramaArquivoRegras::Juntar(QStringLiteral("/a"), QStringLiteral("b.mp3")),
              QStringLiteral("/a/b.mp3"));
    EXPECT_EQ(TItemProgramaArquivoRegras::Juntar(QStringLiteral("C:\\a\\"), QStringLiteral("b.mp3")),
              QStringLiteral("C:\\a\\b.mp3"));
}

TEST(ItemProgramaArquivoRegras, AFileMissingFromItsFolderIsTakenFromTheItemsFolder)
{
    QTemporaryDir dir;
    const QString guardado = dir.filePath(QStringLiteral("guardado"));
    // This folder is never created. PastaDoArquivo must still return it, so the fallback does not
    // depend on the folder, or the file in it, being there.
    const QString itens = dir.filePath(QStringLiteral("itens"));
    regrasCriarArquivo(guardado + QStringLiteral("/a.mp3"));
    EXPECT_EQ(TItemProgramaArquivoRegras::PastaDoArquivo(guardado, QStringLiteral("a.mp3"), itens), guardado);
    // The stored folder exists but does not hold b.mp3, so the file decides and not the folder. In
    // the next check the folder is empty, which goes straight to the fallback.
    EXPECT_EQ(TItemProgramaArquivoRegras::PastaDoArquivo(guardado, QStringLiteral("b.mp3"), itens), itens);
    EXPECT_EQ(TItemProgramaArquivoRegras::PastaDoArquivo(QString(), QStringLiteral("a.mp3"), itens), itens);
}

TEST(ItemProgramaArquivoRegras, OnlyARegularAudioFileInsideTheItemsFolderMayBePlayed)
{
    QTemporaryDir dir;
    const QString itens = dir.filePath(QStringLiteral("itens"));
    const QString fora = dir.filePath(QStringLiteral("fora"));
    regrasCriarArquivo(itens + QStringLiteral("/abertura.mp3"));
    regrasCriarArquivo(itens + QStringLiteral("/sub/Vinheta.WAV"));
    regrasCriarArquivo(itens + QStringLiteral("/roteiro.txt"));
    regrasCriarArquivo(fora + QStringLiteral("/segredo.mp3"));
    // The folder's name begins with "itens", so comparing paths as plain text without a separator
    // after the folder would let it in.
    regrasCriarArquivo(dir.filePath(QStringLiteral("itens-irmao/x.mp3")));
    // A folder whose name ends in an audio extension, so that the name alone cannot make it
    // playable.
    QDir().mkpath(itens + QStringLiteral("/pasta.mp3"));
    // Three links with audio names: one leads out of the folder, one to an audio file inside it,
    // and one to a text file inside it. Only the second may be played.
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/segredo.mp3"), itens + QStringLiteral("/atalho.mp3")));
    ASSERT_TRUE(QFile::link(itens + QStringLiteral("/abertura.mp3"), itens + QStringLiteral("/interno.mp3")));
    ASSERT_TRUE(QFile::link(itens + QStringLiteral("/roteiro.txt"), itens + QStringLiteral("/disfarce.mp3")));
    // A pipe with an audio name. Opening it for reading would wait for a writer that never comes,
    // so the kind of file has to be established without opening it.
    ASSERT_EQ(mkfifo(QFile::encodeName(itens + QStringLiteral("/fila.mp3")).constData(), 0600), 0);

    // Resolved here as well, because the temporary folder may itself lie behind a link, and the
    // result is compared as a resolved path.
    const QString aberturaReal = QFileInfo(itens + QStringLiteral("/abertura.mp3")).canonicalFilePath();
    struct Caso
    {
        const char *arquivo; // relative to the temporary folder
        const char *resultado; // "ok:<relative canonical path>" or the reason shown
    } casos[] = {
        {"itens/abertura.mp3", "ok"},
        {"itens/sub/Vinheta.WAV", "ok:sub"},
        {"itens/sub/../abertura.mp3", "ok"},
        {"itens/interno.mp3", "ok"}, // a link that stays inside
        {"itens/../fora/segredo.mp3", "O arquivo não está na pasta dos itens de programa."},
        {"itens/atalho.mp3", "O arquivo não está na pasta dos itens de programa."},
        {"itens-irmao/x.mp3", "O arquivo não está na pasta dos itens de programa."}, // a prefix is not the folder
        {"itens/roteiro.txt", "Não é um arquivo de áudio."},
        {"itens/disfarce.mp3", "Não é um arquivo de áudio."}, // the link's target is what counts
        {"itens/pasta.mp3", "Não é um arquivo comum."},
        {"itens/fila.mp3", "Não é um arquivo comum."},
        {"itens/nao-existe.mp3", "missing"},
    };
    for (const Caso &c : casos) {
        const QString arquivo = dir.filePath(QString::fromUtf8(c.arquivo));
        const QString esperado = QString::fromUtf8(c.resultado);
        try {
            const QString r = TItemProgramaArquivoRegras::ArquivoReproduzivel(itens, arquivo);
            EXPECT_TRUE(esperado.startsWith(u"ok")) << c.arquivo << " was accepted";
            // A plain "ok" means that the result must be abertura.mp3 itself, however it was
            // reached. "ok:sub" only checks that the file is accepted and that no ".." is left in
            // its path.
            if (esperado == u"ok") {
                EXPECT_EQ(r, aberturaReal) << c.arquivo;
            }
            EXPECT_FALSE(r.contains(QStringLiteral(".."))) << c.arquivo;
        } catch (const EValidationError &e) {
            // A missing file has a message of its own. The other refusals name the path exactly as
            // it was passed in, not the resolved one, followed by the reason from the table.
            if (esperado == u"missing")
                EXPECT_EQ(e.message(), QStringLiteral("Arquivo de mídia não encontrado.")) << c.arquivo;
            else
                EXPECT_EQ(e.message(),
                          QStringLiteral("Não foi possível reproduzir o arquivo %1.\n%2").arg(arquivo, esperado))
                    << c.arquivo;
        }
    }
    // Without a configured folder nothing plays.
    for (const QString &pasta : {QString(), dir.filePath(QStringLiteral("nenhuma"))}) {
        try {
            // The file exists and plays with the right folder, so the refusal can only come from
            // the folder, which is empty in one round and does not exist in the other.
            TItemProgramaArquivoRegras::ArquivoReproduzivel(pasta, itens + QStringLiteral("/abertura.mp3"));
            ADD_FAILURE() << "played without the items' folder " << pasta.toStdString();
        } catch (const EValidationError &e) {
            // The message must name the setting, so that the user can tell what has to be
            // configured.
            EXPECT_TRUE(e.message().contains(QStringLiteral("CAMINHO_ITENS"))) << e.message().toStdString();
        }
    }
}
