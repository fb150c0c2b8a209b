// A finance user's registers through the program's own start-up: orbenta-server runs as its own
// process, the administrator starts "orbenta -financeiro" and, through the finance main window's
// menu, registers a cost centre, a bank account (a bad CNPJ refused first, nothing saved) made
// available to the company, a payment method and a category group with two sub-groups; then, in
// "Lançamentos", a payable with a cost-centre share and an attachment and a receivable, the
// footer's balance, an edit and a soft delete.
// Every step's window is saved as <build>/screenshots/financeiro/NN-step.png.

#include "JornadaApoio.h"
#include "JornadaCadastros.h"

#include "admin/EmpresaMan.h"
#include "admin/PrincAdmin.h"
#include "app/Programa.h"

#include "cobranca/LogResultado.h"
#include "financeiro/CategContaData.h"
#include "financeiro/ContaData.h"
#include "core/LookupData.h"
#include "financeiro/FinanceiroCadastrosForms.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/Juros.h"
#include "financeiro/LiquidacaoParcial.h"
#include "financeiro/LancCon.h"
#include "financeiro/LancMan.h"
#include "financeiro/PrincFinanceiro.h"
#include "financeiro/TransferenciaEntreContas.h"
#include "comercial/ClienteForms.h"
#include "comercial/ComercialForms.h"
#include "comercial/ContratoData.h"
#include "comercial/ContratoMan.h"
#include "comercial/EmpresaCategoriaData.h"
#include "core/ParamManager.h"
#include "financeiro/LancManBase.h"
#include "financeiro/RenegociacaoMan.h"
#include "report/ReportPreview.h"
#include "ui/AnexosFrame.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/grid/GridView.h"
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
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QTabWidget>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

using namespace jornada;

