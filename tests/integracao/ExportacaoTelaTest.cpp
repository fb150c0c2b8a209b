// The export dialog and the M3U adapter without a server: the dialog shows the run log as it
// grows, an update line replacing the last one and lines holding "Erro" in red, and the log it
// stores is what the user saw; the M3U playlist's lines; the adapter's registration.

#include "../common/TelaTeste.h"

#include "comercial/ProgramacaoBO.h"
#include "integracao/FormExportacao.h"
#include "integracao/ImportaIrradiacao.h"
#include "integracao/IntegracaoModulo.h"
#include "integracao/RadioExp.h"
#include "integracao/m3u/M3UExportacao.h"
#include "playout/ArquivoTextoPlayout.h"
#include "playout/MapeamentoCaminhos.h"
#include "ui/controles/EditData.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/TimeFormat.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>

namespace {

// Exporter double whose run writes five fixed log calls and touches no file or server. Its
// GravarLog hook keeps the text in gravado, so a test can compare what the dialog displayed with
// what would have been stored.
class TExportadorFalso : public TRadioExp
{
public:
    QStringList gravado;
    TExportadorFalso()
    {
        // The log arrives as one text with CRLF between lines and is split back into a list. The
        // lambda holds this, so it is valid only while the exporter lives.
        GravarLog = [this](const QDate &, const QString &texto) { gravado = texto.split(QStringLiteral("\r\n")); };
    }

protected:
    void DoExecutar() override
    {
        EscreverLog(QStringLiteral("Carregando programação..."));
        EscreverLog(QStringLiteral("Gravando 10%"));
        // The true marks an update: this line takes the place of "Gravando 10%", so five calls
        // leave four lines.
        EscreverLog(QStringLiteral("Gravando 100%"), true);
        EscreverLog(QStringLiteral("Erro ao salvar /x/a.m3u:sem acesso"));
        EscreverLog(QStringLiteral("Salvo: /y/a.m3u"));
    }
};

} // namespace

TEST(ExportacaoTela, TheLogGrowsUpdatesItsLastLineAndShowsErrorsInRed)
{
    TFormExportacaoDialog dialog;
    // The pointer is kept so that the captured log can be read once the dialog has run the
    // exporter.
    auto *exp = new TExportadorFalso;
    dialog.SetRadioExp(exp);
    // A date has to be there before the click; without one Exportar throws, as the next test
    // shows.
    dialog.EditData->SetData(QDate(2026, 12, 18));
    dialog.show();
    // click() delivers its signal before returning, so the checks below can follow at once, with
    // no event loop to wait for.
    dialog.BotaoExportar->click();
    const QStringList esperado{QStringLiteral("Carregando programação..."), QStringLiteral("Gravando 100%"),
                               QStringLiteral("Erro ao salvar /x/a.m3u:sem acesso"), QStringLiteral("Salvo: /y/a.m3u")};
    EXPECT_EQ(dialog.Linhas(), esperado);
    // Only the first four entries are compared, so anything after them, such as an empty piece
    // left by a closing CRLF, does not matter here.
    EXPECT_EQ(exp->gravado.mid(0, 4), esperado);
    EXPECT_TRUE(dialog.BotaoExportar->isEnabled());
    const QString html = dialog.Memo->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("#ff0000"))) << html.toStdString();
    // One occurrence means the colour belongs to the error line alone and does not carry over to
    // "Salvo: /y/a.m3u" after it.
    EXPECT_EQ(html.count(QStringLiteral("#ff0000")), 1);
    // The view holds the lines as they stand, the updated one in place of the one before.
    EXPECT_EQ(dialog.Memo->toPlainText(), esperado.join(u'\n'));
    // The match is case-sensitive: "Erro" marks an error line, "erro" does not.
    EXPECT_FALSE(TFormExportacaoDialog::LinhaDeErro(QStringLiteral("erro minúsculo")));
    telaTeste::salvarTela(dialog, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormExportacao.png"));
}

TEST(ExportacaoTela, NoDateIsRefusedAndNothingRuns)
{
    TFormExportacaoDialog dialog;
    auto *exp = new TExportadorFalso;
    dialog.SetRadioExp(exp);
    dialog.EditData->Limpar();
    // Exportar is called directly rather than through the button, because an exception must not
    // travel through Qt's signal delivery.
    EXPECT_THROW(dialog.Exportar(), EValidationError);
    // The double writes its first line as soon as it runs, so an empty list proves the refusal
    // came before the exporter started.
    EXPECT_TRUE(dialog.Linhas().isEmpty());
}

