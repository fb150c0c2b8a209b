// The return processing against the real server: a bank 237 file built from the bank's
// positions confirms, rejects and settles its titles with the difference booked, skips what it
// cannot apply, logs each title and the summary, and is renamed at the end. Run again it
// settles nothing twice; cut off midway and run again it completes the rest; a file that cannot
// be read applies nothing.

#include "../financeiro/FinanceiroFixture.h"

#include "cobranca/LogResultado.h"
#include "cobranca/ProcessarRetorno.h"
#include "cobranca/Retorno.h"

#include "financeiro/FinanceiroData.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// Builds one 400-column line: it starts as 400 spaces and each text is laid over it at its 1-based
// column, so column 38 is index 37. gravar() joins such lines into the file that the tests then
// process.
QString procLinha(std::initializer_list<std::pair<int, const char *>> campos)
{
    QString s(400, u' ');
    for (const auto &[pos, texto] : campos) {
        const QString t = QString::fromLatin1(texto);
        // Exactly as many characters are replaced as the text has, so the length stays 400 while a
        // field ends by column 400. An empty text replaces nothing and leaves the field blank, as
        // in the detail with no slip number.
        s.replace(pos - 1, t.size(), t);
    }
    return s;
}

// A bank 237 detail (carteira 09): slip number at 38, bank number at 71, event at 109, its day
// at 111, paid value at 254, credit day at 296.
QString procDetalhe(const char *numero, const char *ocorrencia, const char *valor = "0000000000000",
                    const char *nossoNumero = "000000000001")
{
    // Amounts are thirteen digits with the last two as cents, so "0000000011050" is 110,50. Days
    // are ddMMyy: the event is always 11/04/2026 and the credit always 12/04/2026, and the
    // difference lets a test tell which of the two was stored.
    return procLinha({{1, "1"},
                      {38, numero},
                      {71, nossoNumero},
                      {107, "09"},
                      {109, ocorrencia},
                      {111, "110426"},
                      {254, valor},
                      {296, "120426"}});
}

