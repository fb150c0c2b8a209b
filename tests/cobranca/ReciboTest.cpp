// Receipts: the emitter's payer and signature blocks byte for byte for a receivable and a
// payable, the template's text with its removed lines, the amount in words, the server's
// number read back after the first save, the first print kept, "(C) " before a cancelled
// number, the delete the setting allows, the consult's situations and right 80.

#include "../financeiro/FinanceiroFixture.h"

#include "cobranca/ReciboData.h"
#include "cobranca/ReciboForms.h"
#include "cobranca/ReciboReport.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"

#include "core/DmEmpresa.h"
#include "data/QueryDataSet.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridView.h"

#include <QComboBox>

// Entries are inserted by SQL, opened through the entries module and handed to the emitter, which
// fills a receipt record; the tests then check its text, save it, or look for it in the consult.
// SetUp supplies what the texts draw on: the payer, the company with its own person record, a
// contract and the template. A receipt must be posted and applied before its number can be read
// back or its print and cancellation recorded. The company module and the parameters are shared by
// the whole program, so they are set again for each test.
class ReciboTest : public FinanceiroFixture
{
protected:
    // Registration is done once for the suite, after the base fixture's own suite setup; the rows
    // are prepared in SetUp for each test.
    static void SetUpTestSuite()
    {
        FinanceiroFixture::SetUpTestSuite();
        RegistrarCadastrosClientes();
        RegistrarModulosFinanceiro();
    }
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // The session gets the code of a user who exists in the database; the cancellation test
        // later expects CANCELADO_POR to be filled.
        GetParamManager().SetUserID(servidor->Escalar(QStringLiteral("SELECT MIN(CODIGO) FROM USUARIOS")).toString());
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}',"
                                          " 'Vila do Recibo', 'PR', 'Brasil')"));
        // The client has a district and a postal code while the company's person has neither, so
        // both the full and the shortened address lines get exercised. The documents have 14 and
        // 11 digits to cover the CNPJ and the CPF format.
        pessoa("{CLI}", 1, "Padaria Sol", "Padaria Sol Ltda", "'Centro'", "'80020000'", "11222333000181");
        pessoa("{EMP}", 2, "Rádio Central", "Rádio Central FM Ltda", "NULL", "NULL", "12345678901");
        pessoa("{VEN}", 3, "Vendedor", "Vendedor", "NULL", "NULL", "");
        // The contract's VENDEDOR holds the contact's key, not the person's, so the contact row
        // has to exist first.
        servidor->Executar(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CTT}', '{VEN}')"));
        servidor->Executar(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = '{EMP}' WHERE CODIGO = ?"),
                           {servidor->Empresa});
        // The company is loaded only after PESSOA_ID has been set, and from a released module, so
        // that what it reads includes the link to '{EMP}'. The emitter's texts for the company
        // depend on that person.
        LiberarDmEmpresa();
        GetDmEmpresa().CarregarEmpresa(servidor->Empresa);
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO CONTRATOS (ID, NUMERO, PI, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM,"
                " DESCRICAO) VALUES ('{CON}', '2026/015', 'PI-77', '{CLI}', '{CTT}', ?, ?, ?, ?, ?,"
                " 'Campanha de inverno')"),
            {QDateTime(QDate(2026, 6, 1), QTime()), QDateTime(QDate(2026, 6, 1), QTime()),
             QDateTime(QDate(2026, 6, 30), QTime()), servidor->Empresa, QDateTime::currentDateTime()});
        // Each tag stands on its own line, so a tag without a value can take its whole line away.
        // The blank line in the middle has no tag and must survive.
        GetParamManager().SetParamValue(QStringLiteral("DESCRICAO_RECIBO"),
                                        QStringLiteral("Lançamento: {DESCRICAO}\r\nVencimento: {VENCTO}\r\n\r\n"
                                                       "Contrato: {CONTRATO}\r\n{DESCRICAO_CONTRATO}\r\n"
                                                       "Empresa: {EMPRESA}\r\nNota Fiscal: {NF}"));
        // Deleting is off at first, so the consult's action cancels; the consult test turns the
        // setting on later.
        GetParamManager().SetParamValue(QStringLiteral("PermitirExcluirRecibos"), false);
    }
    void TearDown() override
    {
        LiberarDmEmpresa();
        GetParamManager().SetUserID(QString());
        FinanceiroFixture::TearDown();
    }
    // The district and the postal code are put into the SQL text as they come, so the caller
    // passes either NULL or a value with its own quotes, such as "'Centro'". The other values are
    // bound.
    void pessoa(const char *codigo, int numero, const char *fantasia, const char *razao, const char *bairro,
                const char *cep, const char *documento)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM,"
                           " ENDERECO, ENDERECO_NUMERO, BAIRRO, CIDADE, CEP, CGC_CPF, INSCEST_RG, FONE)"
                           " VALUES (?, ?, ?, ?, '1', ?, 'Rua XV', '100', %1, '{CID}', %2, ?, 'ISENTO',"
                           " '(41) 3333-4444')")
                .arg(QString::fromLatin1(bairro), QString::fromLatin1(cep)),
            {QString::fromLatin1(codigo), numero, QString::fromUtf8(fantasia), QString::fromUtf8(razao),
             QDateTime::currentDateTime(), QString::fromLatin1(documento)});
    }
    // Inserts an entry due 10/06/2026 with no discount or addition, so all three value columns
    // hold the same amount. movimento is 'C' for a receivable and 'D' for a payable; contrato
    // decides whether it points to '{CON}' or to nothing.
    void lancamento(const char *codigo, const char *movimento, const char *valor, bool contrato)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTRATO)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 'Parcela 1/2', '0', '{CLI}', %1)")
                .arg(contrato ? QStringLiteral("'{CON}'") : QStringLiteral("NULL")),
            {QString::fromLatin1(codigo), ++numero, QDateTime(QDate(2026, 6, 1), QTime()),
             QDateTime(QDate(2026, 6, 10), QTime()), servidor->Empresa, QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(movimento)});
    }
    // The entries module on one entry, as the consult hands it over.
    void abrir(TDmFinanceiro &fin, const char *codigo)
    {
        fin.cdsLanc->Open();
        // A failed ASSERT here leaves only this helper, not the test that called it, which would
        // go on with the module on another record.
        ASSERT_TRUE(fin.cdsLanc->LocateRecordByPk(QString::fromLatin1(codigo)));
    }
    // Last entry number given out. GoogleTest builds a new fixture object for each test, so the
    // count starts at 1 every time.
    int numero = 0;
};