namespace {

// A lookup's item chosen from its open list as a user picks it.
void finEscolher(TLookupComboBox *combo, const QString &texto)
{
    // The popup is opened first and the text looked up in the list as it then stands. An item that
    // is missing fails the check and prints what the list does offer.
    combo->showPopup();
    const int linha = int(combo->TextosDaLista().indexOf(texto));
    EXPECT_GE(linha, 0) << texto.toStdString() << " in " << combo->TextosDaLista().join(u'|').toStdString();
    combo->setCurrentIndex(linha);
    // setCurrentIndex alone doesn't emit activated in Qt. The signal is emitted by hand so that
    // handlers of a user's choice run too.
    emit combo->activated(linha);
    combo->hidePopup();
}

// The first city of the lookup's list whose text starts with `nome`.
void finCidade(TLookupComboBox *combo, const QString &nome)
{
    combo->showPopup();
    // The list may arrive after the popup opens, so the event loop runs until there is something
    // in it. If nothing comes, the check below fails and reports 0 cities.
    processarAte([&] { return !combo->TextosDaLista().isEmpty(); });
    const QStringList textos = combo->TextosDaLista();
    int linha = -1;
    // The condition on linha ends the loop at the first match, so with several cities sharing the
    // beginning of a name the one listed first wins.
    for (int i = 0; i < textos.size() && linha < 0; ++i)
        if (textos.at(i).startsWith(nome))
            linha = i;
    ASSERT_GE(linha, 0) << nome.toStdString() << " among " << textos.size() << " cities";
    combo->setCurrentIndex(linha);
    emit combo->activated(linha);
    combo->hidePopup();
}

// A fixed list's item picked as a user picks it.
void finItem(QComboBox *combo, const QString &texto)
{
    // findText compares the whole text with its case by default, so an item that merely contains
    // the words isn't taken. The loop below gathers the items solely for the failure message.
    const int i = combo->findText(texto);
    QStringList itens;
    for (int j = 0; j < combo->count(); ++j)
        itens << combo->itemText(j);
    ASSERT_GE(i, 0) << texto.toStdString() << " in " << itens.join(u'|').toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// The current account of the accounts consult made available to every company of its
// "Empresas" page; `antes` types into the form first.
void finDisponibilizar(TFormContaCon &contas, const std::function<void(TFormContaMan &)> &antes)
{
    // Works on the consult's current record, so callers locate the account first. The account must
    // already be stored, and OK at the end saves the typed data and the ticks together.
    comModal([&] { contas.ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 antes(*form);
                 form->PageControl->setCurrentWidget(form->TabEmpresas);
                 QAbstractItemModel *m = form->GridEmpresas->model();
                 ASSERT_NE(m, nullptr);
                 // The tick column is looked up by its title, so the helper keeps working if
                 // columns are added or moved. -1 means it wasn't found and stops the helper
                 // before any row is touched.
                 int disponivel = -1;
                 for (int c = 0; c < m->columnCount(); ++c)
                     if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Disponível"))
                         disponivel = c;
                 ASSERT_GE(disponivel, 0);
                 // Ticks are written through the model with the check state role, as a click in
                 // the cell would do. setData returning false marks a row that refused the change.
                 for (int r = 0; r < m->rowCount(); ++r)
                     EXPECT_TRUE(m->setData(m->index(r, disponivel), Qt::Checked, Qt::CheckStateRole));
                 form->ButtonOk->click();
             });
}

// The interleaved 2 of 5 codes zbarimg reads on the pages of a PDF rendered at 300 dpi.
QStringList finCodigosLidos(const QString &pdf, const QString &prefixo)
{
    // pdftoppm writes one image per page and builds the file names from the prefix, which is how
    // the pages are found again below. The slips and the booklet use different prefixes in one
    // folder, so their pages don't mix.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                   QStringLiteral("-png"), pdf, prefixo});
    QStringList lidos;
    const QFileInfo base(prefixo);
    // Sorting by name gives a fixed order of pages, so the codes come out in the same order on
    // each run.
    for (const QString &pagina :
         QDir(base.path()).entryList({base.fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        QProcess zbar;
        // All symbologies are switched off first and interleaved 2 of 5 is then switched on, so
        // other codes on a page aren't reported.
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--quiet"), QStringLiteral("-Sdisable"), QStringLiteral("-Si25.enable"),
                    base.path() + QLatin1Char('/') + pagina});
        zbar.waitForFinished(60000);
        // The reader prints one line per code, with the symbology in front. "I2/5:" is five
        // characters long, so mid(5) leaves the digits: "I2/5:2379..." becomes "2379...".
        for (const QString &linha :
             QString::fromLatin1(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (linha.startsWith(QStringLiteral("I2/5:")))
                lidos << linha.mid(5).trimmed();
    }
    return lidos;
}

} // namespace

// A single journey whose numbered steps build on each other: the companies of step 0 give the
// account page its two rows, the category of type 2 made in step 4 is the one the transfer picks,
// the accounts and payment method serve the later entries, and the slips of step 10 are the ones
// sent to the bank and settled in step 11. Moving or dropping a step changes the row counts
// expected after it.
TEST(FinanceiroJourney, AFinanceUserRegistersACostCentreABankAccountAndAPaymentMethodThroughTheMenus)
{
    definirPastaTelas(QStringLiteral("financeiro"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;

    // 0. The administrator gives the station's company its own person (the one transfers are
    // booked to) and registers a second company.
    {
        // The administrator's program lives in a block of its own, so it is gone before the
        // finance program is created on the same application object.
        TPrograma admin(*estacao.app);
        TFormPrincAdmin *principal = iniciarAdmin(estacao, admin, QStringLiteral("admin@radionova.com.br"));
        ASSERT_NE(principal, nullptr);
        principal->ActionEmpresas->trigger();
        auto *empresas = telaAtual<TFormBaseConsultaCadastro>(*principal);
        ASSERT_NE(empresas, nullptr);
        empresas->ActionPesquisar->trigger();
        // One company exists at this point, the station's own. It is the current record that the
        // edit below opens.
        ASSERT_TRUE(
            processarAte([&] { return empresas->DataSet()->Active() && empresas->DataSet()->RecordCount() == 1; }));
        comModal([&] { empresas->ActionEditar->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormEmpresaMan *>(w);
                     ASSERT_NE(form, nullptr) << w->metaObject()->className();
                     // The person is registered from inside the company form, so this window opens
                     // above the company's, which in turn waits for it.
                     comModal([&] { form->FramePessoa->ActionNovo->trigger(); },
                              [&](QWidget *p) {
                                  auto *pessoa = qobject_cast<TFormClienteMan *>(p);
                                  ASSERT_NE(pessoa, nullptr) << p->metaObject()->className();
                                  digitar(pessoa->EditNomeFantasia, QStringLiteral("Rádio Central"));
                                  digitar(pessoa->EditRazaoSocial, QStringLiteral("Rádio Central Ltda"));
                                  pessoa->ButtonOk->click();
                              });
                     // Coming back from the person's form, the new person must already be chosen
                     // in the lookup, shown by legal name; nothing is picked here by hand.
                     EXPECT_EQ(form->FramePessoa->Combo->currentText(), QStringLiteral("Rádio Central Ltda"))
                         << operador.mensagens.join(u'|').toStdString();
                     salvarTela(*form, QStringLiteral("empresa-pessoa"));
                     form->ButtonOk->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        // The second company is there for the account's "Empresas" page in step 2, which is
        // expected to show one row per company.
        comModal([&] { empresas->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormEmpresaMan *>(w);
                     ASSERT_NE(form, nullptr) << w->metaObject()->className();
                     digitar(form->EditNome, QStringLiteral("Rádio Nova FM"));
                     digitar(form->EditPraca, QStringLiteral("Curitiba"));
                     form->ButtonOk->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        // The main window's list of company names is refreshed after the save, so the event loop
        // runs until both names are there.
        ASSERT_TRUE(processarAte([&] { return nomesEmpresas(*principal).size() == 2; }))
            << nomesEmpresas(*principal).join(u'|').toStdString();
        principal->close();
    }

    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    // The operator helper serves both programs and its counter may already have moved during the
    // administrator's start. The wait below therefore compares with this value plus one instead of
    // a fixed number.
    const int recusadas = operador.trocasSenhaRecusadas;
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == recusadas + 1; }));
    salvarTela(*janela, QStringLiteral("janela"));
    // The menu entries must be visible to this user, because trigger() alone doesn't prove that
    // she could have reached them.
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
    // The operator collects the program's messages, so an empty list after OK means the form saved
    // without complaint. The same check follows the saves below.
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The consult is searched after the save, and the expected single row is the cost centre just
    // registered.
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
                 // The check digits are wrong on purpose. For 11.222.333/0001 the weighted sum is
                 // 102, remainder 3 by 11, so the first digit is 11 - 3 = 8; the second sum is
                 // 120, remainder 10, which gives 1. Hence 81 is accepted and 00 refused.
                 digitar(form->EditCNPJ, QStringLiteral("11.222.333/0001-00"));
                 form->ButtonOk->click();
                 ASSERT_TRUE(processarAte([&] { return !operador.mensagens.isEmpty(); }));
                 // takeFirst removes the expected message from the list, so the later checks that
                 // no message came up aren't upset by it. The form stays open and the number is
                 // corrected in place.
                 EXPECT_EQ(operador.mensagens.takeFirst(), QStringLiteral("CNPJ ou CPF inválido."));
                 digitar(form->EditCNPJ, QStringLiteral("11.222.333/0001-81"));
                 salvarTela(*form, QStringLiteral("conta"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    contas->ActionPesquisar->trigger();
    TQueryDataSet *cdsContas = contas->DataSet();
    ASSERT_NE(cdsContas, nullptr);
    // One row in the register: the refused attempt left no account behind.
    ASSERT_TRUE(processarAte([&] { return cdsContas->Active() && cdsContas->RecordCount() == 1; }));
    EXPECT_EQ(cdsContas->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Banco do Brasil"));
    salvarTela(*janela, QStringLiteral("contas"));
    // The stored account is made available to the company on its "Empresas" page.
    comModal([&] { contas->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // The page with the companies is looked for on the stored account, which is why
                 // the account is saved first and then opened again for editing.
                 ASSERT_TRUE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->TabEmpresas)));
                 form->PageControl->setCurrentWidget(form->TabEmpresas);
                 QAbstractItemModel *m = form->GridEmpresas->model();
                 ASSERT_NE(m, nullptr);
                 int disponivel = -1;
                 for (int c = 0; c < m->columnCount(); ++c)
                     if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Disponível"))
                         disponivel = c;
                 ASSERT_GE(disponivel, 0);
                 // One row for the station's company and one for the company added in step 0. The
                 // exact number matters, because with no rows the loop below would tick nothing
                 // and still pass.
                 ASSERT_EQ(m->rowCount(), 2) << "one row per company";
                 for (int r = 0; r < m->rowCount(); ++r)
                     EXPECT_TRUE(m->setData(m->index(r, disponivel), Qt::Checked, Qt::CheckStateRole));
                 salvarTela(*form, QStringLiteral("conta-empresas"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // Opened again, the account shows available to both companies.
    comModal([&] { contas->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 form->PageControl->setCurrentWidget(form->TabEmpresas);
                 QAbstractItemModel *m = form->GridEmpresas->model();
                 // Column 0 holds the row's label, which is gathered for the ticked rows. The
                 // failure message then says which companies kept the tick, not merely how many.
                 QStringList disponiveis;
                 for (int c = 0; c < m->columnCount(); ++c)
                     if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Disponível"))
                         for (int r = 0; r < m->rowCount(); ++r)
                             if (m->data(m->index(r, c), Qt::CheckStateRole).toInt() == Qt::Checked)
                                 disponiveis << m->data(m->index(r, 0)).toString();
                 EXPECT_EQ(disponiveis.size(), 2) << disponiveis.join(u'|').toStdString();
                 salvarTela(*form, QStringLiteral("conta-duas-empresas"));
                 // This visit is for reading alone, so the form is left by Cancel and nothing is
                 // written.
                 form->ButtonCancelar->click();
             });

    // 3. A payment method, through the generic consult and edit form.
    ASSERT_TRUE(janela->ActionFormaDePagamento->isVisible());
    janela->ActionFormaDePagamento->trigger();
    auto *formas = telaAtual<TFormBaseConsultaCadastro>(*janela);
    ASSERT_NE(formas, nullptr);
    comModal([&] { formas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormAutoEdit *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // The generic form builds its editors from the fields, so there is no member to
                 // refer to: the editor is asked for by field name and cast to the line edit it
                 // should be.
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
    // FATURAR isn't typed in the form, so the stored "0" shows the default of a new payment
    // method.
    EXPECT_EQ(cdsFormas->FieldByName(QStringLiteral("FATURAR")).AsString(), QStringLiteral("0"));

    // 4. A category group with two sub-groups, through the category tree.
    ASSERT_TRUE(janela->ActionCategoria->isVisible());
    // The category tree opens as a modal window and not as a tab like the other registers, so all
    // its work happens inside this function.
    comModal([&] { janela->ActionCategoria->trigger(); },
             [&](QWidget *w) {
                 auto *arvore = qobject_cast<TFormCategContaCon *>(w);
                 ASSERT_NE(arvore, nullptr) << w->metaObject()->className();
                 // Fills and saves one category form. Group and sub-group numbers are set where
                 // the form lets them be typed; a disabled box holds a number the form has settled
                 // itself and is left alone. The type defaults to item 0, and 2 is passed for the
                 // transfer category.
                 const auto preencher = [&](QWidget *m, int grupo, int subGrupo, const char *descricao, int tipo = 0) {
                     auto *form = qobject_cast<TFormCategContaMan *>(m);
                     ASSERT_NE(form, nullptr) << m->metaObject()->className();
                     if (form->EditGrupo->isEnabled())
                         form->EditGrupo->setValue(grupo);
                     if (form->EditSubGrupo->isEnabled())
                         form->EditSubGrupo->setValue(subGrupo);
                     digitar(form->EditDescricao, QString::fromUtf8(descricao));
                     // "Receita" (or "Transferência"), chosen as a user picks it.
                     form->ComboTipo->setCurrentIndex(tipo);
                     emit form->ComboTipo->activated(tipo);
                     // The numbers go into the picture's name, so the sub-group 1.2 is saved as
                     // "categoria-1-2" and the four pictures don't share a name.
                     salvarTela(*form, QStringLiteral("categoria-%1-%2").arg(grupo).arg(subGrupo));
                     form->ButtonOk->click();
                 };
                 comModal([&] { arvore->ButtonNovoGrupo->click(); },
                          [&](QWidget *m) { preencher(m, 1, 0, "Receitas"); });
                 comModal([&] { arvore->ButtonNovoSubGrupo->click(); },
                          [&](QWidget *m) { preencher(m, 1, 1, "Publicidade"); });
                 comModal([&] { arvore->ButtonNovoSubGrupo->click(); },
                          [&](QWidget *m) { preencher(m, 1, 2, "Patrocínio"); });
                 // The category transfers between accounts are booked in.
                 comModal([&] { arvore->ButtonNovoGrupo->click(); },
                          [&](QWidget *m) { preencher(m, 2, 0, "Transferências", 2); });
                 // Four rows are expected: group 1, its sub-groups 1.1 and 1.2, and group 2 for
                 // transfers.
                 TQueryDataSet &c = *arvore->DmCategorias()->cdsCategorias;
                 EXPECT_EQ(c.RecordCount(), 4) << operador.mensagens.join(u'|').toStdString();
                 EXPECT_EQ(c.ChangeCount(), 0) << "each form saved its row";
                 salvarTela(*arvore, QStringLiteral("categorias"));
                 arvore->close();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // 5. A payable with a cost-centre share and an attachment, and a receivable, through
    // "Lançamentos" > "Novo"; then an edit and a soft delete.
    ASSERT_TRUE(janela->ActionLancamentos->isVisible());
    janela->ActionLancamentos->trigger();
    auto *lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    // This folder holds the attachment, the exported PDFs, the remittance and the bank's return
    // file. It is declared at test level because it is deleted with its contents when the object
    // goes, and step 11 still reads from it.
    QTemporaryDir pasta;
    const QString nota = pasta.filePath(QStringLiteral("nota.pdf"));
    {
        // The inner block closes the file at its end, so its content is on disk before the form
        // attaches it.
        QFile arquivo(nota);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("%PDF-1.4 nota de energia");
    }
    const QDate vencimento = QDate::currentDate().addDays(10);
    // Types in one entry through the "Novo" form and requires that no message came up. With
    // comCentroEAnexo it also adds a cost-centre share and an attachment, both before OK, so that
    // the entry and its details are saved in one go.
    const auto lancar = [&](const char *descricao, const char *movimento, double valor, bool comCentroEAnexo) {
        comModal([&] { lancamentos->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormLancMan *>(w);
                     ASSERT_NE(form, nullptr) << w->metaObject()->className();
                     digitar(form->EditDescricao, QString::fromUtf8(descricao));
                     // The movement is found by its text, since the position in the list isn't
                     // known here. The index also has to be sent with activated below, because
                     // setting it doesn't count as a user's choice.
                     const int mov = form->ComboMovimento->findText(QString::fromUtf8(movimento));
                     ASSERT_GE(mov, 0);
                     form->ComboMovimento->setCurrentIndex(mov);
                     emit form->ComboMovimento->activated(mov);
                     finEscolher(form->FrameConta->Combo, QStringLiteral("Banco do Brasil"));
                     form->EditVencimento->setDate(vencimento);
                     form->EditValor->setValue(valor);
                     if (comCentroEAnexo) {
                         form->PageControl->setCurrentWidget(form->TabCentrosCusto);
                         comModal([&] { form->ActionNovoCentroCusto->trigger(); },
                                  [&](QWidget *c) {
                                      auto *share = qobject_cast<TFormFinanceiroCentroCustoMan *>(c);
                                      ASSERT_NE(share, nullptr) << c->metaObject()->className();
                                      finEscolher(share->FrameCentroCusto->Combo, QStringLiteral("Jornalismo"));
                                      share->EditPercentual->setValue(100);
                                      // setValue doesn't emit editingFinished, which Qt sends when
                                      // the user leaves the box. Emitted by hand, it makes the
                                      // form work out the amount: 100 % of 300 is 300.
                                      emit share->EditPercentual->editingFinished();
                                      EXPECT_DOUBLE_EQ(share->EditValor->value(), valor);
                                      salvarTela(*share, QStringLiteral("lancamento-centro-de-custo"));
                                      share->ButtonOk->click();
                                  });
                         // The share is already counted in the entry's own data module while the
                         // entry form is still open; the form's OK is what saves it.
                         EXPECT_EQ(form->GetDmFinanceiro()->cdsCentroCusto->RecordCount(), 1)
                             << operador.mensagens.join(u'|').toStdString();
                         salvarTela(*form, QStringLiteral("lancamento-centros"));
                         form->PageControl->setCurrentWidget(form->TabAnexos);
                         form->FrameAnexos->AnexarArquivo({QStringLiteral("Nota de energia"), nota});
                         salvarTela(*form, QStringLiteral("lancamento-anexos"));
                         form->PageControl->setCurrentIndex(0);
                     }
                     // section(u' ', 2) keeps the text from the third word on, so "Contas a Pagar"
                     // gives the name "lancamento-Pagar" and the receivable gets
                     // "lancamento-Receber".
                     salvarTela(*form,
                                QStringLiteral("lancamento-%1").arg(QString::fromUtf8(movimento).section(u' ', 2)));
                     form->ButtonOk->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    };
    // The two amounts give the footer its expected balance: 1000 to receive less 300 to pay is
    // 700.
    lancar("Energia elétrica", "Contas a Pagar", 300, true);
    lancar("Publicidade março", "Contas a Receber", 1000, false);
    lancamentos->ComboSituacao->setCurrentIndex(slTodas);
    // The period reaches one day either side of the due date, so both entries are found.
    lancamentos->EditInicio->setDate(vencimento.addDays(-1));
    lancamentos->EditFim->setDate(vencimento.addDays(1));
    lancamentos->ActionPesquisar->trigger();
    TQueryDataSet *cdsLanc = lancamentos->DataSet();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(lancamentos->SaldoRodape(), TCurrency::parse(QStringLiteral("700"))) << "receivables minus payables";
    salvarTela(*janela, QStringLiteral("lancamentos"));
    // The search leaves the order of the rows open, so the payable is located by its description
    // before it is checked and edited.
    ASSERT_TRUE(cdsLanc->Locate(QStringLiteral("DESCRICAO"), TVariant(QString::fromUtf8("Energia elétrica"))));
    // No number was typed in, so a value above zero has to come from the save.
    EXPECT_GT(cdsLanc->FieldByName(QStringLiteral("NUMERO")).AsInteger(), 0) << "numbered by the server";

    // The edit: the share and the attachment come back with the entry.
    comModal([&] { lancamentos->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormLancMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // The details are counted after their page is shown. One share and one attachment
                 // prove that both were stored with the entry and are read back with it.
                 form->PageControl->setCurrentWidget(form->TabCentrosCusto);
                 EXPECT_EQ(form->GetDmFinanceiro()->cdsCentroCusto->RecordCount(), 1);
                 form->PageControl->setCurrentWidget(form->TabAnexos);
                 EXPECT_EQ(form->GetDmFinanceiro()->FAnexo->cds->RecordCount(), 1);
                 form->PageControl->setCurrentIndex(0);
                 digitar(form->EditDocumento, QStringLiteral("NF 123"));
                 salvarTela(*form, QStringLiteral("lancamento-edicao"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The search is run again so that the document number is checked in a fresh list. The new
    // search may move the current row, hence the second Locate.
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    ASSERT_TRUE(cdsLanc->Locate(QStringLiteral("DESCRICAO"), TVariant(QString::fromUtf8("Energia elétrica"))));
    EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("DOCUMENTO")).AsString(), QStringLiteral("NF 123"));

    // The soft delete: the entry leaves the list and shows under "Excluído".
    const auto perguntaAntes = TFormBaseConsultaCadastro::PerguntaExclusao();
    TFormBaseConsultaCadastro::PerguntaExclusao() = [](QWidget *, const QString &) { return true; };
    // RecNo counts from 1 and the grid's rows from 0, so the current record's row is RecNo - 1.
    lancamentos->Grid->SelecionarRegistros({cdsLanc->RecNo() - 1});
    lancamentos->ActionExcluir->trigger();
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 1; }));
    EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QString::fromUtf8("Publicidade março"));
    // The same period is searched with the situation for deleted entries. Finding the payable
    // there shows that the deletion marked the entry and kept its data.
    lancamentos->ComboSituacao->setCurrentIndex(slExcluido);
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 1; }))
        << cdsLanc->RecordCount() << " " << lancamentos->ComboMovimento->currentText().toStdString() << " "
        << lancamentos->ComboData->currentText().toStdString() << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QString::fromUtf8("Energia elétrica"));
    salvarTela(*janela, QStringLiteral("lancamentos-excluidos"));
    TFormBaseConsultaCadastro::PerguntaExclusao() = perguntaAntes;

    // 6. An entry due on 31 January becomes six monthly instalments: "Mais parcelas >>", 5, "Gerar".
    const QDate janeiro(QDate::currentDate().year() + 1, 1, 31);
    comModal([&] { lancamentos->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormLancMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditDescricao, QStringLiteral("Aluguel do transmissor"));
                 const int mov = form->ComboMovimento->findText(QStringLiteral("Contas a Pagar"));
                 form->ComboMovimento->setCurrentIndex(mov);
                 emit form->ComboMovimento->activated(mov);
                 finEscolher(form->FrameConta->Combo, QStringLiteral("Banco do Brasil"));
                 form->EditVencimento->setDate(janeiro);
                 form->EditValor->setValue(1000);
                 // The boxes for further instalments are hidden until this button is pressed, so
                 // their visibility is checked before they are used.
                 form->ButtonMaisParcelas->click();
                 EXPECT_TRUE(form->GroupParcelasAdicionais->isVisible());
                 // Five is the number of further instalments. With the entry being typed they make
                 // the six that the search below expects.
                 form->FramePeriodicidade->EditQuantidade->setValue(5);
                 form->FramePeriodicidade->ButtonGerarParcelas->click();
                 QAbstractItemModel *parcelas = form->FramePeriodicidade->GridParcelasAdicionais->model();
                 ASSERT_EQ(parcelas->rowCount(), 5) << operador.mensagens.join(u'|').toStdString();
                 // The last day of February is worked out from the year, so the check holds in a
                 // leap year (29) as well as in others (28).
                 const QDate fevereiro(janeiro.year(), 2, QDate(janeiro.year(), 2, 1).daysInMonth());
                 EXPECT_EQ(parcelas->data(parcelas->index(0, 0)).toDate(), fevereiro);
                 // March goes back to the 31st, so the dates are counted from the first due date
                 // and not from the instalment before: a step from 28 February would have given 28
                 // March.
                 EXPECT_EQ(parcelas->data(parcelas->index(1, 0)).toDate(), QDate(janeiro.year(), 3, 31));
                 EXPECT_EQ(parcelas->data(parcelas->index(2, 0)).toDate(), QDate(janeiro.year(), 4, 30));
                 salvarTela(*form, QStringLiteral("lancamento-parcelas"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    lancamentos->ComboSituacao->setCurrentIndex(slEmAberto);
    lancamentos->EditInicio->setDate(janeiro);
    // Six months after 31 January is 31 July, which takes in the last instalment at the end of
    // June.
    lancamentos->EditFim->setDate(janeiro.addMonths(6));
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 6; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    // Six payables of 1000 and no receivable in the period make a negative balance of 6000.
    EXPECT_EQ(lancamentos->SaldoRodape(), TCurrency::parse(QStringLiteral("-6000")));
    salvarTela(*janela, QStringLiteral("lancamentos-parcelas"));

    // 7. The first is partially settled: 400 of 1000.
    ASSERT_TRUE(cdsLanc->Locate(QStringLiteral("VENCIMENTO"), TVariant(TDateTime::fromDate(janeiro))));
    lancamentos->AtualizarAcoesLancamento();
    ASSERT_TRUE(lancamentos->ActionLiquidacaoParcial->isEnabled());
    comModal([&] { lancamentos->ActionLiquidacaoParcial->trigger(); },
             [&](QWidget *w) {
                 auto *dialogo = qobject_cast<TFormLiquidacaoParcial *>(w);
                 ASSERT_NE(dialogo, nullptr) << w->metaObject()->className();
                 dialogo->EditValor->setValue(400);
                 salvarTela(*dialogo, QStringLiteral("liquidacao-parcial"));
                 dialogo->ButtonOK->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    lancamentos->ComboSituacao->setCurrentIndex(slTodas);
    lancamentos->ActionPesquisar->trigger();
    // The six instalments have become seven rows: the part paid is an entry of its own. All
    // situations are searched, as that part is settled and the rest still open.
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 7; }))
        << cdsLanc->RecordCount();
    // The part paid is told apart by "(pp)" after the description. It holds the 400 and a
    // settlement date, while the entry it came from keeps the other 600.
    ASSERT_TRUE(cdsLanc->Locate(QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Aluguel do transmissor (pp)"))));
    EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("VALOR")).AsCurrency(), TCurrency::parse(QStringLiteral("400")));
    EXPECT_FALSE(cdsLanc->FieldByName(QStringLiteral("LIQUIDADO")).IsNull());
    salvarTela(*janela, QStringLiteral("lancamentos-liquidacao-parcial"));

    // 8. The interest of the remainder paid ten days late, 2 % fine and 3 % a month.
    ASSERT_TRUE(
        cdsLanc->Locate(QStringLiteral("VENCIMENTO;DESCRICAO"),
                        {TVariant(TDateTime::fromDate(janeiro)), TVariant(QStringLiteral("Aluguel do transmissor"))}));
    comModal([&] { lancamentos->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormLancMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // 1000 less the 400 settled in step 7 leaves 600, the amount the interest is
                 // worked out on.
                 EXPECT_DOUBLE_EQ(form->EditValor->value(), 600);
                 comModal([&] { form->ButtonCalcularJuros->click(); },
                          [&](QWidget *j) {
                              auto *juros = qobject_cast<TFormJuros *>(j);
                              ASSERT_NE(juros, nullptr) << j->metaObject()->className();
                              juros->EditMulta->setValue(2);
                              juros->EditJuros->setValue(3);
                              // Ten days after the due date, which the label must show as the
                              // delay. The payment date is set after the two rates.
                              juros->EditPagamento->setDate(janeiro.addDays(10));
                              EXPECT_EQ(juros->LabelAtraso->text(), QStringLiteral("10 dia(s)"));
                              // The figure agrees with a fine of 2 % on 600, which is 12, plus 3 %
                              // a month taken as 0.1 % a day and compounded over ten days: 600 x
                              // 1.001^10 = 606.03. Together they make 618.03.
                              EXPECT_EQ(juros->Calculo().ValorFinal, TCurrency::parse(QStringLiteral("618.03")));
                              salvarTela(*juros, QStringLiteral("juros"));
                              juros->ButtonOK->click();
                          });
                 // The interest dialog is accepted but the entry's form is cancelled, so the
                 // calculation isn't saved and the instalment stays open at 600.
                 form->ButtonCancelar->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // 9. A second account, "Caixa", and a transfer of 250 into it, confirmed with "Sim".
    janela->ActionContas->trigger();
    // The screen is fetched again after each visit to the menu, and its data set with it, since
    // the pointers taken earlier belong to the screen that was current then.
    contas = telaAtual<TFormContaCon>(*janela);
    ASSERT_NE(contas, nullptr);
    comModal([&] { contas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditDescricao, QStringLiteral("Caixa"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    contas->ActionPesquisar->trigger();
    cdsContas = contas->DataSet();
    ASSERT_TRUE(processarAte([&] { return cdsContas->Active() && cdsContas->RecordCount() == 2; }));
    // The helper called next edits the current record, so the new account must be the located one.
    ASSERT_TRUE(cdsContas->Locate(QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Caixa"))));
    // Nothing else has to be typed in the account's form, hence the empty function.
    finDisponibilizar(*contas, [](TFormContaMan &) {});
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The account pickers hear of it from the server's change event.
    TQueryDataSet &contasLookup = *GetLookup().Obter<TDmContaEmpresaLookup>()->cdsContaLookup;
    // The transfer form offers accounts from lists like this one, so the step waits until both
    // accounts have arrived before it opens that form.
    EXPECT_TRUE(processarAte([&] { return contasLookup.Active() && contasLookup.RecordCount() == 2; }))
        << contasLookup.RecordCount();

    janela->ActionLancamentos->trigger();
    lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    cdsLanc = lancamentos->DataSet();
    // The answer is lined up before the form opens: a question containing these words gets a yes.
    // The question comes up inside the OK click, when the test itself can't step in.
    operador.respostasSim << QStringLiteral("Confirma transferência");
    comModal([&] { lancamentos->ActionTransferencia->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormTransferenciaEntreContas *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 finItem(form->cbContaOrigem, QStringLiteral("Banco do Brasil"));
                 finItem(form->cbContaDestino, QStringLiteral("Caixa"));
                 finItem(form->cbFormaDePagamento, QStringLiteral("Boleto"));
                 // The category isn't picked here. One category of the transfer type exists, from
                 // step 4, and the form must have chosen it by itself.
                 EXPECT_EQ(form->cbCategoria->currentText(), QStringLiteral("Transferências"))
                     << "the single transfer category";
                 form->EditValor->setValue(250);
                 salvarTela(*form, QStringLiteral("transferencia"));
                 form->ButtonOK->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // Exactly one question was answered, and its text must name the accounts in the right
    // direction, from the origin to the destination.
    ASSERT_EQ(operador.perguntasRespondidasSim.size(), 1);
    EXPECT_TRUE(operador.perguntasRespondidasSim.first().contains(
        QStringLiteral("da conta Banco do Brasil para a conta Caixa")))
        << operador.perguntasRespondidasSim.first().toStdString();
    lancamentos->ComboSituacao->setCurrentIndex(slLiquidados);
    // Choosing the settled situation also turns the date filter to the settlement date, so the
    // period of one day below means settled today.
    EXPECT_EQ(lancamentos->ComboData->currentText(), QStringLiteral("Liquidação"));
    // The category narrows the list to the transfer's two entries, so other settled entries, such
    // as the part paid in step 7, can't join in.
    finItem(lancamentos->ComboCateg, QStringLiteral("Transferências"));
    lancamentos->EditInicio->setDate(QDate::currentDate());
    lancamentos->EditFim->setDate(QDate::currentDate());
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    // A transfer is booked as a pair, 250 out of one account and 250 into the other, so the footer
    // comes to zero.
    EXPECT_EQ(lancamentos->SaldoRodape(), TCurrency()) << "the pair leaves the company's balance as it was";
    ASSERT_TRUE(cdsLanc->Locate(QStringLiteral("MOVIMENTO"), TVariant(QStringLiteral("D"))));
    EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("VALOR")).AsCurrency(), TCurrency::parse(QStringLiteral("250")));
    salvarTela(*janela, QStringLiteral("lancamentos-transferencia"));
    // The category filter goes back to its first item; left on transfers, it would hide the
    // receivables searched for in step 10.
    lancamentos->ComboCateg->setCurrentIndex(0);

    // 10. Slips and a booklet for two clients' receivables: the account gets its bank's data,
    // two persons are registered in "Pessoas", their receivables typed in, selected in the
    // consult and issued; the PDF's bar codes read back, and a second issue keeps the numbers.
    janela->ActionContas->trigger();
    contas = telaAtual<TFormContaCon>(*janela);
    ASSERT_NE(contas, nullptr);
    contas->ActionPesquisar->trigger();
    cdsContas = contas->DataSet();
    ASSERT_TRUE(processarAte([&] { return cdsContas->Active() && cdsContas->RecordCount() == 2; }));
    ASSERT_TRUE(cdsContas->Locate(QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Banco do Brasil"))));
    comModal([&] { contas->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // The bank's code comes back at the start of the bar codes (237, then the
                 // currency digit 9) and in the header of the return file, so these places have to
                 // change together.
                 digitar(form->EditCodigoBanco, QStringLiteral("237"));
                 digitar(form->EditAgencia, QStringLiteral("1234"));
                 digitar(form->EditConta, QStringLiteral("12345"));
                 digitar(form->EditDigito, QStringLiteral("6"));
                 digitar(form->EditCarteira, QStringLiteral("09"));
                 digitar(form->EditCodigoCedente, QStringLiteral("1234567"));
                 digitar(form->EditNomeCedente, QStringLiteral("Rádio Nova Ltda"));
                 // The account starts without registered billing, which is enough for printing
                 // slips. Step 11 switches it over, as the remittance needs it.
                 finItem(form->ComboTipoCobranca, QStringLiteral("Sem Registro"));
                 salvarTela(*form, QStringLiteral("conta-banco"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    janela->ActionCLiente->trigger();
    auto *pessoas = telaAtual<TFormClienteCon>(*janela);
    ASSERT_NE(pessoas, nullptr);
    // Both CNPJs carry valid check digits, so the person form accepts them. The names are used
    // again below to find the persons and to tell the two receivables apart.
    for (const auto &[nome, cnpj] :
         {std::pair{"Padaria Central", "11.222.333/0001-81"}, std::pair{"Farmácia Vida", "11.444.777/0001-61"}}) {
        comModal([&] { pessoas->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormClienteMan *>(w);
                     ASSERT_NE(form, nullptr) << w->metaObject()->className();
                     digitar(form->EditNomeFantasia, QString::fromUtf8(nome));
                     // The legal name is the trade name plus " Ltda". The entry form's lookup
                     // lists persons by it, so the choice made further down adds the same ending.
                     digitar(form->EditRazaoSocial, QString::fromUtf8(nome) + QStringLiteral(" Ltda"));
                     digitar(form->EditCnpjCpf, QString::fromLatin1(cnpj));
                     // The billing address the slip prints for the payer.
                     form->PageControl->setCurrentWidget(form->TabCobranca);
                     digitar(form->EditCepCobranca, QStringLiteral("80020-000"));
                     digitar(form->EditEnderecoCobranca, QStringLiteral("Rua XV de Novembro"));
                     digitar(form->EditNumeroCobranca, QStringLiteral("100"));
                     digitar(form->EditBairroCobranca, QStringLiteral("Centro"));
                     // On the first pass no city exists and one is registered from the lookup; on
                     // the second the list already offers it and it is picked. Both branches have
                     // to end with the city chosen, which the check after them makes sure of.
                     if (form->FrameCidadeCobranca->Combo->TextosDaLista().isEmpty())
                         // The first person's city is registered from its lookup's "..." > "Novo".
                         comModal([&] { form->FrameCidadeCobranca->ActionNovo->trigger(); },
                                  [&](QWidget *c) {
                                      auto *cidade = qobject_cast<TFormCidadeComercialMan *>(c);
                                      ASSERT_NE(cidade, nullptr) << c->metaObject()->className();
                                      digitar(cidade->EditNome, QStringLiteral("Vila Nova do Sul"));
                                      finItem(cidade->ComboUF, QStringLiteral("PR"));
                                      digitar(cidade->EditPais, QStringLiteral("Brasil"));
                                      cidade->ButtonOk->click();
                                  });
                     else
                         finCidade(form->FrameCidadeCobranca->Combo, QStringLiteral("Vila Nova do Sul"));
                     // Just the beginning is compared, so text that the lookup may show after the
                     // city's name doesn't matter.
                     EXPECT_TRUE(
                         form->FrameCidadeCobranca->Combo->currentText().startsWith(QStringLiteral("Vila Nova do Sul")))
                         << form->FrameCidadeCobranca->Combo->currentText().toStdString()
                         << operador.mensagens.join(u'|').toStdString();
                     form->PageControl->setCurrentIndex(0);
                     form->ButtonOk->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }

    janela->ActionLancamentos->trigger();
    lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    cdsLanc = lancamentos->DataSet();
    // Twenty days from now is a date of its own: the earlier entries fall due in ten days or from
    // 31 January of next year on. A search for this single day and open entries therefore finds
    // the two receivables and nothing else.
    const QDate vencimentoBoleto = QDate::currentDate().addDays(20);
    // The amounts differ so that later steps can tell the slips apart by value: 1500.00 for the
    // bakery and 820.50 for the pharmacy.
    for (const auto &[pessoa, valor] : {std::pair{"Padaria Central", 1500.0}, std::pair{"Farmácia Vida", 820.5}}) {
        comModal([&] { lancamentos->ActionNovo->trigger(); },
                 [&](QWidget *w) {
                     auto *form = qobject_cast<TFormLancMan *>(w);
                     ASSERT_NE(form, nullptr) << w->metaObject()->className();
                     digitar(form->EditDescricao, QStringLiteral("Anúncios ") + QString::fromUtf8(pessoa));
                     const int mov = form->ComboMovimento->findText(QStringLiteral("Contas a Receber"));
                     form->ComboMovimento->setCurrentIndex(mov);
                     emit form->ComboMovimento->activated(mov);
                     finEscolher(form->FramePessoa->Combo, QString::fromUtf8(pessoa) + QStringLiteral(" Ltda"));
                     finEscolher(form->FrameConta->Combo, QStringLiteral("Banco do Brasil"));
                     form->EditVencimento->setDate(vencimentoBoleto);
                     form->EditValor->setValue(valor);
                     form->ButtonOk->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }
    lancamentos->ComboSituacao->setCurrentIndex(slEmAberto);
    // The date filter still stands on the settlement date from step 9. These entries are open and
    // have none, so it is turned back to the due date.
    lancamentos->ComboData->setCurrentIndex(lancamentos->ComboData->findText(QStringLiteral("Vencimento")));
    lancamentos->EditInicio->setDate(vencimentoBoleto);
    lancamentos->EditFim->setDate(vencimentoBoleto);
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    lancamentos->AtualizarAcoesLancamento();
    ASSERT_TRUE(lancamentos->ActionEmitirBoletos->isEnabled());
    ASSERT_TRUE(lancamentos->ActionEmitirCarnes->isEnabled());
    // Reading the bar codes needs two outside programs. Where either is missing, that part is
    // skipped and the rest of the journey still runs.
    const bool leitores = !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
                          && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
    // Issues the two receivables through the given action, saves a picture and a PDF of the
    // preview and returns the PDF's path. Slips and booklet both go through it, so they are made
    // from the same selection and can be compared.
    const auto emitir = [&](QAction *acao, const QString &nome) {
        // The rows are selected afresh for each issue, and the count is checked, as a document
        // made from a single row would still open a preview.
        lancamentos->Grid->SelecionarRegistros({0, 1});
        EXPECT_EQ(lancamentos->Grid->SelectedRecords().size(), 2u) << lancamentos->Grid->Controller().Records().size();
        const QString pdf = pasta.filePath(nome + QStringLiteral(".pdf"));
        comModal([&] { acao->trigger(); },
                 [&](QWidget *w) {
                     auto *previa = w->findChild<TReportPreview *>();
                     ASSERT_NE(previa, nullptr)
                         << w->metaObject()->className() << " " << operador.mensagens.join(u'|').toStdString();
                     salvarTela(*w, nome);
                     QString erro;
                     // The PDF is written while the preview is open. It is kept in the test's
                     // folder because its codes are read much later, after the remittance.
                     EXPECT_TRUE(previa->exportTo(pdf, &erro)) << erro.toStdString();
                     w->close();
                 });
        EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        return pdf;
    };
    const QString pdfBoletos = emitir(lancamentos->ActionEmitirBoletos, QStringLiteral("boletos"));
    // The numbers given by the first issue, kept by entry key. They don't depend on the order of
    // the rows, which may differ after the next search.
    QMap<QString, qint64> numeros;
    // After the issue the list itself must show a slip number and the time of printing, without a
    // new search.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next()) {
        EXPECT_FALSE(cdsLanc->FieldByName(QStringLiteral("NUMERO_BOLETO")).IsNull());
        EXPECT_FALSE(cdsLanc->FieldByName(QStringLiteral("BOLETO_IMPRESSO_EM")).IsNull());
        numeros.insert(cdsLanc->FieldByName(QStringLiteral("CODIGO")).AsString(),
                       cdsLanc->FieldByName(QStringLiteral("NUMERO_BOLETO")).AsInteger());
    }
    EXPECT_EQ(cdsLanc->ChangeCount(), 0) << "the slip numbers are stored";
    const QString pdfCarne = emitir(lancamentos->ActionEmitirCarnes, QStringLiteral("carne"));
    // The list is read again from the server, so the comparison with the kept numbers covers what
    // is stored and not what the screen still holds.
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("NUMERO_BOLETO")).AsInteger(),
                  numeros.value(cdsLanc->FieldByName(QStringLiteral("CODIGO")).AsString()))
            << "a second issue keeps each slip's number";
    salvarTela(*janela, QStringLiteral("lancamentos-boletos"));

    // 11. The remittance of the two receivables: the account turns to registered billing, the
    // consult's "Gerar Remessa" search lists them, "Gerar Remessa" asks with protest, fine and
    // interest, the file is saved under the bank's name and the entries show as sent.
    janela->ActionContas->trigger();
    contas = telaAtual<TFormContaCon>(*janela);
    ASSERT_NE(contas, nullptr);
    contas->ActionPesquisar->trigger();
    cdsContas = contas->DataSet();
    ASSERT_TRUE(processarAte([&] { return cdsContas->Active() && cdsContas->RecordCount() == 2; }));
    ASSERT_TRUE(cdsContas->Locate(QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Banco do Brasil"))));
    comModal([&] { contas->ActionEditar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 // The remittance carries slips with registered billing, so the account is
                 // switched before its entries are searched for.
                 finItem(form->ComboTipoCobranca, QStringLiteral("Com Registro"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The consult's tab closed and opened afresh, with its lists as they are now.
    janela->ActionLancamentos->trigger();
    // Triggering the action brings the open tab to the front, which makes its index the current
    // one, and that tab is closed. The next trigger builds a new screen, and the pointers to the
    // old one are replaced below before they are used again.
    ASSERT_TRUE(janela->FecharAba(janela->PageControl->currentIndex()));
    janela->ActionLancamentos->trigger();
    lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    cdsLanc = lancamentos->DataSet();
    // The account list of the new screen may fill later, so the step waits for the account. Its
    // index must be above 0, so a match on the first item doesn't count.
    ASSERT_TRUE(processarAte([&] { return lancamentos->ComboConta->findText(QStringLiteral("Banco do Brasil")) > 0; }));
    finItem(lancamentos->ComboConta, QStringLiteral("Banco do Brasil"));
    lancamentos->ComboSituacao->setCurrentIndex(slGerarRemessa);
    lancamentos->ComboData->setCurrentIndex(lancamentos->ComboData->findText(QStringLiteral("Vencimento")));
    lancamentos->EditInicio->setDate(vencimentoBoleto);
    lancamentos->EditFim->setDate(vencimentoBoleto);
    lancamentos->ActionPesquisar->trigger();
    // Both receivables qualify: they have slips, belong to this account and haven't been sent yet.
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }))
        << cdsLanc->RecordCount() << " " << lancamentos->ComboConta->currentText().toStdString() << " "
        << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("lancamentos-gerar-remessa"));
    // The day and month go into the name: on 5 March it is "CB0503A1.REM". The date is worked out
    // here in the same way as the program's suggestion, which is compared with it below.
    const QString nomeRemessa = QStringLiteral("CB%1A1.REM").arg(QDate::currentDate().toString(QStringLiteral("ddMM")));
    const QString arquivoRemessa = pasta.filePath(nomeRemessa); // the suggested name, in the chosen folder
    operador.respostasSim << QStringLiteral("A remessa será gerada");
    QString sugerido;
    // One trigger brings up a question, the save dialog and a message in turn. The operator deals
    // with the question and the message; this timer looks for the file dialog while the trigger is
    // still running.
    QTimer salvar;
    QObject::connect(&salvar, &QTimer::timeout, [&] {
        auto *dialogo = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The timer fires again and again, also before the dialog is up. A suggestion already
        // taken marks the dialog as dealt with, so it is handled once.
        if (!dialogo || !dialogo->isVisible() || !sugerido.isEmpty())
            return;
        // The suggested name is read before the folder and file are set, since after that the
        // dialog would return the test's own choice.
        sugerido = dialogo->selectedFiles().value(0);
        salvarTela(*dialogo, QStringLiteral("remessa-salvar"));
        dialogo->setDirectory(pasta.path());
        dialogo->selectFile(QFileInfo(arquivoRemessa).fileName());
        // accept is protected in QFileDialog and public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own checks still run.
        static_cast<QDialog *>(dialogo)->accept(); // "Salvar"
    });
    salvar.start(50);
    // This call returns after the question, the dialog and the message are over. The timer has to
    // be running before it and is stopped after it.
    lancamentos->ActionGerarRemessa->trigger(); // the question, the save dialog, the message
    salvar.stop();
    EXPECT_TRUE(sugerido.endsWith(nomeRemessa)) << sugerido.toStdString();
    ASSERT_FALSE(operador.perguntasRespondidasSim.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The whole text is compared: the number of titles must be the two found by the search, and
    // protest, fine and interest show their values when nothing has been set.
    EXPECT_EQ(operador.perguntasRespondidasSim.last(),
              QStringLiteral("A remessa será gerada com 2 título(s) usando a configuração abaixo. Confirma?\r\n\r\n"
                             " - Protesto Automático: Desativado\r\n - Multa por Atraso: 0,00%\r\n"
                             " - Juros ao Mês: 0,00%"));
    EXPECT_EQ(operador.mensagens,
              QStringList{QStringLiteral("Remessa gerada com sucesso!\nEnvie o arquivo para o banco.")});
    // The success message was expected, so the list is emptied; otherwise the checks for no
    // messages further down would fail on it.
    operador.mensagens.clear();
    QFile remessa(arquivoRemessa);
    ASSERT_TRUE(remessa.open(QIODevice::ReadOnly))
        << arquivoRemessa.toStdString() << " " << QDir(pasta.path()).entryList(QDir::Files).join(u' ').toStdString();
    // Each of the four records ends in CR LF, so splitting at the line feed gives five pieces, the
    // last one empty.
    const QList<QByteArray> registros = remessa.readAll().split('\n');
    ASSERT_EQ(registros.size(), 5); // header, two details, trailer, and nothing after the last CR LF
    EXPECT_TRUE(registros[0].startsWith("01REMESSA01COBRANCA")) << registros[0].toStdString();
    EXPECT_EQ(registros[0].mid(110, 7), QByteArray("0000001"));
    // A record has 400 characters; the carriage return left by the split makes it 401. The empty
    // fifth piece isn't measured.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(registros[i].size(), 401) << i;
    // The rows on the screen must already carry the date sent, before the search is run again.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_FALSE(cdsLanc->FieldByName(QStringLiteral("ENVIADO_BANCO")).IsNull());
    // Searching the same filter again must find nothing, so a second remittance can't pick the two
    // entries up by accident. They are still open and show under that situation next.
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 0; }))
        << "sent entries leave the \"Gerar Remessa\" search";
    lancamentos->ComboSituacao->setCurrentIndex(slEmAberto);
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    salvarTela(*janela, QStringLiteral("lancamentos-remessa-enviada"));
    if (leitores) {
        QTemporaryDir paginas;
        // The PDFs come from step 10, before the account was switched to registered billing.
        const QStringList boletos = finCodigosLidos(pdfBoletos, paginas.path() + QStringLiteral("/b"));
        const QStringList carne = finCodigosLidos(pdfCarne, paginas.path() + QStringLiteral("/c"));
        ASSERT_EQ(boletos.size(), 2) << boletos.join(u' ').toStdString();
        for (const QString &codigo : boletos) {
            // A slip's bar code has 44 digits and starts with the bank's code and the currency
            // digit, here 237 and 9.
            EXPECT_EQ(codigo.size(), 44) << codigo.toStdString();
            EXPECT_TRUE(codigo.startsWith(QStringLiteral("2379"))) << codigo.toStdString();
        }
        // Sorted copies are compared, because the booklet may place the slips in another order.
        // Equal codes mean that the number, due date and amount printed in them agree too.
        QStringList a = boletos, b = carne;
        a.sort();
        b.sort();
        EXPECT_EQ(a, b) << "the booklet prints the same slips";
    }

    // The bank answers with its return file (bank 237, built field by field from the bank's
    // layout): the first slip confirmed and the second rejected, then both paid, the first above
    // and the second below its value. "Processar Retorno" applies it and shows the log.
    QString b1500, b820;
    // The conditional yields one of the two variables itself, so the slip number is assigned to
    // the one that fits the row's amount: 1500.00 goes to b1500 and the other row, 820.50, to
    // b820.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        (cdsLanc->FieldByName(QStringLiteral("VALOR")).AsCurrency() == TCurrency::fromInt(1500) ? b1500 : b820) =
            cdsLanc->FieldByName(QStringLiteral("NUMERO_BOLETO")).AsString();
    // Both numbers must be there before the file is built. An empty one would give a record that
    // points to no slip.
    ASSERT_FALSE(b1500.isEmpty());
    ASSERT_FALSE(b820.isEmpty());
    // Builds one record of 400 blanks and writes the given texts over them. Positions count from 1
    // as in the bank's layout, so the text goes to pos - 1. As many characters are replaced as are
    // written, so the length stays 400 as long as a text fits.
    const auto linha = [](std::initializer_list<std::pair<int, QString>> campos) {
        QString l(400, u' ');
        for (const auto &[pos, texto] : campos)
            l.replace(pos - 1, texto.size(), texto);
        return l;
    };
    // One detail record for a slip. At position 71 the number is padded to 11 digits and followed
    // by a 1, so slip 5 becomes "000000000051"; the same text is expected in NUMERO_BANCO at the
    // end. Position 254 holds the amount paid in cents, and 296 the date 12 April 2026 that the
    // settled entries must show.
    const auto detalhe = [&](const QString &boleto, const char *ocorrencia, const char *pago) {
        return linha({{1, QStringLiteral("1")},
                      {38, boleto},
                      {71, boleto.rightJustified(11, u'0') + u'1'},
                      {107, QStringLiteral("09")},
                      {109, QString::fromLatin1(ocorrencia)},
                      {111, QStringLiteral("110426")},
                      {254, QString::fromLatin1(pago)},
                      {296, QStringLiteral("120426")}});
    };
    const QString arquivoRetorno = pasta.filePath(QStringLiteral("CB1204.RET"));
    {
        // The block closes the file before the action opens it.
        QFile f(arquivoRetorno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Header, four details and trailer make the six records counted in "000006". The
        // confirmation and the rejection carry no amount; the payments are 151000 and 80000 in
        // cents, that is 1510.00 and 800.00.
        f.write((QStringList{linha({{1, QStringLiteral("02RETORNO01COBRANCA")}, {77, QStringLiteral("237")}}),
                             detalhe(b1500, "02", "0000000000000"), detalhe(b820, "03", "0000000000000"),
                             detalhe(b1500, "06", "0000000151000"), detalhe(b820, "06", "0000000080000"),
                             linha({{1, QStringLiteral("9")}, {395, QStringLiteral("000006")}})}
                     .join(QStringLiteral("\r\n"))
                 + QStringLiteral("\r\n"))
                    .toLatin1());
    }
    QStringList logRetorno;
    // The log form's display is replaced for this step: the form is shown, read and closed here,
    // so the action doesn't wait for a user. Its lines are copied out because the form is the
    // action's own and may be gone afterwards.
    TFormLogResultado::SetExibir([&](TFormLogResultado &form) {
        form.show();
        processarAte([&] { return form.isVisible(); });
        salvarTela(form, QStringLiteral("retorno-log"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Processamento de Retorno"));
        logRetorno = form.MemoResultado->toPlainText().split(u'\n');
        form.ButtonFechar->click();
    });
    // All situations are chosen beforehand, as the action repeats the search at its end and the
    // entries are settled by then; a search for open ones would no longer list them.
    lancamentos->ComboSituacao->setCurrentIndex(slTodas);
    comModal([&] { lancamentos->ActionProcessarRetorno->trigger(); },
             [&](QWidget *w) {
                 auto *dialogo = qobject_cast<QFileDialog *>(w);
                 ASSERT_NE(dialogo, nullptr) << w->metaObject()->className();
                 salvarTela(*w, QStringLiteral("retorno-arquivo"));
                 // The file's name typed and "Abrir" pressed: the dialog's own accept checks it.
                 auto *nome = dialogo->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                 ASSERT_NE(nome, nullptr);
                 nome->setText(arquivoRetorno);
                 // accept is protected in QFileDialog, so it is called by name through the
                 // meta-object. The file must exist, as the dialog checks it.
                 QMetaObject::invokeMethod(dialogo, "accept");
             });
    // The replacement captures local variables by reference, so it is taken out as soon as the
    // action is done.
    TFormLogResultado::SetExibir({});
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    // The totals follow from the four details: one rejection, two payments and one confirmation.
    // The rejected slip is paid later in the same file, so it counts in two of them.
    for (const char *esperada : {"1 título rejeitado.", "2 títulos liquidados.", "1 entrada confirmada."})
        EXPECT_TRUE(logRetorno.contains(QString::fromUtf8(esperada))) << logRetorno.join(u'\n').toStdString();
    // 1510.00 was paid on 1500.00, so the log must speak of 10.00 more. The line is matched by its
    // start and its end, leaving the text between them open.
    EXPECT_TRUE(std::any_of(logRetorno.begin(), logRetorno.end(), [&](const QString &l) {
        return l.startsWith(QStringLiteral("Boleto ") + b1500)
               && l.endsWith(QString::fromUtf8("Liquidado, com acréscimo de R$ 10,00;"));
    })) << logRetorno.join(u'\n').toStdString();
    // 800.00 was paid on 820.50, which the log reports as a discount of 20.50.
    EXPECT_TRUE(std::any_of(logRetorno.begin(), logRetorno.end(), [&](const QString &l) {
        return l.startsWith(QStringLiteral("Boleto ") + b820)
               && l.endsWith(QString::fromUtf8("Liquidado, com desconto de R$ 20,50;"));
    })) << logRetorno.join(u'\n').toStdString();
    // The file read is found again with ".processado" added to its name, which shows that it has
    // been dealt with.
    EXPECT_TRUE(QFile::exists(arquivoRetorno + QStringLiteral(".processado")));
    // The consult, searched again by the action, shows both settled with the difference booked.
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 2; }));
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next()) {
        const QString boleto = cdsLanc->FieldByName(QStringLiteral("NUMERO_BOLETO")).AsString();
        EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("LIQUIDADO")).AsDateTime().date(), QDate(2026, 4, 12));
        // The final value is the amount the bank reports as paid, while the difference goes to a
        // field of its own: 10.00 to ACRESCIMO or 20.50 to DESCONTO.
        EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("VALORFINAL")).AsCurrency(),
                  TCurrency::parse(boleto == b1500 ? QStringLiteral("1510.00") : QStringLiteral("800.00")));
        EXPECT_EQ(cdsLanc->FieldByName(boleto == b1500 ? QStringLiteral("ACRESCIMO") : QStringLiteral("DESCONTO"))
                      .AsCurrency(),
                  TCurrency::parse(boleto == b1500 ? QStringLiteral("10.00") : QStringLiteral("20.50")));
    }
    // The row is looked up by its slip number, given as an integer, and must hold the bank's
    // number in the form sent in the return file: 11 digits and the final 1.
    EXPECT_EQ(
        cdsLanc->Lookup(QStringLiteral("NUMERO_BOLETO"), {TVariant(b1500.toInt())}, QStringLiteral("NUMERO_BANCO"))
            .toString(),
        b1500.rightJustified(11, u'0') + u'1');
    salvarTela(*janela, QStringLiteral("lancamentos-retorno"));
    janela->close();
}

// A client's three overdue instalments renegotiated into four from the finance side: the
// entries consult's "Em atraso" lists them, "Abrir Contrato" opens their contract, whose
// "Renegociar" makes the new series, and the consult shows the four and, under "Excluído",
// the three. The client, the contract and its instalments are kept through their data modules
// as the commercial screens keep them.
TEST(FinanceiroJourney, AClientsThreeOverdueEntriesAreRenegotiatedIntoFourFromTheEntriesConsult)
{
    definirPastaTelas(QStringLiteral("financeiro-renegociacao"));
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

    const QDate hoje = QDate::currentDate();
    // Counting from 75 days ago in steps of a month, the third instalment fell due 13 to 16 days
    // ago, depending on the lengths of the months. All three are thus overdue on any day the test
    // runs.
    const QDate primeiro = hoje.addDays(-75);
    QString contratoId;
    {
        TCadastrosContrato c;
        criarCadastrosContrato(c, QStringLiteral("Manhã Nova"), QTime(6, 0), QTime(9, 0));
        // Links the company to the category for its contract entries before the contract is saved.
        // Both company fields get the same key, since the company makes its own category available
        // to itself.
        TDmEmpresaCategoria faturamento;
        faturamento.OpenLookups();
        TQueryDataSet &f = *faturamento.cdsEmpresaCategoria;
        f.Append();
        for (const char *campo : {"EMPRESA_ID", "EMPRESA_DISPONIVEL_ID"})
            f.FieldByName(QString::fromLatin1(campo)).SetAsString(GetParamManager().CompanyID());
        f.FieldByName(QStringLiteral("CATEGORIA_ID")).SetAsString(QStringLiteral("{CATEGORIA-PUBLICIDADE}"));
        f.Post();
        ASSERT_EQ(faturamento.ApplyUpdates(0), 0);
        TContratoDM contrato;
        contrato.cdsContratos->Open();
        contrato.cdsContratos->Append();
        contrato.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).SetAsString(c.Cliente);
        contrato.cdsContratos->FieldByName(QStringLiteral("VENDEDOR")).SetAsString(c.Contato);
        contrato.cdsContratos->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(primeiro));
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(primeiro));
        contrato.cdsContratos->FieldByName(QStringLiteral("DATAF")).SetAsDateTime(TDateTime::fromDate(hoje));
        // The detail sets are fetched for the appended contract before the product and the
        // instalments are added to them.
        contrato.cdsContratos->FetchDetails();
        contrato.CarregarVencimentos();
        TQueryDataSet &p = *contrato.cdsContratosProdutos;
        p.Append();
        p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(c.Tabela);
        p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(c.Produto);
        p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        // Three units at 100 make 300, split into three instalments of 100. The total must still
        // be 300 after the renegotiation.
        p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).SetAsInteger(3);
        p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        p.Post();
        TQueryDataSet &v = contrato.cdsLanc();
        // addMonths keeps the day of the month where it can and otherwise takes the month's last
        // day.
        for (int i = 0; i < 3; ++i) {
            v.Append();
            v.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(primeiro.addMonths(i)));
            v.FieldByName(QStringLiteral("VALORBRUTO")).SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
            v.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
            v.Post();
        }
        contrato.cdsContratos->Post();
        ASSERT_EQ(contrato.Gravar(), 0) << contrato.cdsContratos->ReconcileMessage.toStdString()
                                        << v.ReconcileMessage.toStdString();
        // The contract's key is kept to show later that the new instalments belong to the same
        // contract.
        contratoId = contrato.cdsContratos->FieldByName(QStringLiteral("ID")).AsString();
    }

    // The overdue entries in "Lançamentos", then their contract.
    janela->ActionLancamentos->trigger();
    auto *lancamentos = telaAtual<TFormLancamentosCon>(*janela);
    ASSERT_NE(lancamentos, nullptr);
    TQueryDataSet *cdsLanc = lancamentos->DataSet();
    // The screen's first showing applies its default filter (the current month); the user types
    // hers after it.
    ASSERT_TRUE(processarAte([&] { return lancamentos->EditInicio->Data() == QDate(hoje.year(), hoje.month(), 1); }));
    lancamentos->ComboSituacao->setCurrentIndex(slEmAtraso);
    // The period starts a day before the first due date and runs three months past today, so it
    // holds the old instalments and has room for the new ones.
    lancamentos->EditInicio->setDate(primeiro.addDays(-1));
    lancamentos->EditFim->setDate(hoje.addMonths(3));
    lancamentos->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 3; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(lancamentos->SaldoRodape(), TCurrency::parse(QStringLiteral("300")));
    salvarTela(*janela, QStringLiteral("em-atraso"));
    lancamentos->AtualizarAcoesLancamento();
    // The action opens the contract of the current entry, so its enabled state is refreshed after
    // the search, when a row is there to judge.
    ASSERT_TRUE(lancamentos->ActionAbrirContrato->isEnabled());
    comModal([&] { lancamentos->ActionAbrirContrato->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormContratoMan *>(w);
                 ASSERT_NE(form, nullptr)
                     << w->metaObject()->className() << operador.mensagens.join(u'|').toStdString();
                 form->PageControl->setCurrentWidget(form->TabVencimentos);
                 // Pending events are worked off so that the page just shown can fill its grid
                 // before the rows are counted.
                 QCoreApplication::processEvents();
                 ASSERT_EQ(form->GridVencimentos->model()->rowCount(), 3);
                 // The renegotiation takes the selected instalments, so all three are marked; the
                 // ones it replaces are expected among the deleted entries at the end.
                 form->GridVencimentos->selectAll();
                 comModal([&] { form->ActionRenegociar->trigger(); },
                          [&](QWidget *d) {
                              auto *r = qobject_cast<TFormRenegociacaoMan *>(d);
                              ASSERT_NE(r, nullptr) << d->metaObject()->className();
                              // Here the number is that of the whole new series, four, as the
                              // generated rows below confirm. In the entry form the same frame
                              // counts instalments in addition to the one being typed.
                              r->FramePeriodicidade->EditQuantidade->setValue(4);
                              r->FramePeriodicidade->ButtonGerarParcelas->click();
                              EXPECT_EQ(r->FramePeriodicidade->GridParcelasAdicionais->model()->rowCount(), 4)
                                  << operador.mensagens.join(u'|').toStdString();
                              salvarTela(*r, QStringLiteral("renegociacao"));
                              r->ButtonOK->click();
                          });
                 // The grid changes from three rows to four while the contract is still open: the
                 // new series has taken the place of the old one.
                 EXPECT_EQ(form->GridVencimentos->model()->rowCount(), 4)
                     << operador.mensagens.join(u'|').toStdString();
                 salvarTela(*form, QStringLiteral("contrato-renegociado"));
                 // OK on the contract saves the exchange. The entries list is checked after that
                 // through searches of its own.
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // Read again on the contract form's close: two of the four new ones are overdue already.
    lancamentos->ComboSituacao->setCurrentIndex(slEmAberto);
    lancamentos->ActionPesquisar->trigger();
    // Open entries include overdue ones, so the whole new series is found here, whatever its due
    // dates.
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 4; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    // The debt is the same 300, now spread over four entries instead of three.
    EXPECT_EQ(lancamentos->SaldoRodape(), TCurrency::parse(QStringLiteral("300")));
    // Each new entry must point to the contract and carry the remark that tells where it came
    // from.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next()) {
        EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("CONTRATO")).AsString(), contratoId);
        EXPECT_EQ(cdsLanc->FieldByName(QStringLiteral("OBSERVACOES")).AsString(),
                  QStringLiteral("Esse lançamento foi incluído devido a renegociação."));
    }
    salvarTela(*janela, QStringLiteral("renegociados"));
    lancamentos->ComboSituacao->setCurrentIndex(slExcluido);
    lancamentos->ActionPesquisar->trigger();
    // The three old instalments are kept as deleted entries and not removed, so the history of the
    // debt can still be read.
    ASSERT_TRUE(processarAte([&] { return cdsLanc->Active() && cdsLanc->RecordCount() == 3; }))
        << cdsLanc->RecordCount() << operador.mensagens.join(u'|').toStdString();
    // The remark is compared by its beginning, because more text may follow the sentence.
    for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next())
        EXPECT_TRUE(cdsLanc->FieldByName(QStringLiteral("OBSERVACOES"))
                        .AsString()
                        .startsWith(QStringLiteral("Esse lançamento foi excluído devido a renegociação.")));
    salvarTela(*janela, QStringLiteral("renegociados-excluidos"));

    janela->close();
}
