// Mailing labels: the label text composed from the line roles (client and invoice labels, roles
// left out), the three sheets with their columns, a PDF sheet of client labels read back with
// pdftotext, and the sheet chooser over the company setting "LayoutEtiqueta" kept on the server.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "comercial/ConfigComercial.h"
#include "comercial/EtiquetaReport.h"
#include "comercial/LayoutEtiquetaForm.h"

#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "report/ReportLayoutXml.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Every failure comes back as a text in angle brackets instead of stopping the test. The caller's
// next expectation on the text then fails and prints the reason.
QString etiquetaPdfParaTexto(const QString &pdf)
{
    // findExecutable searches the PATH and gives an empty string when the program is not there.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext not installed: run scripts/install-deps>");
    QProcess p;
    // "-layout" keeps the arrangement of the page, so labels printed side by side share a line of
    // text, which the column checks rely on. The final "-" sends the text to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished is also false when the program could not start or is still running after 30
    // seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A client list with the fields the client labels read.
void etiquetaClientes(TQueryDataSet &ds, int quantos)
{
    // The postal code is a string field like the others, so 01305000 keeps its leading zero.
    for (const char *campo : {"NOMEFANTASIA", "RAZAOSOCIAL", "ENDERECO_COMPLETO", "BAIRRO", "CIDADE_NOME", "CEP", "UF"})
        ds.AddField(QString::fromLatin1(campo), TFieldType::ftString, 100);
    ds.CreateDataSet();
    // The row number goes into both names and, times ten, into the street number, so row 12 reads
    // "Rua Augusta, 120 - Sala 2". District, city, code and state are the same in every row.
    for (int i = 1; i <= quantos; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QStringLiteral("Padaria %1").arg(i));
        ds.FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(QStringLiteral("Pães e Doces %1 Ltda").arg(i));
        ds.FieldByName(QStringLiteral("ENDERECO_COMPLETO"))
            .SetAsString(QStringLiteral("Rua Augusta, %1 - Sala 2").arg(i * 10));
        ds.FieldByName(QStringLiteral("BAIRRO")).SetAsString(QStringLiteral("Consolação"));
        ds.FieldByName(QStringLiteral("CIDADE_NOME")).SetAsString(QStringLiteral("São Paulo"));
        // Stored as bare digits; the hyphen expected on the label, 01305-000, comes from
        // FormatarCEP in the label's expression.
        ds.FieldByName(QStringLiteral("CEP")).SetAsString(QStringLiteral("01305000"));
        ds.FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("SP"));
        ds.Post();
    }
}

} // namespace

