// The lines of the three accounting exports against lines written by hand, field after field,
// from the layouts (each expected line below is the layout's fields in order, padding spelled
// out), compared byte for byte as saved: Windows-1252, CR LF after every line. Then the
// validations in their order with their messages, the one-year period, the Sapiens accounts,
// three-line settlements, cost-centre shares and category exceptions.

#include "financeiro/ContmaticPhoenix.h"
#include "financeiro/DominioSistemas.h"
#include "financeiro/ExportacaoContabil.h"
#include "financeiro/Sapiens.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TCurrency ecD(const char *t)
{
    return TCurrency::parse(QString::fromLatin1(t));
}

QString ecBrancos(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Returns the message of the EError that f throws, or an empty string when it throws nothing, so
// one comparison covers both outcomes. Exceptions of other types pass through and fail the test.
QString ecMensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

// The bytes of a file written by hand: the lines as Latin-1 text (the accented letters used are
// the same bytes in Windows-1252), CR LF after each.
QByteArray ecBytes(const QStringList &linhas)
{
    QByteArray b;
    for (const QString &l : linhas)
        b += l.toLatin1() + "\r\n";
    return b;
}

// Sends the lines through the real SalvarArquivo, so the comparison covers the encoding and line
// ends as well as the text. The file object is destroyed before the folder, which is then removed
// with its contents.
QByteArray ecSalvarELer(const QStringList &linhas)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("saida.txt"));
    ExportacaoContabil::SalvarArquivo(caminho, linhas);
    QFile f(caminho);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

// ---- Contmatic Phoenix -------------------------------------------------------------------------

TEST(ContmaticPhoenixTest, LinesMatchTheLayoutByteForByte)
{
    TContmaticLancamento a{123, QDate(2024, 3, 5), 1001, 2002, ecD("1234.5"), 7, QStringLiteral("Pagamento")};
    // A longer complement is cut at 200; a negative amount to the nearest cent keeps its sign
    // ahead of the zeros; a number wider than its field is written whole.
    TContmaticLancamento b{12345678,
                           QDate(2024, 12, 31),
                           7,
                           9876543,
                           ecD("-12.345"),
                           12345,
                           QStringLiteral("Manutenção ") + QString(250, QLatin1Char('x'))};
    // The widths are 7 for the number, 5 for the date, 7 for each account, 17 for the amount, 5
    // for the history code, 200 for the complement and twice 42 blanks, 332 in all. The second
    // line is 334 long: its number has eight digits and its minus sign stands ahead of the 17
    // characters of the amount. The complement's 11 characters of text leave room for 189 of the
    // 250 x.
    const QStringList esperado{
        QStringLiteral("0000123") + QStringLiteral("05/03") + QStringLiteral("0001001") + QStringLiteral("0002002")
            + QStringLiteral("00000000001234.50") + QStringLiteral("00007") + QStringLiteral("Pagamento")
            + ecBrancos(191) + ecBrancos(42) + ecBrancos(42),
        QStringLiteral("12345678") + QStringLiteral("31/12") + QStringLiteral("0000007") + QStringLiteral("9876543")
            + QStringLiteral("-00000000000012.35") + QStringLiteral("12345") + QStringLiteral("Manutenção ")
            + QString(189, QLatin1Char('x')) + ecBrancos(84),
    };
    // Checks the line written by hand, so a mistake in the expected text is not taken for one in
    // the generator.
    ASSERT_EQ(esperado[0].size(), 332);
    const QStringList linhas = ContmaticPhoenix::Gerar({a, b});
    // Only the first line is measured, since the second overflows two of its fields.
    EXPECT_EQ(linhas[0].size(), ContmaticPhoenix::TamanhoLinha);
    EXPECT_EQ(ecSalvarELer(linhas), ecBytes(esperado));
    // The ç of the complement is one Windows-1252 byte.
    EXPECT_TRUE(ecSalvarELer(linhas).contains("Manuten\xE7\xE3o "));
}

