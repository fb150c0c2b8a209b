// The broadcast-log importers at a station whose playout machine shares its folders the Windows
// way: the settings hold "\\servidor\..." paths mapped to local folders, a bad log is kept and
// reported once for each state it is in, and what stops a run sends and moves nothing.

#include "integracao/infoaudio/InfoAudioImportacao.h"
#include "integracao/klaudio/KLAudio.h"
#include "integracao/playbox/PlayboxExportacao.h"
#include "integracao/playlist/PlaylistExportacao.h"
#include "integracao/sagax/SagaxExportacao.h"

#include "playout/MapeamentoCaminhos.h"

#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace importacaoirradiacao {

// Makes an importer's reading and moving steps callable one at a time, so a test can inspect
// records, notices and files between them. The inherited constructors let it wrap each importer
// unchanged. Mover works on what the same object has read, so Ler goes first.
template <class T> class TExposto : public T
{
public:
    using T::T;
    void Ler() { T::CarregarRegistros(); }
    void Mover() { T::MoverArquivosProcessados(); }
};

class ImportacaoIrradiacao : public ::testing::Test
{
protected:
    // Gives each test its own folder, settings root and mapping. The notice memory and the mapping
    // table are process-wide, so one is cleared and the other saved before it is replaced.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The notices said are kept in this workstation's settings folder.
        GetParamManager().SetAppDataRoot(local(QStringLiteral("config")), QStringLiteral("orbenta"));
        // Without this, a notice already said in an earlier test could stay silent in this one.
        TImportaIrradiacao::EsquecerAvisosDaSessao();
        m_tabela = TMapeamentoCaminhos::Tabela();
        // The playout machine's share, as the settings name it, is mounted on the temporary folder.
        TMapeamentoCaminhos::Definir({{QStringLiteral("\\\\PLAYOUT\\Logs"), m_dir.path()}});
    }
    // Undoes the process-wide changes, so that later tests see neither the temporary settings root
    // nor its share mapping.
    void TearDown() override
    {
        GetParamManager().SetAppDataRoot({});
        TMapeamentoCaminhos::Definir(m_tabela);
        TImportaIrradiacao::EsquecerAvisosDaSessao();
    }

    QString local(const QString &relativo) const { return m_dir.filePath(relativo); }
    // Creates the parent folders and replaces existing content, which lets a test spoil or mend a
    // log by writing it again. The file is closed on return, so an importer can read it straight
    // away.
    void escrever(const QString &relativo, const QByteArray &bytes) const
    {
        const QString caminho = local(relativo);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Builds the path as the settings would hold it: "etere" becomes "\\playout\logs\etere". The
    // lower case differs from the "\\PLAYOUT\Logs" in the table on purpose of the lookup, which
    // has to ignore case.
    static QString rede(const QString &relativo)
    {
        return QStringLiteral("\\\\playout\\logs\\") + QString(relativo).replace(u'/', u'\\');
    }

    QTemporaryDir m_dir;
    QList<TMapeamento> m_tabela;
};

