// A station whose playout machine shares its folders the Windows way: the settings hold
// "\\PLAYOUT\..." paths and this workstation has the share mounted on a local folder. The day goes
// to Playbox and to Playlist Digital through the export dialog; their aired logs come back through
// the main window's import, one Playbox log malformed: the good records reach the server once,
// the bad log stays where it is, and the main window's import log tells of it once.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "integracao/FormExportacao.h"
#include "integracao/playbox/PlayboxExportacao.h"
#include "integracao/playlist/PlaylistExportacao.h"
#include "musical/MusicaDM.h"
#include "playout/MapeamentoCaminhos.h"
#include "ui/main/BaseMain.h"
#include "ui/main/IntegracaoFactory.h"

#include <QToolButton>

#include "core/CustomDM.h"
#include "core/ParamManager.h"

#include "base/DateTime.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace jornada;

// A data module with one dataset, opened for one day. The provider's name chooses what is read, so
// the same class stores the music schedule through dspMusical and counts the aired records through
// dspIrradiacao.
class TDiaRede : public TCustomDM
{
public:
    TDiaRede(const QString &provider, const QDate &dia)
    {
        cds = &AddDataSet(QStringLiteral("cds"), provider);
        // The day has to be set before Open, which asks the provider for its rows with the
        // parameters as they then stand.
        cds->Params()
            .CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
            .SetValue(TVariant(TDateTime::fromDate(dia)));
        cds->Open();
    }
    TQueryDataSet *cds = nullptr;
};

