// The title form's "Horários" page and the time generator, as their user works
// them offscreen: the generator dialog's times and its refusals, its times
// joining the quick fill's fixed list, and the forecast of the title's
// scheduled insertions reopened whenever the page shows.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "ComercialTelasFixture.h"

#include "comercial/ComercialArea.h"
#include "comercial/ComercialModulos.h"
#include "comercial/ContratoData.h"
#include "comercial/GerarHorariosForm.h"
#include "comercial/MaterialData.h"
#include "comercial/MaterialForms.h"
#include "comercial/ProgTituloForms.h"
#include "comercial/ServicoComercial.h"
#include "comercial/TituloGrade.h"
#include "comercial/TituloMateriais.h"
#include "comercial/TituloPreencherGrades.h"

#include "data/Field.h"
#include "data/QueryDataSet.h"

#include "core/Autorizacao.h"
#include "core/DmEmpresa.h"
#include "core/ModuleManager.h"
#include "core/DmUsuario.h"
#include "core/LookupData.h"
#include "core/NotificationService.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include "ui/controles/EditData.h"
#include "ui/forms/BaseEditForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QToolButton>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

// Renders the widget to an image in the build folder. The result of the save is not checked, so a
// missing image does not fail a test.
void horariosScreenshot(QWidget &w, const QString &nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(nome));
}

QStringList horariosTextos(const std::vector<int> &minutos)
{
    QStringList r;
    for (int m : minutos)
        r << TextoHorarioMinutos(m);
    return r;
}

// Works the generator's controls: inicio and fim are combo indices, which equal the hours. Boxes
// are ticked but not cleared, so calling it again on the same frame adds to what is marked.
void horariosMarcar(TFrameGeradorHorarios &f, int inicio, int fim, std::initializer_list<int> caixas,
                    const QString &livre = {})
{
    f.ComboHoraInicio->setCurrentIndex(inicio);
    f.ComboHoraFim->setCurrentIndex(fim);
    for (int i : caixas)
        f.ChecksMinutos.at(std::size_t(i))->setChecked(true);
    // A null text leaves the free minute off, while an empty one ticks it with nothing typed. That
    // difference is why isNull() is used: the empty entry is one of the refusals under test.
    if (!livre.isNull()) {
        f.CheckMinutoLivre->setChecked(true);
        f.EditMinutoLivre->setText(livre);
    }
}

} // namespace

TEST(GeradorHorariosForm, GeneratesTheTickedMinutesOfEveryHourInOrder)
{
    struct Caso
    {
        int inicio, fim;
        std::initializer_list<int> caixas; // 0 = hh:00, 1 = hh:15, 2 = hh:20, 3 =
            // hh:30, 4 = hh:40, 5 = hh:45
        QString livre;
        QStringList esperado;
    };
    // Minutes come out in box order with the free one last, each over all hours. Boxes 15, 20 and
    // 40 with free minute 0 therefore end in 06:00: the list is not sorted at this stage.
    const Caso casos[] = {
        {8, 10, {0, 3}, QString(), {"08:00", "09:00", "10:00", "08:30", "09:30", "10:30"}},
        {22, 23, {5}, QStringLiteral("7"), {"22:45", "23:45", "22:07", "23:07"}},
        {6, 6, {1, 2, 4}, QStringLiteral("0"), {"06:15", "06:20", "06:40", "06:00"}},
        {10, 8, {0}, QString(), {}}, // the end before the start: nothing
    };
    for (const Caso &c : casos) {
        TFormGeradorHorarios d;
        horariosMarcar(*d.Frame, c.inicio, c.fim, c.caixas, c.livre);
        // Called directly, without showing the dialog: the times are read and the result set in
        // one step.
        d.ActionOKExecute();
        EXPECT_EQ(d.result(), mrOk);
        EXPECT_EQ(horariosTextos(d.Horarios()), c.esperado) << c.inicio << "-" << c.fim;
    }
}

TEST(GeradorHorariosForm, RefusesAFreeMinuteOutsideAnHourAndStaysOpen)
{
    for (const QString &livre :
         {QStringLiteral("60"), QStringLiteral("ab"), QStringLiteral(""), QStringLiteral("-1")}) {
        TFrameGeradorHorarios f;
        horariosMarcar(f, 8, 9, {0}, livre);
        try {
            f.Horarios();
            ADD_FAILURE() << "accepted " << livre.toStdString();
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Valor inválido. Deve ser entre 0 e 59."));
        }
        // Nothing was generated from the refused read.
        f.CheckMinutoLivre->setChecked(false);
        // The minute-0 box is still ticked, so the frame works again as soon as the free minute is
        // off, with nothing left of the refused text.
        EXPECT_EQ(horariosTextos(f.Horarios()), (QStringList{"08:00", "09:00"}));
    }
    // The dialog keeps itself open on the refusal, shown on the minute editor.
    TFormGeradorHorarios d;
    horariosMarcar(*d.Frame, 8, 9, {}, QStringLiteral("75"));
    d.show();
    QString mensagem;
    const QObject *controle = nullptr;
    // The click's exception is delivered to the screen's handler, not to this function, so a
    // recording one is installed. The former handler is kept and put back right after the click,
    // before any check.
    TTratadorExcecaoDaTela anterior = SetTratadorExcecaoDaTela([&](const std::exception &e) {
        // The message and the offending control are available on EValidationError alone, hence the
        // cast; another exception would leave both variables empty and fail the checks.
        if (const auto *v = dynamic_cast<const EValidationError *>(&e)) {
            mensagem = v->message();
            controle = v->control();
        }
    });
    d.ButtonOK->click();
    SetTratadorExcecaoDaTela(anterior);
    EXPECT_EQ(mensagem, QStringLiteral("Valor inválido. Deve ser entre 0 e 59."));
    // The error carries the editor it refers to, so the user can be taken to the field that must
    // change.
    EXPECT_EQ(controle, d.Frame->EditMinutoLivre);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), mrOk);
}

TEST(GeradorHorariosForm, TheListGrowsWithoutDuplicatesUntilCleared)
{
    TFrameGeradorHorarios f;
    horariosMarcar(f, 8, 9, {0});
    // The result is ignored on purpose: reading already stores 08:00 and 09:00 in the frame, and
    // the next read must not repeat them.
    f.Horarios();
    // Widening to 10:00 and ticking the half hour adds four times to the two already held, giving
    // six.
    f.ComboHoraFim->setCurrentIndex(10);
    f.ChecksMinutos[3]->setChecked(true);
    EXPECT_EQ(horariosTextos(f.Horarios()), (QStringList{"08:00", "09:00", "10:00", "08:30", "09:30", "10:30"}));
    // Clears the accumulated list along with the boxes and the free minute; unticking alone would
    // leave the earlier times for the next read.
    f.LimparControles();
    for (QCheckBox *c : f.ChecksMinutos)
        EXPECT_FALSE(c->isChecked());
    EXPECT_FALSE(f.CheckMinutoLivre->isChecked());
    EXPECT_TRUE(f.EditMinutoLivre->text().isEmpty());
    EXPECT_TRUE(f.Horarios().empty());
}

