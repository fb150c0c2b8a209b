// The finance department's consults through the program's own start-up: orbenta-server runs as
// its own process, the administrator starts "orbenta -financeiro" with a month of settled entries
// on a bank account (a receivable of 1 500,00 and a payable of 1 200,00), and from the
// "Consultas" menu reads the account's statement and closes and reopens a day's cash, opens the
// monthly closing, the synthetic by category (totals 1 500 / 1 200 / 300 / 80,00 %), the cash
// flow, the clients of greatest value, the summarised and detailed sales and the entries by
// cost centre, and the dashboard.
// Every step's window is saved as <build>/screenshots/financeiro-consultas/NN-step.png.

#include "JornadaApoio.h"

#include "app/Programa.h"
#include "data/QueryDataSet.h"
#include "comercial/PainelFinanceiro.h"
#include "financeiro/CategContaData.h"
#include "financeiro/CentroCustoRelatorio.h"
#include "financeiro/ConsultasPeriodo.h"
#include "financeiro/ContaData.h"
#include "financeiro/DemonstrativoResultado.h"
#include "financeiro/ExtratoConta.h"
#include "financeiro/FechamentoMensal.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/PrincFinanceiro.h"
#include "financeiro/RecebimentoPorProduto.h"
#include "financeiro/VendasConsultas.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

using namespace jornada;

