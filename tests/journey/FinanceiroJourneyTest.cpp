// A finance user's registers through the program's own start-up: orbenta-server runs as its own
// process, the administrator starts "orbenta -financeiro" and, through the finance main window's
// menu, registers a cost centre and a bank account (a bad CNPJ refused first, nothing saved).
// Every step's window is saved as <build>/screenshots/financeiro/NN-step.png.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "financeiro/FinanceiroCadastrosForms.h"
#include "financeiro/PrincFinanceiro.h"
#include "data/QueryDataSet.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace jornada;

TEST(FinanceiroJourney, AFinanceUserRegistersACostCentreAndABankAccountThroughTheMenus)
{
    definirPastaTelas(QStringLiteral("financeiro"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    salvarTela(*janela, QStringLiteral("janela"));
    ASSERT_TRUE(janela->ActionCentroCusto->isVisible());
    ASSERT_TRUE(janela->ActionContas->isVisible());

    // 1. A cost centre, through "Centros de Custo" > "Novo".
    janela->ActionCentroCusto->trigger();
    auto *centros = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(centros, nullptr);
    comModal([&] { centros->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormCentroCustoMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditDescricao, QStringLiteral("Jornalismo"));
                 salvarTela(*form, QStringLiteral("centro-de-custo"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    centros->ActionPesquisar->trigger();
    TQueryDataSet *cdsCentros = centros->DataSet();
    ASSERT_NE(cdsCentros, nullptr);
    ASSERT_TRUE(processarAte([&] { return cdsCentros->Active() && cdsCentros->RecordCount() == 1; }));
    EXPECT_EQ(cdsCentros->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Jornalismo"));
    salvarTela(*janela, QStringLiteral("centros-de-custo"));

    // 2. A bank account: an invalid CNPJ gets its message and saves nothing; then a valid one.
    janela->ActionContas->trigger();
    auto *contas = telaAtual<TFormContaCon>(*janela);
    ASSERT_NE(contas, nullptr);
    comModal([&] { contas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditDescricao, QStringLiteral("Banco do Brasil"));
                 digitar(form->EditCNPJ, QStringLiteral("11.222.333/0001-00"));
                 form->ButtonOk->click();
                 ASSERT_TRUE(processarAte([&] { return !operador.mensagens.isEmpty(); }));
                 EXPECT_EQ(operador.mensagens.takeFirst(), QStringLiteral("CNPJ ou CPF inválido."));
                 digitar(form->EditCNPJ, QStringLiteral("11.222.333/0001-81"));
                 salvarTela(*form, QStringLiteral("conta"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    contas->ActionPesquisar->trigger();
    TQueryDataSet *cdsContas = contas->DataSet();
    ASSERT_NE(cdsContas, nullptr);
    ASSERT_TRUE(processarAte([&] { return cdsContas->Active() && cdsContas->RecordCount() == 1; }));
    EXPECT_EQ(cdsContas->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Banco do Brasil"));
    salvarTela(*janela, QStringLiteral("contas"));
    janela->close();
}