// Gives each test a fresh server with one contract, two titles, one material and three insertions,
// and links the process-wide services to it. SetUp fills the database before signing in, and
// TearDown undoes each link so that nothing points to a server that is gone.
class TituloHorariosForm : public ::testing::Test
{
protected:
    // Done once for the whole suite, since it registers the area and does not depend on any
    // server.
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        // Lookups loaded under an earlier test would describe another server's rows, so they are
        // dropped before this one is filled.
        GetLookup().Clear();
        servidor = std::make_unique<TServidorDeTeste>();
        // Texts go through UTF-8 because several literals contain accents; changing values are
        // passed as parameters.
        const auto sql = [&](const char *texto, const QVariantList &v = {}) {
            servidor->Executar(QString::fromUtf8(texto), v);
        };
        // The contract's client. The seller inserted next is a row of the same table without the
        // client mark, and its contact {CT} is what the contract names as seller.
        sql("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, "
            "CLIENTE, CADASTRADO_EM)"
            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)",
            {QDateTime::currentDateTime()});
        sql("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, "
            "CADASTRADO_EM) VALUES ('{VEND}', 3, 'Rita Vendas', 'Rita', ?)",
            {QDateTime::currentDateTime()});
        sql("INSERT INTO CONTATOS (CODIGO, PESSOA_ID, COMISSAO) VALUES ('{CT}', "
            "'{VEND}', 5)");
        // 900 units are 30 seconds at the 30 units per second set at the end of SetUp.
        sql("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot "
            "30', 900)");
        sql("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')");
        sql("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES "
            "('{PG}', 'Manhã', ?)",
            {servidor->Empresa});
        // All dates are relative to today. The contract runs from 10 days ago to 40 days ahead, so
        // every insertion and slot the tests create falls within it.
        const QDate hoje = QDate::currentDate();
        sql("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, "
            "DATAF, EMPRESA, VALOR, CADASTRADO_EM)"
            " VALUES ('{C1}', '17', '{CLI}', '{CT}', ?, ?, ?, ?, 1000, ?)",
            {QDateTime(hoje, QTime()), QDateTime(hoje.addDays(-10), QTime()), QDateTime(hoje.addDays(40), QTime()),
             servidor->Empresa, QDateTime::currentDateTime()});
        // The second title shares contract, format and branch with the first, which makes it the
        // control for checks that a screen shows or changes T1 alone. The QByteArray makes the
        // comparison by content and not by pointer.
        for (const char *t : {"{T1}", "{T2}"})
            sql("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, "
                "CONTRATO, RAMO_ID) VALUES (?, ?, '{F30}', ?, '{C1}', '{R}')",
                {QString::fromLatin1(t),
                 t == QByteArray("{T1}") ? QStringLiteral("Sol manhã") : QStringLiteral("Sol tarde"),
                 servidor->Empresa});
        sql("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, "
            "ARQUIVO) VALUES ('{M1}', '{CLI}', 'Pão quente', '{F30}', 'PAO01')");
        // Two insertions of the title (the later one stored first) and one of the
        // other title.
        for (const auto &[id, dias, hora, titulo] :
             {std::tuple{"{I1}", 3, QTime(8, 30), "{T1}"}, std::tuple{"{I2}", 2, QTime(7, 5), "{T1}"},
              std::tuple{"{I3}", 2, QTime(9, 0), "{T2}"}})
            sql("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, "
                "TITULO_ID, TEXTO_ID) VALUES (?, ?, ?, ?, 0, ?, '{M1}')",
                {QString::fromLatin1(id), servidor->Empresa, QDateTime(hoje.addDays(dias), QTime()),
                 QDateTime(hoje.addDays(dias), hora), QString::fromLatin1(titulo)});
        servidor->Entrar();
        // The data modules created by the tests take this provider, so it has to be in place
        // before the first of them exists.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        ComercialRegistrarParametros(*servidor);
        // The lambdas below outlive this function and hold a plain pointer, valid while the
        // fixture owns the server. TearDown removes them before the server is destroyed.
        TServidorDeTeste *s = servidor.get();
        DefinirFonteServicoComercial([s] { return CoComercialService::Create(s->Mensagem(), s->Canal()); });
        DefinirCanalComercial([s] { return TCanalComercial{&s->Mensagem(), &s->Canal()}; });
        // The unit is process-wide and other tests may have set it, so it is fixed here for the
        // format's 900 units.
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    void TearDown() override
    {
        // Closed windows may be waiting for a deferred deletion. Running it first lets them go
        // while the provider and the services they use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinirFonteServicoComercial({});
        DefinirCanalComercial({});
        LiberarDmEmpresa();
        LiberarDmUsuario();
        ComercialLiberarParametros();
        // The fixture destroys the server after this function, so the default provider must not
        // keep pointing to it.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    // The title form on T1, opened as the contract screen opens it; `usar` works
    // it, then cancels.
    void comTitulo(const std::function<void(TFormTituloMan &)> &usar, TPaginaTitulo pagina = TPaginaTitulo::Inicial)
    {
        // Loads contract {C1} alone, together with its details, because the form works on the
        // titles already present in this module.
        TContratoDM dm;
        dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
        dm.cdsContratos->Open();
        dm.cdsContratos->FetchDetails();
        // Opening the form blocks until it closes, so the work is handed over as a second function
        // that runs once the window is up. The module lives on this stack for the whole time.
        ComModal([&] { AbrirFormTitulo(nullptr, dm, QStringLiteral("{T1}"), pagina); },
                 [&](QWidget *w) {
                     // If a message box or another window appears instead, its class name becomes
                     // the failure text.
                     auto *form = qobject_cast<TFormTituloMan *>(w);
                     if (form)
                         usar(*form);
                     else
                         ADD_FAILURE() << w->metaObject()->className();
                     // Reached even when an assertion inside usar gives up, since that leaves usar
                     // alone. Without it the modal loop would keep the test waiting.
                     w->close();
                 });
    }
    // Rebuilt in each SetUp, so changes made through SQL or the forms do not reach the next test.
    std::unique_ptr<TServidorDeTeste> servidor;
};