TEST_F(ImportacaoIrradiacao, ASettingWithAnUnmappedWindowsPathIsReportedByName)
{
    EXPECT_TRUE(TMapeamentoCaminhos::CaminhoWindows(QStringLiteral("\\\\srv\\x")));
    EXPECT_TRUE(TMapeamentoCaminhos::CaminhoWindows(QStringLiteral("M:\\Logs")));
    EXPECT_FALSE(TMapeamentoCaminhos::CaminhoWindows(QStringLiteral("/mnt/logs")));
    // A drive is a single letter before the colon, so "Mx:" does not count as one.
    EXPECT_FALSE(TMapeamentoCaminhos::CaminhoWindows(QStringLiteral("Mx:")));
    // The share prefix is replaced by the mounted folder and the rest keeps its place, now with
    // forward slashes.
    EXPECT_EQ(TMapeamentoCaminhos::CaminhoDoParametro(rede(QStringLiteral("a")), QStringLiteral("X")),
              m_dir.path() + QStringLiteral("/a"));
    // A blank setting means no folder and gives an empty path instead of an error.
    EXPECT_EQ(TMapeamentoCaminhos::CaminhoDoParametro(QStringLiteral("  "), QStringLiteral("X")), QString());
    struct Caso
    {
        // Each entry builds an importer with one unmapped Windows path and leaves its other
        // folders usable or blank, so the refusal can only concern the setting named in parametro.
        std::function<void()> ler;
        const char *parametro;
    } casos[] = {
        {[] { TExposto<TSagaxImportaIrradiacao>(QStringList{QStringLiteral("\\\\outro\\etere")}).Ler(); },
         "Sagax_PastaImportarIrradiacao"},
        {[] { TExposto<TImportaIrradiacaoKLAudio>(QStringLiteral("K:\\kl"), QStringLiteral("/tmp")).Ler(); },
         "KLImportacao"},
        {[this] { TExposto<TImportaIrradiacaoKLAudio>(m_dir.path(), QStringLiteral("\\\\outro\\zip")).Ler(); },
         "KLMoverLogs"},
        {[] { TExposto<TPlayboxImportacao>(QStringLiteral("\\\\outro\\pb"), QStringLiteral("/tmp")).Ler(); },
         "Playbox_CaminhoImpIrradiacao"},
        {[this] { TExposto<TPlayboxImportacao>(m_dir.path(), QStringLiteral("P:\\mover")).Ler(); },
         "Playbox_CaminhoMoverIrradiacao"},
        {[] {
             TExposto<TPlaylistImportacao>(QStringLiteral("\\\\outro\\pl"), QString(), QDate(2026, 12, 17), false)
                 .Ler();
         },
         "PlaylistImportacao"},
        {[] { TExposto<TInfoAudioImportacao>(QStringList{QStringLiteral("I:\\logs")}).Ler(); },
         "InfoAudioLogIrradiacao"},
    };
    for (const Caso &c : casos) {
        try {
            // The refusal comes from reading already, even when the unmapped path is the move
            // folder, so nothing is imported that could not be moved afterwards.
            c.ler();
            ADD_FAILURE() << "no refusal for " << c.parametro;
        } catch (const EExpectedError &e) {
            // By the name the settings screen shows, once the screens named it (the key before).
            EXPECT_TRUE(e.message().contains(
                QStringLiteral("\"%1\"").arg(TMapeamentoCaminhos::Rotulo(QString::fromLatin1(c.parametro)))))
                << e.message().toStdString();
        }
    }
}

TEST_F(ImportacaoIrradiacao, SagaxBadLineStopsTheRunWithNothingSentNothingMovedAndIsSaidOncePerChange)
{
    escrever(QStringLiteral("etere/a.csv"), "Data;Hora;Codigo\r\n15/03/2025;08:10:00;AB1\r\n");
    escrever(QStringLiteral("etere/b.csv"), "Data;Hora;Codigo\r\n15/03/2025;08:11:00;AB2\r\n15/03/2025;8h12;AB3\r\n");
    // The blank second folder is passed over without an error.
    const QStringList pastas{rede(QStringLiteral("etere")), QStringLiteral(" ")};
    // Each run builds a new importer, so silence on a later run comes from the remembered notices
    // and not from the object's own state.
    const auto rodar = [&](int registros) {
        TExposto<TSagaxImportaIrradiacao> imp(pastas);
        try {
            imp.Ler();
            ADD_FAILURE() << "the bad line was accepted";
        } catch (const EImportacaoInterrompida &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("b.csv, linha 3:"))) << e.message().toStdString();
        }
        // Checked after the exception: the good lines read before the bad one, a.csv's among them,
        // have been dropped.
        EXPECT_EQ(imp.RegistroCount(), registros);
        return imp.Avisos();
    };
    const QStringList primeiro = rodar(0);
    ASSERT_EQ(primeiro.size(), 1);
    EXPECT_TRUE(primeiro[0].contains(local(QStringLiteral("etere/b.csv")))) << primeiro[0].toStdString();
    EXPECT_TRUE(primeiro[0].contains(QStringLiteral("linha 3")));
    // The next run finds the file as it was: nothing new to say.
    EXPECT_TRUE(rodar(0).isEmpty());
    // Both files stay in place, the good one too, so the next run reads the whole set again.
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("etere/a.csv"))));
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("etere/b.csv"))));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("etere/Importados"))));
    // Changed and still bad: said again.
    escrever(QStringLiteral("etere/b.csv"), "Data;Hora;Codigo\r\n15/03/2025;08:11:00;AB2\r\n15/03/2025;8h13;AB3\r\n");
    // "8h13" is as long as "8h12", so the file's size alone could not reveal this change.
    EXPECT_EQ(rodar(0).size(), 1);
    // Mended: every line goes and both move to "Importados" of their own folder.
    escrever(QStringLiteral("etere/b.csv"),
             "Data;Hora;Codigo\r\n15/03/2025;08:11:00;AB2\r\n15/03/2025;08:13:00;AB3\r\n");
    TExposto<TSagaxImportaIrradiacao> imp(pastas);
    imp.Ler();
    // One line from a.csv and two from the mended b.csv.
    EXPECT_EQ(imp.RegistroCount(), 3);
    imp.Mover();
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("etere/Importados/a.csv"))));
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("etere/Importados/b.csv"))));
}