TEST(M3U, PlaylistLinesByKindAndExportOptions)
{
    // This is a static setting, so it is made before the two DateTimeToFrames conversions below,
    // which must agree on the unit.
    TTimeFormat::DefinirUnidadesPorSegundo(1);
    TProgComAmbiente a;
    // A fixed clock, earlier than the programme's date, keeps the result independent of the day
    // the test runs.
    a.Agora = [] { return QDateTime(QDate(2026, 12, 1), QTime(0, 0)); };
    TProgramacao prog(a);
    prog.SetData(QDate(2026, 12, 18));
    auto bk = std::make_unique<TBreakCom>(prog.Data(), TTimeFormat::DateTimeToFrames(QTime(10, 0)), a);
    bk->SetTempoMax(120);
    // The second spot has no file, so of the two only "Padaria - Pão" may reach the playlist.
    for (const auto &[cliente, titulo, arquivo] :
         {std::tuple{"Padaria", "Pão", "pao.mp3"}, std::tuple{"Loja", "Ao vivo", ""}}) {
        auto *i = new TInsercao;
        i->ClienteNome = QString::fromUtf8(cliente);
        i->Titulo = QString::fromUtf8(titulo);
        i->Arquivo = QString::fromUtf8(arquivo);
        bk->AdicionarInsercao(i, -1);
    }
    prog.Comercial().AdicionarBreak(std::move(bk));
    auto *m = new TMusica;
    m->FInterprete = QStringLiteral("Elis");
    m->FNome = QStringLiteral("Canção");
    m->FArquivo = QStringLiteral("elis.mp3");
    prog.Musical().Items.push_back(std::make_unique<TItemMus>(9, 1, m));
    // A song without a file is left out, never written as the bare folder.
    auto *semArquivo = new TMusica;
    semArquivo->FInterprete = QStringLiteral("Tom");
    semArquivo->FNome = QStringLiteral("Sem arquivo");
    prog.Musical().Items.push_back(std::make_unique<TItemMus>(9, 3, semArquivo));
    auto *c = new TComentario;
    // The comment item yields no line in either playlist expected below.
    prog.Musical().Items.push_back(std::make_unique<TItemMus>(9, 2, c));
    // This musical break carries the same 10:00 as the commercial break, which is how the spots
    // find their place after the song.
    prog.Musical().Items.push_back(
        std::make_unique<TItemMus>(10, 1, new TBreakMus(TTimeFormat::DateTimeToFrames(QTime(10, 0)))));
    // Joins the commercial break to the musical sequence, so it comes after both sides are filled
    // and before Playlist reads the result.
    prog.Mesclar();
    // Each entry gives an #EXTINF line and a path line. The separator follows the folder's own
    // style: "/m" gives "/m/elis.mp3", "D:\com" gives "D:\com\pao.mp3".
    EXPECT_EQ(TM3UExportacao::Playlist(prog, true, true, QStringLiteral("/m"), QStringLiteral("/i"),
                                       QStringLiteral("D:\\com")),
              (QStringList{QStringLiteral("#EXTM3U"), QStringLiteral("#EXTINF:0,Elis - Canção"),
                           QStringLiteral("/m/elis.mp3"), QStringLiteral("#EXTINF:0,Padaria - Pão"),
                           QStringLiteral("D:\\com\\pao.mp3")}));
    // With the second flag false the spot goes and the song stays. The closing slash of "/m/" is
    // not doubled, and the folders that are not needed may be empty.
    EXPECT_EQ(TM3UExportacao::Playlist(prog, true, false, QStringLiteral("/m/"), {}, {}),
              (QStringList{QStringLiteral("#EXTM3U"), QStringLiteral("#EXTINF:0,Elis - Canção"),
                           QStringLiteral("/m/elis.mp3")}));
    EXPECT_EQ(TM3UExportacao::NomeArquivo(QDate(2026, 12, 18)), QStringLiteral("20261218.m3u"));
}

