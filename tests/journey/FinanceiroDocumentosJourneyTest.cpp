// The finance department's documents through the program's own start-up: orbenta-server runs as
// its own process and the administrator starts "orbenta -financeiro" with a month's entries in
// place (a contract of "Padaria Central" with three instalments, one settled today, a receivable
// of "Mercado Sol" overdue, three payables of "Papelaria Lima"). In "Lançamentos" she issues the
// receipt of an instalment and prints it (the amount in words on the page), pays the three
// payables with one check printed on the check report and on the (fake) check printer, and prints the collection letter of the
// overdue receivables of both clients (a page each); in "Comissão Contatos" the month's
// commission becomes a payable entry.
// Every step's window is saved as <build>/screenshots/financeiro-documentos/NN-step.png.

#include "../financeiro/ImpressoraChequeFalsa.h"
#include "JornadaApoio.h"
#include "JornadaCadastros.h"

#include "app/Programa.h"
#include "cobranca/ChequeData.h"
#include "cobranca/ChequeForms.h"
#include "cobranca/ComissaoData.h"
#include "cobranca/ComissaoForms.h"
#include "cobranca/ReciboData.h"
#include "cobranca/ReciboForms.h"
#include "comercial/ContratoData.h"
#include "comercial/DmClientes.h"
#include "core/DmEmpresa.h"
#include "core/NevraClientConnection.h"
#include "core/Refresher.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "base/Exceptions.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/LancCon.h"
#include "financeiro/LancMan.h"
#include "financeiro/LancamentosFiltro.h"
#include "financeiro/PertoChekSer.h"
#include "financeiro/PrincFinanceiro.h"
#include "report/ReportPreview.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/HintUtils.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QUuid>

using namespace jornada;

namespace {

// Saves one person on its own and returns its key, so callers can link it to a company, an entry
// or a contract. The checks are EXPECT rather than ASSERT because a GoogleTest ASSERT returns
// without a value and so can't be used in a function that returns a QString. A refused save
// therefore fails the test but still hands back the key.
QString fdPessoa(const char *fantasia, const char *razao, bool fornecedor)
{
    TClienteDM pessoas;
    TQueryDataSet &p = *pessoas.cdsClientes;
    p.Open();
    p.Append();
    p.FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QString::fromUtf8(fantasia));
    p.FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(QString::fromUtf8(razao));
    // The flag chooses which single role field is set: FORNECEDOR for the stationer the payables
    // go to, CLIENTE for the station's own person and the market. The other role is left as the
    // append made it.
    p.FieldByName(fornecedor ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE"))
        .SetAsString(QStringLiteral("1"));
    // The key is read while the new record is still being edited, so it has to be in place from
    // the append on, not handed out by the save.
    const QString codigo = p.FieldByName(QStringLiteral("CODIGO")).AsString();
    p.Post();
    EXPECT_EQ(p.ApplyUpdates(0), 0) << p.ReconcileMessage.toStdString();
    return codigo;
}

// The page the preview shows, as text.
QString fdPaginas(QWidget *w, int *paginas = nullptr)
{
    // findChild looks at descendants and not at the widget itself, so a window that holds a
    // preview is tried first and then the window as the preview. Both shapes work for the caller.
    auto *preview = w->findChild<TReportPreview *>();
    if (!preview)
        preview = qobject_cast<TReportPreview *>(w);
    // With no preview the text is empty and the page counter stays untouched. Callers start the
    // counter at 0, so the later comparison with 2 pages fails with a clear number instead of
    // passing on stale data.
    if (!preview)
        return QString();
    if (paginas)
        *paginas = preview->pageCount();
    // Pages are joined by a line break, so words at the end of one page don't run into the start
    // of the next when the tests search the text.
    QStringList textos;
    for (int i = 0; i < preview->pageCount(); ++i)
        textos << preview->report().texts(i);
    return textos.join(u'\n');
}

} // namespace

