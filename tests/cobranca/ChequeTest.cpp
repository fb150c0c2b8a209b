// Checks: one check for three payables of one supplier with the account's next number, the
// links written with the check in one call, a receivable refused, the three questions
// verbatim, the lock of an issued check on the client and on the server, the number drawn on
// insert only, and a refused save that leaves neither check nor links.

#include "../financeiro/FinanceiroFixture.h"
#include "../financeiro/ImpressoraChequeFalsa.h"

#include "cobranca/ChequeData.h"
#include "cobranca/ChequeForms.h"
#include "cobranca/ChequeReport.h"

#include "financeiro/FinanceiroData.h"
#include "financeiro/PertoChekSer.h"

#include "data/QueryDataSet.h"

// Two accounts and two suppliers for the cases. Questions the emitter would put to the user are
// recorded in perguntas and answered with resposta, so a case can check both the wording and what
// follows from a yes or a no.
class ChequeTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO) VALUES"
                                          " ('{A}', 'Banco Um', '341'), ('{B}', 'Banco Dois', '001')"));
        pessoa("{F1}", 1, "Papelaria Lima Ltda");
        pessoa("{F2}", 2, "Gráfica Norte Ltda");
        // The hook is shared by all emitters and captures this fixture, so TearDown has to replace
        // it before the fixture is gone.
        TChequeEmissor::Pergunta() = [this](const QString &texto) {
            perguntas << texto;
            return resposta;
        };
    }
    void TearDown() override
    {
        // The replacement answers no and refers to nothing in the fixture.
        TChequeEmissor::Pergunta() = [](const QString &) { return false; };
        FinanceiroFixture::TearDown();
    }
    // Trade name and company name are the same, so a case need not care which one the check takes.
    // The name is read as UTF-8 because of its accents.
    void pessoa(const char *codigo, int numero, const char *nome)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, FORNECEDOR,"
                           " CADASTRADO_EM) VALUES (?, ?, ?, ?, '1', ?)"),
            {QString::fromLatin1(codigo), numero, QString::fromUtf8(nome), QString::fromUtf8(nome),
             QDateTime::currentDateTime()});
    }
    // D is a payable and C a receivable. The entry is on account {A} and has no LIQUIDADO, so a
    // date found there later was set by issuing the check. The counter is raised before the
    // description is built: the first entry is "Compra 1".
    void lancamento(const char *codigo, const char *movimento, const char *valor, const char *fornecedor)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTA)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, '0', ?, '{A}')"),
            {QString::fromLatin1(codigo), ++numero, QDateTime(QDate(2026, 6, 1), QTime()),
             QDateTime(QDate(2026, 6, 10), QTime()), servidor->Empresa, QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(movimento),
             QStringLiteral("Compra %1").arg(numero), QString::fromLatin1(fornecedor)});
    }
    // The entries module holding exactly the given entries, as the consult hands the selection.
    void selecionar(TDmFinanceiro &fin, std::initializer_list<const char *> codigos)
    {
        QStringList lista;
        for (const char *c : codigos)
            lista << QStringLiteral("'%1'").arg(QString::fromLatin1(c));
        // The old filter is switched off before the new text is set, so the same module can be
        // given another selection.
        TQueryDataSet &l = *fin.cdsLanc;
        l.Open();
        l.SetFiltered(false);
        l.SetFilter(QStringLiteral("CODIGO IN (%1)").arg(lista.join(u',')));
        l.SetFiltered(true);
        l.First();
    }
    QString texto(const char *sql) { return servidor->Escalar(QString::fromLatin1(sql)).toString().trimmed(); }
    int numero = 0;
    QStringList perguntas;
    // The user's answer to each question; yes unless a case changes it.
    bool resposta = true;
};