// The two kinds of entry swap the parties. On a receivable the client is the payer and the company
// signs; on a payable the company is the payer and the client signs.
TEST_F(ReciboTest, TheEmitterWritesTheBlocksOfAReceivableAndOfAPayable)
{
    lancamento("{L1}", "C", "1500.50", true);
    lancamento("{L2}", "D", "80", false);
    const QString cliente = QStringLiteral("Razão Social: Padaria Sol Ltda\r\n"
                                           "Endereço: Rua XV 100 - Centro\r\n"
                                           "Cidade: Vila do Recibo, PR - CEP 80020000\r\n"
                                           "CNPJ/CPF: 11.222.333/0001-81\r\n"
                                           "IE/RG: ISENTO\r\n"
                                           "Fone: (41) 3333-4444");
    // Without a district the " - " before it goes too, and without a postal code the city line
    // stops at the state.
    const QString radio = QStringLiteral("Razão Social: Rádio Central FM Ltda\r\n"
                                         "Endereço: Rua XV 100\r\n"
                                         "Cidade: Vila do Recibo, PR\r\n"
                                         "CNPJ/CPF: 123.456.789-01\r\n"
                                         "IE/RG: ISENTO\r\n"
                                         "Fone: (41) 3333-4444");
    {
        TDmFinanceiro fin;
        abrir(fin, "{L1}");
        TReciboDM recibo;
        // The receipts dataset is opened with no rows and the emitter adds the record. The fields
        // are read right after that, before any Post or save.
        recibo.cdsRecibos->OpenEmpty();
        TReciboEmissor().Executar(fin, recibo);
        TQueryDataSet &r = *recibo.cdsRecibos;
        EXPECT_EQ(f(r, "SACADO").AsString(), cliente);
        // The signature shows the document as stored, digits only, while the payer block above
        // formats it.
        EXPECT_EQ(f(r, "ASSINATURA").AsString(),
                  QStringLiteral("Rádio Central\r\nRádio Central FM Ltda\r\n12345678901"));
        // The empty invoice number's line goes; the empty line of the template stays.
        EXPECT_EQ(f(r, "REFERENTE").AsString(),
                  QStringLiteral("Lançamento: Parcela 1/2\r\nVencimento: 10/06/2026\r\n\r\nContrato: 2026/015\r\n"
                                 "Campanha de inverno\r\nEmpresa: %1")
                      .arg(f(*fin.cdsLanc, "EMPRESA_FATURAMENTO").AsString()));
        EXPECT_EQ(f(r, "VALOR").AsCurrency(), TCurrency::parse(QStringLiteral("1500.50")));
        EXPECT_EQ(f(r, "VALOR_POR_EXTENSO").AsString(),
                  QStringLiteral("(mil e quinhentos reais e cinquenta centavos)"));
        // Keys are compared without surrounding spaces, so padding added by the database does not
        // matter.
        EXPECT_EQ(f(r, "FINANCEIRO_ID").AsString().trimmed(), QStringLiteral("{L1}"));
        EXPECT_EQ(f(r, "EMPRESA").AsString().trimmed(), servidor->Empresa);
    }
    {
        TDmFinanceiro fin;
        abrir(fin, "{L2}");
        TReciboDM recibo;
        recibo.cdsRecibos->OpenEmpty();
        TReciboEmissor().Executar(fin, recibo);
        TQueryDataSet &r = *recibo.cdsRecibos;
        EXPECT_EQ(f(r, "SACADO").AsString(), radio);
        EXPECT_EQ(f(r, "ASSINATURA").AsString(), QStringLiteral("Padaria Sol\r\nPadaria Sol Ltda\r\n11222333000181"));
        // Without a contract its tags are empty and their lines go.
        EXPECT_EQ(f(r, "REFERENTE").AsString(),
                  QStringLiteral("Lançamento: Parcela 1/2\r\nVencimento: 10/06/2026\r\n"));
    }
    // A default amount is zero, and zero gives an empty text rather than words for it.
    EXPECT_EQ(TReciboDM::ValorPorExtenso(TCurrency()), QString());
}