// The first page carries the title's inner pages; the distribution is shown first. Without
// fixed breaks there are neither a manual nor a restrictions page.
TEST_F(TituloHorariosForm, TheFirstPageHoldsDistributionRulesAndRestrictionsAsInnerPages)
{
    // Page captions in display order, so a missing, extra or misplaced page shows up in one
    // comparison.
    const auto abas = [](QTabWidget *pc) {
        QStringList t;
        for (int i = 0; i < pc->count(); ++i)
            t << pc->tabText(i);
        return t;
    };
    for (const bool semBreaks : {false, true}) {
        // Set before the form opens, so that each pass gets a form laid out for its own mode.
        GetParamManager().SetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks"), semBreaks);
        comTitulo([&](TFormTituloMan &form) {
            // The history page's caption is taken from the form itself: the comparison fixes its
            // position, not its text.
            const QString historico = form.PageControl->tabText(form.PageControl->indexOf(form.TabHistorico));
            EXPECT_EQ(abas(form.PageControl),
                      semBreaks ? QStringList({"Programação", "Materiais", "Horários", historico})
                                : QStringList({"Programação", "Materiais", "Manual", "Horários", historico}));
            EXPECT_EQ(abas(form.PageControlProgramacao), semBreaks
                                                             ? QStringList({"Distribuição", "Regras"})
                                                             : QStringList({"Distribuição", "Regras", "Restrições"}));
            EXPECT_EQ(form.PageControl->currentWidget(), form.cxTabSheetDetalhes);
            EXPECT_EQ(form.PageControlProgramacao->currentWidget(), form.TabDistribuicao);
            EXPECT_TRUE(form.ComboFormato->isVisible());
            // Programming into breaks makes no sense without fixed breaks, so the button
            // disappears with them.
            EXPECT_EQ(form.ButtonProgramar->isVisible(), !semBreaks);
            if (semBreaks)
                return;
            // The manual page's captions move the focus to their editors.
            QMap<QString, QWidget *> parceiros;
            // Maps each caption to the editor its shortcut leads to. The ampersand marks the
            // shortcut letter and is part of the label's text, so the keys below include it.
            for (QLabel *l : form.TabManual->findChildren<QLabel *>())
                if (l->buddy())
                    parceiros[l->text()] = l->buddy();
            EXPECT_EQ(parceiros.value(QStringLiteral("&Data:")), form.EditDataManual);
            EXPECT_EQ(parceiros.value(QStringLiteral("Di&sponíveis")), form.ListDisponiveis);
            EXPECT_EQ(parceiros.value(QStringLiteral("&Selecionados")), form.ListSelecionados);
            // Each inner page is brought to the front before its picture is taken, and the page's
            // object name goes into the file name.
            for (int i = 0; i < form.PageControlProgramacao->count(); ++i) {
                form.PageControlProgramacao->setCurrentIndex(i);
                horariosScreenshot(form, QStringLiteral("TFormTituloMan-")
                                             + form.PageControlProgramacao->widget(i)->objectName());
            }
        });
    }
    // Parameters are process-wide and the other tests expect fixed breaks, so the value is put
    // back.
    GetParamManager().SetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks"), false);
}