// TextoEtiqueta and Aliases are checked on the same field sets, because the two must agree: a role
// whose field name is empty has to vanish from both the text and the alias list.
TEST(Etiqueta, TheLabelTextHasOneLinePerRoleAndTheCodeCityAndStateOnTheLast)
{
    const QString cidade = QStringLiteral("[<frxEtiqueta.\"CIDADE\">]");
    const QString cep = QStringLiteral("[(FormatarCEP(<frxEtiqueta.\"CEP\">))]");
    const QString uf = QStringLiteral("[<frxEtiqueta.\"UF\">]");
    const QString sep = QStringLiteral(" - ");
    // A role with a line of its own brings its line break with it, so a role left out leaves no
    // blank line. The last line, made of code, city and state, ends without a break.
    const auto linha = [](const char *papel) {
        return QStringLiteral("[<frxEtiqueta.\"%1\">]\n").arg(QLatin1StringView(papel));
    };
    // Clearing a field name is how a role is left out; the remaining roles keep their default
    // names.
    TCamposEtiqueta semCep;
    semCep.cep.clear();
    TCamposEtiqueta soNomes;
    soNomes.endereco.clear();
    soNomes.bairro.clear();
    soNomes.cidade.clear();
    soNomes.uf.clear();
    struct Caso
    {
        // The roles are listed in the order Aliases gives them, with CIDADE before CEP although
        // the text prints the code first. campoNome1 is the data set field that stands behind the
        // role NOME1, for instance NUMERO on invoice labels.
        const char *nome;
        TCamposEtiqueta campos;
        QString texto;
        QStringList papeis;
        QString campoNome1;
    } casos[] = {
        {"defaults",
         TCamposEtiqueta{},
         linha("AOS_CUIDADOS") + linha("NOME1") + linha("NOME2") + linha("ENDERECO") + linha("BAIRRO") + cep + sep
             + cidade + sep + uf,
         {"AOS_CUIDADOS", "NOME1", "NOME2", "ENDERECO", "BAIRRO", "CIDADE", "CEP", "UF"},
         QStringLiteral("NOME1")},
        {"client",
         TClienteEtiqueta::CamposCliente(),
         linha("NOME1") + linha("NOME2") + linha("ENDERECO") + linha("BAIRRO") + cep + sep + cidade + sep + uf,
         {"NOME1", "NOME2", "ENDERECO", "BAIRRO", "CIDADE", "CEP", "UF"},
         QStringLiteral("NOMEFANTASIA")},
        {"invoice",
         TClienteEtiqueta::CamposNotaFiscal(),
         linha("NOME1") + linha("NOME2") + linha("ENDERECO") + linha("BAIRRO") + cep + sep + cidade + sep + uf,
         {"NOME1", "NOME2", "ENDERECO", "BAIRRO", "CIDADE", "CEP", "UF"},
         QStringLiteral("NUMERO")},
        {"no postal code",
         semCep,
         linha("AOS_CUIDADOS") + linha("NOME1") + linha("NOME2") + linha("ENDERECO") + linha("BAIRRO") + sep + cidade
             + sep + uf,
         {"AOS_CUIDADOS", "NOME1", "NOME2", "ENDERECO", "BAIRRO", "CIDADE", "UF"},
         QStringLiteral("NOME1")},
        {"names and code only",
         soNomes,
         linha("AOS_CUIDADOS") + linha("NOME1") + linha("NOME2") + cep,
         {"AOS_CUIDADOS", "NOME1", "NOME2", "CEP"},
         QStringLiteral("NOME1")},
    };
    // The expected texts show that the separators belong to city and state, not to the code:
    // without a code the last line begins with " - ", and with the code alone it has no separator.
    for (const Caso &c : casos) {
        EXPECT_EQ(TDmEtiquetaReport::TextoEtiqueta(c.campos), c.texto) << c.nome;
        QStringList papeis;
        // Declared inside the loop, so a case without a NOME1 alias would compare an empty name
        // and not the one from the case before.
        QString campoNome1;
        for (const auto &[papel, campo] : TDmEtiquetaReport::Aliases(c.campos)) {
            papeis << papel;
            if (papel == u"NOME1")
                campoNome1 = campo;
        }
        EXPECT_EQ(papeis, c.papeis) << c.nome;
        EXPECT_EQ(campoNome1, c.campoNome1) << c.nome;
    }
    // The client's city is its name; the invoice's its own field, with district and code.
    EXPECT_EQ(TClienteEtiqueta::CamposCliente().cidade, QStringLiteral("CIDADE_NOME"));
    EXPECT_EQ(TClienteEtiqueta::CamposNotaFiscal().cidade, QStringLiteral("CIDADE"));
}