TEST(ContmaticPhoenixTest, ComplementOfTheFieldsSizeIsPaddedAndEmptyListWritesEmptyFile)
{
    // 103 characters is shorter than the field of 200, so the remaining 97 have to be blanks.
    TContmaticLancamento a{1, QDate(2024, 1, 2), 1, 2, ecD("0"), 1, QString(103, QLatin1Char('c'))};
    // The complement starts at 48, after 7 + 5 + 7 + 7 + 17 + 5 characters; the amount checked
    // next starts at 26, after the first four fields.
    EXPECT_EQ(ContmaticPhoenix::Linha(a).mid(48, 200), QString(103, QLatin1Char('c')) + ecBrancos(97));
    EXPECT_EQ(ContmaticPhoenix::Linha(a).mid(26, 17), QStringLiteral("00000000000000.00"));
    // No entries means no lines and no error here, unlike Domínio Sistemas, which refuses an empty
    // list.
    EXPECT_TRUE(ecSalvarELer(ContmaticPhoenix::Gerar({})).isEmpty());
}

// Gerar checks entry by entry and, within an entry, the history code before the debit and the
// debit before the credit. The first gap found ends the export with its message.
TEST(ContmaticPhoenixTest, ValidationStopsAtTheFirstIncompleteEntryInOrder)
{
    // Complete as far as the validation goes: an empty complement is accepted.
    const TContmaticLancamento ok{1, QDate(2024, 1, 2), 1, 2, ecD("1"), 1, QString()};
    struct Caso
    {
        std::vector<TContmaticLancamento> lancamentos;
        const char *mensagem;
    };
    TContmaticLancamento semHistorico = ok, semDebito = ok, semCredito = ok, nada = ok;
    semHistorico.Lancamento = 5;
    semHistorico.HistoricoPadrao.reset();
    semDebito.Lancamento = 6;
    semDebito.Debito.reset();
    semCredito.Lancamento = 7;
    semCredito.Credito.reset();
    // With all three fields missing, the message shows which one is checked first: the history
    // code.
    nada.Lancamento = 8;
    nada.Debito.reset();
    nada.Credito.reset();
    nada.HistoricoPadrao.reset();
    // In the second case entry 6 is reported although entry 5, later in the list, lacks the field
    // that is checked first, so the order of the list comes before the order of the checks.
    // Messages are compared exactly, and the history one has no final full stop while the other
    // two have it.
    const Caso casos[] = {
        {{ok, semHistorico}, "Histórico padrão da categoria do lançamento nº 5 não preenchido"},
        {{ok, semDebito, semHistorico}, "Débito do lançamento nº 6 não preenchido."},
        {{semCredito}, "Crédito do lançamento nº 7 não preenchido."},
        {{nada}, "Histórico padrão da categoria do lançamento nº 8 não preenchido"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ecMensagem([&] { ContmaticPhoenix::Gerar(c.lancamentos); }), QString::fromUtf8(c.mensagem));
}

TEST(ContmaticPhoenixTest, PeriodInOneYearAndProposedName)
{
    // Less than a month long but across New Year, so it is the change of year that is refused and
    // not the length.
    EXPECT_EQ(ecMensagem([] { ExportacaoContabil::ValidarMesmoAno(QDate(2023, 12, 15), QDate(2024, 1, 10)); }),
              QStringLiteral("O período tem que estar dentro do mesmo ano."));
    // The longest period allowed: both ends may be the first and last day of the same year.
    EXPECT_EQ(ecMensagem([] { ExportacaoContabil::ValidarMesmoAno(QDate(2024, 1, 1), QDate(2024, 12, 31)); }),
              QString());
    // Only the year of the date reaches the name; May leaves no trace.
    EXPECT_EQ(ContmaticPhoenix::NomeArquivo(QDate(2024, 5, 1)), QStringLiteral("Apelido_2024_Lctos.txt"));
}

// Covers a failed save, which throws and leaves nothing behind, and a repeated save, which
// replaces the earlier contents completely.
TEST(ExportacaoContabilTest, SavingIsWholeOrNothing)
{
    QTemporaryDir dir;
    // The folders in this path do not exist and SalvarArquivo does not create them, which is what
    // makes the save fail.
    const QString caminho = dir.filePath(QStringLiteral("sub/nao-existe/saida.txt"));
    EXPECT_THROW(ExportacaoContabil::SalvarArquivo(caminho, {QStringLiteral("x")}), EExpectedError);
    EXPECT_FALSE(QFile::exists(caminho));
    // A file already there keeps its bytes until the new ones are all written.
    const QString existente = dir.filePath(QStringLiteral("saida.txt"));
    ExportacaoContabil::SalvarArquivo(existente, {QStringLiteral("antigo")});
    ExportacaoContabil::SalvarArquivo(existente, {QStringLiteral("novo")});
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("novo\r\n"));
    // The target is the only file left in the folder, so saving leaves no temporary file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saida.txt")});
}