TEST(M3U, PathsKeepTheSubFolderUnderTheMusicFolderThroughTheShareMappingAndComposeAccents)
{
    const QList<TMapeamento> antes = TMapeamentoCaminhos::Tabela();
    TMapeamentoCaminhos::Definir({{QStringLiteral("\\\\srv\\acervo"), QStringLiteral("/mnt/acervo")}});
    // The mapping table is shared by the whole process. The guard puts it back even when the
    // ASSERT below leaves the test early.
    const auto restaurar = qScopeGuard([&antes] { TMapeamentoCaminhos::Definir(antes); });
    // The cedilla and the tilde are separate combining characters here. The name looks like
    // "Canção.mp3" but compares unequal to it until it is composed, and Windows-1252 has no byte
    // for either mark.
    const QString cedilhaDecomposta =
        QStringLiteral("Canc") + QChar(0x0327) + QStringLiteral("a") + QChar(0x0303) + QStringLiteral("o.mp3");
    const struct
    {
        // Take the first row: the share mapping turns "/mnt/acervo/Ana/" into "\\srv\acervo\Ana",
        // what lies below the music folder is "Ana", and the file goes after it. Where the stored
        // folder is not below the music folder, as with "/mx/a" against "/m", it is dropped and
        // the file lands directly in the music folder.
        const char *pasta, *caminho, *arquivo, *esperado;
    } casos[] = {
        // imported from /mnt/acervo/Ana (the share as this workstation mounts it)
        {"\\\\srv\\acervo", "/mnt/acervo/Ana/", "Canção.mp3", "\\\\srv\\acervo\\Ana\\Canção.mp3"},
        // stored the Windows way, another letter case
        {"\\\\srv\\acervo\\", "\\\\SRV\\Acervo\\Ana\\Bia", "x.mp3", "\\\\srv\\acervo\\Ana\\Bia\\x.mp3"},
        // the music folder itself, a folder outside it, a name that only starts like it
        {"/m", "/m", "x.mp3", "/m/x.mp3"},
        {"/m", "/outra/", "x.mp3", "/m/x.mp3"},
        {"/m", "/mx/a", "x.mp3", "/m/x.mp3"},
        // a sub-folder in the name takes the folder's separator
        {"D:\\m", "", "Ana/x.mp3", "D:\\m\\Ana\\x.mp3"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TM3UExportacao::CaminhoArquivo(QString::fromUtf8(c.pasta), QString::fromUtf8(c.caminho),
                                                 QString::fromUtf8(c.arquivo)),
                  QString::fromUtf8(c.esperado))
            << c.pasta << " " << c.caminho << " " << c.arquivo;
    EXPECT_EQ(TM3UExportacao::CaminhoArquivo(QStringLiteral("D:\\m"), {}, cedilhaDecomposta),
              QStringLiteral("D:\\m\\Canção.mp3"));

    // The file's bytes: the composed letters in Windows-1252; a name it cannot hold is left out and said.
    TProgComAmbiente a;
    TProgramacao prog(a);
    prog.SetData(QDate(2026, 12, 18));
    for (const QString &arquivo : {cedilhaDecomposta, QStringLiteral("Ωmega.mp3")}) {
        auto *m = new TMusica;
        m->FInterprete = QStringLiteral("Elis");
        // Spelled with a plain c, so the title adds the single accented byte E3, while the file
        // name adds E7 and E3.
        m->FNome = QStringLiteral("Cancão");
        m->FArquivo = arquivo;
        m->FCaminho = QStringLiteral("/mnt/acervo/Elis");
        // The position comes from the current size, giving 1 and then 2.
        prog.Musical().Items.push_back(std::make_unique<TItemMus>(9, int(prog.Musical().Items.size()) + 1, m));
    }
    prog.Mesclar();
    QStringList avisos;
    const QStringList linhas =
        TM3UExportacao::Playlist(prog, true, false, QStringLiteral("\\\\srv\\acervo"), {}, {}, &avisos);
    // The header plus the two lines of the first song: the "Ωmega.mp3" entry loses its #EXTINF
    // line along with its path.
    ASSERT_EQ(linhas.size(), 3);
    // Compared as raw bytes: ç is E7, ã is E3, and every line ends in CRLF, the last one included.
    EXPECT_EQ(TArquivoTextoPlayout::Codificar(linhas).toStdString(),
              std::string("#EXTM3U\r\n#EXTINF:0,Elis - Canc\xe3o\r\n\\\\srv\\acervo\\Elis\\Can\xe7\xe3o.mp3\r\n"));
    // The notice names the full path as it would have been written, with the Ω intact, so the user
    // can find the file.
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Arquivo não incluído na playlist (caracteres que o arquivo M3U não "
                                                 "representa): \\\\srv\\acervo\\Elis\\Ωmega.mp3")});
}