// Each test writes a return file into dir, runs the processing on it with fresh objects and then
// compares both the log and the FINANCEIRO rows. Only the database and the file carry over from
// one run to the next, which is what the repeated and the interrupted runs depend on. The hook
// that hands titles to the server is static, so SetUp installs it and TearDown clears it.
class ProcessarRetornoTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // Titles go straight to BaixarRetorno with the test server's message and channel. The
        // cut-off test swaps this hook for one that fails halfway.
        TProcessarRetorno::SetBaixarRetorno([this](const QCborArray &t, bool b) {
            return TProcessarRetorno::BaixarRetorno(servidor->Mensagem(), servidor->Canal(), t, b);
        });
        // The trade name given here, not the legal name, is the one expected in every title's log
        // line.
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE,"
                           " CADASTRADO_EM) VALUES ('{C1}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
            {QDateTime::currentDateTime()});
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO, AGENCIA, CONTA,"
                           " DIGITOCONTA, CARTEIRA) VALUES ('{BRA}', 'Conta 237', '237', '1234', '12345',"
                           " '6', '09')"));
        // This second company exists only to own entry 107, which the processing must report as
        // not found.
        servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
        // Entry 103 is worth 150.00 to match its paid value exactly, the others 100.00. Entry 106
        // is marked as deleted. No entry 999 is created, so that slip number stays unknown.
        for (int n : {101, 102, 103, 104, 105, 106, 109, 110})
            lancamento(n, n == 103 ? "150.00" : "100.00", n == 106 ? "1" : "0");
        lancamento(107, "100.00", "0", QStringLiteral("{OUTRA}"));
    }
    void TearDown() override
    {
        // The installed hook captures this fixture, so it is cleared before the fixture goes down;
        // otherwise it would outlive the object it points to.
        TProcessarRetorno::SetBaixarRetorno({});
        FinanceiroFixture::TearDown();
    }
    // One number serves as entry number, as slip number and inside the key, so 101 is stored as
    // '{L101}'. An empty empresa means the fixture's own company.
    void lancamento(int boleto, const char *valor, const char *excluido, QString empresa = {})
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTA,"
                           " NUMERO_BOLETO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'C', 'Veiculação', ?, '{C1}',"
                           " '{BRA}', ?)"),
            {QStringLiteral("{L%1}").arg(boleto), boleto, QDateTime(QDate(2026, 3, 2), QTime()),
             QDateTime(QDate(2026, 4, 10), QTime()), empresa.isEmpty() ? servidor->Empresa : empresa,
             QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(valor),
             QString::fromLatin1(excluido), boleto});
    }
    // The column name is put into the SQL text because a bound parameter can only stand for a
    // value; the slip number is bound. The read goes to the database, so it shows what was really
    // stored.
    QVariant campo(const char *nome, int boleto)
    {
        return servidor->Escalar(
            QStringLiteral("SELECT %1 FROM FINANCEIRO WHERE NUMERO_BOLETO = ?").arg(QString::fromLatin1(nome)),
            {boleto});
    }
    QString gravar(const QStringList &detalhes)
    {
        QStringList l{procLinha({{1, "02RETORNO"}, {77, "237"}, {395, "000001"}})};
        l << detalhes << procLinha({{1, "9"}, {395, "999999"}});
        const QString caminho = dir.filePath(QStringLiteral("CB1104.RET"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Latin-1 gives one byte per character, which keeps columns and bytes equal. The last line
        // ends in CR LF as well.
        f.write((l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        return caminho;
    }
    // Everything is built anew for each call, as if the program had been started again. An
    // exception from Executar passes through to the test, and the log is then not returned.
    QStringList executar(const QString &arquivo)
    {
        TDmFinanceiro financeiro;
        TRetorno retorno;
        TProcessarRetorno p(&financeiro, arquivo, &retorno);
        p.Executar();
        return p.ResultadoLog();
    }
    // One detail per outcome, in the order the log is expected to follow: confirmed, rejected,
    // settled exactly, paid above, paid below, unknown, deleted, another company's, an event that
    // is skipped, and a number that cannot be read.
    QStringList arquivoPrincipal()
    {
        return {procDetalhe("101", "02", "0000000000000", "000000001011"),
                procDetalhe("102", "03"),
                procDetalhe("103", "06", "0000000015000"),
                procDetalhe("104", "06", "0000000011050"),
                procDetalhe("105", "06", "0000000009500"),
                procDetalhe("999", "06", "0000000001000"),
                procDetalhe("106", "06", "0000000010000"),
                procDetalhe("107", "06", "0000000010000"),
                procDetalhe("", "09"),
                procDetalhe("ABC", "02", "0000000000000", "00000123-4")};
    }

    QTemporaryDir dir;
};

TEST_F(ProcessarRetornoTest, AFileSettlesConfirmsAndRejectsAndLogsEachTitle)
{
    const QString arquivo = gravar(arquivoPrincipal());
    const QStringList log = executar(arquivo);
    const QString t = QStringLiteral("- 10/04/2026 - Padaria Sol: ");
    // Title lines come in file order, then an empty line, then the totals. The detail with event
    // 09 gets no line of its own and shows up only as "1 ocorrência ignorada.". Titles 999, 107
    // and the unreadable one have a line but no total.
    EXPECT_EQ(log,
              (QStringList{
                  QStringLiteral("Boleto 101 ") + t + QStringLiteral("Entrada confirmada;"),
                  QStringLiteral("Boleto 102 ") + t + QStringLiteral("Entrada rejeitada;"),
                  QStringLiteral("Boleto 103 ") + t + QStringLiteral("Liquidado;"),
                  QStringLiteral("Boleto 104 ") + t + QString::fromUtf8("Liquidado, com acréscimo de R$ 10,50;"),
                  QStringLiteral("Boleto 105 ") + t + QStringLiteral("Liquidado, com desconto de R$ 5,00;"),
                  QString::fromUtf8("Boleto '999' não encontrado no sistema."),
                  QStringLiteral("Boleto 106 ") + t + QString::fromUtf8("Não é possível editar registros excluidos."),
                  QString::fromUtf8("Boleto '107' não encontrado no sistema."),
                  QString::fromUtf8("Boleto '00000123-' com número inválido."), QString(),
                  QString::fromUtf8("1 título marcado como excluído."), QString::fromUtf8("1 ocorrência ignorada."),
                  QString::fromUtf8("1 título rejeitado."), QString::fromUtf8("3 títulos liquidados."),
                  QString::fromUtf8("1 entrada confirmada.")}))
        << log.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(QFile::exists(arquivo + QStringLiteral(".processado")));
    // The bank's number is stored as the twelve characters at column 71, leading zeros included.
    EXPECT_EQ(campo("NUMERO_BANCO", 101).toString(), u"000000001011");
    // A rejection takes the event's day, 11/04, while a settlement takes the credit day, 12/04.
    EXPECT_EQ(campo("REJEITADO_BANCO", 102).toDateTime().date(), QDate(2026, 4, 11));
    EXPECT_EQ(campo("LIQUIDADO", 103).toDateTime().date(), QDate(2026, 4, 12));
    EXPECT_EQ(campo("MOVIMENTACAO", 103).toDateTime().date(), QDate(2026, 4, 12));
    // 110,50 was paid on an entry of 100,00: the 10,50 above goes to ACRESCIMO and VALORFINAL
    // becomes the amount paid.
    EXPECT_DOUBLE_EQ(campo("ACRESCIMO", 104).toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(campo("VALORFINAL", 104).toDouble(), 110.5);
    // 95,00 was paid on 100,00, so the missing 5,00 is booked as DESCONTO.
    EXPECT_DOUBLE_EQ(campo("DESCONTO", 105).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(campo("VALORFINAL", 105).toDouble(), 95.0);
    // The deleted entry and the other company's are untouched.
    EXPECT_TRUE(campo("LIQUIDADO", 106).isNull());
    // campo() searches by slip number alone, so it reaches the other company's row even though the
    // processing reports it as not found.
    EXPECT_TRUE(campo("LIQUIDADO", 107).isNull());

    // The same file again (renamed back by hand): nothing is settled twice.
    ASSERT_TRUE(QFile::rename(arquivo + QStringLiteral(".processado"), arquivo));
    const QStringList segundo = executar(arquivo);
    // Entry 104 is the telling one: if its difference were booked a second time, ACRESCIMO and
    // VALORFINAL would no longer be 10,50 and 110,50.
    EXPECT_TRUE(segundo.contains(QStringLiteral("Boleto 104 ") + t
                                 + QString::fromUtf8("Lançamento já liquidado, será ignorado;")));
    EXPECT_TRUE(segundo.contains(QString::fromUtf8("3 títulos liquidados anteriormente.")));
    // contains() compares whole lines, so the "anteriormente" total just checked cannot match this
    // shorter one.
    EXPECT_FALSE(segundo.contains(QString::fromUtf8("3 títulos liquidados.")));
    EXPECT_DOUBLE_EQ(campo("ACRESCIMO", 104).toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(campo("VALORFINAL", 104).toDouble(), 110.5);
}

// Leaves the database half updated and the file under its old name, then runs the same file again.
// The titles already applied must be recognised and the remaining ones settled.
TEST_F(ProcessarRetornoTest, ARunCutOffMidwayIsCompletedByTheNextRun)
{
    const QString arquivo =
        gravar({procDetalhe("103", "06", "0000000015000"), procDetalhe("104", "06", "0000000011050"),
                procDetalhe("105", "06", "0000000009500"), procDetalhe("109", "06", "0000000010000")});
    // The program stops after the server applied the first two titles.
    TProcessarRetorno::SetBaixarRetorno([this](const QCborArray &t, bool b) -> QCborArray {
        // Only 103 and 104 reach the server. The exception comes after they are stored, so the
        // caller sees a failure although part of the work is done.
        QCborArray parte;
        parte.append(t.at(0));
        parte.append(t.at(1));
        TProcessarRetorno::BaixarRetorno(servidor->Mensagem(), servidor->Canal(), parte, b);
        throw EError(QStringLiteral("Conexão perdida."));
    });
    EXPECT_THROW(executar(arquivo), EError);
    // The file keeps its name after the failure, which is what allows the next run to find it.
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_FALSE(campo("LIQUIDADO", 103).isNull());
    EXPECT_FALSE(campo("LIQUIDADO", 104).isNull());
    EXPECT_TRUE(campo("LIQUIDADO", 105).isNull());
    EXPECT_TRUE(campo("LIQUIDADO", 109).isNull());

    // The complete hook has to be back before the second run, or that run would be cut off too.
    TProcessarRetorno::SetBaixarRetorno([this](const QCborArray &t, bool b) {
        return TProcessarRetorno::BaixarRetorno(servidor->Mensagem(), servidor->Canal(), t, b);
    });
    const QStringList log = executar(arquivo);
    // 103 and 104 count as settled earlier, 105 and 109 as settled now.
    EXPECT_TRUE(log.contains(QString::fromUtf8("2 títulos liquidados anteriormente.")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("2 títulos liquidados.")));
    EXPECT_DOUBLE_EQ(campo("ACRESCIMO", 104).toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(campo("DESCONTO", 105).toDouble(), 5.0);
    EXPECT_FALSE(campo("LIQUIDADO", 109).isNull());
    EXPECT_TRUE(QFile::exists(arquivo + QStringLiteral(".processado")));
}

TEST_F(ProcessarRetornoTest, AnotherSettlementIsRewrittenOnlyWhenTheSettingAllowsIt)
{
    // Entry 109 starts out settled on 01/03/2026, a day that differs from the file's credit day of
    // 12/04/2026, so the date shows whether the row was rewritten.
    servidor->Executar(
        QStringLiteral("UPDATE FINANCEIRO SET LIQUIDADO = ?, MOVIMENTACAO = ? WHERE NUMERO_BOLETO = 109"),
        {QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 1), QTime())});
    GetParamManager().SetParamValue(QStringLiteral("BaixarLancamentoLiquidado"), false);
    QStringList log = executar(gravar({procDetalhe("109", "06", "0000000010000")}));
    EXPECT_TRUE(log.contains(QString::fromUtf8("1 título liquidado anteriormente."))) << log.join(u'\n').toStdString();
    EXPECT_EQ(campo("LIQUIDADO", 109).toDateTime().date(), QDate(2026, 3, 1));
    GetParamManager().SetParamValue(QStringLiteral("BaixarLancamentoLiquidado"), true);
    // The file is written again because a completed run renames it. With the setting on, the same
    // detail counts as a new settlement and its credit day replaces the old date.
    log = executar(gravar({procDetalhe("109", "06", "0000000010000")}));
    EXPECT_TRUE(log.contains(QString::fromUtf8("1 título liquidado."))) << log.join(u'\n').toStdString();
    EXPECT_EQ(campo("LIQUIDADO", 109).toDateTime().date(), QDate(2026, 4, 12));
}

TEST_F(ProcessarRetornoTest, AClosedCashAndAnUnreadableFileApplyNothing)
{
    // The account is closed up to 30/04/2026, which takes in the credit day of 12/04/2026.
    servidor->Executar(QStringLiteral("UPDATE CONTABANCARIA SET FECHAMENTO_CAIXA = ? WHERE CODIGO = '{BRA}'"),
                       {QDateTime(QDate(2026, 4, 30), QTime())});
    QStringList log = executar(gravar({procDetalhe("103", "06", "0000000015000")}));
    EXPECT_EQ(log.first(), QStringLiteral("Boleto 103 - 10/04/2026 - Padaria Sol: ")
                               + QString::fromUtf8("O caixa já foi fechado! Você precisa reabrir para poder alterar."));
    EXPECT_TRUE(log.contains(QString::fromUtf8("1 título dentro do período de caixa fechado.")));
    EXPECT_TRUE(campo("LIQUIDADO", 103).isNull());

    // The second title's line is bad: the first is not applied either, the file keeps its name.
    const QString arquivo =
        gravar({procDetalhe("101", "02", "0000000000000", "000000001011"), procDetalhe("102", "77")});
    log = executar(arquivo);
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral("Erro ao processar retorno."),
                       QString::fromUtf8("Boleto 102: Arquivo \"CB1104.RET\", linha 3: Ocorrência 77 não suportada")}));
    EXPECT_TRUE(campo("NUMERO_BANCO", 101).isNull());
    EXPECT_TRUE(QFile::exists(arquivo));

    // A bad date names its title alike: by the slip number, not by the zero-filled field.
    QString dataRuim = procDetalhe("0000000000000000000000103", "06", "0000000015000");
    // Index 110 is column 111, the event's day; day 99 of month 13 is no date. Six characters
    // replace six, so the later fields stay in place.
    dataRuim.replace(110, 6, QStringLiteral("991326"));
    log = executar(gravar({dataRuim}));
    ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("Boleto 103: Arquivo \"CB1104.RET\", linha 2: ")))
        << log.at(1).toStdString();
}