// ---- Domínio Sistemas --------------------------------------------------------------------------

namespace {

// Company 12, branch 3, the registration number and the user name. The number is given with its
// punctuation, while the header expects its 14 digits alone.
TDominioConfig dsConfig()
{
    return {12, 3, QStringLiteral("12.345.678/0001-90"), QStringLiteral("Maria da Silva")};
}

} // namespace

// Compares the whole file: one header, a batch line and an entry line for each entry, and a
// trailer of nines. The amounts and dates are chosen to show truncation and the search for the
// period's ends.
TEST(DominioSistemasTest, FileMatchesTheLayoutByteForByte)
{
    // 1234.567 becomes 123456 cents: the fraction of a cent is dropped here, whereas the Contmatic
    // lines round to the nearest cent.
    TDominioLancamento a{10,   QDate(2024, 1, 15),        1001,
                         2002, ecD("1234.567"),           QStringLiteral("Aluguel"),
                         7,    QStringLiteral("Janeiro"), QStringLiteral("000123"),
                         55};
    // Dated before the entry ahead of it in the list. The header must therefore look for the
    // earliest and latest dates, 3 and 15 January, while the lines keep the order of the list.
    // -5.009 is cut towards zero and gives 500 cents, with the sign ahead of the 15 digits.
    TDominioLancamento b{11, QDate(2024, 1, 3),       3,         4,           ecD("-5.009"), QStringLiteral("Luz"),
                         8,  QStringLiteral("Conta"), QString(), std::nullopt};
    // The category's description, the complement, the invoice and the check, joined by single
    // spaces; the last two come in brackets.
    const QString aHistorico = QStringLiteral("Aluguel Janeiro (NF 55) (Cheque 000123)");
    // Without invoice and check the joining spaces stay: two after the complement.
    const QString bHistorico = QStringLiteral("Luz Conta  ");
    // The sequence number runs on through batch and entry lines alike, 1 to 4 for two entries, and
    // leaves out the header. The 0000003 near the end of each entry line is the branch from the
    // configuration. The history is padded to 512 and the user's name to 30.
    const QStringList esperado{
        QStringLiteral("01") + QStringLiteral("0000012") + QStringLiteral("12345678000190")
            + QStringLiteral("03/01/2024") + QStringLiteral("15/01/2024") + QStringLiteral("N") + QStringLiteral("05")
            + QStringLiteral("00000") + QStringLiteral("0") + QStringLiteral("17"),
        QStringLiteral("02") + QStringLiteral("0000001") + QStringLiteral("X") + QStringLiteral("15/01/2024")
            + QStringLiteral("Maria da Silva") + ecBrancos(16) + ecBrancos(100),
        QStringLiteral("03") + QStringLiteral("0000002") + QStringLiteral("0001001") + QStringLiteral("0002002")
            + QStringLiteral("000000000123456") + QStringLiteral("0000007") + aHistorico
            + ecBrancos(512 - int(aHistorico.size())) + QStringLiteral("0000003") + ecBrancos(100),
        QStringLiteral("02") + QStringLiteral("0000003") + QStringLiteral("X") + QStringLiteral("03/01/2024")
            + QStringLiteral("Maria da Silva") + ecBrancos(16) + ecBrancos(100),
        QStringLiteral("03") + QStringLiteral("0000004") + QStringLiteral("0000003") + QStringLiteral("0000004")
            + QStringLiteral("-000000000000500") + QStringLiteral("0000008") + bHistorico
            + ecBrancos(512 - int(bHistorico.size())) + QStringLiteral("0000003") + ecBrancos(100),
        QStringLiteral("99") + QString(98, QLatin1Char('9')),
    };
    // The four kinds of line have lengths of their own, 54, 150, 664 and 100, and each is measured
    // on the text written by hand. The second entry line is one longer than 664 because of its
    // minus sign.
    ASSERT_EQ(esperado[0].size(), 54);
    ASSERT_EQ(esperado[1].size(), 150);
    ASSERT_EQ(esperado[2].size(), 664);
    ASSERT_EQ(esperado[5].size(), 100);
    EXPECT_EQ(ecSalvarELer(DominioSistemas::Gerar(dsConfig(), {a, b})), ecBytes(esperado));
    // The name carries the year and month of the entries, here January 2024.
    EXPECT_EQ(DominioSistemas::NomeArquivo({a, b}), QStringLiteral("Orbenta - 202401.txt"));
}

