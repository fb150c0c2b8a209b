/*
 * Tests a report from its prepared pages through to PDF, text, HTML, image, preview and mail
 * attachment, and checks where an edited layout is kept. TListaReport supplies fixed rows, a fixed
 * clock and a generated logo, so expected strings can be written out in full. Layout tests give it
 * an in-memory store, or none, in which case the layout goes through the parameter manager to a
 * table backend. The PDF content is read back with external tools, while the text and preview
 * tests set a measurer before calling Preparar. The palette and the parameter backend outlive a
 * test, so scope guards put them back.
 */
#include "FixedMeasurer.h"

#include "core/ParamManager.h"
#include "core/ParamStores.h"
#include "report/NevraReport.h"
#include "report/ReportExpression.h"
#include "report/ReportLayoutXml.h"
#include "report/ReportPreview.h"
#include "report/ReportRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps layouts in a hash that tests can read and alter directly, to check what a save wrote or to
// plant a damaged layout without going through a report.
class TMemoryLayoutStore : public IReportLayoutStore
{
public:
    // An unknown name gives an empty array, which the report takes as nothing stored and so uses
    // its compiled layout.
    QByteArray LerLayout(const QString &nome) override { return blobs.value(nome); }
    void GravarLayout(const QString &nome, const QByteArray &blob) override { blobs.insert(nome, blob); }
    bool PodeGravarLayout() override { return allowed; }

    QHash<QString, QByteArray> blobs;
    // Changed in the middle of a test: while it is false, both saving and restoring must be
    // refused with EValidationError.
    bool allowed = true;
};