// The month grid's selected rows are deleted (the current one when none is selected), and the
// total follows.
TEST_F(TituloHorariosForm, TheMonthGridsSelectedRowsAreDeleted)
{
    comTitulo([&](TFormTituloMan &form) {
        auto *adicionar = form.findChild<QPushButton *>(QStringLiteral("ButtonAdicionarLinha"));
        ASSERT_NE(adicionar, nullptr);
        for (int i = 0; i < 3; ++i)
            adicionar->click();
        // Each month has its own grid, so the search is limited to the month page in front.
        auto *view = form.TabsMeses->currentWidget()->findChild<QTableView *>(QStringLiteral("GradeMes"));
        ASSERT_NE(view, nullptr);
        QAbstractItemModel &m = *view->model();
        // The three added rows are the last ones. Counting from the end keeps the checks valid if
        // the month already had rows.
        const int linhas = m.rowCount();
        ASSERT_GE(linhas, 3);
        const int dia = TTituloGradeMes::ColunaDia(QDate::currentDate().day());
        // Gives the new rows the quantities 1, 2 and 3, distinct so that the survivor can be
        // recognised, with a sum of 6.
        for (int r = linhas - 3; r < linhas; ++r)
            m.setData(m.index(r, dia), r - (linhas - 3) + 1);
        EXPECT_EQ(form.LabelTotal->text(), QStringLiteral("Total Inserções: 6"));
        // Selects the first and third of the new rows, leaving a gap. Deleting the upper one moves
        // the others up, so removal by stale row numbers would hit the wrong row.
        view->selectionModel()->select(m.index(linhas - 3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(m.index(linhas - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.ButtonExcluirLinha->click();
        ASSERT_EQ(m.rowCount(), linhas - 2);
        // The middle row, with quantity 2, has moved up into the first one's place.
        EXPECT_EQ(m.data(m.index(linhas - 3, dia)).toInt(), 2) << "the middle row stays";
        EXPECT_EQ(form.LabelTotal->text(), QStringLiteral("Total Inserções: 2"));
        view->clearSelection();
        // Making a cell current also selects it, so the selection is cleared once more to leave a
        // current row with nothing selected.
        view->setCurrentIndex(m.index(linhas - 3, dia));
        view->clearSelection();
        form.ButtonExcluirLinha->click();
        EXPECT_EQ(m.rowCount(), linhas - 3);
    });
}

// The format and the branches open their registers from the "..." beside them: a new branch
// comes back chosen, the title's branch opens on its own record.
TEST_F(TituloHorariosForm, TheFormatAndTheBranchesOpenTheirRegisters)
{
    // As the commercial module's start-up registers them, with the rights checker the registers
    // copy onto their data sets.
    if (!GetModuleManager().FindModule(ComercialModuloIDs::Ramos))
        RegistrarCadastrosComercial();
    // Lends the data sets the rights checker for this test and restores the former services on
    // destruction, even if an assertion leaves the test early.
    struct TServicos
    {
        // Initialised before the constructor body replaces the services, so it holds the state to
        // return to.
        TDataSetServices antes = TQueryDataSet::Services();
        TServicos()
        {
            // Works on a copy, so the other services stay as they were and just the rights checker
            // is added.
            TDataSetServices s = antes;
            s.autorizacao = []() -> IAutorizacao * { return &GetAutorizacao(); };
            TQueryDataSet::SetServices(std::move(s));
        }
        ~TServicos() { TQueryDataSet::SetServices(antes); }
    } servicos;
    comTitulo([&](TFormTituloMan &form) {
        ASSERT_NE(form.ButtonCadastroRamo2, nullptr);
        QString titulo;
        // The first action creates a record. Its form opens over the title form, so a second modal
        // handler is needed while the outer one is still at work.
        ComModal([&] { form.ButtonCadastroRamo2->menu()->actions().at(0)->trigger(); },
                 [&](QWidget *w) {
                     titulo = w->windowTitle();
                     // If a message box came up instead, its text joins the title, so the
                     // comparison below prints what the program complained about.
                     if (auto *box = qobject_cast<QMessageBox *>(w))
                         titulo += u' ' + box->text();
                     auto *edit = qobject_cast<TFormBaseEdit *>(w);
                     auto *descricao = w->findChild<QLineEdit *>(QStringLiteral("EditDESCRICAO"));
                     if (!edit || !descricao) {
                         ADD_FAILURE() << w->metaObject()->className();
                         // The unexpected window is closed here as well, because trigger() does
                         // not return while it is open.
                         w->close();
                         return;
                     }
                     descricao->setText(QStringLiteral("Bebidas"));
                     // setText does not emit textEdited, which is the signal of typing. Emitting
                     // it by hand makes the change count as the user's.
                     emit descricao->textEdited(descricao->text());
                     edit->ButtonOk->click();
                     // If saving was refused the form is still open; closing it turns a hang into
                     // failed checks.
                     if (w->isVisible())
                         w->close();
                 });
        EXPECT_EQ(titulo, QStringLiteral("Ramos de Atividade"));
        EXPECT_EQ(form.ComboRamo2->currentText(), QStringLiteral("Bebidas"));
        // The title's record must hold the new branch too; the combo's text alone would not prove
        // that it will be saved.
        EXPECT_FALSE(form.DataSet()->FieldByName(QStringLiteral("RAMO2_ID")).AsString().trimmed().isEmpty());
        // "Editar" opens the register on the record the title names.
        QString editado;
        ComModal([&] { form.ButtonCadastroRamo->menu()->actions().at(1)->trigger(); },
                 [&](QWidget *w) {
                     // Records the description if the register opened, otherwise the box's text or
                     // the window's class, so a failure says what appeared.
                     if (auto *d = w->findChild<QLineEdit *>(QStringLiteral("EditDESCRICAO")))
                         editado = d->text();
                     else if (auto *box = qobject_cast<QMessageBox *>(w))
                         editado = box->text();
                     else
                         editado = QString::fromLatin1(w->metaObject()->className());
                     w->close();
                 });
        EXPECT_EQ(editado, QStringLiteral("Alimentos"));
        EXPECT_EQ(form.ButtonCadastroFormato->menu()->actions().size(), 2) << "the format's register too";
    });
}

TEST_F(TituloHorariosForm, TheHorariosPageListsOnlyTheTitlesInsertionsInTimeOrderAndRefreshesAfterADeletion)
{
    comTitulo([&](TFormTituloMan &f) {
        TFormTituloMan *form = &f;
        // The forecast is not loaded with the form: it counts zero until its page is shown for the
        // first time.
        EXPECT_EQ(form->LabelPrevisao->text(), QStringLiteral("0 registros"));
        form->PageControl->setCurrentWidget(form->TabHorarios);
        QCoreApplication::processEvents();
        const QAbstractItemModel *m = form->GridPrevisao->model();
        ASSERT_NE(m, nullptr);
        // Three insertions are stored, but {I3} belongs to the other title.
        ASSERT_EQ(m->rowCount(), 2);
        EXPECT_EQ(form->LabelPrevisao->text(), QStringLiteral("2 registros"));
        QStringList cabecalhos;
        for (int c = 0; c < m->columnCount(); ++c)
            cabecalhos << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(cabecalhos, (QStringList{"Data", "Hora", "Material", "Formato"}));
        const QDate dia = QDate::currentDate().addDays(2);
        // The weekday is part of the text, so the expected value is built with the Brazilian
        // locale and not with that of the machine.
        const QString data =
            QLocale(QLocale::Portuguese, QLocale::Brazil).toString(dia, QStringLiteral("dd/MM/yyyy ddd"));
        EXPECT_EQ(m->data(m->index(0, 0)).toString(), data);
        // 07:05 is two days ahead and 08:30 three, and the later one was stored first. The order
        // thus comes from date and time, not from storage.
        EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("07:05"));
        EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("08:30"));
        EXPECT_EQ(m->data(m->index(0, 2)).toString(), QStringLiteral("Pão quente"));
        EXPECT_EQ(m->data(m->index(0, 3)).toString(), QStringLiteral("Spot 30"));
        EXPECT_EQ(m->flags(m->index(0, 0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
        horariosScreenshot(*form, QStringLiteral("TFormTituloMan-Horarios"));

        // An insertion scheduled meanwhile shows when the page is shown again.
        servidor->Executar(QStringLiteral("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, "
                                          "HORARIO, POSICAO, TITULO_ID, TEXTO_ID)"
                                          " VALUES ('{I4}', ?, ?, ?, 0, '{T1}', '{M1}')"),
                           {servidor->Empresa, QDateTime(dia, QTime()), QDateTime(dia, QTime(6, 0))});
        // Showing a page that is already in front changes nothing, so the test goes to another
        // page and comes back to cause the reload.
        form->PageControl->setCurrentWidget(form->cxTabSheetDetalhes);
        form->PageControl->setCurrentWidget(form->TabHorarios);
        QCoreApplication::processEvents();
        ASSERT_EQ(form->GridPrevisao->model()->rowCount(), 3);
        // The new 06:00 insertion falls on the same day as the 07:05 one and takes its place at
        // the top. It is read through the model obtained earlier, which must survive the reload.
        EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("06:00"));

        // Deleting every insertion (the question and the notice answered) empties
        // the grid.
        form->rbExcluirTodas->setChecked(true);
        ASSERT_TRUE(form->ButtonExcluirInsercoes->isEnabled());
        QStringList mensagens;
        // Answers a chain of modal windows by arming itself again for the next one. It refers to
        // itself, so it has to be a named std::function that lives until the click has returned.
        std::function<void(QWidget *)> responder = [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box) { // the form itself, between the two questions
                // The form is modal too and may be what is found at first; passing it as the
                // second argument sets it apart while the wait goes on.
                QuandoModal(responder, w);
                return;
            }
            mensagens << box->text();
            // A Yes button tells the question from the notice, which is just closed.
            if (QAbstractButton *sim = box->button(QMessageBox::Yes)) {
                // Armed before the answer is given, because the notice opens while the click on
                // Yes is still running.
                QuandoModal(responder, box);
                sim->click();
            } else {
                box->close();
            }
        };
        // Has to come before the click, which blocks on the question until someone answers it.
        QuandoModal(responder, form);
        form->ButtonExcluirInsercoes->click();
        QCoreApplication::processEvents();
        // Exactly two messages in this order: the question first, then the success notice.
        EXPECT_EQ(mensagens, (QStringList{"Confirma exclusão das inserções?", "Inserções excluídas com sucesso!"}));
        EXPECT_EQ(form->GridPrevisao->model()->rowCount(), 0);
        EXPECT_EQ(form->LabelPrevisao->text(), QStringLiteral("0 registros"));
    });
}

TEST_F(TituloHorariosForm, TheQuickFillsDatesAreTypedAsEveryDateOfTheProgram)
{
    TFormTituloPreencherGrades p;
    p.show();
    struct Caso
    {
        TEditData *edit;
        const char *teclas;
        QDate esperada;
    };
    // Gives the start a valid date beforehand, so the typed one has to replace it and not merely
    // fill an empty field.
    p.SetDataInicio(QDate(2026, 1, 5));
    // The digits are day, month and year without separators. 29/02 exists only in a leap year,
    // which is not known until the year has been typed, so the editor must not correct the day
    // early.
    for (const Caso &c : {Caso{p.EditDataInicio, "29022028", QDate(2028, 2, 29)}, // the day typed first is kept
                          Caso{p.EditDataFim, "03032028", QDate(2028, 3, 3)}}) {
        // Emptying the editor and giving it the focus makes the keys start from the first
        // position, as for a user.
        c.edit->Limpar();
        c.edit->setFocus();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.teclas));
        EXPECT_EQ(c.edit->Data(), c.esperada) << c.teclas;
    }
    EXPECT_EQ(p.DataInicio(), QDate(2028, 2, 29)); // typing the end left the start alone
    EXPECT_EQ(p.DataFim(), QDate(2028, 3, 3));
}

TEST_F(TituloHorariosForm, GeneratedTimesJoinTheQuickFillListSortedAndOnce)
{
    TFormTituloPreencherGrades p;
    // One of the six times the generator will deliver is already in the list, which puts the
    // removal of duplicates to work.
    p.AdicionarHorario(QStringLiteral("09:00"));
    p.show();
    // Armed ahead of the click on "Gerar", since the dialog opens inside that click.
    QuandoModal([&](QWidget *w) {
        auto *g = qobject_cast<TFormGeradorHorarios *>(w);
        ASSERT_NE(g, nullptr) << w->metaObject()->className();
        EXPECT_EQ(g->windowTitle(), QStringLiteral("Gerar Horários"));
        horariosMarcar(*g->Frame, 8, 10, {0, 3});
        horariosScreenshot(*g, QStringLiteral("TFormGeradorHorarios"));
        g->ButtonOK->click();
    });
    p.ButtonGerar->click();
    QStringList lista;
    for (int i = 0; i < p.ListHorarios->count(); ++i)
        lista << p.ListHorarios->item(i)->text();
    // The generator delivers 08:00, 09:00, 10:00 and then the half hours; the list sorts them by
    // time and keeps a single 09:00.
    EXPECT_EQ(lista, (QStringList{"08:00", "08:30", "09:00", "09:30", "10:00", "10:30"}));
    EXPECT_EQ(p.ListHorarios->toolTip(), QStringLiteral("6 horários"));
    // Looks for the tab page that contains the list and brings it forward, so the picture shows
    // the generated times.
    for (QTabWidget *paginas : p.findChildren<QTabWidget *>())
        if (paginas->indexOf(p.ListHorarios->parentWidget()) >= 0)
            paginas->setCurrentWidget(p.ListHorarios->parentWidget());
    horariosScreenshot(p, QStringLiteral("TFormTituloPreencherGrades-Gerados"));

    // Cancelling the generator adds nothing.
    QuandoModal([&](QWidget *w) {
        auto *g = qobject_cast<TFormGeradorHorarios *>(w);
        ASSERT_NE(g, nullptr);
        // 11:00 is not in the list yet, so it would show as a seventh entry if the cancelled
        // dialog were read.
        horariosMarcar(*g->Frame, 11, 11, {0});
        g->ButtonCancelar->click();
    });
    p.ButtonGerar->click();
    EXPECT_EQ(p.ListHorarios->count(), 6);
}

// ---- the "Materiais" page ----------------------------------------------------------------

namespace {

// Links material `material` to T1 with its own order and active flag.
void materiaisLigar(TServidorDeTeste &s, const char *id, const char *material, int ordem, const char *ativo = "1")
{
    // Quantity 0 and every weekday on give the links a common starting point; what differs is the
    // order and the active flag, so a write into the wrong column is noticed.
    s.Executar(QStringLiteral(
                   "INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, TITULO_ID, MATERIAL_ID, ATIVO, QUANTIDADE, ORDEM,"
                   " TODOSINIFIM, DOM, SEG, TER, QUA, QUI, SEX, SAB)"
                   " VALUES (?, '{T1}', ?, ?, 0, ?, '1', '1', '1', '1', '1', '1', '1', '1')"),
               {QString::fromLatin1(id), QString::fromLatin1(material), QString::fromLatin1(ativo), ordem});
}

// Adds a material in format {F30} for the given client. Its file name is taken from the code, so
// "{M2}" gives "M2".
void materiaisNovoTexto(TServidorDeTeste &s, const char *codigo, const char *cliente, const char *descricao)
{
    s.Executar(
        QStringLiteral(
            "INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, ARQUIVO) VALUES (?, ?, ?, '{F30}', ?)"),
        {QString::fromLatin1(codigo), QString::fromLatin1(cliente), QString::fromUtf8(descricao),
         QString::fromLatin1(codigo).mid(1, 2)});
}

} // namespace

// The editing group writes only the changed editor into every selected link, after one
// question for all of them; declining leaves the rows as they were.
TEST_F(TituloHorariosForm, TheMaterialsGroupWritesOnlyTheChangedValueIntoTheSelectedLinksAfterOneQuestion)
{
    materiaisNovoTexto(*servidor, "{M2}", "{CLI}", "Pão doce");
    materiaisNovoTexto(*servidor, "{M3}", "{CLI}", "Pão de queijo");
    materiaisLigar(*servidor, "{L1}", "{M1}", 1);
    // The inactive link gives the situation column a second value and shows later that a change of
    // quantity leaves the flag alone.
    materiaisLigar(*servidor, "{L2}", "{M2}", 2, "0");
    materiaisLigar(*servidor, "{L3}", "{M3}", 3);
    // Collects errors reported while the form is in use, so that the final check can demand none.
    TErrosCapturados erros;
    comTitulo(
        [&](TFormTituloMan &form) {
            ASSERT_EQ(form.PageControl->currentWidget(), form.TabMateriais);
            TFrameTituloMateriais &f = *form.FrameMateriais;
            // The rows are read from the form's own data module, the one the page edits.
            TQueryDataSet &m = *qobject_cast<TContratoDM *>(form.DataModule())->cdsTituloMateriais;
            ASSERT_EQ(m.RecordCount(), 3);
            // Only the situation and the description are shown.
            QStringList visiveis;
            // Goes through the visible columns in display order, so both the choice of fields and
            // their sequence are checked.
            for (int i : f.GridMateriais->Controller().ColumnsInOrder(true))
                if (const TField *campo = f.GridMateriais->Controller().Column(i).field)
                    visiveis << campo->FieldName();
            EXPECT_EQ(visiveis, (QStringList{QStringLiteral("SITUACAO"), QStringLiteral("DESCRICAO")}));
            // Index 1 is the link with order 2, the inactive one.
            EXPECT_EQ(m.ValueAt(1, m.FieldByName(QStringLiteral("SITUACAO"))).toString(), QStringLiteral("Inativo"));
            QStringList perguntas;
            bool resposta = true;
            // Replaces the question box with a recorder. The answer is captured by reference, so
            // changing resposta later changes the reply without a new callback.
            f.Confirmar = [&](const QString &t) {
                perguntas << t;
                return resposta;
            };
            f.GridMateriais->SelecionarRegistros({0, 1, 2});
            // Just this editor is touched. The three links differ in order and flag, so writing
            // the other editors as well would level those columns.
            f.SpinQuantidade->setValue(4);
            f.GravarEdicao();
            EXPECT_EQ(perguntas, QStringList{QStringLiteral("Confirma alteração dos 3 registros selecionados?")});
            // Reads one field across all rows, so a check covers the selected links together.
            const auto coluna = [&](const char *campo) {
                QStringList r;
                for (int i = 0; i < m.RecordCount(); ++i)
                    r << m.ValueAt(i, m.FieldByName(QString::fromLatin1(campo))).toString();
                return r;
            };
            EXPECT_EQ(coluna("QUANTIDADE"), (QStringList{"4", "4", "4"}));
            EXPECT_EQ(coluna("ORDEM"), (QStringList{"1", "2", "3"}));
            EXPECT_EQ(coluna("ATIVO"), (QStringList{"1", "0", "1"}));
            // The change is remembered as a pending rotation of the title's materials, which takes
            // place when the form closes.
            EXPECT_TRUE(qobject_cast<TContratoDM *>(form.DataModule())->ExecutarRodizioTitulo());
            // Declined: nothing is written and the group shows the row again.
            resposta = false;
            f.GridMateriais->SelecionarRegistros({0, 1, 2});
            // No link has order 9, so its presence in a row would prove a write and its absence
            // from the editor proves the reset.
            f.SpinOrdem->setValue(9);
            f.GravarEdicao();
            EXPECT_EQ(coluna("ORDEM"), (QStringList{"1", "2", "3"}));
            EXPECT_NE(f.SpinOrdem->value(), 9);
            horariosScreenshot(form, QStringLiteral("TFormTituloMan-Materiais"));
        },
        TPaginaTitulo::Materiais);
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
}

// "Remover" unlinks at once on the server (the material stays in the register); "Existente"
// asks before linking another client's material; without a format nothing can be added.
TEST_F(TituloHorariosForm, MaterialsAreUnlinkedAtOnceAndAnotherClientsMaterialIsLinkedOnlyWhenConfirmed)
{
    materiaisNovoTexto(*servidor, "{M2}", "{CLI}", "Pão doce");
    // This material belongs to the seller's record and not to the contract's client, which is what
    // makes "Existente" ask.
    materiaisNovoTexto(*servidor, "{M9}", "{VEND}", "Rita informa");
    materiaisLigar(*servidor, "{L1}", "{M1}", 1);
    materiaisLigar(*servidor, "{L2}", "{M2}", 2);
    TErrosCapturados erros;
    // Counts on the server and not in the data set, so the numbers prove that linking and
    // unlinking do not wait for the title to be saved.
    const auto ligados = [&] {
        return servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TITULO_MATERIAL WHERE TITULO_ID = '{T1}'"))
            .toInt();
    };
    comTitulo(
        [&](TFormTituloMan &form) {
            TFrameTituloMateriais &f = *form.FrameMateriais;
            TContratoDM &dm = *qobject_cast<TContratoDM *>(form.DataModule());
            QStringList perguntas;
            bool resposta = true;
            f.Confirmar = [&](const QString &t) {
                perguntas << t;
                return resposta;
            };
            // Index 1 is the link to {M2}, whose material must still be in the register
            // afterwards.
            f.GridMateriais->SelecionarRegistros({1});
            f.Remover();
            EXPECT_EQ(
                perguntas.value(0),
                QStringLiteral("Esta operação remove os materiais do contrato mas não o exclui do sistema, confirma?"));
            EXPECT_EQ(ligados(), 1);
            EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TEXTOS WHERE CODIGO = '{M2}'")).toInt(),
                      1);
            // The page's own rows have to follow the server without the form being reopened.
            EXPECT_EQ(dm.cdsTituloMateriais->RecordCount(), 1);

            // Stands for the user's choice in the consult: it opens the materials and returns the
            // code of the one picked.
            f.SelecionarExistentes = [](TDmMaterial &materiais) {
                materiais.cdsTextos->Open();
                return QStringList{QStringLiteral("{M9}")};
            };
            // Drops the removal question, so the next comparison sees the linking question alone.
            perguntas.clear();
            resposta = false;
            f.Existente();
            // The question names both owners, the material's client and the contract's.
            EXPECT_EQ(perguntas,
                      QStringList{QStringLiteral(
                                      "O material selecionado é de \"Rita Vendas\" e o contrato de \"%1\". Confirma?")
                                      .arg(dm.cdsContratos->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString())});
            EXPECT_EQ(ligados(), 1);
            resposta = true;
            // The same choice with the answer changed: now the link is made, on the server and on
            // the page.
            f.Existente();
            EXPECT_EQ(ligados(), 2);
            EXPECT_EQ(dm.cdsTituloMateriais->RecordCount(), 2);

            // "Novo ": a material of the contract's client in the title's format, linked once saved.
            f.EditarMaterial = [](TDmMaterial &materiais) {
                TQueryDataSet &t = *materiais.cdsTextos;
                // The page fills in client and format before the editor opens. Values are trimmed
                // because stored identifiers may come back padded.
                EXPECT_EQ(t.FieldByName(QStringLiteral("CLIENTE_ID")).AsString().trimmed(), QStringLiteral("{CLI}"));
                EXPECT_EQ(t.FieldByName(QStringLiteral("FORMATO_ID")).AsString().trimmed(), QStringLiteral("{F30}"));
                t.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão novo"));
                t.Post();
                // Gravar returns the number of failed rows, so zero means saved and lets the page
                // link the new material.
                return materiais.Gravar() == 0;
            };
            f.Novo();
            EXPECT_EQ(ligados(), 3);

            // A title without a format takes no material.
            dm.cdsTitulos->Edit();
            dm.cdsTitulos->FieldByName(QStringLiteral("FORMATO_ID")).Clear();
            // Both ways of adding share the rule, so each is called through a member pointer and
            // must refuse with the same message.
            for (auto acao : {&TFrameTituloMateriais::Novo, &TFrameTituloMateriais::Existente})
                try {
                    (f.*acao)();
                    ADD_FAILURE() << "added without a format";
                } catch (const EValidationError &e) {
                    EXPECT_EQ(e.message(),
                              QStringLiteral("Você precisa definir o formato antes de adicionar materiais!"));
                }
            // Undoes the cleared format, so that closing the form does not find a change to save.
            dm.cdsTitulos->Cancel();
        },
        TPaginaTitulo::Materiais);
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
}