// One long journey on one server and database: each stage counts rows that earlier stages left.
// The set-up gives three overdue receivables (500, 500 and 80), one instalment of 500 settled
// today and three open payables (100, 50 and 25). Changing an amount or a due date there moves the
// totals, page counts and words in figures expected further down.
TEST(FinanceiroDocumentosJourney, AReceiptACheckACollectionLetterAndCommissionsMadePayable)
{
    definirPastaTelas(QStringLiteral("financeiro-documentos"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    // The program holds on to the station's application object, so it is declared after the
    // station: locals are destroyed in reverse order and the program goes first.
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    // The operator's login answers are handed over before Iniciar, because the start-up asks for
    // them while that call is still running.
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // Waits until the operator has turned down one password change, so that exchange is over
    // before the journey opens windows of its own.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    // The month's entries, as the registers, the contract and the entries form leave them.
    const QDate hoje = QDate::currentDate();
    QString conta, fornecedor, mercado, padaria;
    {
        // The company needs a person of its own before documents are issued: the collection letter
        // is expected to carry this legal name. PESSOA_ID in the company's record makes the link.
        const QString radio = fdPessoa("Rádio Nova", "Rádio Nova FM Ltda", false);
        TQueryDataSet &e = *GetDmEmpresa().cdsEmpresas;
        ASSERT_TRUE(e.LocateRecordByPk(GetParamManager().CompanyID()));
        e.Edit();
        e.FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(radio);
        e.Post();
        ASSERT_EQ(e.ApplyUpdates(0), 0) << e.ReconcileMessage.toStdString();
        mercado = fdPessoa("Mercado Sol", "Mercado Sol Ltda", false);
        fornecedor = fdPessoa("Papelaria Lima", "Papelaria Lima Ltda", true);
        TDmConta contas;
        contas.cdsContas->Open();
        TQueryDataSet &b = *contas.cdsContas;
        // The account carries bank code 341, which comes back as the last three digits of the
        // amount command the fake check printer receives.
        b.Append();
        b.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Banco Itaú"));
        b.FieldByName(QStringLiteral("CODIGOBANCO")).SetAsString(QStringLiteral("341"));
        b.Post();
        ASSERT_EQ(contas.ApplyUpdates(0), 0) << b.ReconcileMessage.toStdString();
        conta = b.FieldByName(QStringLiteral("CODIGO")).AsString();
        // Available to the company, as its "Empresas" page leaves it.
        contas.AbrirContasPorEmpresa(conta);
        TQueryDataSet &e2 = *contas.cdsContaPorEmpresa;
        // An empty set would let the loop below pass without doing anything, and the account would
        // stay unavailable to the company, so the rows are required first.
        ASSERT_FALSE(e2.IsEmpty());
        for (e2.First(); !e2.Eof(); e2.Next()) {
            e2.Edit();
            e2.FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("1"));
            e2.Post();
        }
        ASSERT_EQ(e2.ApplyUpdates(0), 0) << e2.ReconcileMessage.toStdString();

        TCadastrosContrato c;
        // The helper fills c with the keys of a client, a sales contact, a price table and a
        // product. The contract below refers to all four, and the client's key is kept to find its
        // entries in the list later.
        criarCadastrosContrato(c, QStringLiteral("Manhã Nova"), QTime(6, 0), QTime(9, 0));
        padaria = c.Cliente;
        TContratoDM contrato;
        TQueryDataSet &k = *contrato.cdsContratos;
        k.Open();
        k.Append();
        k.FieldByName(QStringLiteral("CLIENTE")).SetAsString(c.Cliente);
        k.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(c.Contato);
        // Ten percent. One instalment of 500 is settled this month, so the commission screen is
        // expected to show 500 x 10 % = 50, not 150 for the whole contract.
        k.FieldByName(QStringLiteral("COMISSAO")).SetAsFloat(10);
        k.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(-45)));
        k.FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(-45)));
        k.FieldByName(QStringLiteral("DATAF")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(30)));
        // The new contract's detail sets are brought in before products and instalments are
        // appended to them further down.
        k.FetchDetails();
        contrato.CarregarVencimentos();
        TQueryDataSet &p = *contrato.cdsContratosProdutos;
        p.Append();
        p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(c.Tabela);
        p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(c.Produto);
        p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency::parse(QStringLiteral("500")));
        // Three units at 500 make 1500, the same total as the three instalments of 500 that
        // follow.
        p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).SetAsInteger(3);
        p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency::parse(QStringLiteral("500")));
        p.Post();
        TQueryDataSet &v = contrato.cdsLanc();
        // The step of 30 days from 40 days ago gives due dates at -40, -10 and +20 days: two
        // instalments already overdue and one still to come.
        for (int i = 0; i < 3; ++i) {
            v.Append();
            v.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(-40 + 30 * i)));
            v.FieldByName(QStringLiteral("VALORBRUTO")).SetAsCurrency(TCurrency::parse(QStringLiteral("500")));
            v.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
            v.Post();
        }
        // The contract itself is posted after its product and instalments, and Gravar then sends
        // them together. On failure both the contract's and the instalments' messages are printed,
        // since either may hold the reason.
        k.Post();
        ASSERT_EQ(contrato.Gravar(), 0) << k.ReconcileMessage.toStdString() << v.ReconcileMessage.toStdString();

        TDmFinanceiro financeiro;
        TQueryDataSet &l = *financeiro.cdsLanc;
        l.Open();
        // The last instalment is paid today.
        for (l.First(); !l.Eof(); l.Next())
            if (l.FieldByName(QStringLiteral("VENCIMENTO")).AsDateTime().date() == hoje.addDays(20)) {
                // The date picks out the instalment made with i = 2 (-40 + 60 = +20 days).
                // Settling it takes it out of the overdue search and, dated today, puts it into
                // the current month's commission.
                l.Edit();
                l.FieldByName(QStringLiteral("CONTA")).SetAsString(conta);
                l.FieldByName(QStringLiteral("LIQUIDADO")).SetAsDateTime(TDateTime::fromDate(hoje));
                l.Post();
            }
        // The market's receivable of 80 fell due five days ago. With the bakery's two unpaid
        // instalments it makes the three overdue rows searched for below, and it gives the
        // collection letter its second client.
        l.Append();
        l.FieldByName(QStringLiteral("MOVIMENTO")).SetAsString(QStringLiteral("C"));
        l.FieldByName(QStringLiteral("CLIENTE")).SetAsString(mercado);
        l.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Patrocínio do jornal"));
        l.FieldByName(QStringLiteral("EMISSAO")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(-20)));
        l.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(-5)));
        l.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::parse(QStringLiteral("80")));
        l.Post();
        // Three payables to one supplier from one account, so a single check can pay them: 100 +
        // 50 + 25 = 175. They fall due in three days, which makes them open.
        for (const char *valor : {"100", "50", "25"}) {
            l.Append();
            l.FieldByName(QStringLiteral("MOVIMENTO")).SetAsString(QStringLiteral("D"));
            l.FieldByName(QStringLiteral("CLIENTE")).SetAsString(fornecedor);
            l.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Material de escritório"));
            l.FieldByName(QStringLiteral("EMISSAO")).SetAsDateTime(TDateTime::fromDate(hoje));
            l.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(3)));
            l.FieldByName(QStringLiteral("CONTA")).SetAsString(conta);
            l.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::parse(QString::fromLatin1(valor)));
            l.Post();
        }
        // A single save carries the settled instalment, the market's receivable and the three
        // payables to the server; the entries screen opened next reads them from there.
        ASSERT_EQ(financeiro.ApplyUpdates(0), 0) << l.ReconcileMessage.toStdString();
    }

    // "Lançamentos": the receivables of the period.
    janela->ActionLancamentos->trigger();
    auto *lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    TQueryDataSet *cdsLanc = lancamentos->DataSet();
    // On its first showing the screen applies a default period starting on the first of the month.
    // Waiting for that date keeps it from overwriting the dates typed by the searches below.
    ASSERT_TRUE(processarAte([&] { return lancamentos->EditInicio->Data() == QDate(hoje.year(), hoje.month(), 1); }));
    // Runs a search as the user does and succeeds once the list is open with the expected number
    // of rows. Movement index 1 lists payables and 2 receivables. The period of 60 days either way
    // takes in all due dates of the set-up, from -40 to +20 days, so the row count depends on
    // movement and situation alone.
    const auto pesquisar = [&](int movimento, int situacao, int linhas) {
        lancamentos->ComboMovimento->setCurrentIndex(movimento);
        lancamentos->ComboSituacao->setCurrentIndex(situacao);
        lancamentos->EditInicio->setDate(hoje.addDays(-60));
        lancamentos->EditFim->setDate(hoje.addDays(60));
        lancamentos->ActionPesquisar->trigger();
        return processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == linhas; });
    };
    ASSERT_TRUE(pesquisar(2, slEmAtraso, 3)) << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("receber-em-atraso"));

    // The receipt of the first overdue instalment of the bakery, printed from its form.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        if (cdsLanc->FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed() == padaria.trimmed())
            break;
    // The entry's key is kept because the list's position can't be relied on after the receipt
    // form closes; the row is found again by this key.
    const QString instalment = cdsLanc->FieldByName(QStringLiteral("CODIGO")).AsString();
    // The actions' enabled state follows the current record, so it is brought up to date for the
    // row the loop stopped at before it is checked.
    lancamentos->AtualizarAcoesLancamento();
    ASSERT_TRUE(lancamentos->ActionEmitirRecibo->isEnabled());
    QString recibo;
    // Triggering the action blocks until its window closes, so the work on that window is passed
    // in as a second function that runs while it is open. The text read there is carried out
    // through the captured variable.
    comModal([&] { lancamentos->ActionEmitirRecibo->trigger(); },
             [&](QWidget *w) {
                 // An ASSERT inside this function leaves the function alone, not the test; the
                 // checks after comModal still run.
                 auto *form = qobject_cast<TFormReciboMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 EXPECT_TRUE(
                     form->MemoSacado->toPlainText().startsWith(QStringLiteral("Razão Social: Padaria Central Ltda")));
                 EXPECT_EQ(form->EditValorExtenso->text(), QStringLiteral("(quinhentos reais)"));
                 form->MemoReferente->setPlainText(QStringLiteral("Parcela de publicidade"));
                 salvarTela(*form, QStringLiteral("recibo"));
                 // Printing opens the preview on top of the receipt form, hence a modal inside a
                 // modal. The page text has to be read before the preview is closed.
                 comModal([&] { form->ActionImprimir->trigger(); },
                          [&](QWidget *preview) {
                              recibo = fdPaginas(preview);
                              salvarTela(*preview, QStringLiteral("recibo-impresso"));
                              preview->close();
                          });
                 // What printing stored is no change to discard on a later Cancel, and the
                 // list shows the receipt after "Cancelar" too.
                 EXPECT_FALSE(form->HaAlteracoes());
                 // Leaving with Cancel is deliberate: the receipt number checked below must come
                 // from what printing stored, not from an OK on this form.
                 form->ButtonCancelar->click();
             });
    EXPECT_NE(recibo.indexOf(QStringLiteral("(quinhentos reais)")), -1) << recibo.toStdString();
    // The database starts out with no receipts, so this one gets number 1, on paper and in the
    // entry's RECIBO_NUMERO.
    EXPECT_NE(recibo.indexOf(QStringLiteral("Recibo N. 1")), -1) << recibo.toStdString();
    ASSERT_TRUE(cdsLanc->LocateRecordByPk(instalment));
    EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("RECIBO_NUMERO")).AsInteger(), 1);
    salvarTela(*janela, QStringLiteral("recibo-no-lancamento"));

    // The collection letter of the overdue receivables: a page per client.
    lancamentos->Grid->View().selectAll();
    QString carta;
    int paginas = 0;
    comModal([&] { lancamentos->ActionEmitirCartaCobranca->trigger(); },
             [&](QWidget *preview) {
                 carta = fdPaginas(preview, &paginas);
                 salvarTela(*preview, QStringLiteral("carta-de-cobranca"));
                 preview->close();
             });
    // Three rows are selected but the pages go by client: the bakery's two instalments share one
    // page and the market's entry has the other.
    EXPECT_EQ(paginas, 2) << carta.toStdString() << operador.mensagens.join(u'|').toStdString();
    for (const QString &t : {QStringLiteral("Padaria Central Ltda"), QStringLiteral("Mercado Sol Ltda"),
                             QStringLiteral("Comunicado de Débito"), QStringLiteral("Rádio Nova FM Ltda")})
        EXPECT_NE(carta.indexOf(t), -1) << t.toStdString();

    // The three payables paid by one check, printed on the check report.
    ASSERT_TRUE(pesquisar(1, slEmAberto, 3)) << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    lancamentos->Grid->View().selectAll();
    QString cheque;
    comModal([&] { lancamentos->ActionEmitirCheque->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormChequeMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 // The payee is the supplier's legal name and not its trade name. It is the same
                 // for the three selected payables.
                 EXPECT_EQ(form->EditNominal->text(), QStringLiteral("Papelaria Lima Ltda"));
                 EXPECT_EQ(form->EditNumero->text(), QStringLiteral("1"));
                 digitar(form->EditCidade, QStringLiteral("Curitiba"));
                 digitar(form->EditAssinatura, QStringLiteral("Diretor Financeiro"));
                 salvarTela(*form, QStringLiteral("cheque"));
                 comModal([&] { form->ActionImprimir->trigger(); },
                          [&](QWidget *preview) {
                              cheque = fdPaginas(preview);
                              salvarTela(*preview, QStringLiteral("cheque-impresso"));
                              preview->close();
                          });
                 // What printing stored is no change to discard on a later Cancel.
                 EXPECT_FALSE(form->HaAlteracoes());
                 // The same check on the station's PertoChek printer (a fake one on a
                 // pseudo-terminal), as "Tipo Impressora" and "Porta:" of the settings choose it.
                 TImpressoraFalsa impressora({});
                 const auto portas = TPertoChekSer::SetListaPortas([&] { return QStringList{impressora.Dispositivo}; });
                 GetParamManager().SetParamValue(QStringLiteral("IMP_CHEQUE"), 4);
                 GetParamManager().SetParamValue(QStringLiteral("PORTA_IMP_CHEQUE"), impressora.Dispositivo);
                 // The count before printing is the baseline: printing on the device should add no
                 // message for the operator, and the comparison shows one if it does.
                 const int antes = operador.mensagens.size();
                 form->ActionImprimir->trigger();
                 ASSERT_TRUE(processarAte([&] { return impressora.Comandos().size() == 4; }))
                     << impressora.Comandos().join(u'|').toStdString() << operador.mensagens.join(u'|').toStdString();
                 EXPECT_EQ(operador.mensagens.size(), antes) << operador.mensagens.join(u'|').toStdString();
                 const QStringList comandos = impressora.Comandos();
                 // The text commands arrive in capitals and without a change to the form. value()
                 // gives an empty string for a missing index, so a short list fails the comparison
                 // instead of crashing.
                 EXPECT_EQ(comandos.value(1), QStringLiteral("%PAPELARIA LIMA LTDA"));
                 EXPECT_EQ(comandos.value(2), QStringLiteral("#CURITIBA"));
                 // The amount travels in cents without a separator: 175.00 becomes 17500, padded
                 // with zeros on the left and followed by the account's bank code 341.
                 EXPECT_EQ(comandos.value(3), QStringLiteral("$0000000017500341"));
                 GetParamManager().SetParamValue(QStringLiteral("IMP_CHEQUE"), 0);
                 TPertoChekSer::SetListaPortas(portas);
                 form->ButtonOk->click();
             });
    EXPECT_NE(cheque.indexOf(QStringLiteral("Papelaria Lima Ltda")), -1) << cheque.toStdString();
    EXPECT_NE(cheque.indexOf(QStringLiteral("cento e setenta e cinco reais")), -1) << cheque.toStdString();
    // No open payable is left and the same three turn up as settled: the check paid them without a
    // separate settlement.
    ASSERT_TRUE(pesquisar(1, slEmAberto, 0)) << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    ASSERT_TRUE(pesquisar(1, slLiquidados, 3)) << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("CHEQUE_NUMERO")).AsString().trimmed(), QStringLiteral("1"));
    salvarTela(*janela, QStringLiteral("pagos-com-cheque"));

    // The month's commission of the sales contact becomes a payable entry.
    QAction *comissoes = janela->Acao(QStringLiteral("ActionComissaoContatos"));
    ASSERT_NE(comissoes, nullptr);
    ASSERT_TRUE(comissoes->isVisible());
    comissoes->trigger();
    auto *tela = telaAtual<TFormComissaoDetalhada>(*janela);
    ASSERT_NE(tela, nullptr);
    // The period is the whole current month, which surely holds today, the day the instalment was
    // settled.
    tela->Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    tela->Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    tela->ActionPesquisar->trigger();
    TQueryDataSet *cds = tela->Comissao()->cdsComissao;
    // One row for three instalments: the two unpaid ones bring no commission.
    ASSERT_TRUE(processarAte([&] { return cds->Active() && cds->RecordCount() == 1; }))
        << cds->RecordCount() << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("VR_COMISSAO")).AsCurrency(), TCurrency::parse(QStringLiteral("50")));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Gerar lançamento"));
    salvarTela(*janela, QStringLiteral("comissoes"));
    tela->Grid->View().selectAll();
    comModal([&] { tela->ActionGerarLancamento->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormLancMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 // The account the commission is paid from, as she picks it.
                 TLookupComboBox *combo = form->FrameConta->Combo;
                 combo->showPopup();
                 // indexOf gives -1 when the account isn't offered, and the next check then prints
                 // the whole list. The account appears here because it was made available to the
                 // company in the set-up.
                 const int linha = int(combo->TextosDaLista().indexOf(QStringLiteral("Banco Itaú")));
                 ASSERT_GE(linha, 0) << combo->TextosDaLista().join(u'|').toStdString();
                 combo->setCurrentIndex(linha);
                 // In Qt setCurrentIndex doesn't emit activated, which stands for a choice made by
                 // the user. It is emitted by hand so the form reacts as it would to a click.
                 emit combo->activated(linha);
                 combo->hidePopup();
                 salvarTela(*form, QStringLiteral("lancamento-da-comissao"));
                 form->ButtonOk->click();
                 // A refusal by the form may show as a hint balloon instead of a message box, and
                 // the operator's message list would miss it. Any balloon still up after OK is
                 // reported with its text.
                 if (QLabel *balao = THintUtils::BalaoAtual())
                     ADD_FAILURE() << balao->text().toStdString();
             });
    ASSERT_TRUE(processarAte([&] {
        return cds->Active() && cds->RecordCount() == 1
               && cds->FieldByName(QStringLiteral("SITUACAO")).AsString() == QStringLiteral("Lançamento em aberto");
    })) << cds->FieldByName(QStringLiteral("SITUACAO")).AsString().toStdString()
        << operador.mensagens.join(u'|').toStdString() << cds->ReconcileMessage.toStdString();
    salvarTela(*janela, QStringLiteral("comissao-gerada"));
    const QString pagamento = tela->Comissao()->ObterLancamentoIDPagamentoDeComissao();
    {
        // The payment is read through a data module of its own by the key the commission screen
        // gives, so the check rests on the stored entry and not on the screen's copy.
        TDmFinanceiro f;
        ASSERT_TRUE(f.cdsLanc->TryGetRecordByPK(TVariant(pagamento)));
        EXPECT_EQ(f.cdsLanc->FieldByName(QStringLiteral("MOVIMENTO")).AsString(), QStringLiteral("D"));
        EXPECT_EQ(f.cdsLanc->FieldByName(QStringLiteral("VALOR")).AsCurrency(), TCurrency::parse(QStringLiteral("50")));
        EXPECT_EQ(f.cdsLanc->FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                  QStringLiteral("Pagamento de Comissão de Contato"));
    }
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}

