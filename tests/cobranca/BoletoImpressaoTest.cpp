// The printed slips: the rows of TDmBoleto written as slips and as a booklet to PDF, rendered
// with pdftoppm and read with zbarimg, give back each slip's 44 digits; the page text carries
// the digitable lines; a row with a logo prints it instead of the bank's name.

#include "cobranca/BoletoData.h"
#include "cobranca/BoletoReport.h"
#include "cobranca/CodigoBarrasI25.h"
#include "cobranca/FreeBoleto.h"

#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Waits up to two minutes and returns the standard output alone. Exit code and error output are
// not looked at, so a program that fails shows as empty or short text in the caller's comparison.
QString executar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(120'000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Bar codes read from every page of the PDF, in page order.
QStringList codigosLidos(const QString &pdf, const QString &pasta)
{
    // 300 dpi in grey keeps the narrow bars apart for the reader. pdftoppm adds the page number to
    // the "pagina" prefix.
    executar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                          QStringLiteral("-png"), pdf, pasta + QStringLiteral("/pagina")});
    QStringList lidos;
    // Sorting by name gives page order, as pdftoppm pads the page numbers to one width.
    QStringList paginas = QDir(pasta).entryList({QStringLiteral("pagina*.png")}, QDir::Files, QDir::Name);
    for (const QString &pagina : paginas) {
        // Every symbology is switched off and then Interleaved 2 of 5 alone switched on, so
        // nothing else on the page is read as a code.
        const QString saida =
            executar(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("-Sdisable"),
                                                 QStringLiteral("-Si25.enable"), pasta + QLatin1Char('/') + pagina});
        // zbarimg writes one line per code, type first: "I2/5:00193..." loses its five leading
        // characters and leaves the digits.
        for (const QString &linha : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (linha.startsWith(QStringLiteral("I2/5:")))
                lidos << linha.mid(5).trimmed();
    }
    return lidos;
}

// Appends one row from a slip. Preparar runs before DadosGerados is read, and the slip comes by
// reference so the caller can afterwards compare with the same bar code and digitable line that
// went into the row.
void adicionar(TDmBoleto &dm, TFreeBoleto &b, const QString &pagador)
{
    b.Preparar();
    TQueryDataSet &ds = *dm.cdsBoletos;
    ds.Append();
    const auto set = [&](const char *campo, const QString &valor) {
        ds.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
    };
    set("BANCO", b.DadosGerados().NomeDoBanco);
    set("CEDENTE", QStringLiteral("Rádio Central Ltda"));
    ds.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(b.Vencimento));
    ds.FieldByName(QStringLiteral("EMISSAO")).SetAsDateTime(TDateTime::fromDate(b.Emissao));
    ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(b.Valor);
    set("CODIGO_CEDENTE", b.DadosGerados().AgenciaCodigoBeneficiario);
    set("NOSSO_NUMERO", b.DadosGerados().NossoNumero);
    set("NOME_SACADO", pagador);
    set("BANCO_COM_DIGITO", b.DadosGerados().CodigoBancoComDigito);
    set("LINHA_DIGITAVEL", b.DadosGerados().LinhaDigitavel);
    set("CODIGO_BARRAS", b.DadosGerados().CodigoBarras);
    set("INSTRUCAO", b.Instrucoes.join(QLatin1Char('\n')));
    set("EMAIL", QStringLiteral("financeiro@padaria.example"));
    ds.Post();
}

// Account, dates and instruction are the same for each slip; bank, carteira, number and amount
// vary. The amount comes as text so that 1234567.89 reaches TCurrency without passing through a
// double.
TFreeBoleto boleto(const char *banco, const char *carteira, int nosso, const char *valor)
{
    TFreeBoleto b;
    b.Beneficiario().CodigoBanco = QString::fromLatin1(banco);
    b.Beneficiario().Agencia = QStringLiteral("1234");
    b.Beneficiario().ContaCorrente = QStringLiteral("12345");
    b.Beneficiario().ContaDV = QLatin1Char('6');
    b.Beneficiario().Codigo = QStringLiteral("123456");
    b.Carteira = QString::fromLatin1(carteira);
    b.NossoNumero = QString::number(nosso);
    b.Vencimento = QDate(2026, 2, 10);
    b.Emissao = QDate(2026, 1, 10);
    b.Valor = TCurrency::parse(QString::fromLatin1(valor));
    b.Instrucoes = {QStringLiteral("Não receber após 30 dias do vencimento.")};
    return b;
}

} // namespace

class BoletoImpressao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A test server of an earlier case may have installed the dialect already.
        TSQLUtils::Uninstall();
        TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    }
    // The dialect is installed for the whole process, so it is taken out again for the cases that
    // follow.
    void TearDown() override { TSQLUtils::Uninstall(); }
};