// The settings are checked before any entry, the company before the branch, and the entries after
// that in list order. Each case leaves out more than one thing wherever that shows which check
// comes first.
TEST(DominioSistemasTest, ValidationOrderSettingsFirst)
{
    const TDominioLancamento ok{1, QDate(2024, 1, 2), 1, 2, ecD("1"), QString(), 1, QString(), QString(), {}};
    TDominioLancamento semDebito = ok, semCredito = ok, semHistorico = ok;
    semDebito.Lancamento = 21;
    semDebito.Debito.reset();
    semCredito.Lancamento = 22;
    semCredito.Credito.reset();
    semHistorico.Lancamento = 23;
    semHistorico.HistoricoPadrao.reset();
    // The debit is missing too, so the expected message proves that the history code is checked
    // before it.
    semHistorico.Debito.reset();
    TDominioConfig semEmpresa = dsConfig(), semFilial = dsConfig();
    semEmpresa.Empresa = 0;
    // With company and branch both zero, the message has to be the one about the company.
    semEmpresa.FilialMatriz = 0;
    semFilial.FilialMatriz = 0;
    struct Caso
    {
        TDominioConfig config;
        std::vector<TDominioLancamento> lancamentos;
        const char *mensagem;
    };
    // The second case joins a missing branch with an entry that has no debit, and the branch is
    // the one reported. The last has valid settings and no entries: an empty list is an error in
    // this export.
    const Caso casos[] = {
        {semEmpresa, {ok}, "Informe o código da empresa nas configurações."},
        {semFilial, {semDebito}, "Informe o código da matriz ou filial nas configurações."},
        {dsConfig(),
         {ok, semHistorico, semDebito},
         "Histórico padrão da categoria do lançamento nº 23 não preenchido."},
        {dsConfig(), {semDebito}, "Débito do lançamento nº 21 não preenchido."},
        {dsConfig(), {ok, semCredito}, "Crédito do lançamento nº 22 não preenchido."},
        {dsConfig(), {}, "Não há lançamentos para exportar."},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ecMensagem([&] { DominioSistemas::Gerar(c.config, c.lancamentos); }), QString::fromUtf8(c.mensagem));
}

// ---- Sapiens -----------------------------------------------------------------------------------