TEST(Etiqueta, TheThreeSheetsKeepTheirColumnsAndAreValidLayouts)
{
    const QList<TLayoutEtiqueta> layouts = TDmEtiquetaReport::CriarLayouts();
    // Stops the test here on any other count, since the loop below indexes the list up to 2.
    ASSERT_EQ(layouts.size(), 3);
    struct Caso
    {
        const char *nome;
        int colunas;
        // Column width plus the gap to the next column: the first sheet's three columns at 70 take
        // up 210 in all.
        double passo; // where each column starts after the previous one
        // The dot-matrix label is nine text lines at six lines to the inch: 9 * 25.4 / 6 = 38.1
        // mm.
        double altura; // of a label
        bool matricial;
    } casos[] = {
        {"Pimaco 6080/6180/6280/62580", 3, 70, 25.5, false},
        {"Pimaco 6081/6181/6281/62581", 2, 103, 25.4, false},
        {"Pimaco 8936 - 2 por linha", 2, 101.6, 9 * 25.4 / 6, true},
    };
    for (int i = 0; i < 3; ++i) {
        const TLayoutEtiqueta &l = layouts[i];
        const TReportPage &page = l.layout.pages.first();
        EXPECT_EQ(l.nome, QString::fromUtf8(casos[i].nome));
        EXPECT_EQ(page.columns, casos[i].colunas) << casos[i].nome;
        EXPECT_NEAR(page.columnWidth() + page.columnGap, casos[i].passo, 1e-9) << casos[i].nome;
        EXPECT_NEAR(page.bands.first().height, casos[i].altura, 1e-9) << casos[i].nome;
        EXPECT_EQ(l.matricial, casos[i].matricial);
        // The text object is looked up by name and has to exist before the next line reads its
        // wordWrap. With wrapping off, a long name cannot spill onto another line and push the
        // address down.
        ASSERT_NE(l.layout.object(TDmEtiquetaReport::NomeMemo), nullptr) << casos[i].nome;
        EXPECT_FALSE(l.layout.object(TDmEtiquetaReport::NomeMemo)->wordWrap);
        // Stored as the engine stores layouts: valid, and read back to the same stored form.
        const QByteArray xml = TReportLayoutXml::write(l.layout);
        // Comparing the two stored forms byte by byte covers whatever the layout writes, without a
        // comparison of the objects themselves.
        EXPECT_EQ(TReportLayoutXml::write(TReportLayoutXml::read(xml)), xml) << casos[i].nome;
    }
    EXPECT_NEAR(layouts[0].layout.pages.first().leftMargin, 5, 1e-9);
    EXPECT_NEAR(layouts[1].layout.pages.first().topMargin, 12.7, 1e-9);
}