// Follows one receipt through its life: filled, posted, saved, numbered, printed twice and
// cancelled. Each step needs the stored row left by the one before.
TEST_F(ReciboTest, TheNumberComesBackThePrintIsKeptAndACancellationShowsC)
{
    lancamento("{L1}", "C", "200", true);
    TDmFinanceiro fin;
    abrir(fin, "{L1}");
    TReciboDM recibo;
    TQueryDataSet &r = *recibo.cdsRecibos;
    r.OpenEmpty();
    TReciboEmissor().Executar(fin, recibo);
    r.Post();
    ASSERT_EQ(r.ApplyUpdates(0), 0);
    // The number is given by the server during the save, so the client's record does not have it
    // until this call. Reading it back must not count as an edit, hence the check for zero pending
    // changes.
    recibo.LerNumeroDoServidor();
    EXPECT_EQ(f(r, "NUMERO").AsInteger(), 1);
    EXPECT_EQ(r.ChangeCount(), 0);
    // Saving the receipt also writes its key into the entry's RECIBO column, the link by which an
    // entry is known to have a receipt.
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT RECIBO FROM FINANCEIRO WHERE CODIGO = '{L1}'")).toString().trimmed(),
        f(r, "ID").AsString().trimmed());

    recibo.GravarDataImpressao();
    const QVariant primeira = servidor->Escalar(QStringLiteral("SELECT IMPRESSO_EM FROM RECIBOS"));
    // Without this check the comparison below would also hold if neither call had stored a date,
    // since two nulls are equal.
    ASSERT_FALSE(primeira.isNull());
    // A second print must leave the first date as it was.
    recibo.GravarDataImpressao();
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT IMPRESSO_EM FROM RECIBOS")), primeira);

    TDmReciboReport report;
    // The report has to be given its receipt before the preparation step, which is followed by a
    // title carrying the receipt's number.
    report.SetRecibo(&recibo);
    report.AntesDeImprimir();
    EXPECT_EQ(report.Titulo(), QStringLiteral("Recibo 1"));
    EXPECT_EQ(TDmReciboReport::DataPorExtenso(QDate(2026, 12, 18)),
              QStringLiteral("sexta-feira, 18 de dezembro de 2026"));

    recibo.MarcarReciboComoCancelado();
    // The mark belongs to the displayed text; the row stays in RECIBOS and gains the time and the
    // user of the cancellation.
    EXPECT_EQ(f(r, "NUMERO").DisplayText(), QStringLiteral("(C) 1"));
    EXPECT_FALSE(servidor->Escalar(QStringLiteral("SELECT CANCELADO_EM FROM RECIBOS")).isNull());
    EXPECT_FALSE(servidor->Escalar(QStringLiteral("SELECT CANCELADO_POR FROM RECIBOS")).isNull());
}