namespace {

// Every account has a different number, so an expected line shows exactly which setting was used.
// The batch, 42, is written with ten digits in the entry lines and with six in the file name.
TSapiensConfig spConfig()
{
    TSapiensConfig c;
    c.Empresa = 1;
    c.Filial = 1;
    c.ContaCliente = 11201;
    c.ContaClienteDesconto = 41101;
    c.ContaClienteJuro = 42101;
    c.ContaFornecedor = 21001;
    c.ContaFornecedorDesconto = 42201;
    c.ContaFornecedorJuro = 41201;
    c.DataExportacao = QDateTime(QDate(2024, 1, 31), QTime(10, 0));
    c.Lote = 42;
    return c;
}

// A complete payable entry that passes the validation; the tests change what they need on a copy.
// When valor and valorFinal differ, a settlement has interest (final above value) or a discount
// (final below it).
TSapiensLancamento spPagar(const char *valor, const char *valorFinal)
{
    TSapiensLancamento l;
    l.Movimento = QStringLiteral("D");
    l.Numero = 77;
    // The issue and settlement dates differ, so the date in a line shows which of the two the
    // export type uses.
    l.Emissao = QDate(2024, 1, 10);
    l.Liquidado = QDate(2024, 1, 31);
    l.Valor = ecD(valor);
    l.ValorFinal = ecD(valorFinal);
    // The exceptions given to Gerar as its third argument are category ids, compared with this
    // one.
    l.CategoriaId = QStringLiteral("{CAT-ALUGUEL}");
    // Does not begin with 3, so no cost-centre lines are written; tests that want them change it
    // to 31001.
    l.CategoriaContabilConta = 40005;
    l.CategoriaHistoricoPadrao = 12;
    l.ContaContabilConta = 11001;
    l.CategoriaTipo = QStringLiteral("D");
    l.DocumentoFiscal = QStringLiteral("123");
    l.ChequeNumero = QStringLiteral("000777");
    l.PessoaRazaoSocial = QStringLiteral("Fornecedor Ltda");
    // Shares that never show: no account of these lines begins with 3.
    l.Rateios = {{QStringLiteral("Adm"), QStringLiteral("CC1"), ecD("1000"), ecD("100")}};
    return l;
}

// An entry line by hand: kind, date, debit, credit, cents, history code, company, branch,
// batch, history complement.
QString spLinha(const char *data, const char *debito, const char *credito, const char *centavos, const char *historico,
                const QString &complemento)
{
    // The widths are 1, 8, 7, 7, 11, 4, 4, 4, 10 and 250, which make 306. Company, branch and
    // batch are fixed to the values of spConfig(), so a change there has to be repeated here. The
    // complement may have at most 250 characters.
    return QStringLiteral("0") + QString::fromLatin1(data) + QString::fromLatin1(debito) + QString::fromLatin1(credito)
           + QString::fromLatin1(centavos) + QString::fromLatin1(historico) + QStringLiteral("0001")
           + QStringLiteral("0001") + QStringLiteral("0000000042") + complemento
           + ecBrancos(250 - int(complemento.size()));
}

} // namespace

// A settlement whose final amount differs from its value is split in three: the supplier's
// account, the difference and the bank. An account of zeros means that the line has no such side.
TEST(SapiensTest, PayableSettlementWithInterestOrDiscountIsThreeBalancedLines)
{
    // Payables write the document number bare, whereas receivables put NF before it.
    const QString h = QStringLiteral("123 Cheque 000777 Fornecedor Ltda");
    // The debits of 1000.00 to the supplier and 50.00 to the interest account equal the credit of
    // 1050.00 to the bank.
    const QStringList juros{
        spLinha("31012024", "0021001", "0000000", "00000100000", "0012", h),
        spLinha("31012024", "0041201", "0000000", "00000005000", "0012", h),
        spLinha("31012024", "0000000", "0011001", "00000105000", "0012", h),
    };
    ASSERT_EQ(juros[0].size(), Sapiens::TamanhoLinhaLancamento);
    const std::vector<TSapiensLancamento> comJuros{spPagar("1000", "1050")};
    EXPECT_EQ(ecSalvarELer(Sapiens::Gerar(teContasPagarBaixa, spConfig(), {}, comJuros)), ecBytes(juros));
    // The discount changes sides: 1000.00 debited to the supplier equals 30.00 credited to the
    // discount account plus 97 0.00 to the bank.
    const QStringList desconto{
        spLinha("31012024", "0021001", "0000000", "00000100000", "0012", h),
        spLinha("31012024", "0000000", "0042201", "00000003000", "0012", h),
        spLinha("31012024", "0000000", "0011001", "00000097000", "0012", h),
    };
    EXPECT_EQ(Sapiens::Gerar(teContasPagarBaixa, spConfig(), {}, {spPagar("1000", "970")}), desconto);
    // No difference: one line; the issue type writes the issue date and no check.
    EXPECT_EQ(Sapiens::Gerar(teContasPagarBaixa, spConfig(), {}, {spPagar("1000", "1000")}),
              QStringList{spLinha("31012024", "0021001", "0011001", "00000100000", "0012", h)});
    // The issue type uses the value and ignores the final amount, so the difference of 50 adds no
    // lines.
    EXPECT_EQ(Sapiens::Gerar(teContasPagarEmissao, spConfig(), {}, {spPagar("1000", "1050")}),
              QStringList{spLinha("10012024", "0040005", "0021001", "00000100000", "0012",
                                  QStringLiteral("123 Fornecedor Ltda"))});
}