TEST(Etiqueta, AClientLabelSheetAsPdfReadsBackWithEveryLabel)
{
    TQueryDataSet clientes;
    etiquetaClientes(clientes, 12);
    // Leaves the cursor on the last row, so the export has to go back to the first one by itself
    // for all twelve labels to appear.
    clientes.Last();
    TDmEtiquetaReport etiquetas;
    etiquetas.Campos = TClienteEtiqueta::CamposCliente();
    etiquetas.SetDataSet(&clientes);
    // The number is the position in the list from CriarLayouts; 0 is the three-column sheet.
    etiquetas.UsarLayout(0);
    EXPECT_EQ(etiquetas.Nome(), QStringLiteral("Etiquetas"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etiquetas.pdf"));
    QString erro;
    ASSERT_TRUE(etiquetas.ExportarPDF(pdf, &erro)) << erro.toStdString();
    const QString texto = etiquetaPdfParaTexto(pdf);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(texto.contains(QStringLiteral("Padaria %1").arg(i))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Pães e Doces %1 Ltda").arg(i))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Rua Augusta, %1 - Sala 2").arg(i * 10))) << texto.toStdString();
    }
    // All twelve rows share this last line, so counting it counts the labels, and it also proves
    // the formatted code and the order code, city, state.
    EXPECT_EQ(texto.count(QStringLiteral("01305-000 - São Paulo - SP")), 12) << texto.toStdString();
    // pdftotext ends each page with a form feed, so a single one means a single page.
    EXPECT_EQ(texto.count(u'\f'), 1) << "twelve labels on one sheet";
    // Ten labels fill a column; the eleventh starts the second one, beside the first.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Padaria 1 +Padaria 11\n")))) << texto.toStdString();
    // The space required after the number keeps "Padaria 2" from matching a longer number, and the
    // line break right after "Padaria 12" shows that the third column is still empty.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Padaria 2 +Padaria 12\n")))) << texto.toStdString();

    // Invoice labels begin with the invoice's number; the dot-matrix form prints as well.
    TQueryDataSet notas;
    for (const char *campo : {"RAZAOSOCIAL", "ENDERECO_COMPLETO", "BAIRRO", "CEP", "CIDADE", "UF"})
        notas.AddField(QString::fromLatin1(campo), TFieldType::ftString, 100);
    // An integer field, unlike the strings above, so the label also has to print a number in the
    // NOME1 line.
    notas.AddField(QStringLiteral("NUMERO"), TFieldType::ftInteger);
    notas.CreateDataSet();
    notas.Append();
    notas.FieldByName(QStringLiteral("NUMERO")).SetAsInteger(4711);
    notas.FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(QStringLiteral("Mercado Central SA"));
    // Address, district and state stay unset. Their roles are still part of the label, which is
    // why the last line is expected to end in a separator after "Curitiba".
    notas.FieldByName(QStringLiteral("CIDADE")).SetAsString(QStringLiteral("Curitiba"));
    notas.FieldByName(QStringLiteral("CEP")).SetAsString(QStringLiteral("80010000"));
    notas.Post();
    TDmEtiquetaReport nf;
    nf.Campos = TClienteEtiqueta::CamposNotaFiscal();
    nf.SetDataSet(&notas);
    nf.UsarLayout(2);
    EXPECT_FALSE(nf.OpcoesMatricial().saltoPagina) << "a continuous form";
    const QString pdfNf = dir.filePath(QStringLiteral("notas.pdf"));
    ASSERT_TRUE(nf.ExportarPDF(pdfNf, &erro)) << erro.toStdString();
    // Dropping empty parts removes the blank lines left by unset fields, so the invoice number can
    // be expected at index 0 and the name at index 1.
    const QStringList linhas = etiquetaPdfParaTexto(pdfNf).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas[0].trimmed(), QStringLiteral("4711"));
    EXPECT_EQ(linhas[1].trimmed(), QStringLiteral("Mercado Central SA"));
    EXPECT_TRUE(linhas.filter(QStringLiteral("80010-000 - Curitiba -")).size() == 1)
        << linhas.join(u'\n').toStdString();
}

// The fixture points process-wide objects, the default provider and the parameter manager, at a
// test server of its own, and TearDown has to detach them again before that server is destroyed.
class EtiquetaEscolha : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->CriarUsuario(QStringLiteral("vera"), QStringLiteral("v3ra"), {2});
        servidor->Entrar(QStringLiteral("vera"), QStringLiteral("v3ra"));
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        TParamManager &params = GetParamManager();
        // The parameter manager outlives a single test, so the settings are registered only if an
        // earlier test has not done it already.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        // As the commercial module's start-up registers its settings.
        RegistrarModulosComercial();
        // The old connection is closed first, then the new backend and the company are set, and
        // only then comes the refresh, so that it works with this test's server and company.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        etiquetaClientes(clientes, 2);
        etiquetas.Campos = TClienteEtiqueta::CamposCliente();
        etiquetas.SetDataSet(&clientes);
    }
    void TearDown() override
    {
        // Objects given to deleteLater are destroyed here, while the server and provider still
        // exist; no event loop is running at this point to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetParamManager().CloseRemote();
        LiberarDmEmpresa();
        // The provider belongs to servidor, which is destroyed after TearDown, so the global
        // pointer must be cleared first.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    // The chooser as it opens, then what `act` does with it.
    std::optional<int> escolher(const std::function<void(TFormLayoutEtiqueta &)> &act, QString *aberto = nullptr)
    {
        std::optional<int> r;
        ComModal([&] { r = TFormLayoutEtiqueta::ObterLayout(etiquetas); },
                 [&](QWidget *w) {
                     auto &form = *qobject_cast<TFormLayoutEtiqueta *>(w);
                     // The current sheet is read before act runs, because act may select another
                     // one or close the form.
                     if (aberto)
                         *aberto = form.ListLayouts->currentItem()->text();
                     act(form);
                 });
        return r;
    }
    // Reads the table directly instead of asking the parameter manager, so a value counts only
    // once it has reached the server. An empty string means nothing is stored for this company.
    QString guardado()
    {
        return servidor
            ->Escalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'LayoutEtiqueta' AND EMPRESA_ID = ?"),
                      {servidor->Empresa})
            .toString();
    }

    // Members are destroyed in reverse order: the labels before the client list whose address they
    // were given, and the server last.
    std::unique_ptr<TServidorDeTeste> servidor;
    TQueryDataSet clientes;
    TDmEtiquetaReport etiquetas;
};