// A missing or unreadable file gives "<ausente>" and not an empty array, so a failed comparison
// tells it from an empty file. The bytes come untranslated, which lets the tests check the "\r\n"
// endings.
QByteArray redeLer(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Creates the folder first, since the log folders are not made elsewhere in the test. Without the
// text flag the "\r\n" goes out as given, and the file is closed on return, so an import started
// afterwards finds the whole content.
void redeEscrever(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(PlayoutRedeJourney, TwoAdaptersOnASharedPlayoutMachineExportAndImportWithoutLosingAnAiredRecord)
{
    definirPastaTelas(QStringLiteral("playout-rede"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-musical"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // Waiting for the modal window to go as well matters here: the export dialogs opened later are
    // driven as modal windows, and one left from the start-up would be in their way.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas > 0 && !QApplication::activeModalWidget(); }));

    // The share of the playout machine, mounted here.
    QTemporaryDir compartilhamento;
    const auto local = [&](const char *relativo) { return compartilhamento.filePath(QString::fromLatin1(relativo)); };
    // The table is shared by the whole process, so the one in force is kept and put back at the
    // end.
    const QList<TMapeamento> tabela = TMapeamentoCaminhos::Tabela();
    // The share's prefix is replaced by the temporary folder: "\\PLAYOUT\Dados\playbox\logs"
    // becomes "playbox/logs" inside it, the same place local("playbox/logs") names.
    TMapeamentoCaminhos::Definir({{QStringLiteral("\\\\PLAYOUT\\Dados"), compartilhamento.path()}});
    // The playout machine's folders are there; the export does not make them.
    ASSERT_TRUE(QDir().mkpath(local("playbox/playlist")) && QDir().mkpath(local("playlist/grade")));
    TParamManager &params = GetParamManager();
    params.SetParamValue(QStringLiteral("Playbox_ExportarMusical"), true);
    params.SetParamValue(QStringLiteral("Playbox_ExportarComercial"), false);
    // Written in lower case on purpose of the check: the mapping holds "\\PLAYOUT\Dados", and the
    // file is still expected in the mounted folder, so the prefix has to match whatever its case.
    params.SetParamValue(QStringLiteral("Playbox_CaminhoExpComercial"),
                         QStringLiteral("\\\\playout\\dados\\playbox\\playlist"));
    // A path on the playout machine's own disk, outside the mapping. It is not opened here but
    // written as text before each song's file name.
    params.SetParamValue(QStringLiteral("Playbox_Caminho"), QStringLiteral("D:\\Midia"));
    params.SetParamValue(QStringLiteral("Playbox_CaminhoImpIrradiacao"),
                         QStringLiteral("\\\\PLAYOUT\\Dados\\playbox\\logs"));
    params.SetParamValue(QStringLiteral("Playbox_CaminhoMoverIrradiacao"),
                         QStringLiteral("\\\\PLAYOUT\\Dados\\playbox\\lidos"));
    params.SetParamValue(QStringLiteral("EXPORTARMUSICAL"), true);
    params.SetParamValue(QStringLiteral("EXPORTARCOMERCIAL"), false);
    params.SetParamValue(QStringLiteral("CaminhoExpMusical"), QStringLiteral("\\\\PLAYOUT\\Dados\\playlist\\grade"));
    params.SetParamValue(QStringLiteral("PlaylistImportacao"), QStringLiteral("\\\\PLAYOUT\\Dados\\playlist\\logs"));
    params.SetParamValue(QStringLiteral("PlaylistMoverImportados"),
                         QStringLiteral("\\\\PLAYOUT\\Dados\\playlist\\lidos"));

    // Tomorrow's music schedule: one song at 9:01.
    const QDate amanha = QDate::currentDate().addDays(1);
    {
        TMusicaDM musicas;
        musicas.FAtualizarAutomacao = false;
        musicas.cdsMusica->OpenEmpty();
        musicas.cdsMusica->Append();
        musicas.cdsMusica->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(QStringLiteral("Beth Carvalho"));
        musicas.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Coisinha do Pai"));
        // The file name is what links the steps: the exports write it and the logs name the aired
        // song by it.
        musicas.cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("0001.mp3"));
        musicas.cdsMusica->Post();
        ASSERT_EQ(musicas.ApplyUpdates(0), 0);
        TDiaRede dia(QStringLiteral("dspMusical"), amanha);
        dia.cds->Append();
        dia.cds->FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        dia.cds->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(amanha));
        dia.cds->FieldByName(QStringLiteral("HORA")).SetAsInteger(9);
        dia.cds->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(1);
        dia.cds->FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("M"));
        dia.cds->FieldByName(QStringLiteral("AUTOMATICO")).SetAsString(QStringLiteral("0"));
        dia.cds->FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("0"));
        // The song's module must still be alive and standing on the new row, as the schedule takes
        // the song's key from there.
        dia.cds->FieldByName(QStringLiteral("MUSICA_ID"))
            .SetAsString(musicas.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString());
        dia.cds->Post();
        ASSERT_EQ(dia.ApplyUpdates(0), 0);
    }

    // The export dialog of each adapter writes into the mounted share.
    const auto exportar = [&](const QString &id) {
        // The adapter is chosen by this parameter, so it is set before the factory is asked for
        // its export form.
        params.SetParamValue(QStringLiteral("PlayerID"), id);
        QStringList linhas;
        // The export blocks while its dialog is open, so the second lambda works the dialog from
        // within. Its lines are copied before reject, which closes the dialog and lets the export
        // return.
        comModal([&] { TFormExportacao::Exportar(GetIntegracaoFactory().FormClassExportacao(), amanha); },
                 [&](QWidget *w) {
                     auto *dialog = qobject_cast<TFormExportacaoDialog *>(w);
                     ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
                     dialog->BotaoExportar->click();
                     linhas = dialog->Linhas();
                     dialog->reject();
                 });
        return linhas;
    };
    const QStringList playbox = exportar(TPlayboxFactory::IdPlaybox);
    // The file is named by the day, year first. Its one line holds a time, the title and the path,
    // parted by tabs: "D:\Midia" from the settings plus the song's "0001.mp3" give
    // "D:\Midia\0001.mp3".
    EXPECT_EQ(
        redeLer(local("playbox/playlist/") + amanha.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt")),
        QByteArray("00:00:00\tCoisinha do Pai\tD:\\Midia\\0001.mp3\r\n"))
        << playbox.join(u'\n').toStdString();
    const QStringList playlist = exportar(TPlaylistFactory::IdPlaylist);
    // The test does not fix this file's name, so it takes the first one in the folder. With no
    // file, value(0) gives an empty string, which the next check catches.
    const QString grade = QDir(local("playlist/grade")).entryList(QDir::Files).value(0);
    EXPECT_FALSE(grade.isEmpty()) << playlist.join(u'\n').toStdString();
    EXPECT_TRUE(redeLer(local("playlist/grade/") + grade).contains("0001.mp3")) << playlist.join(u'\n').toStdString();
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // The aired logs, a Playbox one with a bad line after a good one.
    const QByteArray dia = amanha.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    redeEscrever(local("playbox/logs/a.log"), dia + "\t09:01:00\tx\tD:\\Midia\\0001.mp3\r\n");
    // The first line is well formed and the second has none of the expected fields. "0002.mp3" is
    // not a song this test registered, yet its line counts among the three records expected below.
    redeEscrever(local("playbox/logs/ruim.log"), dia + "\t09:05:00\tx\tD:\\Midia\\0002.mp3\r\nlinha quebrada\r\n");
    // The Playlist log has another shape: a heading line, then day and time joined by "T", and the
    // file name last after a run of empty fields.
    redeEscrever(local("playlist/logs/C") + amanha.toString(QStringLiteral("yyyyMMdd")).toLatin1()
                     + QStringLiteral(".csv"),
                 "cab\r\n" + amanha.toString(Qt::ISODate).toLatin1() + "T09:01:02;;;;;;;;;;;0001.mp3\r\n");
    // The import runs in its own thread and the call returns before it ends, so the files and the
    // records may be looked at only after the flag drops.
    const auto importar = [&](const QString &id) {
        params.SetParamValue(QStringLiteral("PlayerID"), id);
        janela->IniciarImportacaoIrradiacao();
        ASSERT_TRUE(processarAte([&] { return !janela->ImportandoComprovanteIrradiacao(); }));
        // The notices come queued from the import thread, before its end.
        QCoreApplication::processEvents();
    };
    // Each count opens a new dataset, so it shows what the server holds now and not rows read
    // earlier. The temporary module lives until the end of the expression, long enough for
    // RecordCount.
    const auto irradiados = [&] { return TDiaRede(QStringLiteral("dspIrradiacao"), amanha).cds->RecordCount(); };
    importar(TPlayboxFactory::IdPlaybox);
    importar(TPlaylistFactory::IdPlaylist);
    // Both Playbox lines before the bad one and the Playlist line, each once.
    EXPECT_EQ(irradiados(), 3);
    // A log read without trouble moves to the "lidos" folder. The one with the bad line stays in
    // "logs", though its good line was stored.
    EXPECT_TRUE(QFile::exists(local("playbox/lidos/a.log")));
    EXPECT_TRUE(QFile::exists(local("playbox/logs/ruim.log")));
    EXPECT_TRUE(QFile::exists(local("playlist/lidos/C") + amanha.toString(QStringLiteral("yyyyMMdd"))
                              + QStringLiteral(".csv")));
    // This is an ASSERT because first() below needs a non-empty list. The single entry names the
    // file and the line, counted from 1.
    ASSERT_EQ(janela->LogImportacao().size(), 1) << janela->LogImportacao().join(u'\n').toStdString();
    EXPECT_TRUE(janela->LogImportacao().first().contains(QStringLiteral("ruim.log, linha 2")))
        << janela->LogImportacao().first().toStdString();
    EXPECT_TRUE(janela->BotaoLogImportacao->isVisible());
    salvarTela(*janela, QStringLiteral("log-importacao"));
    // The click does not return while the log's dialog is open, so the dialog is checked, captured
    // and then rejected from the second lambda.
    comModal([&] { janela->BotaoLogImportacao->click(); },
             [&](QWidget *w) {
                 auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("MemoLog"));
                 ASSERT_NE(memo, nullptr) << w->metaObject()->className();
                 EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("ruim.log, linha 2")))
                     << memo->toPlainText().toStdString();
                 salvarTela(*w, QStringLiteral("log-importacao-dialogo"));
                 qobject_cast<QDialog *>(w)->reject();
             });

    // The next run reads the bad log again: nothing stored twice, nothing said twice.
    importar(TPlayboxFactory::IdPlaybox);
    // The good line of "ruim.log" was read a second time, so a count still at 3 shows that a
    // record already stored is recognised; storing it again would give 4.
    EXPECT_EQ(irradiados(), 3);
    EXPECT_EQ(janela->LogImportacao().size(), 1) << janela->LogImportacao().join(u'\n').toStdString();
    // The malformed line is told in the import log alone, without a message to the operator.
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // Put back before the temporary folder is removed at the end of the test, so the shared table
    // does not go on pointing at it.
    TMapeamentoCaminhos::Definir(tabela);
    janela->close();
}