// The receivable side of the three-line split: the bank comes first with what was received, then
// the difference, and the customer's account last with the full value.
TEST(SapiensTest, ReceivableSettlementWithDiscount)
{
    TSapiensLancamento l = spPagar("1000", "950");
    l.Movimento = QStringLiteral("C");
    // Without a check number the word Cheque leaves the complement too, as h below shows.
    l.ChequeNumero.clear();
    l.DocumentoFiscal = QStringLiteral("55");
    l.PessoaRazaoSocial = QStringLiteral("Cliente SA");
    const QString h = QStringLiteral("NF 55 Cliente SA");
    // 950.00 into the bank plus 50.00 of discount make up the 1000.00 credited to the customer.
    const QStringList esperado{
        spLinha("31012024", "0011001", "0000000", "00000095000", "0012", h),
        spLinha("31012024", "0041101", "0000000", "00000005000", "0012", h),
        spLinha("31012024", "0000000", "0011201", "00000100000", "0012", h),
    };
    EXPECT_EQ(Sapiens::Gerar(teContasReceberBaixa, spConfig(), {}, {l}), esperado);
    // Interest received goes to the credit of the interest account.
    EXPECT_EQ(Sapiens::Gerar(teContasReceberBaixa, spConfig(), {}, {[&] {
                                 // A copy, so l keeps its discount. With 1010 received for 1000,
                                 // the difference line at index 1 carries 10.00 on the credit
                                 // side, where the discount was a debit.
                                 TSapiensLancamento j = l;
                                 j.ValorFinal = ecD("1010");
                                 return j;
                             }()})[1],
              spLinha("31012024", "0000000", "0042101", "00000001000", "0012", h));
}

// When shares do not add up to the entry, the first one absorbs what is missing, in amount and in
// percentage. The correction must not reach the caller's entries.
TEST(SapiensTest, FirstShareTakesTheRoundingOnACopy)
{
    TSapiensLancamento l = spPagar("100", "100");
    // An account that begins with 3 is what makes the cost-centre lines appear after the entry
    // line.
    l.CategoriaContabilConta = 31001;
    // The shares add up to 99.99 and 99.9999 %, so the first is raised by 0.01 to 33.34 and by
    // 0.0001 to 33.3334 %. The third code is longer than its field of nine, to show the cut.
    l.Rateios = {{QStringLiteral("A"), QStringLiteral("CC1"), ecD("33.33"), ecD("33.3333")},
                 {QStringLiteral("B"), QStringLiteral("CC2"), ecD("33.33"), ecD("33.3333")},
                 {QStringLiteral("C"), QStringLiteral("CENTRO-LONGO"), ecD("33.33"), ecD("33.3333")}};
    const std::vector<TSapiensLancamento> lista{l};
    const QStringList linhas = Sapiens::Gerar(teContasPagarEmissao, spConfig(), {}, lista);
    // Cost-centre lines by hand: kind, account, integration code (cut at 9), ten-thousandths
    // of a percent, cents.
    const QStringList esperado{
        spLinha("10012024", "0031001", "0021001", "00000010000", "0012", QStringLiteral("123 Fornecedor Ltda")),
        QStringLiteral("1") + QStringLiteral("0031001") + QStringLiteral("CC1      ") + QStringLiteral("0333334")
            + QStringLiteral("00000003334"),
        QStringLiteral("1") + QStringLiteral("0031001") + QStringLiteral("CC2      ") + QStringLiteral("0333333")
            + QStringLiteral("00000003333"),
        QStringLiteral("1") + QStringLiteral("0031001") + QStringLiteral("CENTRO-LO") + QStringLiteral("0333333")
            + QStringLiteral("00000003333"),
    };
    // 1 + 7 + 9 + 7 + 11 = 35 characters.
    ASSERT_EQ(esperado[1].size(), Sapiens::TamanhoLinhaRateio);
    EXPECT_EQ(linhas, esperado);
    // The entry passed in still has the amounts it started with, so the rounding was applied to
    // something else.
    EXPECT_EQ(lista[0].Rateios[0].Valor, ecD("33.33"));
    EXPECT_EQ(lista[0].Rateios[0].Percentual, ecD("33.3333"));
}