// A material linked on the page rotates into the title's insertions on the server when the
// form closes, even though the title's edit itself was cancelled.
TEST_F(TituloHorariosForm, ClosingTheFormAfterLinkingAMaterialRotatesItIntoTheTitlesInsertions)
{
    materiaisNovoTexto(*servidor, "{M2}", "{CLI}", "Pão doce");
    TErrosCapturados erros;
    int avisos = 0;
    // Counts the notices that the title's schedule has changed. The counter is reached through a
    // pointer, since a local struct cannot use the function's variables directly.
    struct TOuvinte : QObject
    {
        int *n = nullptr;
        void Alterada(QObject *) { ++*n; }
    } ouvinte;
    ouvinte.n = &avisos;
    // Subscribed before the form opens, because the notice is expected while it closes.
    TNotificationService::Instance().Subscribe(MsgProgramacaoTitulosAlterada, &ouvinte, &TOuvinte::Alterada);
    comTitulo(
        [&](TFormTituloMan &form) {
            TFrameTituloMateriais &f = *form.FrameMateriais;
            f.SelecionarExistentes = [](TDmMaterial &materiais) {
                materiais.cdsTextos->Open();
                return QStringList{QStringLiteral("{M2}")};
            };
            // {M2} belongs to the contract's own client, so no question comes up and Confirmar
            // need not be replaced.
            f.Existente();
            // While the form is open the rotation is merely pending; the insertions are checked
            // after comTitulo has closed it.
            EXPECT_TRUE(qobject_cast<TContratoDM *>(form.DataModule())->ExecutarRodizioTitulo());
        },
        TPaginaTitulo::Materiais);
    // The listener is a local object, so it leaves the service before it goes out of scope.
    TNotificationService::Instance().UnSubscribeAll(&ouvinte);
    // The title's two insertions started with {M1}, which is not linked to it. After the rotation
    // both carry the one linked material.
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT COUNT(*) FROM PROG_COMERCIAL WHERE TITULO_ID = '{T1}' AND TEXTO_ID = '{M2}'"))
                  .toInt(),
              2);
    // One notice for the whole rotation, not one per insertion.
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
}