TEST_F(ChequeTest, OneCheckPaysThreeEntriesOfOneSupplierInOneCall)
{
    lancamento("{L1}", "D", "100", "{F1}");
    lancamento("{L2}", "D", "50", "{F1}");
    lancamento("{L3}", "D", "25", "{F1}");
    TDmFinanceiro fin;
    selecionar(fin, {"{L1}", "{L2}", "{L3}"});
    TDmCheque cheque;
    TChequeEmissor e;
    // Prepares the check row from the selection but stores nothing: the user still has to fill in
    // signer and city.
    ASSERT_TRUE(e.PrepararEmissaoDeCheque(cheque, fin));
    TQueryDataSet &c = *cheque.cdsCheques;
    // 100 + 50 + 25 = 175.
    EXPECT_EQ(f(c, "VALOR").AsFloat(), 175.0);
    EXPECT_EQ(f(c, "FAVORECIDO_ID").AsString().trimmed(), QStringLiteral("{F1}"));
    EXPECT_EQ(f(c, "NOMINAL").AsString(), QStringLiteral("Papelaria Lima Ltda"));
    // The account has no check yet, so numbering starts at 1.
    EXPECT_EQ(f(c, "NUMERO").AsString(), QStringLiteral("1"));
    // The description is that of the first of the three entries.
    EXPECT_EQ(f(c, "DESCRICAO").AsString(), QStringLiteral("Compra 1"));
    EXPECT_EQ(f(c, "VALOR_POR_EXTENSO").AsString(), QStringLiteral("(cento e setenta e cinco reais)"));
    f(c, "ASSINATURA").SetAsString(QStringLiteral("Diretor"));
    f(c, "CIDADE").SetAsString(QStringLiteral("Curitiba"));
    c.Post();
    // None of the entries had a check, so nothing is asked.
    EXPECT_TRUE(perguntas.isEmpty());
    // Called after the check is posted. It sends the check and its links together, which is why a
    // refused check leaves no link behind.
    ASSERT_TRUE(e.AtribuirChequeAosLancamentos());
    const QString id = f(c, "ID").AsString().trimmed();
    // Each entry receives the check's id and number and also becomes settled.
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE CHEQUE_ID = ? AND"
                                           " CHEQUE_NUMERO = '1' AND LIQUIDADO IS NOT NULL"),
                            {id})
                  .toInt(),
              3);

    // The next check of the account takes the next number and proposes signer and city.
    c.Append();
    // Choosing the account is what draws the number; signer and city are proposed from the check
    // issued before.
    f(c, "CONTA_ID").SetAsString(QStringLiteral("{A}"));
    EXPECT_EQ(f(c, "NUMERO").AsString(), QStringLiteral("2"));
    EXPECT_EQ(f(c, "ASSINATURA").AsString(), QStringLiteral("Diretor"));
    EXPECT_EQ(f(c, "CIDADE").AsString(), QStringLiteral("Curitiba"));
    // The row served just to see the proposals and is thrown away.
    c.Cancel();
}