TEST(SapiensTest, SettlementPartsSplitTheSharesByPercentage)
{
    // An excepted category of a payable settlement is debited to its own account (31001); the
    // first line's amount (the entry's value) is not the amount settled, so its shares are the
    // percentages of it.
    TSapiensLancamento l = spPagar("1000", "1050");
    l.CategoriaContabilConta = 31001;
    // The shares add up to 1050, the amount settled, and not to the 1000 of the first line.
    // Writing 700 and 350 under that line would exceed it.
    l.Rateios = {{QStringLiteral("A"), QStringLiteral("CC1"), ecD("700"), ecD("66.6667")},
                 {QStringLiteral("B"), QStringLiteral("CC2"), ecD("350"), ecD("33.3333")}};
    // Five lines: the three of a settlement with interest plus two shares after the first. The
    // interest account 41201 and the bank's 11001 do not begin with 3, so their lines get no
    // shares.
    const QStringList linhas = Sapiens::Gerar(teContasPagarBaixa, spConfig(), {l.CategoriaId}, {l});
    ASSERT_EQ(linhas.size(), 5);
    // Skips the kind and the eight digits of the date; the 14 characters taken are the debit and
    // the credit accounts.
    EXPECT_EQ(linhas[0].mid(9, 14), QStringLiteral("0031001") + QStringLiteral("0000000"));
    // 66.6667 % of 1000.00 = 666.667 and 33.3333 % = 333.333, fractions of a cent dropped.
    EXPECT_EQ(linhas[1], QStringLiteral("1") + QStringLiteral("0031001") + QStringLiteral("CC1      ")
                             + QStringLiteral("0666667") + QStringLiteral("00000066666"));
    EXPECT_EQ(linhas[2], QStringLiteral("1") + QStringLiteral("0031001") + QStringLiteral("CC2      ")
                             + QStringLiteral("0333333") + QStringLiteral("00000033333"));
    // Without the exception the supplier's account is debited: no cost-centre lines.
    EXPECT_EQ(Sapiens::Gerar(teContasPagarBaixa, spConfig(), {}, {l}).size(), 3);
}