// Entries are written through the program's own data modules, then each consult is opened by its
// menu action, waited for, and in most cases searched and checked. The expected figures come from
// just two settled entries: 1 500 in, 1 200 out, so a balance of 300 and a debit of 80 % of the
// credit. Changing either amount means changing the checks in the statement, closing, synthetic
// and cash flow steps. ASSERT is used where later steps need the result, EXPECT where the walk can
// go on.
TEST(FinanceiroConsultasJourney, TheMonthIsReadThroughEveryConsult)
{
    definirPastaTelas(QStringLiteral("financeiro-consultas"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    // The operator's answers are given before Iniciar, because the start-up asks for them while it
    // runs.
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The start is over only when the password change has been declined; until then its question
    // could still stand over the main window.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    // The month: a revenue and an expense group, a bank account, one entry of each settled on
    // the first day.
    const QDate hoje = QDate::currentDate();
    // The first of the month is never after today, so the entries count as already settled
    // whatever day the test runs, and they fall inside periods that begin with the month.
    const QDate dia(hoje.year(), hoje.month(), 1);
    {
        // The block ends these data modules before any consult opens, so what the screens show has
        // to come from what ApplyUpdates stored, not from the datasets filled here.
        TCategContaDM categorias;
        categorias.OpenLookups();
        TQueryDataSet &c = *categorias.cdsCategorias;
        QStringList codigos;
        // Each std::tuple deduces to int and two const char pointers, whatever the length of the
        // literals; the braced list needs that single common type.
        for (const auto &[grupo, descricao, tipo] :
             {std::tuple{10, "Publicidade", "R"}, std::tuple{20, "Aluguel", "D"}}) {
            c.Append();
            c.FieldByName(QStringLiteral("GRUPO")).SetAsInteger(grupo);
            c.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QString::fromUtf8(descricao));
            c.FieldByName(QStringLiteral("TIPO")).SetAsString(QString::fromLatin1(tipo));
            c.Post();
            // The code is read after Post and before ApplyUpdates, so it has to be the one that is
            // stored. The order matters too: codigos[0] is the revenue category and codigos[1] the
            // expense.
            codigos << c.FieldByName(QStringLiteral("CODIGO")).AsString();
        }
        // A result other than 0 stops the test here with the dataset's own message, before any
        // entry can point to a category that was not stored.
        ASSERT_EQ(categorias.ApplyUpdates(0), 0) << c.ReconcileMessage.toStdString();
        TDmConta contas;
        contas.cdsContas->Open();
        TQueryDataSet &b = *contas.cdsContas;
        b.Append();
        b.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Banco do Brasil"));
        b.Post();
        ASSERT_EQ(contas.ApplyUpdates(0), 0) << b.ReconcileMessage.toStdString();
        // The account is stored before its code is used to open the rows per company.
        const QString conta = b.FieldByName(QStringLiteral("CODIGO")).AsString();
        // Available to the company, as the account form's "Empresas" leaves it.
        contas.AbrirContasPorEmpresa(conta);
        TQueryDataSet &e = *contas.cdsContaPorEmpresa;
        // Without rows the loop below would do nothing and pass, and the missing account would
        // show only later, in the statement's combo.
        ASSERT_GT(e.RecordCount(), 0);
        // Every company's row is marked, so the test does not depend on which company the
        // administrator is working in.
        for (e.First(); !e.Eof(); e.Next()) {
            e.Edit();
            e.FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("1"));
            e.Post();
        }
        ASSERT_EQ(e.ApplyUpdates(0), 0) << e.ReconcileMessage.toStdString();
        TDmFinanceiro financeiro;
        TQueryDataSet &l = *financeiro.cdsLanc;
        l.OpenEmpty();
        // The third value is the index into codigos: the credit of 1 500 takes 0, the revenue
        // category, and the debit of 1 200 takes 1, the expense.
        const std::tuple<const char *, const char *, int> valores[] = {{"C", "1500", 0}, {"D", "1200", 1}};
        for (const auto &[movimento, valor, categoria] : valores) {
            l.Append();
            l.FieldByName(QStringLiteral("MOVIMENTO")).SetAsString(QString::fromLatin1(movimento));
            l.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Lançamento do mês"));
            l.FieldByName(QStringLiteral("EMISSAO")).SetAsDateTime(TDateTime::fromDate(dia));
            l.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(dia));
            l.FieldByName(QStringLiteral("CATEGORIA")).SetAsString(codigos[categoria]);
            l.FieldByName(QStringLiteral("CONTA")).SetAsString(conta);
            l.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::parse(QString::fromLatin1(valor)));
            // The final amount equals the original one, with no interest or discount, so the
            // expected totals hold whichever of the two a consult adds up.
            l.FieldByName(QStringLiteral("VALORFINAL")).SetAsCurrency(TCurrency::parse(QString::fromLatin1(valor)));
            l.FieldByName(QStringLiteral("LIQUIDADO")).SetAsDateTime(TDateTime::fromDate(dia));
            l.Post();
        }
        ASSERT_EQ(financeiro.ApplyUpdates(0), 0) << l.ReconcileMessage.toStdString();
    }
    // EXPECT is used because ASSERT returns without a value, which does not compile in a lambda
    // that returns the action. The name is streamed so that a failure tells which menu entry it
    // was.
    const auto acao = [&](const char *nome) {
        QAction *a = janela->Acao(QString::fromLatin1(nome));
        EXPECT_NE(a, nullptr) << nome;
        EXPECT_TRUE(a && a->isVisible()) << nome;
        return a;
    };

    // "Extrato de Conta": the day's balance, the cash of the day closed and reopened.
    acao("ActionExtratoConta")->trigger();
    auto *extrato = telaAtual<TFormExtratoContaCon>(*janela);
    ASSERT_NE(extrato, nullptr);
    // findText gives -1 while the account is not in the list, and 0 would be the first item, so a
    // result above 0 means the list is loaded and the account stands below another item.
    ASSERT_TRUE(processarAte([&] { return extrato->ComboConta->findText(QStringLiteral("Banco do Brasil")) > 0; }))
        << extrato->ComboConta->count();
    extrato->ComboConta->setCurrentIndex(extrato->ComboConta->findText(QStringLiteral("Banco do Brasil")));
    ASSERT_GT(extrato->ComboConta->currentIndex(), 0) << extrato->ComboConta->count();
    // Only the start is set; the end stays as the screen proposes it.
    extrato->PeriodoFrame->SetDataInicio(dia);
    extrato->ActionPesquisar->trigger();
    TQueryDataSet &linhas = *extrato->Dm()->cdsExtratoConta;
    ASSERT_TRUE(processarAte([&] { return linhas.Active() && linhas.RecordCount() == 3; }))
        << linhas.RecordCount() << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("extrato"));
    // The day line (the grid's question is the unit tests'): closed, then reopened.
    linhas.SetRecNo(3);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("VALOR")).AsCurrency(), TCurrency::parse(QStringLiteral("300")));
    // FecharCaixa takes no argument and works from the dataset's current record, so the day line
    // has to be selected first. It is selected again before each check, which then does not depend
    // on where the call leaves the cursor.
    extrato->Dm()->FecharCaixa();
    linhas.SetRecNo(3);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("FECHADO")).AsString(), QStringLiteral("1"));
    salvarTela(*janela, QStringLiteral("caixa-fechado"));
    // Reopening also leaves the day as it was before the remaining consults read it.
    extrato->Dm()->ReabrirCaixa();
    linhas.SetRecNo(3);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("FECHADO")).AsString(), QStringLiteral("0"));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // "Fechamento Mensal", a modal dialog on the current month.
    comModal([&] { acao("ActionFechamentoMensal")->trigger(); },
             [&](QWidget *w) {
                 auto *f = qobject_cast<TFormFechamentoMensal *>(w);
                 // A failed ASSERT here leaves only this lambda, not the whole test.
                 ASSERT_NE(f, nullptr) << w->metaObject()->className();
                 EXPECT_DOUBLE_EQ(f->Valores.value(QStringLiteral("RECEITAMES"))->value(), 1500);
                 EXPECT_DOUBLE_EQ(f->Saldo(3), 300);
                 salvarTela(*f, QStringLiteral("fechamento-mensal"));
                 // The dialog is modal, so it has to be closed for the menu action that opened it
                 // to return.
                 f->reject();
             });

    // "Sintética por Categoria": the totals the client adds.
    acao("ActionSinteticoPorCategoria")->trigger();
    auto *sintetica = telaAtual<TFormSinteticoPorCategoriaCon>(*janela);
    ASSERT_NE(sintetica, nullptr);
    // The period is not typed in here: the screen itself has to propose the first of the month,
    // the day of both entries.
    ASSERT_TRUE(processarAte([&] { return sintetica->PeriodoFrame->DataInicio() == dia; }));
    sintetica->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return sintetica->Dm()->cds->Active(); }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(sintetica->Dm()->TotalCredito(), TCurrency::parse(QStringLiteral("1500")));
    EXPECT_EQ(sintetica->Dm()->TotalDebito(), TCurrency::parse(QStringLiteral("1200")));
    EXPECT_EQ(sintetica->Dm()->Saldo(), TCurrency::parse(QStringLiteral("300")));
    // The ratio is a percentage, not a fraction: 1 200 / 1 500 x 100 = 80.
    EXPECT_EQ(sintetica->Dm()->DebitoSobreCredito(), TCurrency::parse(QStringLiteral("80")));
    salvarTela(*janela, QStringLiteral("sintetica"));

    // "Fluxo de Caixa", realised, from the first of the month.
    acao("ActionFluxoCaixa")->trigger();
    auto *fluxo = telaAtual<TFormFluxoCaixa>(*janela);
    ASSERT_NE(fluxo, nullptr);
    // Waiting for the screen's own initial period first keeps it from overwriting the date set
    // next.
    ASSERT_TRUE(processarAte([&] { return fluxo->PeriodoFrame->DataInicio().isValid(); }));
    fluxo->PeriodoFrame->SetDataInicio(dia);
    fluxo->RadioRealizado->setChecked(true);
    fluxo->ActionPesquisar->trigger();
    TQueryDataSet &dias = *fluxo->Dm()->cdsFluxo;
    // Both entries were settled on the same day, so the flow has a single row, with 1 500 - 1 200
    // as its balance.
    ASSERT_TRUE(processarAte([&] { return dias.Active() && dias.RecordCount() == 1; }))
        << dias.RecordCount() << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(dias.FieldByName(QStringLiteral("SALDO")).AsCurrency(), TCurrency::parse(QStringLiteral("300")));
    salvarTela(*janela, QStringLiteral("fluxo-caixa"));

    // "Demonstrativo de Resultado": this year's settled entries in the pivot.
    acao("ActionDemonstrativoResultado")->trigger();
    auto *demonstrativo = telaAtual<TFormDemonstrativoResultado>(*janela);
    ASSERT_NE(demonstrativo, nullptr);
    ASSERT_TRUE(processarAte([&] { return demonstrativo->EditAnoInicio->value() == hoje.year(); }));
    demonstrativo->ActionPesquisar->trigger();
    TQueryDataSet &resultado = *demonstrativo->Dm()->cdsLancamentos;
    ASSERT_TRUE(processarAte([&] { return resultado.Active() && resultado.RecordCount() > 0; }))
        << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("demonstrativo-resultado"));

    // "Recebimento por Produto": the month's receipts shared out to the contracts' products.
    acao("ActionRecebimentoPorProduto")->trigger();
    auto *recebimentos = telaAtual<TFormRecebimentoPorProdutoCon>(*janela);
    ASSERT_NE(recebimentos, nullptr);
    ASSERT_TRUE(processarAte([&] { return recebimentos->PeriodoFrame->DataInicio().isValid(); }));
    recebimentos->ActionPesquisar->trigger();
    // The entries above name no contract or product, so the step asks only that the query opens,
    // not for a number of rows.
    ASSERT_TRUE(processarAte([&] { return recebimentos->Dm()->cds->Active(); }))
        << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("recebimento-por-produto"));

    // "Clientes de Maior Valor" and the sales consults open and search.
    acao("ActionClientesMaiorValor")->trigger();
    auto *clientes = telaAtual<TFormClientesMaiorValor>(*janela);
    ASSERT_NE(clientes, nullptr);
    ASSERT_TRUE(processarAte([&] { return clientes->PeriodoFrame->DataInicio().isValid(); }));
    clientes->ActionPesquisar->trigger();
    // No client is given in the entries either, so again only the opened dataset is checked.
    ASSERT_TRUE(processarAte([&] { return clientes->Dm()->cdsClientesMaiorValor->Active(); }))
        << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("clientes-maior-valor"));

    acao("ActionVendasResumida")->trigger();
    auto *resumidas = telaAtual<TFormVendasResumida>(*janela);
    ASSERT_NE(resumidas, nullptr);
    ASSERT_TRUE(processarAte([&] { return resumidas->EditAno->value() == hoje.year(); }));
    // The date choice is set explicitly, so the search does not depend on the screen's default.
    resumidas->ComboData->setCurrentIndex(0);
    resumidas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return resumidas->Dm()->cdsVendasResumida->Active(); }))
        << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("vendas-resumidas"));

    acao("ActionVendasDetalhadas")->trigger();
    auto *detalhadas = telaAtual<TFormVendasDetalhada>(*janela);
    ASSERT_NE(detalhadas, nullptr);
    // This consult is only opened and pictured; no search is run.
    salvarTela(*janela, QStringLiteral("vendas-detalhadas"));

    acao("ActionCentroCustoRelatorio")->trigger();
    auto *centros = telaAtual<TFormCentroCustoRelatorioCon>(*janela);
    ASSERT_NE(centros, nullptr);
    ASSERT_TRUE(processarAte([&] { return centros->PeriodoFrame->DataInicio().isValid(); }));
    centros->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return centros->Dm()->cds->Active(); }))
        << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("centros-de-custo"));

    // "Painel Financeiro": the month's result among its four panels.
    acao("ActionPainelFinanceiro")->trigger();
    auto *painel = telaAtual<TFormPainelFinanceiro>(*janela);
    ASSERT_NE(painel, nullptr);
    TQueryDataSet &mes = *painel->Resultado()->cdsDespesasReceitasPorMes;
    // No search is triggered here: the dashboard has to load its data by itself once opened.
    ASSERT_TRUE(processarAte([&] { return mes.Active() && mes.RecordCount() > 0; }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(painel->Timer->isActive());
    // Indexes start at 0, so this turns the fourth tab set to its second page, for the picture
    // only.
    painel->Abas[3]->setCurrentIndex(1);
    salvarTela(*janela, QStringLiteral("painel-financeiro"));

    // Messages pile up in the operator's list, so this also catches an error shown by any consult
    // since the last check, including those tested only for an open dataset.
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
