// A salesperson's registers through the program's own start-up: orbenta-server runs as its own
// process, the administrator starts "orbenta -comercial" and, through the menu "Cadastros",
// registers a client (numbered by the server), makes that person a sales contact with a
// commission and a monthly target (the person picked by typing part of the name into the
// person lookup), a product and a price list that prices it. Every step's window is saved as
// <build>/screenshots/clientes/NN-step.png.

#include "JornadaApoio.h"

#include "app/FormRelatorioErro.h"
#include "app/Programa.h"

#include "comercial/ClienteForms.h"
#include "comercial/ClienteModulos.h"
#include "comercial/DmClientes.h"
#include "comercial/PessoaFrame.h"
#include "data/QueryDataSet.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace jornada;

// Keys typed one by one into an editor, as the keyboard sends them.
void clientesTeclar(QWidget *w, const QString &texto)
{
    // The widget gets the focus first, as it would before a person starts typing in it.
    w->setFocus();
    for (const QChar c : texto) {
        // Letters count from Key_A and digits from Key_0: for "c", the capital C is 67 and A is
        // 65, which gives Key_A + 2, or Key_C. This arithmetic fits the plain letters A to Z.
        // Other characters are sent as Key_Space, while the event's text still carries the real
        // character.
        const int tecla = c.isLetter()  ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                          : c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0')
                                        : Qt::Key_Space;
        QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and does not take ownership, so an event on the stack is
        // enough and each key is handled before the next.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The consult a menu entry of "Cadastros" opens.
TFormBaseConsultaCadastro *clientesAbrir(TBaseMainForm &janela, const QString &moduloId)
{
    // Null when the window has no such entry. The callers assert on the result, so a missing entry
    // ends the test there.
    QAction *acao = janela.AcaoModulo(moduloId);
    if (!acao)
        return nullptr;
    acao->trigger();
    // Also null when the screen now showing is not a register consult.
    return telaAtual<TFormBaseConsultaCadastro>(janela);
}

} // namespace

// Goes through the registers in the order in which they depend on each other: the person must
// exist before it can become a contact, and the product before a price list can price it. Each
// part follows the same path: open the consult, fill the form in a modal handler, check that no
// message came up, and, except for the product, search and verify the row.
TEST(ClientesJourney, ASalespersonsRegistersAreMadeThroughTheMenus)
{
    definirPastaTelas(QStringLiteral("clientes"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    const QString &ini = estacao.ini;
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    TPrograma programa(*app);
    prepararPrograma(programa, ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The refused password change is awaited first, so that the start-up dialogs are out of the
    // way before the menus are used.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    // All four entries are checked up front, so a missing one is reported by its id before any
    // data is made.
    for (const QString &id : {ClienteModuloIDs::Clientes, ClienteModuloIDs::Contatos, ClienteModuloIDs::Produtos,
                              ClienteModuloIDs::TabelasPreco})
        ASSERT_NE(janela->AcaoModulo(id), nullptr) << id.toStdString();
    EXPECT_EQ(janela->AcaoModulo(ClienteModuloIDs::Clientes)->text(),
              QStringLiteral("Agências / Clientes / Fornecedores"));

    // 1. A client, through "Agências / Clientes / Fornecedores" > "Novo"; the server numbers it.
    auto *pessoas = clientesAbrir(*janela, ClienteModuloIDs::Clientes);
    ASSERT_NE(pessoas, nullptr);
    EXPECT_EQ(pessoas->windowTitle(), QStringLiteral("Pessoas"));
    comModal([&] { pessoas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormClienteMan *>(w);
                 // If another window comes up instead, the failure output describes it: its class,
                 // the text of a message box and the first 1500 characters of an error report.
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << " "
                     << (qobject_cast<QMessageBox *>(w) ? qobject_cast<QMessageBox *>(w)->text().toStdString()
                                                        : std::string())
                     << w->property("TextoRelatorio").toString().toStdString()
                     << (qobject_cast<TFormRelatorioErro *>(w)
                             ? qobject_cast<TFormRelatorioErro *>(w)->TextoRelatorio().left(1500).toStdString()
                             : std::string());
                 EXPECT_FALSE(form->EditCodigo->isVisible()) << "the server numbers new persons";
                 digitar(form->EditNomeFantasia, QStringLiteral("Padaria Central"));
                 digitar(form->EditRazaoSocial, QStringLiteral("Padaria Central Ltda"));
                 digitar(form->EditCnpjCpf, QStringLiteral("11.222.333/0001-81"));
                 salvarTela(*form, QStringLiteral("pessoa"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    auto *dmPessoas = qobject_cast<TClienteDM *>(pessoas->DataModule());
    // Uses the client data set of the consult's own module when there is one, and otherwise the
    // general data set of the consult.
    TQueryDataSet &cdsPessoas = dmPessoas ? *dmPessoas->cdsClientes : *pessoas->DataSet();
    pessoas->ActionPesquisar->trigger();
    // Both conditions are needed: the data set must be open, and the single new person must be in
    // it.
    ASSERT_TRUE(processarAte([&] { return cdsPessoas.Active() && cdsPessoas.RecordCount() == 1; }));
    // The first person registered on a new station gets number 1.
    EXPECT_EQ(cdsPessoas.FieldByName(QStringLiteral("CODIGO2")).AsInteger(), 1);
    // The document is typed with punctuation and stored as digits only: 11.222.333/0001-81 becomes
    // the 14 digits 11222333000181.
    EXPECT_EQ(cdsPessoas.FieldByName(QStringLiteral("CGC_CPF")).AsString(), QStringLiteral("11222333000181"));
    // The footer counts the rows, and the labels are on the print button's menu.
    auto *consultaPessoas = qobject_cast<TFormClienteCon *>(pessoas);
    ASSERT_NE(consultaPessoas, nullptr);
    TGridDataController &gradePessoas = consultaPessoas->Grid->Controller();
    // The summary is addressed by column index, so the index is derived from the field name and
    // does not depend on the column order.
    EXPECT_EQ(gradePessoas.TextoSumario(gradePessoas.IndexOfField(QStringLiteral("NOMEFANTASIA"))),
              QStringLiteral("1 registro(s)"));
    EXPECT_TRUE(consultaPessoas->ActionEtiquetas->isEnabled());
    // The toolbar creates the button for the action itself, so the button has to be asked for
    // through the action.
    auto *botaoImprimir = qobject_cast<QToolButton *>(
        consultaPessoas->BarraFerramentas->widgetForAction(consultaPessoas->ActionImprimir));
    ASSERT_NE(botaoImprimir, nullptr);
    EXPECT_EQ(botaoImprimir->menu(), consultaPessoas->MenuImprimir);
    salvarTela(*janela, QStringLiteral("pessoas"));

    // 2. The client as a sales contact: the person picked by typing, a commission, a target.
    auto *contatos = clientesAbrir(*janela, ClienteModuloIDs::Contatos);
    ASSERT_NE(contatos, nullptr);
    comModal([&] { contatos->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContatoMan *>(w);
                 ASSERT_NE(form, nullptr);
                 TFramePessoa *frame = form->FramePessoa;
                 // Cleared so that the search text consists only of the keys sent next.
                 frame->Combo->lineEdit()->clear();
                 clientesTeclar(frame->Combo->lineEdit(), QStringLiteral("central"));
                 // The lookup searches after a timer has run out. An idle timer alone could also
                 // mean that nothing has started, so the open list is required too.
                 ASSERT_TRUE(
                     processarAte([&] { return !frame->Timer->isActive() && frame->Combo->view()->isVisible(); }));
                 // "central" is in the middle of "Padaria Central", so a match shows that the
                 // search is not limited to the start of the name.
                 ASSERT_EQ(frame->Modelo().rowCount(), 1);
                 salvarTela(*form, QStringLiteral("contato-pessoa"));
                 // A click on the one row the list shows.
                 QAbstractItemView *lista = frame->Combo->view();
                 // The row is made current and then accepted with the Return key sent to the list.
                 const QModelIndex linha = lista->model()->index(0, 0);
                 lista->setCurrentIndex(linha);
                 QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                 QApplication::sendEvent(lista, &enter);
                 // The frame may take the value a little later, so it is awaited before the text
                 // is compared.
                 ASSERT_TRUE(processarAte([&] { return !frame->Valor().isEmpty(); }));
                 // The lookup shows the company name with "Ltda", while the contact's row checked
                 // later carries the trade name without it.
                 EXPECT_EQ(frame->Combo->lineEdit()->text(), QStringLiteral("Padaria Central Ltda"));
                 form->EditComissao->setValue(10);
                 // The page with the targets is brought to the front before its action is used.
                 form->PageControl->setCurrentWidget(form->TabMetas);
                 // A third level of windows: the target form opens over the contact form, which
                 // itself opened over the consult.
                 comModal([&] { form->ActionNovaMeta->trigger(); },
                          [&](QWidget *m) {
                              auto *meta = qobject_cast<TFormContatoMetaMan *>(m);
                              ASSERT_NE(meta, nullptr);
                              meta->EditMeta->setValue(15000);
                              salvarTela(*meta, QStringLiteral("meta"));
                              meta->ButtonOk->click();
                          });
                 // The target has to be in the contact's grid before the contact itself is
                 // confirmed.
                 EXPECT_EQ(form->GridMetas->model()->rowCount(), 1);
                 salvarTela(*form, QStringLiteral("contato-metas"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    contatos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return contatos->DataSet()->Active() && contatos->DataSet()->RecordCount() == 1; }));
    EXPECT_EQ(contatos->DataSet()->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Padaria Central"));
    // The commission comes back as a floating-point number, so it is compared with a small
    // rounding tolerance.
    EXPECT_DOUBLE_EQ(contatos->DataSet()->FieldByName(QStringLiteral("COMISSAO")).AsFloat(), 10.0);
    salvarTela(*janela, QStringLiteral("contatos"));

    // 3. A product, and a price list that prices it.
    auto *produtos = clientesAbrir(*janela, ClienteModuloIDs::Produtos);
    ASSERT_NE(produtos, nullptr);
    comModal([&] { produtos->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormProdutoMan *>(w);
                 ASSERT_NE(form, nullptr);
                 digitar(form->EditNome, QStringLiteral("Pacote Manhã"));
                 salvarTela(*form, QStringLiteral("produto"));
                 form->ButtonOk->click();
             });
    // The product is not searched for here. That it was stored shows when the price form offers it
    // below.
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    auto *listas = clientesAbrir(*janela, ClienteModuloIDs::TabelasPreco);
    ASSERT_NE(listas, nullptr);
    comModal([&] { listas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormTabelaPrecosMan *>(w);
                 ASSERT_NE(form, nullptr);
                 // Typed, and "Novo" clicked without leaving the editor first.
                 form->EditNome->setFocus();
                 // setText emits only textChanged, so the textEdited signal that real typing would
                 // send is emitted by hand on the next line. The focus stays in this editor while
                 // the item form opens, so the name must survive without the editor being left.
                 form->EditNome->setText(QStringLiteral("Tabela 2027"));
                 emit form->EditNome->textEdited(form->EditNome->text());
                 comModal([&] { form->ActionNovoItem->trigger(); },
                          [&](QWidget *i) {
                              auto *item = qobject_cast<TFormTabelaPrecoItemMan *>(i);
                              ASSERT_NE(item, nullptr);
                              TLookupComboBox *combo = item->FrameProduto->Combo;
                              // The product picked from the open list.
                              combo->showPopup();
                              // The texts are read while the list is open, and the position of the
                              // product is looked up in them, so the test does not depend on the
                              // sort order.
                              const QStringList oferecidos = combo->TextosDaLista();
                              const int pacote = int(oferecidos.indexOf(QStringLiteral("Pacote Manhã")));
                              // On failure the complete list of offered products is printed.
                              ASSERT_GE(pacote, 0) << oferecidos.join(u'|').toStdString();
                              combo->setCurrentIndex(pacote);
                              // Setting the index by code does not emit activated, which Qt sends
                              // only for a user's choice, so it is emitted here to run what a real
                              // pick would run.
                              emit combo->activated(pacote);
                              combo->hidePopup();
                              // Confirms that the pick reached the item's record and not just the
                              // text of the combo box.
                              EXPECT_FALSE(item->DataSet()->FieldByName(QStringLiteral("PRODUTO_ID")).IsNull());
                              item->EditPreco->setValue(1200);
                              salvarTela(*item, QStringLiteral("preco"));
                              item->ButtonOk->click();
                          });
                 // The priced item must be back in the list's grid before the list is saved, since
                 // both are confirmed in separate forms.
                 EXPECT_EQ(form->GridItens->model()->rowCount(), 1);
                 salvarTela(*form, QStringLiteral("lista"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    listas->ActionPesquisar->trigger();
    // One row is expected because this is the only price list made on the new station.
    ASSERT_TRUE(processarAte([&] { return listas->DataSet()->Active() && listas->DataSet()->RecordCount() == 1; }));
    salvarTela(*janela, QStringLiteral("listas"));
    janela->close();
}