// Tests the choice of accounts by itself, without generating lines. An issue sets the category
// against the supplier or customer, and a settlement sets the supplier or customer against the
// bank. In a settlement, an excepted payable or a category of type T takes the category's account
// instead.
TEST(SapiensTest, AccountsPerTypeAndCategoryExceptions)
{
    const TSapiensConfig c = spConfig();
    TSapiensLancamento l = spPagar("1", "1");
    // Differs from l only in the category's type, so any change in the accounts comes from that.
    TSapiensLancamento transferencia = l;
    transferencia.CategoriaTipo = QStringLiteral("T");
    struct Caso
    {
        TTipoExportacao tipo;
        const TSapiensLancamento *lancamento;
        bool excecao;
        int debito, credito;
    };
    // The receivable cases use the same entry, whose Movimento is D, and still expect receivable
    // accounts: the export type decides, not the direction of the entry.
    const Caso casos[] = {
        {teContasPagarEmissao, &l, false, 40005, 21001},
        {teContasPagarBaixa, &l, false, 21001, 11001},
        {teContasPagarBaixa, &l, true, 40005, 11001},
        {teContasPagarBaixa, &transferencia, false, 40005, 11001},
        {teContasReceberEmissao, &l, false, 11201, 40005},
        {teContasReceberBaixa, &l, false, 11001, 11201},
        {teContasReceberBaixa, &transferencia, false, 11001, 40005},
    };
    for (const Caso &k : casos) {
        // The exception is passed as a flag, so the search for the category in the list is left to
        // the caller.
        const Sapiens::TContas contas = Sapiens::Contas(k.tipo, c, *k.lancamento, k.excecao);
        EXPECT_EQ(contas.Debito, k.debito) << k.tipo;
        EXPECT_EQ(contas.Credito, k.credito) << k.tipo;
    }
}

TEST(SapiensTest, ValidationOrderWithMessages)
{
    const TSapiensLancamento ok = spPagar("1", "1");
    // Copies the valid entry, gives it a number that the message can name, and applies a single
    // change, so each case fails for one known reason.
    const auto com = [&ok](int numero, const std::function<void(TSapiensLancamento &)> &mudar) {
        TSapiensLancamento l = ok;
        l.Numero = numero;
        mudar(l);
        return l;
    };
    struct Caso
    {
        std::vector<TSapiensLancamento> lancamentos;
        const char *mensagem;
    };
    // The first entry lacks both accounts and the bank's is reported, although a payable issue
    // writes only the category's and the supplier's. The last keeps account 40005, for which no
    // shares are written, and its missing integration code is refused all the same.
    const Caso casos[] = {
        {{ok, com(3,
                  [](TSapiensLancamento &l) {
                      l.ContaContabilConta.reset();
                      l.CategoriaContabilConta.reset();
                  })},
         "\"Conta Conta Contábil\" não preenchido no lançamento número 3, revise o cadastro antes de continuar."},
        {{com(4, [](TSapiensLancamento &l) { l.CategoriaContabilConta.reset(); })},
         "\"Categoria Conta Contábil\" não preenchido no lançamento número 4, revise o cadastro antes de continuar."},
        {{com(5, [](TSapiensLancamento &l) { l.CategoriaHistoricoPadrao.reset(); })},
         "\"Categoria Histórico Padrão\" não preenchido no lançamento número 5, revise o cadastro antes de "
         "continuar."},
        {{com(6,
              [](TSapiensLancamento &l) {
                  // The missing cost centre is tested with an account that begins with 3, the kind
                  // whose shares are written to the file.
                  l.CategoriaContabilConta = 31001;
                  l.Rateios.clear();
              })},
         "Lançamento 6 está sem o centro de custo, revise o cadastro antes de continuar."},
        {{com(7, [](TSapiensLancamento &l) { l.Rateios[0].CodigoIntegracao.clear(); })},
         "\"Código de Integração\" não preenchido no centro de custo do lançamento número 7, revise o cadastro antes "
         "de continuar."},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(ecMensagem([&] { Sapiens::Gerar(teContasPagarEmissao, spConfig(), {}, k.lancamentos); }),
                  QString::fromUtf8(k.mensagem));
}

// The name joins a prefix for the type, the export date as year, month and day, the company and
// branch, and the batch in six digits. The time of the export date is not used.
TEST(SapiensTest, FileNamePerType)
{
    EXPECT_EQ(Sapiens::NomeArquivo(teContasPagarEmissao, spConfig()),
              QStringLiteral("Cont_CaCPVa_20240131_00101_000042.txt"));
    EXPECT_EQ(Sapiens::NomeArquivo(teContasReceberBaixa, spConfig()),
              QStringLiteral("Cont_CaCRBa_20240131_00101_000042.txt"));
    // With no export type chosen there is no name: the result is empty instead of an error.
    EXPECT_EQ(Sapiens::NomeArquivo(teNenhum, spConfig()), QString());
}
