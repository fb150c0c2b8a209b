// A finance user's registers through the program's own start-up: orbenta-server runs as its own
// process, the administrator starts "orbenta -financeiro" and, through the finance main window's
// menu, registers a cost centre, a bank account (a bad CNPJ refused first, nothing saved) and a
// payment method, and a category group with two sub-groups.
// Every step's window is saved as <build>/screenshots/financeiro/NN-step.png.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "financeiro/CategContaData.h"
#include "financeiro/FinanceiroCadastrosForms.h"
#include "financeiro/PrincFinanceiro.h"
#include "data/QueryDataSet.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/AutoEdit.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>

using namespace jornada;

TEST(FinanceiroJourney, AFinanceUserRegistersACostCentreABankAccountAndAPaymentMethodThroughTheMenus)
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

    // 3. A payment method, through the generic consult and edit form.
    ASSERT_TRUE(janela->ActionFormaDePagamento->isVisible());
    janela->ActionFormaDePagamento->trigger();
    auto *formas = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(formas, nullptr);
    comModal([&] { formas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormAutoEdit *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 auto *descricao = qobject_cast<QLineEdit *>(form->Editor(QStringLiteral("DESCRICAO")));
                 ASSERT_NE(descricao, nullptr);
                 digitar(descricao, QStringLiteral("Boleto"));
                 salvarTela(*form, QStringLiteral("forma-de-pagamento"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    formas->ActionPesquisar->trigger();
    TQueryDataSet *cdsFormas = formas->DataSet();
    ASSERT_NE(cdsFormas, nullptr);
    ASSERT_TRUE(processarAte([&] { return cdsFormas->Active() && cdsFormas->RecordCount() == 1; }));
    EXPECT_EQ(cdsFormas->FieldByName(QStringLiteral("FATURAR")).AsString(), QStringLiteral("0"));

    // 4. A category group with two sub-groups, through the category tree.
    ASSERT_TRUE(janela->ActionCategoria->isVisible());
    comModal([&] { janela->ActionCategoria->trigger(); },
             [&](QWidget *w) {
                 auto *arvore = qobject_cast<TFormCategContaCon *>(w);
                 ASSERT_NE(arvore, nullptr) << w->metaObject()->className();
                 const auto preencher = [&](QWidget *m, int grupo, int subGrupo, const char *descricao) {
                     auto *form = qobject_cast<TFormCategContaMan *>(m);
                     ASSERT_NE(form, nullptr) << m->metaObject()->className();
                     if (form->EditGrupo->isEnabled())
                         form->EditGrupo->setValue(grupo);
                     if (form->EditSubGrupo->isEnabled())
                         form->EditSubGrupo->setValue(subGrupo);
                     digitar(form->EditDescricao, QString::fromUtf8(descricao));
                     // "Receita", chosen as a user picks it.
                     form->ComboTipo->setCurrentIndex(0);
                     emit form->ComboTipo->activated(0);
                     salvarTela(*form, QStringLiteral("categoria-%1-%2").arg(grupo).arg(subGrupo));
                     form->ButtonOk->click();
                 };
                 comModal([&] { arvore->ButtonNovoGrupo->click(); }, [&](QWidget *m) { preencher(m, 1, 0, "Receitas"); });
                 comModal([&] { arvore->ButtonNovoSubGrupo->click(); }, [&](QWidget *m) { preencher(m, 1, 1, "Publicidade"); });
                 comModal([&] { arvore->ButtonNovoSubGrupo->click(); }, [&](QWidget *m) { preencher(m, 1, 2, "Patrocínio"); });
                 TQueryDataSet &c = *arvore->DmCategorias()->cdsCategorias;
                 EXPECT_EQ(c.RecordCount(), 3) << operador.mensagens.join(u'|').toStdString();
                 EXPECT_EQ(c.ChangeCount(), 0) << "each form saved its row";
                 salvarTela(*arvore, QStringLiteral("categorias"));
                 arvore->close();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