// A contract list on the standard company header, 30 lines: two landscape A4 pages.
class TListaReport : public TDmNevraReport
{
public:
    explicit TListaReport(IReportLayoutStore *store = nullptr) : TDmNevraReport(store)
    {
        TReportLayout layout = LayoutNevra();
        // Thirty rows of height 6 take 180 units, which together with the header do not fit on one
        // page; the tests rely on the second page this forces.
        TReportBand d = TReportBand::make(btMasterData, QStringLiteral("Dados"), 6);
        d.dataSet = QStringLiteral("Contratos");
        // MemoNumero must keep its name and stay the first object of the band: the layout tests
        // change it by name but read it back as objects[0].
        d.objects << TReportObject::memo(QStringLiteral("MemoNumero"), {0, 0, 40, 6},
                                         QStringLiteral("Contrato [Contratos.\"NUMERO\"]"))
                  << TReportObject::memo(
                         QStringLiteral("MemoValor"), {45, 0, 150, 6},
                         QStringLiteral("[Contratos.\"VALOR\"] [ValorPorExtenso(<Contratos.\"VALOR\">)]"));
        layout.pages[0].bands << d;
        // Makes this the default that LayoutPadrao returns and RestaurarLayoutPadrao goes back to.
        DefinirLayoutPadrao(layout);
        m_empresa.append({QStringLiteral("Rádio Exemplo FM"), logo()});
        // Row i has a four-digit number and the value i * 100, so row 2 is "0002" with 200,00 and
        // row 30 is "0030" with 3.000,00.
        for (int i = 1; i <= 30; ++i)
            m_contratos.append(
                {QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')), ReportValue::money(TCurrency::fromInt(i * 100))});
        // The sources are passed by address, so they are members of the report rather than locals
        // of this constructor. The names must match those used in the layout's expressions.
        setDataSource(QStringLiteral("Empresa"), &m_empresa);
        setDataSource(QStringLiteral("Contratos"), &m_contratos);
        // A fixed time lets the text export expect "01/03/2024 09:30:00" in the header.
        setClock([] { return QDateTime(QDate(2024, 3, 1), QTime(9, 30)); });
        setTitulo(QStringLiteral("Contratos"));
    }

    // The key the layout is stored under, both in a given store and in the parameter manager.
    QString NomeParametroLayout() const override { return QStringLiteral("LayoutContrato"); }

    static QByteArray logo()
    {
        QImage image(60, 40, QImage::Format_RGB32);
        // The PDF test samples this colour again after rasterising: red 20 must come out below 100
        // and blue 160 above 120.
        image.fill(QColor(20, 60, 160));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    TMemoryReportDataSource m_empresa{{QStringLiteral("NOME"), QStringLiteral("LOGO")}};
    TMemoryReportDataSource m_contratos{{QStringLiteral("NUMERO"), QStringLiteral("VALOR")}};
};

// Runs a tool to its end and returns its output. A failed start, a timeout after 30 seconds or a
// non-zero exit code gives a "<failed: ...>" text instead, so a caller that looks for report text
// fails and prints the reason.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportPdfTest, TwoPageReportShowsTheHeaderTheBandsAndThePageCount)
{
    TListaReport report;
    const QString pdf = QDir(QStringLiteral(ORBENTA_TEST_OUTPUT_DIR)).filePath(QStringLiteral("relatorio-teste.pdf"));
    // Removes the PDF of an earlier run, so the checks that follow can only pass on a file written
    // now.
    QFile::remove(pdf);
    QString erro;
    ASSERT_TRUE(report.ExportarPDF(pdf, &erro)) << erro.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF-"));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // Without the tools only the content checks are skipped; the export and the file signature
    // have been checked by this point.
    if (pdftotext.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    // Equal -f and -l values limit the output to one page, and "-" sends it to standard output,
    // where run picks it up.
    const QString page1 = run(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), pdf, QStringLiteral("-")});
    const QString page2 = run(pdftotext, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                          QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(page1.contains(QStringLiteral("Rádio Exemplo FM"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("Contratos"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("Página 1 de 2"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("Contrato 0001"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("(cem reais)"))) << page1.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("Página 2 de 2"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("Contrato 0030"))) << page2.toStdString();

    const QString prefix = QDir(QStringLiteral(ORBENTA_TEST_OUTPUT_DIR)).filePath(QStringLiteral("relatorio-teste"));
    // At 40 dpi an A4 landscape page is about 468 by 331 pixels. The tool adds the page number to
    // the prefix, giving -1.png and -2.png.
    run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, prefix});
    QImage first(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("-2.png")));
    EXPECT_GT(first.width(), first.height()) << "landscape A4";
    // The logo's blue block sits at the top left, inside the margins.
    const QColor logoPixel = first.pixelColor(qRound(first.width() * 20.0 / 297), qRound(first.height() * 15.0 / 210));
    EXPECT_LT(logoPixel.red(), 100);
    EXPECT_GT(logoPixel.blue(), 120);
}

TEST(ReportPdfTest, AFailedExportSaysWhy)
{
    TListaReport report;
    QString erro;
    // A path that cannot be created is a runtime failure, reported by false and a message. The
    // empty path further down counts as a caller's mistake and throws instead.
    EXPECT_FALSE(report.ExportarPDF(QStringLiteral("/nonexistent-folder/x.pdf"), &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("Não foi possível criar o PDF"))) << erro.toStdString();
    EXPECT_THROW(report.ExportarPDF(QString()), EAssertionFailed);
}

TEST(ReportRenderTest, RichTextWithoutAColourPrintsBlackUnderALightTextPalette)
{
    // A dark look makes the application's text colour light; paper stays white with black text.
    const QPalette antes = QGuiApplication::palette();
    // Restores the palette however the test ends, since it belongs to the whole application and
    // would otherwise carry over into later tests.
    auto restaurar = qScopeGuard([&] { QGuiApplication::setPalette(antes); });
    QPalette escura = antes;
    escura.setColor(QPalette::Text, QColor(230, 230, 230));
    escura.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QGuiApplication::setPalette(escura);

    TPreparedPage page;
    page.width = 60;
    page.height = 30;
    TPreparedItem item;
    item.kind = okRichText;
    item.rect = QRectF(2, 2, 56, 26);
    // The markup sets a size but no colour, so the colour is left to the renderer. Solid block
    // characters give large areas of plain text colour, where thin strokes would be mostly
    // smoothed edges.
    item.html = QStringLiteral("<p style=\"font-size:28pt\">\u2588\u2588\u2588\u2588 MMMM</p>");
    page.items.append(item);
    const QImage imagem = TReportRenderer::renderPage(page, 150);
    int escuros = 0, claros = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) {
            // Text drawn in the palette's light colour would have a grey value of 230 and count as
            // light, while white paper at 255 counts as neither.
            const int g = qGray(imagem.pixel(x, y));
            if (g < 60)
                ++escuros;
            else if (g > 200 && g < 245)
                ++claros;
        }
    EXPECT_GT(escuros, 200);
    // Smoothed glyph edges can fall in the light range too, so some are allowed: with 400 dark
    // pixels, up to 99 light ones.
    EXPECT_LT(claros, escuros / 4);
}

TEST(ReportExportTest, TextAndHtmlExportsHoldTheTextsInReadingOrder)
{
    // Declared ahead of the report that is given its address, so it is destroyed after it.
    TFixedMeasurer measurer;
    TListaReport report;
    report.setMeasurer(&measurer);
    const TPreparedReport prepared = report.Preparar();
    const QString text = TReportRenderer::toText(prepared);
    // A form feed stands between pages but not after the last one, which would add an empty third
    // part.
    const QStringList pages = text.split(u'\f');
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Rádio Exemplo FM 01/03/2024 09:30:00\nContratos\n")))
        << pages[0].toStdString();
    // The newlines at both ends pin down the whole line: the two memos of the row, joined by one
    // space.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("\nContrato 0002 200,00 (duzentos reais)\n")));
    EXPECT_TRUE(pages[1].trimmed().endsWith(QStringLiteral("Página 2 de 2")));

    const QString html = TReportRenderer::toHtml(prepared);
    EXPECT_TRUE(html.contains(QStringLiteral("Rádio Exemplo FM")));
    // The logo is embedded in the HTML as base64 data, so no separate image file is needed.
    EXPECT_TRUE(html.contains(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 2);
}

// The server's parameter table, in memory.
struct TTabelaParametros : IParamBackend
{
    // The rows belong to the test, so each backend the factory makes works on the same table, and
    // the test can read what was written.
    std::vector<TParamRow> *rows;
    explicit TTabelaParametros(std::vector<TParamRow> *r) : rows(r) {}
    std::vector<TParamRow> Load() override { return *rows; }
    void Apply(const TParamRow &row) override
    {
        // Name, company and user together identify a row. Saving the same setting again replaces
        // its row, and only a new combination is appended.
        for (TParamRow &r : *rows)
            if (r.nome == row.nome && r.empresaId == row.empresaId && r.usuarioId == row.usuarioId) {
                r = row;
                return;
            }
        rows->push_back(row);
    }
};

TEST(ReportLayoutStoreTest, AReportWithoutAStoreOfItsOwnKeepsTheUsersLayoutInTheProgramsSetting)
{
    // As the contract form's "Editar" makes it: no store given; the layout is the company's
    // blob setting on the server.
    TParamManager &params = GetParamManager();
    // A factory left by another test would be overwritten here and then cleared by the guard, so
    // the test stops at once if there is one.
    ASSERT_FALSE(params.RemoteStore().HasBackendFactory());
    std::vector<TParamRow> tabela;
    params.SetRemoteBackendFactory([&tabela] { return std::make_unique<TTabelaParametros>(&tabela); });
    // Declared after tabela, so it runs while the rows still exist. The remote side is closed
    // before its factory is taken away.
    const auto restaurar = qScopeGuard([&params] {
        params.CloseRemote();
        params.SetRemoteBackendFactory({});
    });
    // The guard does not undo the registration, so this check keeps the name from being registered
    // twice in one process.
    if (!params.HasParam(QStringLiteral("LayoutContrato")))
        params.RegisterParam(QStringLiteral("LayoutContrato"), QString(), ssCompany, psRemote);
    {
        // The inner block ends the editing report before the next one is built, so the layout has
        // to come back through the setting.
        TListaReport editado;
        TReportLayout custom = editado.Layout();
        custom.object(QStringLiteral("MemoNumero"))->text = QStringLiteral("Nº [Contratos.NUMERO]");
        editado.DefinirLayout(custom);
        editado.SalvarLayout();
    }
    // Asserted rather than expected, because the next line reads tabela[0].
    ASSERT_EQ(tabela.size(), 1u);
    EXPECT_EQ(tabela[0].nome, QStringLiteral("LayoutContrato"));
    TListaReport depois;
    EXPECT_EQ(depois.Layout().pages[0].band(QStringLiteral("Dados"))->objects[0].text,
              QStringLiteral("Nº [Contratos.NUMERO]"));
    depois.RestaurarLayoutPadrao();
    // A new report must see the default as well, which shows that the restore reached the setting
    // and not just this object.
    EXPECT_EQ(TListaReport().Layout(), depois.LayoutPadrao());
}

TEST(ReportLayoutStoreTest, StoredLayoutsReplaceTheCompiledOneUntilRestored)
{
    TMemoryLayoutStore store;
    {
        TListaReport empty(&store); // nothing stored: the compiled layout
        EXPECT_EQ(empty.Layout(), empty.LayoutPadrao());
        // The change is made on a copy, handed back by DefinirLayout and then written by
        // SalvarLayout, in that order.
        TReportLayout custom = empty.Layout();
        custom.object(QStringLiteral("MemoNumero"))->text = QStringLiteral("Nº [Contratos.NUMERO]");
        empty.DefinirLayout(custom);
        empty.SalvarLayout();
    }
    TListaReport stored(&store);
    EXPECT_EQ(stored.Layout().pages[0].band(QStringLiteral("Dados"))->objects[0].text,
              QStringLiteral("Nº [Contratos.NUMERO]"));

    store.allowed = false;
    try {
        stored.SalvarLayout();
        // Reached only if the save returned normally despite the missing permission.
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
    EXPECT_THROW(stored.RestaurarLayoutPadrao(), EValidationError);
    // A refused restore must leave the stored layout in place.
    EXPECT_FALSE(store.blobs.value(QStringLiteral("LayoutContrato")).isEmpty());

    store.allowed = true;
    stored.RestaurarLayoutPadrao();
    // A missing key also reads as an empty array, so the restore may either remove the entry or
    // store an empty one.
    EXPECT_TRUE(store.blobs.value(QStringLiteral("LayoutContrato")).isEmpty());
    EXPECT_EQ(stored.Layout(), stored.LayoutPadrao());
    EXPECT_EQ(TListaReport(&store).Layout(), stored.LayoutPadrao());

    // A stored layout that does not load leaves the compiled one and says why.
    store.blobs.insert(QStringLiteral("LayoutContrato"), "<orbentaReport><page><band/>");
    TListaReport broken(&store);
    EXPECT_EQ(broken.Layout(), broken.LayoutPadrao());
    EXPECT_TRUE(broken.ErroLayout().startsWith(QStringLiteral("Layout de relatório inválido")))
        << broken.ErroLayout().toStdString();
}

TEST(ReportMailTest, TheAttachmentIsAPdfInAPrivateFolderNamedAfterTheReport)
{
    TListaReport report;
    report.setNomeDestinatario(QStringLiteral("Fulano"));
    report.setEnderecoDestinatario(QStringLiteral("fulano@example.com"));
    // The title has 75 characters. In the file name the colon and the slash become underscores,
    // and the text is cut to 45 characters, the first 15 plus 30 of the 60 x's, before ".pdf" is
    // added.
    report.setTitulo(QStringLiteral("Relatório: a/b ") + QString(60, u'x'));
    EXPECT_EQ(report.NomeArquivoAnexo(),
              QStringLiteral("Relatório_ a_b ") + QString(30, u'x') + QStringLiteral(".pdf"));
    // An empty name falls back to Anexo, even though a title was set before.
    report.setNome(QString());
    EXPECT_EQ(report.NomeArquivoAnexo(), QStringLiteral("Anexo.pdf"));

    QString folder;
    {
        const TReportMailAttachment a = report.PrepararAnexo();
        // Copies just the path, so the folder can be looked for once the attachment is gone at the
        // end of the block.
        folder = a.folder->path();
        EXPECT_EQ(QFileInfo(a.path).fileName(), QStringLiteral("Anexo.pdf"));
        EXPECT_TRUE(QFileInfo(a.path).size() > 0);
        // The group must not be able to read the folder, and others must neither read nor write
        // it.
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        EXPECT_EQ(a.enderecoDestinatario, QStringLiteral("fulano@example.com"));
        EXPECT_EQ(a.nomeDestinatario, QStringLiteral("Fulano"));
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the temporary file goes with the attachment";

    // A report with no page cannot be mailed, and says so.
    TMemoryReportDataSource none({QStringLiteral("NUMERO"), QStringLiteral("VALOR")});
    // With no rows there is no page at all, not even one with the header alone.
    report.setDataSource(QStringLiteral("Contratos"), &none);
    try {
        report.PrepararAnexo();
        ADD_FAILURE();
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível gerar o PDF do relatório")))
            << e.message().toStdString();
    }
}

TEST(ReportPreviewTest, FindWalksThroughThePagesAndNavigationStaysInRange)
{
    TFixedMeasurer measurer;
    TListaReport report;
    report.setMeasurer(&measurer);
    TReportPreview preview;
    preview.setReport(report.Preparar(), &report);
    ASSERT_EQ(preview.pageCount(), 2);
    // The search ignores letter case and moves the preview to the page of the hit. Pages count
    // from 0, so 1 is the second page.
    EXPECT_TRUE(preview.find(QStringLiteral("contrato 0030")));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_FALSE(preview.highlight().isNull());
    // The search goes on from the last hit and does not start again at the top, so the text's
    // single match is not found twice.
    EXPECT_FALSE(preview.find(QStringLiteral("contrato 0030")));
    // Going to a page also moves the point the search starts from; the next two calls then find
    // the page count once on each page.
    preview.goToPage(0);
    EXPECT_TRUE(preview.find(QStringLiteral("Página")));
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_TRUE(preview.find(QStringLiteral("Página")));
    EXPECT_EQ(preview.currentPage(), 1);
    // Numbers out of range go to the nearest page: 99 gives 1, the last, and -3 gives 0.
    preview.goToPage(99);
    EXPECT_EQ(preview.currentPage(), 1);
    preview.goToPage(-3);
    EXPECT_EQ(preview.currentPage(), 0);

    QTemporaryDir dir;
    QString erro;
    EXPECT_TRUE(preview.exportTo(dir.filePath(QStringLiteral("r.txt")), &erro)) << erro.toStdString();
    EXPECT_TRUE(preview.exportTo(dir.filePath(QStringLiteral("r.png")), &erro)) << erro.toStdString();
    // The second page gets an image file of its own, with its number, counted from 1, placed
    // before the suffix.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("r.2.png"))));
    // The suffix chooses the format, and one that is not supported returns false instead of
    // throwing.
    EXPECT_FALSE(preview.exportTo(dir.filePath(QStringLiteral("r.doc")), &erro));
}

} // namespace