// Without fixed breaks "Associar a:" lists the contract's titles, is enabled only for the
// positioning before the associated insertion and cleared for any other; the server refuses
// a title of another contract.
TEST_F(TituloHorariosForm, WithoutBreaksTheAssociatedTitleFollowsThePositioningAndStaysInTheContract)
{
    GetParamManager().SetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks"), true);
    TErrosCapturados erros;
    // setCurrentIndex does not emit activated, which signals a choice by the user, so it is
    // emitted by hand. A text that is not in the list stops the choice with a failure.
    const auto escolher = [](QComboBox *c, const QString &texto) {
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    };
    comTitulo([&](TFormTituloMan &form) {
        TQueryDataSet &t = *qobject_cast<TContratoDM *>(form.DataModule())->cdsTitulos;
        form.PageControlProgramacao->setCurrentWidget(form.TabRegras);
        ASSERT_TRUE(form.ComboAssociado->isVisibleTo(&form));
        QStringList titulos;
        // The list covers the contract's titles, the edited one included.
        for (int i = 0; i < form.ComboAssociado->count(); ++i)
            titulos << form.ComboAssociado->itemText(i);
        EXPECT_EQ(titulos, (QStringList{QStringLiteral("Sol manhã"), QStringLiteral("Sol tarde")}));
        EXPECT_FALSE(form.ComboAssociado->isEnabled()); // "Livre no Break"
        escolher(form.ComboPosicionamento, QStringLiteral("Antes da Inserção Associada"));
        ASSERT_TRUE(form.ComboAssociado->isEnabled());
        escolher(form.ComboAssociado, QStringLiteral("Sol tarde"));
        // The combo shows the description, but the record keeps the title's code.
        EXPECT_EQ(t.FieldByName(QStringLiteral("TITULO_ASSOCIADO")).AsString(), QStringLiteral("{T2}"));
        escolher(form.ComboPosicionamento, QStringLiteral("Abre Break"));
        EXPECT_FALSE(form.ComboAssociado->isEnabled());
        // Disabling the combo is not enough: an association left in the record would be saved with
        // a positioning that does not use it.
        EXPECT_TRUE(t.FieldByName(QStringLiteral("TITULO_ASSOCIADO")).IsNull());
        horariosScreenshot(form, QStringLiteral("TFormTituloMan-SemBreaks"));
    });
    // Put back before the second half, which works on the data module and does not need the
    // parameter.
    GetParamManager().SetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks"), false);
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();

    // A second contract copied from {C1}, with a different id and number, so that title {T9}
    // differs from the valid choice by its contract.
    servidor->Executar(
        QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR,"
                       " CADASTRADO_EM) SELECT '{C2}', '18', CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR,"
                       " CADASTRADO_EM FROM CONTRATOS WHERE ID = '{C1}'"));
    servidor->Executar(
        QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID) VALUES ('{T9}',"
                       " 'Outro', '{F30}', ?, '{C2}', '{R}')"),
        {servidor->Empresa});
    // A fresh module without the form, so the refusal checked here has to come from the server's
    // rule and not from the contents of the combo.
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{C1}")), false);
    dm.cdsContratos->Open();
    dm.cdsContratos->FetchDetails();
    // Edits go to the current record, so the module has to stand on {T1} before the loop.
    ASSERT_TRUE(dm.cdsTitulos->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{T1}"))));
    // The refused title comes first, so the accepted one also shows that the module can be used
    // again after a refusal.
    for (const auto &[associado, aceito] : {std::pair{"{T9}", false}, std::pair{"{T2}", true}}) {
        dm.cdsTitulos->Edit();
        dm.cdsTitulos->FieldByName(QStringLiteral("TITULO_ASSOCIADO")).SetAsString(QString::fromLatin1(associado));
        // Post keeps the change in the data set; it reaches the server in Gravar.
        dm.cdsTitulos->Post();
        // A refusal may arrive as a count of failed rows with a reconcile message, or as an
        // exception. Either way it has to carry the rule's text, and an accepted title must not
        // throw.
        try {
            const int falhas = dm.Gravar();
            EXPECT_EQ(falhas == 0, aceito) << associado << " " << dm.cdsTitulos->ReconcileMessage.toStdString();
            if (!aceito) {
                EXPECT_TRUE(dm.cdsTitulos->ReconcileMessage.contains(
                    QStringLiteral("O título associado precisa ser do mesmo contrato.")))
                    << dm.cdsTitulos->ReconcileMessage.toStdString();
            }
        } catch (const EOrbentaError &e) {
            EXPECT_FALSE(aceito) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("O título associado precisa ser do mesmo contrato.")))
                << e.message().toStdString();
        }
        // Drops the refused change, which would otherwise stay pending and go to the server again
        // with the next one.
        if (!aceito)
            dm.cdsTitulos->CancelUpdates();
    }
    // Read from the server, so the accepted association is known to be stored.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT TITULO_ASSOCIADO FROM TITULO WHERE CODIGO = '{T1}'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("{T2}"));
}

