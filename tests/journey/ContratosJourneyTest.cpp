// A contract's day in the commercial department through the program's own start-up:
// orbenta-server runs as its own process, the administrator starts "orbenta -comercial", the
// client, the sales contact and the contract are stored through the program's data modules,
// and through the menu "Cadastros" > "Contratos" the user finds the contract, opens it, goes
// over every page (changing its PI on the first), saves it, copies it to the current company
// (the message, the list refreshed), prints it, and adds, renegotiates and deletes its
// instalments. Every step's window is saved as
// <build>/screenshots/contratos/NN-step.png.

#include "JornadaApoio.h"
#include "../ui/ModalDriver.h"

#include "app/Programa.h"

#include "comercial/ContratoConsultas.h"
#include "comercial/ContratoData.h"
#include "comercial/ContratoDialogos.h"
#include "comercial/ContratoMan.h"
#include "comercial/ContratoTelasModulos.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/EmpresaCategoriaData.h"
#include "comercial/LancManContrato.h"
#include "comercial/ContratoProdutoForms.h"
#include "comercial/MaterialData.h"
#include "comercial/MaterialForms.h"
#include "data/QueryDataSet.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/LancManBase.h"
#include "financeiro/RenegociacaoMan.h"
#include "report/ReportPreview.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include "core/ParamManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

namespace {

using namespace jornada;

// The stored person of a name: the client's, then the salesperson's.
QString contratosPessoa(const QString &nome)
{
    // The row goes through a module of its own, so the caller gets back just the stored key. The
    // same name fills both name fields: "Rita Vendas" is stored with the company name "Rita Vendas
    // Ltda".
    TClienteDM dm;
    dm.OpenLookups();
    dm.cdsClientes->Open();
    dm.cdsClientes->Append();
    dm.cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(nome);
    dm.cdsClientes->FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(nome + QStringLiteral(" Ltda"));
    // Both persons get this flag, the salesperson too; what makes her a salesperson is the contact
    // row the test adds later, pointing at her id.
    dm.cdsClientes->FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("1"));
    dm.cdsClientes->Post();
    // CODIGO is read after Post and before ApplyUpdates, so this relies on the key being filled in
    // by the time the row is posted.
    const QString id = dm.cdsClientes->FieldByName(QStringLiteral("CODIGO")).AsString();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and would not
    // compile in a function that returns a QString. On a failed save the id still goes back to the
    // caller, with the failure recorded.
    EXPECT_EQ(dm.ApplyUpdates(0), 0);
    return id;
}

} // namespace