TEST(M3U, RegisteredAtStartAndOpensTheExportDialog)
{
    // Registration comes first, since Localizar looks the adapter up by its identifier among the
    // registered ones.
    RegistrarIntegracao();
    TIntegracaoFactory *m3u =
        GetIntegracaoManager().Localizar(QStringLiteral("{74589111-58a7-410d-b9a1-a262f6ac802e}"));
    ASSERT_NE(m3u, nullptr);
    EXPECT_EQ(m3u->NomeSistema(), QStringLiteral("M3U"));
    // Qt keeps one static meta-object per class, so comparing addresses identifies the dialog
    // class without creating a dialog.
    EXPECT_EQ(m3u->FormClassExportacao(), &TFormExportacaoDialog::staticMetaObject);
    // The caller owns the exporter that the factory creates, hence the unique_ptr.
    std::unique_ptr<TRadioExp> exp(m3u->CriarExportacao(nullptr));
    EXPECT_NE(dynamic_cast<TM3UExportacao *>(exp.get()), nullptr);
    // This adapter exports only: it offers no broadcast-log importer.
    EXPECT_FALSE(m3u->CriarImportaIrradiacao());
}

TEST(IrradiacaoTexto, ReadsItsLinesAndNamesTheBadOne)
{
    // The source literal is UTF-8, so its ç and ã are swapped for the single bytes E7 and E3 that
    // a Windows-1252 log holds. The input also has a blank line, spaces around both fields and a
    // bare LF, and all of these are accepted.
    const auto registros = TImportaIrradiacaoTexto::Ler(
        QByteArray("17/12/2026 10:00:05;Canção.mp3\r\n\r\n  31/12/2026 23:59:59 ; x.mp3 \n")
            .replace("\xC3\xA7\xC3\xA3", "\xE7\xE3"),
        QStringLiteral("a.log"));
    ASSERT_EQ(registros.size(), 2u);
    EXPECT_EQ(registros[0].first, QStringLiteral("Canção.mp3"));
    EXPECT_EQ(registros[0].second.toDateTime(), QDateTime(QDate(2026, 12, 17), QTime(10, 0, 5)));
    EXPECT_EQ(registros[1].first, QStringLiteral("x.mp3"));
    // The log's wall clock is kept as written, also an hour a clock change skipped here.
    const auto salto = TImportaIrradiacaoTexto::Ler(QByteArray("04/11/2018 00:30:00;g.mp3\n"), QStringLiteral("c.log"));
    ASSERT_EQ(salto.size(), 1u);
    // Compared as TDateTime, without toDateTime(), because a local QDateTime cannot hold 00:30 in
    // a zone that skips that hour.
    EXPECT_EQ(salto[0].second, TDateTime::compose(QDate(2018, 11, 4), QTime(0, 30)));
    struct Caso
    {
        const char *bytes;
        int linha;
    } casos[] = {
        {"17/12/2026 10:00:05\r\n", 1},
        {"17/12/2026 10:00:05;\r\n", 1},
        {"17/12/2026 10:00:05;a\r\n31/02/2026 10:00:00;b\r\n", 2},
        {"17/12/2026 24:00:00;a\r\n", 1},
        {"1/12/2026 10:00:00;a\r\n", 1},
        {"17-12-2026 10:00:00;a\r\n", 1},
        {"\r\n\r\nxx/12/2026 10:00:00;a", 3},
    };
    for (const Caso &c : casos) {
        try {
            TImportaIrradiacaoTexto::Ler(QByteArray(c.bytes), QStringLiteral("b.log"));
            ADD_FAILURE() << "accepted " << c.bytes;
        } catch (const EValidationError &e) {
            // The message opens with the file name and a line number counted from 1, which leads
            // the user to the bad line.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("b.log, linha %1:").arg(c.linha)))
                << e.message().toStdString();
        }
    }
}

TEST(ExportacaoGerador, LinesReachTheExporterAndAGeneratorWithoutOnLogIsRefused)
{
    TExportadorFalso exp;
    QStringList recebidas;
    TExportacaoGeradorBase gerador;
    gerador.EscreverLog(QString()); // ignored even without OnLog
    try {
        // A line with text needs a handler, so this throws where the empty line above passed.
        gerador.EscreverLog(QStringLiteral("linha"));
        ADD_FAILURE() << "no assertion";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Evento OnLog não configurado na classe de exportação.")))
            << e.message().toStdString();
    }
    gerador.Exportador = &exp;
    // The generator passes its Exportador as the sender, which is why that pointer is set first
    // and compared here.
    gerador.OnLog = [&](TLoggedComponent &quem, const QString &texto, bool) {
        EXPECT_EQ(&quem, &exp);
        recebidas << texto;
    };
    gerador.EscreverLog(QStringLiteral("Bloco 1"));
    // Neither the empty line nor the refused one was held back for later delivery.
    EXPECT_EQ(recebidas, QStringList{QStringLiteral("Bloco 1")});
}