// "orbenta -financeiro" is open while the administrator, in his own client, links the company's
// person: the finance client's documents find it (and its name heads the print-outs) with no
// company switch.
TEST(FinanceiroDocumentosJourney, TheCompanysPersonLinkedFromAnotherClientReachesTheOpenFinanceClient)
{
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    const QString empresa = GetParamManager().CompanyID();
    // The person exists from here on but isn't linked to the company yet, so the first check below
    // must still find none.
    const QString radio = fdPessoa("Rádio Nova", "Rádio Nova FM Ltda", false);
    // Turns the validation error raised when the company has no person into an empty string, so
    // the state can be compared and polled. Other exceptions pass through and fail the test.
    const auto pessoaAqui = [] {
        try {
            return PessoaDaEmpresa();
        } catch (const EValidationError &) {
            return QString();
        }
    };
    EXPECT_EQ(pessoaAqui(), QString());

    // A second connection in the same process plays the other client. It reads the same
    // configuration, so it reaches the same server, but logs in for itself.
    TNevraClientConnection admin;
    admin.CarregarConfiguracao(estacao.ini);
    ASSERT_TRUE(admin.TrySetNextHost());
    admin.Login(QStringLiteral("admin"), SenhaAdmin);
    // This data set is tied straight to the second connection's server. The finance client's own
    // company data isn't touched here and has to learn of the change by itself.
    TQueryDataSet empresas;
    empresas.SetProviderName(QStringLiteral("dspEmpresas"));
    empresas.SetProvider(&admin.RemoteServer());
    empresas.Open();
    ASSERT_TRUE(empresas.Locate(QStringLiteral("CODIGO"), TVariant(empresa)));
    empresas.Edit();
    empresas.FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(radio);
    empresas.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Rádio Nova FM"));
    empresas.Post();
    // A second station, after the first by name, in the same save.
    empresas.Append();
    // A plain data set has no data module to fill in a key, so the new company's is made here as
    // an upper-case GUID in braces.
    empresas.FieldByName(QStringLiteral("CODIGO")).SetAsString(QUuid::createUuid().toString().toUpper());
    empresas.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Zeta FM"));
    empresas.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("1"));
    empresas.Post();
    ASSERT_EQ(empresas.ApplyUpdates(0), 0) << empresas.ReconcileMessage.toStdString();

    // processarAte keeps the event loop running while it polls, which the open client needs to
    // take in the change. The same function gave an empty string before the save.
    EXPECT_TRUE(processarAte([&] { return pessoaAqui() == radio; }));
    // The refresher's minute: the main window rebuilds its company entries of "Ferramentas"
    // from the companies register; the documents still see the session's company.
    TRefresher::Instance().Tick();
    EXPECT_EQ(pessoaAqui(), radio);
    // The name saved together with the link heads the print-outs, so the refresh has to bring the
    // company's whole record and not just its person.
    EXPECT_EQ(TDmEmpresa::NomeEmpresaImpressao(), QStringLiteral("Rádio Nova FM"));
    // The session must still be on the company it started with, although the register now holds a
    // second one.
    EXPECT_EQ(GetParamManager().CompanyID(), empresa);
    admin.LogOut();
}