TEST_F(ChequeTest, ReceivablesAreRefusedAndTheQuestionsAreAskedVerbatim)
{
    lancamento("{L1}", "D", "100", "{F1}");
    lancamento("{L2}", "D", "50", "{F2}");
    lancamento("{R1}", "C", "70", "{F1}");
    {
        TDmFinanceiro fin;
        // One receivable among payables is enough for the whole selection to be refused.
        selecionar(fin, {"{L1}", "{R1}"});
        TDmCheque cheque;
        TChequeEmissor e;
        try {
            e.PrepararEmissaoDeCheque(cheque, fin);
            ADD_FAILURE();
        } catch (const EValidationError &erro) {
            EXPECT_EQ(erro.message(), QStringLiteral("Não é permitido emitir cheque para contas a receber."));
        }
        // The dataset may not have been opened at all, so Active is asked before IsEmpty. Either
        // way no check row was begun.
        EXPECT_FALSE(cheque.cdsCheques->Active() && !cheque.cdsCheques->IsEmpty());
    }
    {
        // Two suppliers: no payee; the description is what the check needs then.
        TDmFinanceiro fin;
        selecionar(fin, {"{L1}", "{L2}"});
        TDmCheque cheque;
        TChequeEmissor e;
        ASSERT_TRUE(e.PrepararEmissaoDeCheque(cheque, fin));
        // With F1 and F2 in the selection there is no single payee to propose.
        EXPECT_TRUE(f(*cheque.cdsCheques, "FAVORECIDO_ID").IsNull());
        // Removes the proposed description, so that payee and description are both missing when
        // the row is posted.
        f(*cheque.cdsCheques, "DESCRICAO").Clear();
        f(*cheque.cdsCheques, "ASSINATURA").SetAsString(QStringLiteral("Diretor"));
        f(*cheque.cdsCheques, "CIDADE").SetAsString(QStringLiteral("Curitiba"));
        try {
            cheque.cdsCheques->Post();
            ADD_FAILURE();
        } catch (const EValidationError &erro) {
            EXPECT_EQ(erro.message(), QStringLiteral("Especifique um favorecido ou uma descrição!"));
        }
    }
    // The first number counts the entries that already have a check, the second all those
    // selected: 1 of 1, 1 of 3 and 2 of 3 each have their own wording.
    EXPECT_EQ(TChequeEmissor::FormatarPergunta(1, 1),
              QStringLiteral("Este lançamento já possui cheque emitido. Se você emitir outro cheque, o anterior será "
                             "desvinculado do lançamento. Confirma?"));
    EXPECT_EQ(
        TChequeEmissor::FormatarPergunta(1, 3),
        QStringLiteral("Um dos lançamentos já possui cheque emitido. Se você emitir outro cheque, o anterior será "
                       "desvinculado do lançamento. Confirma?"));
    EXPECT_EQ(
        TChequeEmissor::FormatarPergunta(2, 3),
        QStringLiteral("2 lançamentos já possuem cheque emitido. Se você emitir outro cheque, os anteriores serão "
                       "desvinculados dos lançamentos. Confirma?"));
    // An entry with a check asks before a second one; "no" issues nothing.
    servidor->Executar(QStringLiteral("UPDATE FINANCEIRO SET CHEQUE_NUMERO = '9' WHERE CODIGO = '{L1}'"));
    TDmFinanceiro fin;
    // The selection is opened after the update, so the entry is read with its check number 9.
    selecionar(fin, {"{L1}"});
    TDmCheque cheque;
    TChequeEmissor e;
    resposta = false;
    EXPECT_FALSE(e.PrepararEmissaoDeCheque(cheque, fin));
    // Asked once, with the wording for a single entry.
    EXPECT_EQ(perguntas, QStringList{TChequeEmissor::FormatarPergunta(1, 1)});
    EXPECT_TRUE(cheque.cdsCheques->IsEmpty());
}