TEST_F(ReciboTest, TheConsultsSituationsAndTheDeleteTheSettingAllows)
{
    lancamento("{L1}", "C", "200", true);
    lancamento("{L2}", "C", "300", true);
    // The receipts are saved one after the other, so '{L1}' gets number 1 and '{L2}' gets number
    // 2. The later checks rely on that order.
    for (const char *codigo : {"{L1}", "{L2}"}) {
        TDmFinanceiro fin;
        abrir(fin, codigo);
        TReciboDM recibo;
        recibo.cdsRecibos->OpenEmpty();
        TReciboEmissor().Executar(fin, recibo);
        recibo.cdsRecibos->Post();
        ASSERT_EQ(recibo.cdsRecibos->ApplyUpdates(0), 0);
    }
    // Receipt 1 is cancelled directly in the table before the consult opens, so the test has one
    // cancelled and one valid receipt.
    servidor->Executar(QStringLiteral("UPDATE RECIBOS SET CANCELADO_EM = ? WHERE NUMERO = 1"),
                       {QDateTime::currentDateTime()});
    TFormReciboCon con;
    con.show();
    // Both ends of the period are cleared so that dates do not narrow the search.
    con.Periodo->SetDataInicio(QDate());
    con.Periodo->SetDataFim(QDate());
    // Each call changes the situation, searches again and leaves the consult on that result, so
    // the checks on the action depend on the latest call. Index 0 lists both receipts, 1 the valid
    // one and 2 the cancelled one.
    const auto linhas = [&con](int situacao) {
        con.ComboSituacao->setCurrentIndex(situacao);
        con.Pesquisar();
        return con.Recibo()->cdsRecibos->RecordCount();
    };
    EXPECT_EQ(linhas(0), 2);
    // The grid marks the cancelled receipt in its own row, whichever row is current.
    QStringList numeros;
    const TGridDataController &grade = con.Grid->Controller();
    // The column is found by its field name, so the check does not depend on the column order. The
    // text is asked for by row index without moving the dataset.
    for (int coluna = 0; coluna < grade.ColumnCount(); ++coluna)
        if (grade.Column(coluna).field && grade.Column(coluna).field->FieldName() == u"NUMERO")
            for (int r = 0; r < con.Recibo()->cdsRecibos->RecordCount(); ++r)
                numeros << grade.DisplayText(r, coluna);
    // Sorting makes the row order irrelevant; "(" comes before the digits.
    numeros.sort();
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("(C) 1"), QStringLiteral("2")}));
    EXPECT_EQ(linhas(1), 1);
    EXPECT_EQ(linhas(2), 1);
    // A cancelled receipt cannot be cancelled again.
    EXPECT_FALSE(con.ActionExcluir->isEnabled());
    EXPECT_EQ(con.ActionExcluir->text(), QStringLiteral("Cancelar"));

    GetParamManager().SetParamValue(QStringLiteral("PermitirExcluirRecibos"), true);
    QString pergunta;
    // The question is replaced by a stub that keeps the text and answers yes. It refers to a local
    // variable, so another stub takes its place as soon as the action has run.
    TFormReciboCon::PerguntaCancelamento() = [&pergunta](const QString &texto) {
        pergunta = texto;
        return true;
    };
    EXPECT_EQ(linhas(1), 1);
    ASSERT_TRUE(con.ActionExcluir->isEnabled());
    con.ActionExcluir->trigger();
    TFormReciboCon::PerguntaCancelamento() = [](const QString &) { return false; };
    EXPECT_EQ(pergunta, QStringLiteral("Confirma o cancelamento deste recibo?"));
    // Two receipts became one: with the setting on, the row is deleted and not merely marked, and
    // the entry's link to it is emptied so a new receipt can be issued.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS")).toInt(), 1);
    EXPECT_TRUE(servidor->Escalar(QStringLiteral("SELECT RECIBO FROM FINANCEIRO WHERE CODIGO = '{L2}'")).isNull());
}