// "Existente" opens the materials consult in its selection mode over the page's own module.
TEST_F(TituloHorariosForm, ExistingOpensTheMaterialsConsultToPickFrom)
{
    TErrosCapturados erros;
    comTitulo(
        [&](TFormTituloMan &form) {
            TFrameTituloMateriais &f = *form.FrameMateriais;
            // Set inside the handler and checked outside it, so the test also fails if the consult
            // does not appear.
            bool visto = false;
            ComModal([&] { f.ActionExistente->trigger(); },
                     [&](QWidget *w) {
                         auto *con = qobject_cast<TFormMaterialCon *>(w);
                         ASSERT_NE(con, nullptr) << w->metaObject()->className();
                         // The button for confirming a choice is what distinguishes the selection
                         // mode, so its visibility is taken before the window closes.
                         visto = con->ButtonSelecionarOk->isVisible();
                         w->close();
                     });
            EXPECT_TRUE(visto);
        },
        TPaginaTitulo::Materiais);
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
}

// "Limpar Preenchimento Rápido" takes away, once confirmed, only this title's slots after today.
TEST_F(TituloHorariosForm, ClearingTheQuickFillKeepsTodayThePastAndOtherTitles)
{
    const QDate hoje = QDate::currentDate();
    // Four slots of {T1} around today and one future slot of {T2}, with quantity 2 each. The hours
    // are stored as date-times on a fixed day, so just their time part matters.
    for (const auto &[titulo, dias] : {std::pair{"{T1}", -5}, std::pair{"{T1}", 0}, std::pair{"{T1}", 5},
                                       std::pair{"{T1}", 20}, std::pair{"{T2}", 5}})
        servidor->Executar(
            QStringLiteral("INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA,"
                           " HORA_INICIO, HORA_FIM, QUANTIDADE) VALUES (?, ?, '{PG}', ?, ?, ?, 2)"),
            {Guid::create(), QString::fromLatin1(titulo), QDateTime(hoje.addDays(dias), QTime()),
             QDateTime(QDate(1899, 12, 30), QTime(6, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0))});
    comTitulo([&](TFormTituloMan &form) {
        ASSERT_NE(form.Grade(), nullptr);
        // The grid counts the title's own four slots, 4 x 2, and leaves out the one of {T2}.
        ASSERT_EQ(form.Grade()->TotalInsercoes(), 8);
        ASSERT_NE(form.ButtonLimparPreenchimentoRapido, nullptr);
        EXPECT_EQ(form.ButtonLimparPreenchimentoRapido->text(), QStringLiteral("Limpar Preenchimento Rápido"));
        // Declined: nothing goes.
        QString pergunta;
        // Armed before the click, which waits for the answer. The question's text is kept for
        // comparison, since the box is gone when the click returns.
        QuandoModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            pergunta = box->text();
            box->button(QMessageBox::No)->click();
        });
        form.ButtonLimparPreenchimentoRapido->click();
        EXPECT_EQ(pergunta, QStringLiteral("Deseja limpar distribuições futuras?"));
        // Answering No must leave the total as it was.
        EXPECT_EQ(form.Grade()->TotalInsercoes(), 8);
        QuandoModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            box->button(QMessageBox::Yes)->click();
        });
        form.ButtonLimparPreenchimentoRapido->click();
        // The slots 5 and 20 days ahead are gone; those of five days ago and of today remain, 2 x
        // 2.
        EXPECT_EQ(form.Grade()->TotalInsercoes(), 4);
        TQueryDataSet &p = *qobject_cast<TContratoDM *>(form.DataModule())->cdsTituloProgramacao;
        // The rows themselves: the past one and today's are left of the title's four.
        int deste = 0;
        // The data set may hold rows of the contract's other titles, so they are filtered by title
        // before their dates are checked.
        for (int r = 0; r < p.RecordCount(); ++r)
            if (p.ValueAt(r, p.FieldByName(QStringLiteral("TITULO_ID"))).toString() == QStringLiteral("{T1}")) {
                ++deste;
                EXPECT_LE(p.ValueAt(r, p.FieldByName(QStringLiteral("DATA"))).toDateTime().date(), hoje);
            }
        EXPECT_EQ(deste, 2);
    });
}