TEST_F(ChequeTest, AnIssuedCheckIsLockedUntilCancelledOnTheClientAndTheServer)
{
    // Written straight to the server, so the module meets it as a stored check and not as one it
    // has just inserted.
    servidor->Executar(QStringLiteral("INSERT INTO CHEQUES (ID, CONTA_ID, NUMERO, DESCRICAO, DATA, VALOR, ASSINATURA,"
                                      " CIDADE, CANCELADO) VALUES ('{C1}', '{A}', '7', 'Aluguel', ?, 300, 'Diretor',"
                                      " 'Curitiba', '0')"),
                       {QDateTime(QDate(2026, 6, 1), QTime())});
    TDmCheque cheque;
    TQueryDataSet &c = *cheque.cdsCheques;
    c.Open();
    ASSERT_EQ(c.RecordCount(), 1);
    const QString trava = QStringLiteral("Não é permitido alterar cheque já emitido. Para alterar é necessário "
                                         "cancelar o cheque.");
    c.Edit();
    f(c, "VALOR").SetAsFloat(310);
    try {
        c.Post();
        ADD_FAILURE();
    } catch (const EValidationError &erro) {
        EXPECT_EQ(erro.message(), trava);
    }
    // The refused post leaves the row being edited; it is cancelled so that the next edit starts
    // from the stored values.
    c.Cancel();
    // Another account on a stored check draws no number.
    c.Edit();
    f(c, "CONTA_ID").SetAsString(QStringLiteral("{B}"));
    // Number 7 stays although the account changed: on a new row the same assignment would draw
    // one.
    EXPECT_EQ(f(c, "NUMERO").AsString(), QStringLiteral("7"));
    c.Cancel();
    // The clearing date alone is taken.
    c.Edit();
    f(c, "COMPENSADO").SetAsDateTime(TDateTime::fromDate(QDate(2026, 6, 5)));
    c.Post();
    // Zero errors from the server: its lock, too, lets the clearing date through.
    ASSERT_EQ(c.ApplyUpdates(0), 0);
    // Cancelled, it may change again.
    c.Edit();
    f(c, "CANCELADO").SetAsString(QStringLiteral("1"));
    // Cancelling is itself a change to an issued check, and the lock has to allow it.
    c.Post();
    // The mark for a cancelled check belongs to the displayed text of the number.
    EXPECT_EQ(f(c, "NUMERO").DisplayText(), QStringLiteral("7 (C)"));
    c.Edit();
    // The same change that was refused above now passes on the client and on the server.
    f(c, "VALOR").SetAsFloat(310);
    c.Post();
    ASSERT_EQ(c.ApplyUpdates(0), 0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT VALOR FROM CHEQUES")).toDouble(), 310.0);

    // The server keeps the lock whatever a client sends.
    servidor->Executar(QStringLiteral("UPDATE CHEQUES SET CANCELADO = '0'"));
    // Fetches the row again after the direct update, so the client sees the check as not
    // cancelled.
    c.ReOpen();
    c.OfflineMode = false;
    // Removes the client's own check, so that the post goes through and the refusal has to come
    // from the server.
    c.BeforePost = nullptr;
    c.Edit();
    f(c, "VALOR").SetAsFloat(999);
    c.Post();
    EXPECT_THROW(c.ApplyUpdates(0), std::exception);
    // Still the amount stored while the check was cancelled; 999 was not written.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT VALOR FROM CHEQUES")).toDouble(), 310.0);
}

TEST_F(ChequeTest, ARefusedSaveLeavesNeitherCheckNorLinks)
{
    servidor->Executar(QStringLiteral("INSERT INTO CHEQUES (ID, CONTA_ID, NUMERO, DESCRICAO, DATA, VALOR, ASSINATURA,"
                                      " CIDADE, CANCELADO) VALUES ('{C1}', '{A}', '5', 'Outro', ?, 10, 'Diretor',"
                                      " 'Curitiba', '0')"),
                       {QDateTime(QDate(2026, 6, 1), QTime())});
    lancamento("{L1}", "D", "100", "{F1}");
    TDmFinanceiro fin;
    selecionar(fin, {"{L1}"});
    TDmCheque cheque;
    TChequeEmissor e;
    ASSERT_TRUE(e.PrepararEmissaoDeCheque(cheque, fin));
    TQueryDataSet &c = *cheque.cdsCheques;
    // The highest number on the account is 5, so 6 is proposed.
    EXPECT_EQ(f(c, "NUMERO").AsString(), QStringLiteral("6"));
    // A number already used on the account: the server refuses the check, and so the links.
    f(c, "NUMERO").SetAsString(QStringLiteral("5"));
    f(c, "ASSINATURA").SetAsString(QStringLiteral("Diretor"));
    f(c, "CIDADE").SetAsString(QStringLiteral("Curitiba"));
    // The client accepts the repeated number; the server finds the clash when the check is sent.
    c.Post();
    try {
        e.AtribuirChequeAosLancamentos();
        ADD_FAILURE();
    } catch (const EError &erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Número do cheque já utilizado nesta conta"));
    }
    // The one check left is the one inserted at the start.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM CHEQUES")).toInt(), 1);
    EXPECT_TRUE(servidor->Escalar(QStringLiteral("SELECT CHEQUE_ID FROM FINANCEIRO WHERE CODIGO = '{L1}'")).isNull());
    EXPECT_TRUE(servidor->Escalar(QStringLiteral("SELECT LIQUIDADO FROM FINANCEIRO WHERE CODIGO = '{L1}'")).isNull());
    // The entries module must not keep links waiting either, or a later save would send them
    // without their check.
    EXPECT_EQ(fin.cdsLanc->ChangeCount(), 0);
}

TEST_F(ChequeTest, TheCheckOfThreeEntriesPrintsOnEachDeviceAndItsErrorsCarryThePrefix)
{
    lancamento("{L1}", "D", "100", "{F1}");
    lancamento("{L2}", "D", "50", "{F1}");
    lancamento("{L3}", "D", "25.50", "{F1}");
    TDmFinanceiro fin;
    selecionar(fin, {"{L1}", "{L2}", "{L3}"});
    TDmCheque cheque;
    TChequeEmissor e;
    ASSERT_TRUE(e.PrepararEmissaoDeCheque(cheque, fin));
    TQueryDataSet &c = *cheque.cdsCheques;
    f(c, "ASSINATURA").SetAsString(QStringLiteral("Diretor"));
    f(c, "CIDADE").SetAsString(QStringLiteral("São José"));
    f(c, "DATA").SetAsDateTime(TDateTime::fromDate(QDate(2026, 6, 12)));
    // The row is posted and assigned before printing, so what is printed is an issued check.
    c.Post();
    ASSERT_TRUE(e.AtribuirChequeAosLancamentos());

    TImpressoraFalsa impressora({});
    // The port list is replaced so that the fake printer's port can be found, and the previous
    // function is kept to be put back below. The replacement refers to a local variable and must
    // not outlive it.
    const auto anterior = TPertoChekSer::SetListaPortas([&] { return QStringList{impressora.Dispositivo}; });
    GetParamManager().SetParamValue(QStringLiteral("PORTA_IMP_CHEQUE"), impressora.Dispositivo);
    // Device 4: the PertoChek printer, with the bank code of the check's account.
    ImprimirChequeNoDispositivo(cheque, 4);
    // 12 June 2026 is sent as 120626. Names go out in capitals, with accented letters reduced to
    // plain small ones. The amount, 100 + 50 + 25.50 = 175.50, is sent as 17550 with leading
    // zeros, followed by the account's bank code 341.
    EXPECT_EQ(impressora.Comandos(), (QStringList{QStringLiteral("!120626"), QStringLiteral("%PAPELARIA LIMA LTDA"),
                                                  QStringLiteral("#SaO JOSe"), QStringLiteral("$0000000017550341")}));
    // A bank code of two digits: nothing is sent, the prefix tells the user what failed.
    try {
        ImprimirChequePertoChek(cheque, QStringLiteral("34"));
        ADD_FAILURE();
    } catch (const EValidationError &erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Erro ao imprimir cheque: Banco precisa ter 3 dígitos."));
    }
    // Still the four commands of the first check.
    EXPECT_EQ(impressora.Comandos().size(), 4);
    TPertoChekSer::SetListaPortas(anterior);

    // Devices 0 to 3 print the check report; a failure of 1 to 3 is the device's, with the prefix.
    QStringList impressos;
    QString falha;
    // One hook for both halves: with falha empty it records the report's name, otherwise it fails
    // as a device would.
    TDmChequeReportBase::SetImpressao([&](TDmChequeReportBase &r, QWidget *) {
        if (!falha.isEmpty())
            throw EExpectedError(falha);
        impressos << r.Nome();
    });
    for (int dispositivo : {0, 1, 2, 3})
        ImprimirChequeNoDispositivo(cheque, dispositivo);
    // Four devices, four prints of the same report.
    EXPECT_EQ(impressos, QStringList(4, QStringLiteral("Cheque")));
    falha = QStringLiteral("Impressora sem papel");
    for (int dispositivo : {1, 3})
        try {
            ImprimirChequeNoDispositivo(cheque, dispositivo);
            ADD_FAILURE() << dispositivo;
        } catch (const EExpectedError &erro) {
            // The error keeps its type and its own text; the prefix is put before it.
            EXPECT_EQ(erro.message(), QStringLiteral("Erro ao imprimir cheque: Impressora sem papel"));
        }
    // The hook refers to local variables of this case, so it is removed here.
    TDmChequeReportBase::SetImpressao({});
}