// One long scenario whose steps build on each other: the list holds one contract in steps 1 and 2,
// two from the copy in step 3 onwards, and step 6 counts the instalments of one of them.
// Conditions that later lines dereference or rest on use ASSERT, which ends the test; independent
// checks use EXPECT, so the remaining steps still run.
TEST(ContratosJourney, AContractIsOpenedFromTheConsultEditedOnEveryPageCopiedAndPrinted)
{
    definirPastaTelas(QStringLiteral("contratos"));
    // The station is declared before the program that uses its application object, so it is
    // destroyed after it. Its iniciar() must succeed before estacao.app is dereferenced below.
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    // The operator is given the login, password and e-mail before Iniciar runs, so they are at
    // hand when the start-up asks for them.
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The start-up is taken as finished once the operator has turned down one password change. The
    // comparison is for exactly 1, so a second refusal before the check would not satisfy it.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    ASSERT_NE(janela->AcaoModulo(ContratoTelasIDs::Contratos), nullptr);

    // The client, the salesperson and the contract, as the registers store them.
    const QString cliente = contratosPessoa(QStringLiteral("Padaria Central"));
    const QString vendedora = contratosPessoa(QStringLiteral("Rita Vendas"));
    {
        // The modules of this block live until its closing brace, so they are gone before the
        // screens open, and the consult and the forms work on what was stored.
        TContatoDM contatos;
        contatos.cdsContatos->Open();
        contatos.cdsContatos->Append();
        contatos.cdsContatos->FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(vendedora);
        contatos.cdsContatos->Post();
        ASSERT_EQ(contatos.ApplyUpdates(0), 0);
        // Closing and opening again reads the contact back from storage. The count of 1 shows it
        // is the sole contact, so the current row is the one whose CODIGO goes into the contract's
        // VENDEDOR.
        contatos.cdsContatos->Close();
        contatos.cdsContatos->Open();
        ASSERT_EQ(contatos.cdsContatos->RecordCount(), 1);
        TContratoDM dm;
        dm.cdsContratos->Open();
        dm.cdsContratos->Append();
        const QDate hoje = QDate::currentDate();
        dm.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).SetAsString(cliente);
        dm.cdsContratos->FieldByName(QStringLiteral("VENDEDOR"))
            .SetAsString(contatos.cdsContatos->FieldByName(QStringLiteral("CODIGO")).AsString());
        // The period starts today and ends 30 days later, for example 1 March to 31 March, so the
        // contract is running on the day of the test and step 1 can find it with "No Ar" from
        // today.
        dm.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(hoje));
        dm.cdsContratos->FieldByName(QStringLiteral("DATAF")).SetAsDateTime(TDateTime::fromDate(hoje.addDays(30)));
        dm.cdsContratos->Post();
        // The contract is stored before its title is made; it is put back into edit mode further
        // down and saved a second time with the title.
        ASSERT_EQ(dm.Gravar(), 0);

        // The company bills in itself, under one receivable category (the companies register's).
        TDmEmpresaCategoria faturamento;
        faturamento.OpenLookups();
        TQueryDataSet &f = *faturamento.cdsEmpresaCategoria;
        f.Append();
        // Both fields receive the current company's id, which is how the company comes to bill in
        // itself.
        for (const char *campo : {"EMPRESA_ID", "EMPRESA_DISPONIVEL_ID"})
            f.FieldByName(QString::fromLatin1(campo)).SetAsString(GetParamManager().CompanyID());
        f.FieldByName(QStringLiteral("CATEGORIA_ID")).SetAsString(QStringLiteral("{CATEGORIA-PUBLICIDADE}"));
        f.FieldByName(QStringLiteral("COMISSIONAR_AGENCIA")).SetAsString(QStringLiteral("1"));
        f.Post();
        ASSERT_EQ(faturamento.ApplyUpdates(0), 0);

        // A title of the contract with its spot, and the spot's broadcast logged now.
        TDMFormato formatos;
        formatos.cdsFormato->Open();
        formatos.cdsFormato->Append();
        formatos.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 30"));
        formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(900);
        formatos.cdsFormato->Post();
        ASSERT_EQ(formatos.ApplyUpdates(0), 0);
        // This id goes into both the material and the contract's title, so the spot and the title
        // it is attached to have the same format.
        const QString formato = formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString();
        TRamoDM ramos;
        ramos.DataSet()->Open();
        ramos.DataSet()->Append();
        ramos.DataSet()->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Alimentos"));
        ramos.DataSet()->Post();
        ASSERT_EQ(ramos.ApplyUpdates(0), 0);
        TDmMaterial material;
        material.cdsTextos->Open();
        material.cdsTextos->Append();
        material.cdsTextos->FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(cliente);
        material.cdsTextos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão quente"));
        material.cdsTextos->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formato);
        material.cdsTextos->Post();
        ASSERT_EQ(material.Gravar(), 0);
        // The second round on the same contract: it returns to edit mode and its titles are
        // fetched before one is appended, so the new title belongs to the contract on the current
        // row.
        dm.cdsContratos->Edit();
        dm.cdsContratos->FetchDetail(*dm.cdsTitulos);
        dm.cdsTitulos->Append();
        dm.cdsTitulos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Padaria Central manhã"));
        dm.cdsTitulos->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formato);
        dm.cdsTitulos->FieldByName(QStringLiteral("RAMO_ID"))
            .SetAsString(ramos.DataSet()->FieldByName(QStringLiteral("RAMO_ID")).AsString());
        dm.cdsTitulos->Post();
        // The title is saved before the material is attached to it on the next line. The material
        // was saved earlier too, so both ends of the link are already stored.
        ASSERT_EQ(dm.Gravar(), 0);
        dm.AdicionarUnicoMaterialAoTitulo(*material.cdsTextos, 1);
        // Step 4 counts on this call and the one before it: they account for the single row
        // expected in the contract's proof grid and the single row in the material's broadcasts
        // grid.
        material.RegistrarLeituraMaterialAoVivo();
    }

    // 1. "Cadastros" > "Contratos": the contracts on the air today.
    janela->AcaoModulo(ContratoTelasIDs::Contratos)->trigger();
    auto *consulta = qobject_cast<TFormContratoCon *>(telaAtual<TFormBaseConsultaCadastro>(*janela));
    ASSERT_NE(consulta, nullptr);
    // The administrator is nobody's salesperson: "No Ar" from today.
    EXPECT_TRUE(processarAte([&] { return consulta->ComboSituacao->currentText() == QStringLiteral("No Ar"); }));
    EXPECT_EQ(consulta->Periodo->DataInicio(), QDate::currentDate());
    consulta->ActionPesquisar->trigger();
    // This reference and the consulta pointer are used up to step 6, so the consult screen has to
    // stay alive through the whole test.
    TQueryDataSet &contratos = *consulta->DataSet();
    // Active() is tested first, so RecordCount() is not asked of a closed dataset while the search
    // is still under way.
    ASSERT_TRUE(processarAte([&] { return contratos.Active() && contratos.RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("consulta"));

    // 2. The contract, every page; a new PI on the first, saved with OK.
    comModal([&] { consulta->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 // An ASSERT inside one of these lambdas returns from that lambda alone, not from
                 // the test. The failure is recorded and the lines after comModal still run.
                 auto *form = qobject_cast<TFormContratoMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditPI, QStringLiteral("PI-2026-88"));
                 salvarTela(*form, QStringLiteral("contrato-detalhes"));
                 // The first page was pictured just above, so the loop goes over the other six.
                 // Each picture is named after the text of the tab then showing.
                 for (QWidget *pagina : {form->TabProdutos, form->TabVencimentos, form->TabDistribuicao,
                                         form->TabHorarios, form->TabIrradiacao, form->TabAnexos}) {
                     form->PageControl->setCurrentWidget(pagina);
                     // Pending events are handled before the check, so the page change and its
                     // painting are done when the page is compared and pictured.
                     QCoreApplication::processEvents();
                     // A form may refuse to leave or enter a page, so the page is read back
                     // instead of assumed. EXPECT lets the loop carry on to the remaining pages
                     // after a failure.
                     EXPECT_EQ(form->PageControl->currentWidget(), pagina)
                         << operador.mensagens.join(u'|').toStdString();
                     salvarTela(*form, QStringLiteral("contrato-")
                                           + form->PageControl->tabText(form->PageControl->currentIndex()));
                 }
                 // The page of each search is brought to the front before the search is triggered.
                 // Their rows are not counted here; the check for an empty message list after the
                 // form closes is what covers them.
                 form->PageControl->setCurrentWidget(form->TabIrradiacao);
                 form->ActionPesquisarComprovante->trigger();
                 form->PageControl->setCurrentWidget(form->TabHorarios);
                 form->ActionPesquisarPrevisao->trigger();
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The list is searched again so that the PI is compared with what the consult reads after the
    // save, not with the text typed in the form.
    consulta->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return contratos.Active() && contratos.RecordCount() == 1; }));
    EXPECT_EQ(contratos.FieldByName(QStringLiteral("PI")).AsString(), QStringLiteral("PI-2026-88"));

    // 3. "Copiar Contrato..." into the current company: the message, the copy listed.
    comModal([&] { consulta->ActionCopiarContrato->trigger(); },
             [&](QWidget *w) {
                 auto *dialogo = qobject_cast<TContratoCopiaForm *>(w);
                 ASSERT_NE(dialogo, nullptr) << w->metaObject()->className();
                 // The company is chosen by its item data, not by its caption. findData compares
                 // exactly, so spaces around the id would make it return -1, and
                 // setCurrentIndex(-1) would leave no company chosen; hence trimmed().
                 dialogo->ComboEmpresa->setCurrentIndex(
                     dialogo->ComboEmpresa->findData(GetParamManager().CompanyID().trimmed()));
                 salvarTela(*dialogo, QStringLiteral("copia"));
                 dialogo->ButtonOK->click();
             });
    // The wait asks whether the copy's message is among those collected, so others beside it would
    // not fail this line.
    ASSERT_TRUE(processarAte([&] { return operador.mensagens.contains(TFormContratoCon::MensagemCopia); }))
        << operador.mensagens.join(u'|').toStdString();
    // The expected message is removed so that the empty-list checks at the end of steps 4 and 6
    // report just what came up after this point.
    operador.mensagens.clear();
    // No search is triggered here: the list has to go from 1 to 2 rows by itself once the copy is
    // made.
    ASSERT_TRUE(processarAte([&] { return contratos.Active() && contratos.RecordCount() == 2; }));
    salvarTela(*janela, QStringLiteral("consulta-copia"));

    // 4. The contract printed from its form, and the proof of its title's broadcast.
    contratos.First();
    comModal([&] { consulta->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContratoMan *>(w);
                 ASSERT_NE(form, nullptr);
                 // A modal inside a modal: the preview opens over the contract form and is closed
                 // in the handler, so that control comes back to the form.
                 comModal([&] { form->ActionImprimir->trigger(); },
                          [&](QWidget *previa) {
                              salvarTela(*previa, QStringLiteral("contrato-impressao"));
                              previa->close();
                          });
                 form->PageControl->setCurrentWidget(form->TabIrradiacao);
                 form->ActionPesquisarComprovante->trigger();
                 // The one row is the broadcast logged during the set-up. This is an ASSERT
                 // because the proof and "Abrir Material" below need that row to work on.
                 ASSERT_EQ(form->GridComprovante->model()->rowCount(), 1)
                     << operador.mensagens.join(u'|').toStdString();
                 salvarTela(*form, QStringLiteral("contrato-irradiados"));
                 // The preview's handler sets this flag by reference, so the variable must still
                 // be in scope when the handler runs; the wait after comModal sees to that.
                 bool previaVista = false;
                 comModal([&] { form->ActionComprovante->trigger(); },
                          [&](QWidget *d) {
                              auto *config = qobject_cast<TFormComprovanteExibicaoImpressaoConfig *>(d);
                              ASSERT_NE(config, nullptr) << d->metaObject()->className();
                              EXPECT_EQ(config->EditTitulo->text(), QStringLiteral("Comprovante de Exibição"));
                              salvarTela(*config, QStringLiteral("comprovante-config"));
                              // The preview comes once this dialog has closed.
                              QuandoModal(
                                  [&](QWidget *previa) {
                                      previaVista = true;
                                      salvarTela(*previa, QStringLiteral("comprovante-impressao"));
                                      previa->close();
                                  },
                                  config);
                              // The handler for the preview is registered before this click, since
                              // the click is what closes the dialog and leads to the preview.
                              // Registered afterwards, it could come too late.
                              config->ButtonOK->click();
                          });
                 // The inner comModal ends with the configuration dialog, not with the preview, so
                 // the test waits here until the preview has been seen and closed before going on.
                 EXPECT_TRUE(processarAte([&] { return previaVista; }));
                 // "Abrir Material": the aired spot in its own form, its broadcasts listed.
                 comModal([&] { form->ActionAbrirMaterial->trigger(); },
                          [&](QWidget *d) {
                              auto *material = qobject_cast<TFormMaterialMan *>(d);
                              // When another window comes up in place of the material form, such
                              // as a message, the texts of its labels and text boxes are gathered
                              // so the failure shows what it said.
                              if (!material) {
                                  QStringList textos;
                                  for (auto *l : d->findChildren<QLabel *>())
                                      textos << l->text();
                                  for (auto *l : d->findChildren<QPlainTextEdit *>())
                                      textos << l->toPlainText();
                                  for (auto *l : d->findChildren<QTextEdit *>())
                                      textos << l->toPlainText();
                                  ADD_FAILURE() << textos.join(u'|').mid(200, 3000).toStdString();
                                  // The unexpected window is closed before returning, so that it
                                  // does not stay open and hold up the action that opened it.
                                  d->close();
                                  return;
                              }
                              EXPECT_EQ(material->EditDescricao->text(), QStringLiteral("Pão quente"));
                              salvarTela(*material, QStringLiteral("material"));
                              material->PageControl->setCurrentWidget(material->TabIrradiacoes);
                              QCoreApplication::processEvents();
                              // The same broadcast seen from the material's side: one was logged,
                              // so one row is listed here as in the contract's grid.
                              EXPECT_EQ(material->GridIrradiacoes->RowCount(), 1);
                              salvarTela(*material, QStringLiteral("material-irradiacoes"));
                              material->ButtonCancelar->click();
                          });
                 // A product row typed in its form, then the discount over the contract.
                 form->PageControl->setCurrentWidget(form->TabProdutos);
                 comModal([&] { form->ActionNovoProduto->trigger(); },
                          [&](QWidget *d) {
                              auto *produto = qobject_cast<TFormContratoProdutoMan *>(d);
                              ASSERT_NE(produto, nullptr) << d->metaObject()->className();
                              salvarTela(*produto, QStringLiteral("contrato-produto"));
                              produto->ButtonCancelar->click();
                          });
                 // Unlike step 2, the form is left through its cancel button, since this step
                 // prints and looks at the contract without meaning to store anything.
                 form->ButtonCancelar->click();
             });
    // The list was emptied after the copy's message, so this covers the refresh of the list and
    // the whole of step 4.
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // 5. "Cadastros" > "Materiais": the consult of the materials.
    ASSERT_NE(janela->AcaoModulo(MaterialModuloIDs::Materiais), nullptr);
    janela->AcaoModulo(MaterialModuloIDs::Materiais)->trigger();
    auto *materiais = qobject_cast<TFormMaterialCon *>(telaAtual<TFormBaseConsultaCadastro>(*janela));
    ASSERT_NE(materiais, nullptr);
    // The test triggers no search here, in contrast to the contracts' consult: the materials have
    // to be listed on opening, and the one expected is "Pão quente".
    ASSERT_TRUE(processarAte([&] {
        return materiais->DataSet()->Active() && materiais->DataSet()->RecordCount() == 1;
    })) << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("materiais"));

    // 6. The contract's instalments: one due in ten days with a second a month later, both
    //    renegotiated into two, then both deleted, and the contract saved (its products are
    //    worth nothing, so are its instalments left); the ledger keeps the four, deleted.
    janela->AcaoModulo(ContratoTelasIDs::Contratos)->trigger();
    // consulta and contratos are still the ones taken in step 1, so choosing the menu again must
    // bring that same screen back for the search to reach the list being watched.
    consulta->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return contratos.Active() && contratos.RecordCount() == 2; }));
    contratos.First();
    // The id is kept before the form opens, because the ledger is searched by it at the end, when
    // the form is gone.
    const QString contratoId = contratos.FieldByName(QStringLiteral("ID")).AsString();
    comModal([&] { consulta->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContratoMan *>(w);
                 ASSERT_NE(form, nullptr);
                 form->PageControl->setCurrentWidget(form->TabVencimentos);
                 QCoreApplication::processEvents();
                 comModal([&] { form->ActionNovoVencimento->trigger(); },
                          [&](QWidget *d) {
                              auto *v = qobject_cast<TFormLancManContrato *>(d);
                              ASSERT_NE(v, nullptr) << d->metaObject()->className();
                              v->EditVencimento->setDate(QDate::currentDate().addDays(10));
                              v->EditValor->setValue(100);
                              v->ComboFaturarEm->setCurrentIndex(0);
                              // setCurrentIndex does not emit activated, which Qt keeps for a
                              // choice made by the user. It is emitted by hand so that whatever
                              // the form does on such a choice is done here too.
                              emit v->ComboFaturarEm->activated(0);
                              v->ButtonMaisParcelas->click();
                              // The quantity counts the instalments added to the one being typed:
                              // 1 typed plus 1 generated gives the 2 rows checked once the form
                              // has closed.
                              v->FramePeriodicidade->EditQuantidade->setValue(1);
                              v->FramePeriodicidade->ButtonGerarParcelas->click();
                              QCoreApplication::processEvents();
                              salvarTela(*v, QStringLiteral("vencimento"));
                              v->ButtonOk->click();
                          });
                 ASSERT_EQ(form->GridVencimentos->model()->rowCount(), 2)
                     << operador.mensagens.join(u'|').toStdString();
                 // Renegotiation works on the selected rows, so both instalments are selected
                 // before the action is triggered.
                 form->GridVencimentos->selectAll();
                 comModal([&] { form->ActionRenegociar->trigger(); },
                          [&](QWidget *d) {
                              auto *r = qobject_cast<TFormRenegociacaoMan *>(d);
                              ASSERT_NE(r, nullptr) << d->metaObject()->className();
                              r->FramePeriodicidade->ButtonGerarParcelas->click();
                              salvarTela(*r, QStringLiteral("renegociacao"));
                              r->ButtonOK->click();
                          });
                 // Two rows before and two after, so this count alone does not show that the old
                 // ones were replaced. The ledger check at the end does, by finding four entries
                 // in all.
                 ASSERT_EQ(form->GridVencimentos->model()->rowCount(), 2)
                     << operador.mensagens.join(u'|').toStdString();
                 salvarTela(*form, QStringLiteral("contrato-renegociado"));
                 // The rows are selected afresh, as the grid now holds the instalments made by the
                 // renegotiation and not those selected before.
                 form->GridVencimentos->selectAll();
                 // The user answers this question himself ("Yes"), not the operator's default.
                 operador.timer.stop();
                 comModal([&] { form->ActionExcluirVencimento->trigger(); },
                          [&](QWidget *q) {
                              auto *box = qobject_cast<QMessageBox *>(q);
                              ASSERT_NE(box, nullptr) << q->metaObject()->className();
                              EXPECT_EQ(box->text(), QStringLiteral("Confirma exclusão?"));
                              box->button(QMessageBox::Yes)->click();
                          });
                 // The operator goes back to work before the form is saved, so a message raised by
                 // the save is dealt with as in the earlier steps.
                 operador.timer.start();
                 EXPECT_EQ(form->GridVencimentos->model()->rowCount(), 0);
                 // The grid is already empty, but OK is still needed: the deletions are checked in
                 // the ledger after the contract has been saved.
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // A new data module reads the entries from storage, independent of the form's own datasets.
    // The condition on the contract is added before Open, so it applies to the rows that are
    // fetched.
    TDmFinanceiro lancamentos;
    lancamentos.cdsLanc->AddCondition(QStringLiteral("CONTRATO"), qcEqual, TVariant(contratoId), false);
    lancamentos.cdsLanc->Open();
    // Two instalments from the first form plus two from the renegotiation make four. Deleting
    // marks an entry with EXCLUIDO = "1" and leaves its row in place, which is why they can still
    // be counted.
    EXPECT_EQ(lancamentos.cdsLanc->RecordCount(), 4);
    int renegociados = 0;
    for (lancamentos.cdsLanc->First(); !lancamentos.cdsLanc->Eof(); lancamentos.cdsLanc->Next()) {
        EXPECT_EQ(lancamentos.cdsLanc->FieldByName(QStringLiteral("EXCLUIDO")).AsString(), QStringLiteral("1"));
        // startsWith gives a bool, which adds 1 for an entry carrying the note and 0 otherwise.
        // The two replaced instalments have it and the two deleted by hand do not, so the sum over
        // four entries is 2. Text after the note does not matter.
        renegociados += lancamentos.cdsLanc->FieldByName(QStringLiteral("OBSERVACOES"))
                            .AsString()
                            .startsWith(QStringLiteral("Esse lançamento foi excluído devido a renegociação."));
    }
    EXPECT_EQ(renegociados, 2);
}