TEST_F(ImportacaoIrradiacao, KLBadAirTimeStopsTheRunAndTheDayIsReadAgain)
{
    // The air time is year to second without separators: 20261215103005 is 15 December 2026,
    // 10:30:05.
    const QByteArray bom = "<log><d><musica><txt_path_med>abc.mp3</txt_path_med><dth_exec_med>20261215103005</"
                           "dth_exec_med></musica></d></log>";
    escrever(QStringLiteral("kl/20261215/a.xml"), bom);
    escrever(QStringLiteral("kl/20261216/a.xml"), bom);
    escrever(QStringLiteral("kl/20261216/hora.xml"),
             "<log>\n<d>\n<musica><txt_path_med>z.mp3</txt_path_med><dth_exec_med>20261216253005</dth_exec_med></"
             "musica></d></log>");
    TExposto<TImportaIrradiacaoKLAudio> imp(rede(QStringLiteral("kl")), rede(QStringLiteral("zips")));
    // A fixed today keeps both day folders in the past whatever the real date is.
    imp.Hoje = QDate(2026, 12, 17);
    try {
        imp.Ler();
        ADD_FAILURE() << "the bad air time was accepted";
    } catch (const EImportacaoInterrompida &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("hora.xml, linha 3:"))) << e.message().toStdString();
    }
    // The two good files add nothing either: one bad air time empties the whole run.
    EXPECT_EQ(imp.RegistroCount(), 0);
    ASSERT_EQ(imp.Avisos().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("kl/20261215/a.xml"))));
    // The move folder is not even created when the run stops.
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("zips"))));
    // Mended, both days go, zipped into the mapped move folder.
    QFile::remove(local(QStringLiteral("kl/20261216/hora.xml")));
    // A new importer, so nothing carries over from the run that stopped.
    TExposto<TImportaIrradiacaoKLAudio> outra(rede(QStringLiteral("kl")), rede(QStringLiteral("zips")));
    outra.Hoje = QDate(2026, 12, 17);
    outra.Ler();
    // One record from each day folder. The file in 20261216 holds an air time of the 15th and
    // counts all the same.
    EXPECT_EQ(outra.RegistroCount(), 2);
    outra.Mover();
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("zips/20261215.zip"))));
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("zips/20261216.zip"))));
    // Once zipped, the day's folder is removed from the source.
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("kl/20261216"))));
}

TEST_F(ImportacaoIrradiacao, PlayboxAndPlaylistReadMappedFoldersAndSayABadLogOnce)
{
    escrever(QStringLiteral("pb/a.log"), "15/12/2026\t10:00:05\tx\tD:\\Midia\\SPOT1.mxf\n");
    // The first line is good and the second has no fields. Playbox keeps the good one and carries
    // on, where Sagax stops the run.
    escrever(QStringLiteral("pb/ruim.log"), "15/12/2026\t10:00:05\tx\tBOM.mxf\nsem campos\n");
    escrever(QStringLiteral("pl/C20261215.csv"), "cab\n2026-12-15T10:00:00;2;3;4;5;6;7;8;9;10;11;SPOT.mp3\n");
    // Mover is not called inside the loop, so both passes find the same files and differ only in
    // the notices.
    for (int execucao = 0; execucao < 2; ++execucao) {
        TExposto<TPlayboxImportacao> imp(rede(QStringLiteral("pb")), rede(QStringLiteral("pb-lidos")));
        imp.Ler();
        // One record from a.log and the good line of ruim.log.
        EXPECT_EQ(imp.RegistroCount(), 2);
        // The bad log stays and is read again; the import log hears of it the first time only.
        EXPECT_EQ(imp.Avisos().size(), execucao == 0 ? 1 : 0) << imp.Avisos().join(u'\n').toStdString();
    }
    TExposto<TPlayboxImportacao> imp(rede(QStringLiteral("pb")), rede(QStringLiteral("pb-lidos")));
    imp.Ler();
    imp.Mover();
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("pb-lidos/a.log"))));
    // A log with a bad line is not moved, so it can be mended in place.
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("pb/ruim.log"))));

    // Only the row below the "cab" header becomes a record; its file name is the last of the
    // twelve fields.
    TExposto<TPlaylistImportacao> pl(rede(QStringLiteral("pl")), rede(QStringLiteral("pl-lidos")), QDate(2026, 12, 17),
                                     false);
    pl.Ler();
    EXPECT_EQ(pl.RegistroCount(), 1);
    pl.Mover();
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("pl-lidos/C20261215.csv"))));
}