TEST_F(ProcessarRetornoTest, TheLogWindowShowsTheLines)
{
    QString lido, titulo;
    // The hook receives the form in place of a person looking at it. It writes to local variables
    // by reference, so it is cleared before the test ends.
    TFormLogResultado::SetExibir([&](TFormLogResultado &f) {
        lido = f.MemoResultado->toPlainText();
        titulo = f.windowTitle();
        EXPECT_TRUE(f.MemoResultado->isReadOnly());
    });
    TFormLogResultado::LogResultado(QStringLiteral("Processamento de Retorno"),
                                    {QStringLiteral("a"), QStringLiteral("b")});
    TFormLogResultado::SetExibir({});
    EXPECT_EQ(titulo, u"Processamento de Retorno");
    EXPECT_EQ(lido, u"a\nb");
}

// The slip field is used when it has a value; otherwise the number comes from the bank's field
// without its last character. "00001234" becomes "0000123", which is 123, while "0000123-4" leaves
// "0000123-", which is no number, so the result is empty.
TEST(NumeroBoletoRetornoTest, TheSlipNumberFromEitherField)
{
    EXPECT_EQ(NumeroBoletoRetorno(QStringLiteral("00123"), QString()), 123);
    EXPECT_EQ(NumeroBoletoRetorno(QString(), QStringLiteral("00001234")), 123);
    EXPECT_EQ(NumeroBoletoRetorno(QString(), QStringLiteral("0000123-4")), std::nullopt);
    EXPECT_EQ(NumeroBoletoRetorno(QStringLiteral("ABC"), QString()), std::nullopt);
}

} // namespace