TEST(BoletoImpressaoBarras, CodigoDeBarrasComLibzint)
{
    // Interleaved 2 of 5 of 44 digits: start (4 modules), 22 pairs of 18 and the stop (5).
    const QImage barras = CodigoBarrasI25(QStringLiteral("00193373700000001000500940144816060680935031"));
    // 4 + 396 + 5 = 405 modules, one pixel each, in a single row.
    EXPECT_EQ(barras.width(), 4 + 22 * 18 + 5);
    EXPECT_EQ(barras.height(), 1);
    // The symbology encodes digits in pairs: "123" leaves one over, while "12a4" has an even
    // length but holds a letter.
    EXPECT_THROW(CodigoBarrasI25(QStringLiteral("123")), EFreeBoleto);
    EXPECT_THROW(CodigoBarrasI25(QStringLiteral("12a4")), EFreeBoleto);
}

TEST_F(BoletoImpressao, LogoNoLugarDoNomeDoBanco)
{
    TDmBoleto dm;
    EXPECT_EQ(dm.NomesLogos().size(), 11);
    TFreeBoleto b = boleto("237", "09", 7, "10.00");
    adicionar(dm, b, QStringLiteral("1 Padaria Sol Ltda"));
    // adicionar did write the bank's name, yet after the post the field is null and LOGO is
    // filled: the module swaps one for the other for a bank whose logo it has.
    EXPECT_TRUE(dm.cdsBoletos->FieldByName(QStringLiteral("BANCO")).IsNull());
    EXPECT_FALSE(dm.cdsBoletos->FieldByName(QStringLiteral("LOGO")).IsNull());
    // adicionar does not set this field, so the text comes from the module itself.
    EXPECT_EQ(dm.cdsBoletos->FieldByName(QStringLiteral("LOCAL_PAGAMENTO")).AsString(),
              QStringLiteral("Pagável em qualquer banco até o vencimento"));
}

TEST_F(BoletoImpressao, PdfDosBoletosEDoCarneLidoDeVolta)
{
    // pdftotext, used further down, belongs to the same package as pdftoppm and is not looked up
    // on its own.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) and pdftoppm (poppler-utils) are needed";
    TDmBoleto dm;
    QStringList esperados;
    QStringList linhas;
    for (auto [banco, carteira, nosso, valor] :
         {std::tuple{"237", "09", 4711, "1500.00"}, std::tuple{"756", "101", 12, "99.90"},
          std::tuple{"341", "110", 81, "1234567.89"}}) {
        TFreeBoleto b = boleto(banco, carteira, nosso, valor);
        adicionar(dm, b, QStringLiteral("1 Padaria Sol Ltda"));
        // Read after adicionar, which is what runs Preparar on this slip.
        esperados << b.DadosGerados().CodigoBarras;
        linhas << b.DadosGerados().LinhaDigitavel;
    }
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // With the variable set the folder outlives the test, so the PDFs can be opened and looked at.
    if (qEnvironmentVariableIsSet("ORBENTA_BOLETO_AMOSTRA"))
        pasta.setAutoRemove(false);

    const QString pdf = pasta.filePath(QStringLiteral("Boletos.pdf"));
    ExportarCobrancaPDF(dm.cdsBoletos, pdf);
    // Compared unsorted: the codes have to come back in the order of the rows, one for each slip.
    EXPECT_EQ(codigosLidos(pdf, pasta.path()), esperados);
    const QString texto = executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString &linha : linhas)
        EXPECT_GE(texto.count(linha), 2) << qPrintable(linha); // the receipt and the form
    EXPECT_TRUE(texto.contains(QStringLiteral("Ficha de Compensação")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Protocolo de Entrega")));

    // The booklet, three leaves on one page.
    TDmCarneReport carne;
    carne.SetDataSet(dm.cdsBoletos);
    // The booklet gets its own folder, or the page images of the slips, which match the same name
    // pattern, would be read again with it.
    QDir(pasta.path()).mkdir(QStringLiteral("carne"));
    const QString pdfCarne = pasta.filePath(QStringLiteral("carne/Carne.pdf"));
    QString erro;
    ASSERT_TRUE(carne.ExportarPDF(pdfCarne, &erro)) << qPrintable(erro);
    // The three rows carry the same e-mail, so there is one address to propose.
    EXPECT_EQ(carne.EnderecoDestinatario(), QStringLiteral("financeiro@padaria.example"));
    QStringList lidosCarne = codigosLidos(pdfCarne, pasta.filePath(QStringLiteral("carne")));
    // The leaves share a page, and the order in which the reader reports codes within one image is
    // not that of the rows; both lists are sorted before comparing.
    lidosCarne.sort();
    esperados.sort();
    EXPECT_EQ(lidosCarne, esperados);
}

TEST_F(BoletoImpressao, TipoDeCobrancaInvalido)
{
    TDmBoleto dm;
    try {
        // The dataset has no rows here, and still the message is the one about the type.
        VisualizarCobranca(dm.cdsBoletos, 2);
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tipo de cobrança inválida!"));
    }
}