TEST_F(ImportacaoIrradiacao, InfoAudioReadsItsMappedFolderAndSaysASkippedLineOnce)
{
    // The second time has a letter O where a zero belongs, so that line is skipped and the first
    // is kept.
    escrever(QStringLiteral("ia/160325.log"), "MOVED 10:00:00 000042\r\nMOVED 1O:00:00 000043\r\n");
    for (int execucao = 0; execucao < 2; ++execucao) {
        TExposto<TInfoAudioImportacao> imp(QStringList{rede(QStringLiteral("ia"))});
        // Hoje is a function here, not a date as in the KLAudio importer. It is fixed to the day
        // after the one in the log's name, 160325.
        imp.Hoje = [] { return QDate(2025, 3, 17); };
        imp.Ler();
        EXPECT_EQ(imp.RegistroCount(), 1);
        // An assertion that stops the test, because first() below must not be called on an empty
        // list.
        ASSERT_EQ(imp.Avisos().size(), execucao == 0 ? 1 : 0);
        if (execucao == 0) {
            EXPECT_TRUE(imp.Avisos().first().contains(QStringLiteral("linha 2 de 160325.log")))
                << imp.Avisos().first().toStdString();
        }
    }
}

TEST_F(ImportacaoIrradiacao, AFileOfAnotherNameIsReportedAndEveryNoticeOnceForEachStateOfTheFileAcrossStarts)
{
    // Windows' names in any case are read; a file the playout system's logs are not is left, and said.
    escrever(QStringLiteral("pb/a.log"), "15/12/2026\t10:00:05\tx\tSPOT1.mxf\n");
    // The upper-case extension still matches *.log, so this file supplies the second of the two
    // records.
    escrever(QStringLiteral("pb/B.LOG"), "15/12/2026\t10:01:05\tx\tSPOT2.mxf\n");
    escrever(QStringLiteral("pb/c.txt"), "15/12/2026\t10:02:05\tx\tSPOT3.mxf\n");
    escrever(QStringLiteral("pb/ruim.log"), "sem campos\n");
    escrever(QStringLiteral("etere/a.csv"), "Data;Hora;Codigo\r\n15/03/2025;08:10:00;AB1\r\n");
    escrever(QStringLiteral("etere/a.csv.bak"), "x");
    // Every pass expects the same two records, from a.log and B.LOG: ruim.log has no good line and
    // c.txt is not read.
    const auto playbox = [&] {
        TExposto<TPlayboxImportacao> imp(rede(QStringLiteral("pb")), rede(QStringLiteral("pb-lidos")));
        imp.Ler();
        EXPECT_EQ(imp.RegistroCount(), 2);
        return imp.Avisos();
    };
    QStringList avisos = playbox();
    // One notice for the unreadable line in ruim.log and one for c.txt, whose extension is wrong.
    ASSERT_EQ(avisos.size(), 2) << avisos.join(u'\n').toStdString();
    EXPECT_EQ(avisos.filter(QStringLiteral("ruim.log")).size(), 1);
    EXPECT_EQ(avisos
                  .filter(QStringLiteral("Arquivo ignorado, o log de irradiação deste sistema é *.log: ")
                          + local(QStringLiteral("pb/c.txt")))
                  .size(),
              1)
        << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(playbox().isEmpty());
    // The program started again: the files are as they were, nothing new to say.
    TImportaIrradiacao::EsquecerAvisosDaSessao();
    // The session's memory was just cleared, so the silence now rests on the notices kept in the
    // settings folder.
    EXPECT_TRUE(playbox().isEmpty());
    // Changed: said again.
    escrever(QStringLiteral("pb/c.txt"), "outro\n");
    // Just c.txt is reported again; ruim.log has not changed and stays silent.
    EXPECT_EQ(playbox().size(), 1);

    TExposto<TSagaxImportaIrradiacao> sagax(QStringList{rede(QStringLiteral("etere"))});
    sagax.Ler();
    EXPECT_EQ(sagax.RegistroCount(), 1);
    ASSERT_EQ(sagax.Avisos().size(), 1);
    // The name contains ".csv" but ends in ".bak", so it does not match *.csv and is reported with
    // its local path, while a.csv is read as usual.
    EXPECT_TRUE(sagax.Avisos().first().contains(QStringLiteral("*.csv: ") + local(QStringLiteral("etere/a.csv.bak"))))
        << sagax.Avisos().first().toStdString();
}

} // namespace importacaoirradiacao