TEST_F(ReciboTest, AListOlderThanTheEntryOpensTheReceiptIssuedSince)
{
    lancamento("{L1}", "C", "200", true);
    // This list is read before the receipt exists and is not refreshed, like a window left open
    // while someone else issues it.
    TDmFinanceiro antiga;
    abrir(antiga, "{L1}");
    {
        TDmFinanceiro fin;
        abrir(fin, "{L1}");
        TReciboDM recibo;
        recibo.cdsRecibos->OpenEmpty();
        TReciboEmissor().Executar(fin, recibo);
        recibo.cdsRecibos->Post();
        ASSERT_EQ(recibo.cdsRecibos->ApplyUpdates(0), 0);
    }
    // The old list still shows no receipt; the entry as stored has one, and the server refuses
    // a second.
    EXPECT_TRUE(f(*antiga.cdsLanc, "RECIBO").AsString().trimmed().isEmpty());
    const QString emitido = servidor->Escalar(QStringLiteral("SELECT ID FROM RECIBOS")).toString().trimmed();
    // The lookup asks for the stored entry by its key, so it finds the receipt that the old list
    // does not show.
    EXPECT_EQ(ReciboAtualDoLancamento(QStringLiteral("{L1}")), emitido);
    TReciboDM segundo;
    segundo.cdsRecibos->OpenEmpty();
    // The emitter still fills a second receipt from the old data; the refusal comes only when the
    // save reaches the server.
    TReciboEmissor().Executar(antiga, segundo);
    segundo.cdsRecibos->Post();
    EXPECT_EQ(finMensagem([&] { segundo.cdsRecibos->ApplyUpdates(0); }),
              QStringLiteral("Este lançamento já tem recibo ou não existe."));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS")).toInt(), 1);
}

TEST_F(ReciboTest, TheConsultNeedsRight80)
{
    // With the general permission off, only the listed rights count. 16 and 82 are not enough, and
    // the constructor itself throws; adding 80 to the same list lets the form be built.
    todos = false;
    direitos = {16, 82};
    EXPECT_THROW(TFormReciboCon(), std::exception);
    direitos << 80;
    EXPECT_NO_THROW(TFormReciboCon());
}