// The steps build on one another: each opening of the chooser depends on what the step before it
// left in the setting.
TEST_F(EtiquetaEscolha, TheChooserOpensOnTheLastSheetStoresAChoiceAndClosingChoosesNothing)
{
    QString aberto;
    // Never chosen: the dot-matrix form; closing keeps the setting.
    EXPECT_EQ(escolher([](TFormLayoutEtiqueta &f) { f.reject(); }, &aberto), std::nullopt);
    // With nothing stored the last sheet of the list is preselected, whereas a stored but unknown
    // name, further down, leads to the first one.
    EXPECT_EQ(aberto, QStringLiteral("Pimaco 8936 - 2 por linha"));
    EXPECT_EQ(guardado(), QString());
    // A double click chooses, and the commercial user stores the company's choice on the server.
    EXPECT_EQ(escolher([](TFormLayoutEtiqueta &f) {
                  QListWidgetItem *item = f.ListLayouts->item(1);
                  // Emitting the signal alone would not move the selection, so the row is made
                  // current first, as a real double click would do.
                  f.ListLayouts->setCurrentItem(item);
                  emit f.ListLayouts->itemDoubleClicked(item);
              }),
              std::optional<int>(1));
    // The setting holds the sheet's name, not its position, while ObterLayout returns the
    // position, here 1.
    EXPECT_EQ(guardado(), QStringLiteral("Pimaco 6081/6181/6281/62581"));
    // Pressing OK without touching the list returns the preselected sheet, which shows that the
    // stored name was turned back into position 1.
    EXPECT_EQ(escolher([](TFormLayoutEtiqueta &f) { f.ButtonOk->click(); }, &aberto), std::optional<int>(1));
    EXPECT_EQ(aberto, QStringLiteral("Pimaco 6081/6181/6281/62581"));
    // A name of no sheet: the first one.
    GetParamManager().SetParamValue(TDmEtiquetaReport::NomeParametro, QStringLiteral("Modelo antigo"));
    escolher([](TFormLayoutEtiqueta &f) { f.reject(); }, &aberto);
    EXPECT_EQ(aberto, QStringLiteral("Pimaco 6080/6180/6280/62580"));

    // Printing: the chooser, then the preview of the labels.
    bool previa = false;
    // Two modal windows follow one another inside Imprimir, so the handler for the preview is set
    // up from within the chooser's handler, before OK is clicked.
    ComModal([&] { etiquetas.Imprimir(); },
             [&](QWidget *w) {
                 auto &form = *qobject_cast<TFormLayoutEtiqueta *>(w);
                 // Saving an image does not create missing directories.
                 QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
                 form.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormLayoutEtiqueta.png"));
                 QuandoModal(
                     [&](QWidget *preview) {
                         previa = true;
                         preview->grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/EtiquetasPreview.png"));
                         // Closing the preview ends its modal loop and lets Imprimir return.
                         preview->close();
                     },
                     w);
                 form.ButtonOk->click();
             });
    // Set only inside the preview's handler, so it proves that the preview really opened.
    EXPECT_TRUE(previa);
    EXPECT_FALSE(clientes.ControlsDisabled()) << "the controls are back after printing";
}
