// The day's commercial schedule through the program's own start-up: orbenta-server runs as its
// own process, the administrator starts "orbenta -comercial" and logs in; over the program's
// own connection and settings she keeps a break list for every weekday, places insertions into
// tomorrow's breaks, saves, and reads the day back as another store would. A break that has
// already started today is never written, and the server refuses it too.

#include "JornadaApoio.h"
#include "JornadaCadastros.h"

#include "app/Programa.h"

#include "comercial/AdicionarMaterialCon.h"
#include "comercial/ContratoData.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/DmPrograma.h"
#include "comercial/ListaBreakData.h"
#include "comercial/ListaBreakTelas.h"
#include "comercial/MaterialData.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"
#include "comercial/ProgComercialForm.h"
#include "comercial/ProgComercialGrade.h"
#include "comercial/ProgComercialTelas.h"
#include "comercial/MaterialForms.h"
#include "comercial/VinhetaCalhauForms.h"
#include "comercial/VinhetaTelas.h"
#include "comercial/ProgTituloForms.h"
#include "comercial/VinhetaData.h"
#include "ui/PequenosDialogos.h"
#include "ui/main/PrincModulos.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>
#include <QRadioButton>
#include <QMessageBox>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace jornada;

// The registers a title needs, kept through their data modules: the client and its contact,
// the branch, the format, the morning program, a product of three spots sold in a contract for
// tomorrow, the title with its material, and a break list (07:00 local, 08:00 network).
void pcCadastros(const QDate &amanha)
{
    // One record holds the codes that the following steps share. criarCadastrosContrato takes it
    // by argument and the references below read the client, branch and format from it, so it must
    // stay in scope until the end of the function.
    TCadastrosContrato c;
    criarCadastrosContrato(c, QStringLiteral("Manhã"), QTime(6, 0), QTime(10, 0));
    // A fatal assertion inside a helper leaves only that helper, so the caller has to look at the
    // result itself. HasFailure also counts non-fatal failures, and it looks at the whole running
    // test, not just at the last call.
    ASSERT_FALSE(testing::Test::HasFailure());
    const QString &cliente = c.Cliente;
    const QString &ramo = c.Ramo;
    const QString &formato = c.Formato;

    TContratoDM contrato;
    // The contract runs from tomorrow to the day after, which covers the day the tests program. A
    // period that left tomorrow out would not match the day opened by pcAbrir.
    criarContrato(contrato, c, amanha, amanha.addDays(1), 3);
    ASSERT_FALSE(testing::Test::HasFailure());
    // The material is recorded before the title because the link made further down takes this
    // dataset's current record. It uses the same client and format as the title, and Gravar
    // answers 0 when the record was kept.
    TDmMaterial material;
    material.cdsTextos->Open();
    material.cdsTextos->Append();
    material.cdsTextos->FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(cliente);
    material.cdsTextos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão quente"));
    material.cdsTextos->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formato);
    material.cdsTextos->Post();
    ASSERT_EQ(material.Gravar(), 0);
    // The contract goes into edit and its titles are fetched before the new one is appended, so
    // that the single contrato.Gravar below writes the title as part of its contract. On failure
    // the reconcile message tells why.
    contrato.cdsContratos->Edit();
    contrato.cdsContratos->FetchDetail(*contrato.cdsTitulos);
    contrato.cdsTitulos->Append();
    contrato.cdsTitulos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão quente manhã"));
    contrato.cdsTitulos->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formato);
    contrato.cdsTitulos->FieldByName(QStringLiteral("RAMO_ID")).SetAsString(ramo);
    contrato.cdsTitulos->Post();
    ASSERT_EQ(contrato.Gravar(), 0) << contrato.cdsContratos->ReconcileMessage.toStdString();
    // The link comes last, when both the material and the title have been recorded. Keep to one
    // material here: the consults used by these tests wait until exactly one record is listed and
    // report a failure otherwise.
    contrato.AdicionarUnicoMaterialAoTitulo(*material.cdsTextos, 1);

    TDmListaBreak listas;
    listas.cdsListasBreaks->Open();
    listas.cdsListasBreaks->Append();
    listas.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
    listas.cdsListasBreaks->Post();
    // The code is read after Post and before ApplyUpdates, so the new list already has its key at
    // this point. It is kept because the weekday settings below refer to the list by this code.
    const QString lista = listas.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
    listas.cdsBreaksLista->OpenEmpty();
    // Start and length are both given in frames, so two minutes is 120 times the frames of one
    // second. The last argument marks a network break: false here for 07:00, true for 08:00, which
    // the editor then shows as "08:00 R".
    listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(7, 0)), 120 * TTimeFormat::FramesPorSegundo(), false);
    listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(8, 0)), 60 * TTimeFormat::FramesPorSegundo(), true);
    ASSERT_EQ(listas.ApplyUpdates(0), 0);
    // Each weekday's setting gets the same list, so tomorrow has the two breaks whatever day the
    // test runs on. The settings are written only after ApplyUpdates succeeded, so none of them
    // names a list that was not stored.
    for (const QString &dia : TDmListaBreak::ParametrosDiasSemana())
        GetParamManager().SetParamValue(dia, lista);
}

// "orbenta -comercial" started and the administrator's first login done (the password change
// she is offered is refused): the commercial main window.
void pcEntrar(TEstacaoJornada &estacao, TPrograma &programa, TFormPrincipal *&janela)
{
    TOperador &operador = estacao.operador;
    // The settings file and the operator's answers are both in place before Iniciar, because the
    // login takes place during that call and there is no later moment to supply the user and
    // password.
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    // The window comes back through the reference parameter and stays null when an assertion above
    // stops this function. Callers therefore check HasFatalFailure before they use it.
    janela = qobject_cast<TFormPrincipal *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The offer to change the password is answered while events are processed. Waiting for that
    // refusal here keeps the offer from turning up in the middle of a later step that expects a
    // dialog of its own.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
}

// "Programação" > "Abrir...": the date typed into the date dialog; gives the editor of the tab.
TFormProgComercial *pcAbrir(TBaseMainForm &janela, const QDate &dia)
{
    auto *principal = qobject_cast<TFormPrincipal *>(&janela);
    if (!principal)
        return nullptr;
    // The first function opens the dialog and the second receives it while it is open. The
    // action's call is held by the dialog until accept ends it, so the date has to be set from
    // inside the handler.
    comModal([&] { principal->ActionAbrirProgramacao->trigger(); },
             [&](QWidget *w) {
                 auto *d = qobject_cast<TFormDialogData *>(w);
                 ASSERT_NE(d, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(d->windowTitle(), QStringLiteral("Abrir Programação"));
                 d->Editor()->setDate(dia);
                 d->accept();
             });
    // The editor is looked for first as the current screen and then as the widget of the current
    // tab. The result is null when neither is a schedule editor, which is why callers assert on it
    // before going on.
    return telaAtual<TFormProgComercial>(janela) ? telaAtual<TFormProgComercial>(janela)
                                                 : qobject_cast<TFormProgComercial *>(abaAtual(janela));
}

// "Adicionar Material" on the editor's current break: the consult searched, its one material
// chosen and added.
void pcAdicionarMaterial(TFormProgComercial &editor, const QString &tela)
{
    // The action works on the break selected in the editor, so the caller must select a row of
    // sgBreaks first. With row 0 selected the material goes to 07:00, with row 1 to 08:00.
    comModal([&] { editor.ActionAdicionarMaterial->trigger(); },
             [&](QWidget *w) {
                 auto *con = qobject_cast<TFormAdicionarMaterialCon *>(w);
                 ASSERT_NE(con, nullptr) << w->metaObject()->className();
                 con->ActionPesquisar->trigger();
                 // The search result arrives while events run, so it is waited for rather than
                 // read at once. Active is tested before RecordCount, because the count has no
                 // meaning until the dataset is open.
                 const bool achou =
                     processarAte([&] { return con->DataSet()->Active() && con->DataSet()->RecordCount() == 1; });
                 salvarTela(*con, tela);
                 // The consult is cancelled before leaving, since the action that opened it does
                 // not return while it is open. The failure is non-fatal and its message gives the
                 // number of records found, or -1 when the dataset was never opened.
                 if (!achou) {
                     ADD_FAILURE() << "materials listed: "
                                   << (con->DataSet()->Active() ? con->DataSet()->RecordCount() : -1);
                     con->ActionCancelar->trigger();
                     return;
                 }
                 // The material is not recorded yet: the question is answered Yes.
                 QStringList perguntas;
                 // The hook replaces the question box and notes each text it is asked. It refers
                 // to a list local to this handler, so it may run only while the handler does; the
                 // consult is closed before the handler ends.
                 con->Confirmar = [&perguntas](const QString &t) {
                     perguntas << t;
                     return true;
                 };
                 con->ActionAdicionar->trigger();
                 // Comparing with a list of one text checks the wording and the number of
                 // questions together: no question, a second one or a different one each fail.
                 EXPECT_EQ(perguntas,
                           QStringList{QStringLiteral("O material ainda não foi gravado.\r\nIncluir assim mesmo?")});
                 // If the consult stays open after an addition, it is cancelled here so that the
                 // modal call can end. If adding already closed it, nothing more is needed.
                 if (con->isVisible())
                     con->ActionCancelar->trigger();
             });
}

} // namespace

// Works on the data classes without the editor: a TProgComData loads a TProgCom for a date, the
// test changes the day in memory, and Salvar writes it. A second pair of objects then loads the
// same date, so what it holds can only have come from storage. The last block tries the same path
// with yesterday and expects the save to be refused.
TEST(ProgComercialJourney, TheAdministratorKeepsBreakListsAndSavesADayThatReadsBackTheSame)
{
    definirPastaTelas(QStringLiteral("progcom"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    const QString &ini = estacao.ini;
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    TPrograma programa(*app);
    prepararPrograma(programa, ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    salvarTela(*janela, QStringLiteral("comercial"));

    // A break list with two breaks, named by every weekday's setting.
    QString lista;
    {
        TDmListaBreak listas;
        listas.cdsListasBreaks->Open();
        listas.cdsListasBreaks->Append();
        listas.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
        listas.cdsListasBreaks->Post();
        lista = listas.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
        listas.cdsBreaksLista->OpenEmpty();
        listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(7, 0)), 120 * TTimeFormat::FramesPorSegundo(), false);
        listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(8, 0)), 60 * TTimeFormat::FramesPorSegundo(), true);
        ASSERT_EQ(listas.ApplyUpdates(0), 0);
    }
    // Yesterday's weekday needs the list as much as tomorrow's does: the last block of this test
    // expects two breaks in yesterday's schedule too.
    for (const QString &dia : TDmListaBreak::ParametrosDiasSemana())
        GetParamManager().SetParamValue(dia, lista);

    // Tomorrow is used because both its breaks are still to come at any hour of the run. With
    // today's date the 07:00 break would already have started in a run at 09:00, and it could not
    // be written.
    const QDate amanha = QDate::currentDate().addDays(1);
    QString id;
    {
        TProgComData store;
        TProgCom dia(amanha, TProgComAmbiente::DoPrograma());
        store.Carregar(dia);
        ASSERT_EQ(dia.BreakCount(), 2);
        EXPECT_TRUE(dia.Break(1).Rede());
        for (const char *nome : {"Abertura", "Meio"}) {
            // The insertion is created on the heap and handed to the break, and the test never
            // deletes it. Two of 30 seconds add up to 60, exactly the length of the 08:00 break.
            auto *i = new TInsercao;
            i->Titulo = QString::fromLatin1(nome);
            i->Tempo = 30 * TTimeFormat::FramesPorSegundo();
            dia.Break(1).AdicionarNovaInsercao(i, -1);
        }
        // Index 1 is the second of the two insertions just added to 08:00. Moving it to 07:00
        // leaves one in each break, which is what the second load counts.
        dia.MoverInsercao(&dia.Break(1), 1, &dia.Break(0), -1);
        store.Salvar(dia);
        // The ID is taken after Salvar and compared with the one that the other store reads, so
        // the check covers the identity of the insertion and not just the number of insertions.
        id = dia.Break(0).Insercoes()[0]->ID;
    }
    {
        TProgComData outro;
        TProgCom dia(amanha, TProgComAmbiente::DoPrograma());
        outro.Carregar(dia);
        ASSERT_EQ(dia.BreakCount(), 2);
        ASSERT_EQ(dia.Break(0).Insercoes().Count(), 1);
        EXPECT_EQ(dia.Break(0).Insercoes()[0]->ID, id);
        EXPECT_EQ(dia.Break(1).Insercoes().Count(), 1);
        EXPECT_FALSE(dia.Break(0).Excluido());
    }
    // Yesterday's breaks are read-only; a client that believes otherwise meets the server's rule.
    {
        // This is a copy of the program's environment, so allowing past dates here leaves the
        // program's own unchanged. The copy goes to both the store and the day, because the
        // attempt must get past the client's own check for the server's rule to be met.
        TProgComAmbiente retro = TProgComAmbiente::DoPrograma();
        retro.ProgramarComDataRetroativa = true;
        TProgComData store(retro, nullptr);
        TProgCom ontem(QDate::currentDate().addDays(-1), retro);
        store.Carregar(ontem);
        ASSERT_EQ(ontem.BreakCount(), 2);
        auto *i = new TInsercao;
        i->Titulo = QStringLiteral("Atrasada");
        ontem.Break(0).AdicionarNovaInsercao(i, -1);
        // A save that returns normally is reported as a failure, so the block cannot pass without
        // the refusal. The text is searched for inside the message, so words around it do not
        // matter, and an exception of another type would fail the test.
        try {
            store.Salvar(ontem);
            ADD_FAILURE() << "the server stored a past break";
        } catch (const EError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Breaks no passado não podem ser alterados!")))
                << e.message().toStdString();
        }
    }
    janela->close();
}

// One long session on a single day, in which each numbered step starts from what the one before
// left, so steps cannot be reordered or dropped alone. The editor pointer belongs to the open tab
// and is fetched again each time the day is reopened. Changes are made in the editor, stored by
// its timer, and then confirmed by opening the day afresh or by loading it through a separate
// store.
TEST(ProgComercialJourney, ADayIsOpenedFromTheMainWindowEditedByHandCheckedSavedByItselfAndFoundAgain)
{
    definirPastaTelas(QStringLiteral("progcom"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    TFormPrincipal *janela = nullptr;
    pcEntrar(estacao, programa, janela);
    // pcEntrar's assertions end only pcEntrar, so without this check the test would go on with a
    // null window.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QDate amanha = QDate::currentDate().addDays(1);
    pcCadastros(amanha);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_TRUE(janela->ActionAbrirProgramacao->isVisible());
    // The action may be hidden only when no screen is registered under its name; a registered
    // screen with a hidden action fails here.
    EXPECT_TRUE(janela->ActionListasBreak->isVisible()
                || !TBaseMainForm::TelaRegistrada(TFormPrincipal::TelaListasBreak));

    // 1. The day, opened from the main window: the two breaks of the list, nothing in them.
    TFormProgComercial *editor = pcAbrir(*janela, amanha);
    ASSERT_NE(editor, nullptr) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(editor->Data(), amanha);
    // Two breaks are expected because tomorrow's weekday names the list made in pcCadastros,
    // whatever weekday that is.
    EXPECT_EQ(editor->GroupBreaks->title(), QStringLiteral("Breaks (2)"));
    EXPECT_EQ(editor->sgBreaks->item(1, 0)->text(), QStringLiteral("08:00 R"));
    // Opening the same date again activates its tab and loads nothing.
    EXPECT_EQ(pcAbrir(*janela, amanha), editor);
    EXPECT_EQ(janela->PageControl->count(), 1);
    salvarTela(*janela, QStringLiteral("editor-vazio"));

    // 2. The title's material placed by hand in 07:00 and in 08:00.
    editor->sgBreaks->selectRow(0);
    pcAdicionarMaterial(*editor, QStringLiteral("selecao-materiais"));
    ASSERT_EQ(editor->Prog().Break(0).Insercoes().Count(), 1) << operador.mensagens.join(u'|').toStdString();
    editor->sgBreaks->selectRow(1);
    pcAdicionarMaterial(*editor, QStringLiteral("selecao-materiais-2"));
    ASSERT_EQ(editor->Prog().Break(1).Insercoes().Count(), 1) << operador.mensagens.join(u'|').toStdString();
    const TInsercao *manual = editor->Prog().Break(1).Insercoes()[0];
    // An insertion placed by hand is both fixed and bound to its time. The second flag is what
    // makes the editor ask for confirmation in step 3.
    EXPECT_TRUE(manual->Fixo && manual->Determinado);
    EXPECT_EQ(manual->Titulo, QStringLiteral("Pão quente manhã"));
    EXPECT_EQ(editor->sgInsercoes->item(0, 0)->text(), QStringLiteral("1 L D"));

    // 3. The 08:00 insertion dragged onto 07:00 (a fixed-time insertion: the question is Yes).
    QStringList perguntas;
    // The list of questions is local to the test and outlives this tab, which is closed in step 6,
    // so the reference held by the hook stays valid for as long as this editor is used.
    editor->Confirmar = [&perguntas](const QString &t) {
        perguntas << t;
        return true;
    };
    // The current cell names the insertion being dragged, in the 08:00 break that is still
    // selected. SoltarNoBreak is then called with the target row, 0 for 07:00, without any mouse
    // events.
    editor->sgInsercoes->setCurrentCell(0, 0);
    editor->SoltarNoBreak(0);
    EXPECT_EQ(perguntas,
              QStringList{QStringLiteral(
                  "Esta inserção tem HORÁRIO DETERMINADO. Deseja mover a inserção para outro horário assim mesmo?")});
    ASSERT_EQ(editor->Prog().Break(0).Insercoes().Count(), 2);
    EXPECT_EQ(editor->Prog().Break(1).Insercoes().Count(), 0);

    // 4. The two insertions of one branch side by side: the next check shows the clash.
    ASSERT_TRUE(processarAte([&] {
        return editor->tvChoques->topLevelItemCount() == 1
               && editor->tvChoques->topLevelItem(0)->text(0) == QStringLiteral("Ramo de Atividade (1)");
    })) << editor->PageControlHorarios->tabText(1).toStdString();
    // Both insertions come from the same title, hence the same branch and the same client. That
    // makes one clash at 07:00, with the client's name appearing twice.
    EXPECT_EQ(editor->tvChoques->topLevelItem(0)->child(0)->text(0),
              QStringLiteral("07:00 Padaria Central, Padaria Central"));
    editor->PageControlHorarios->setCurrentIndex(1);
    salvarTela(*janela, QStringLiteral("editor-choques"));

    // 5. The autosave writes the day without being asked (its minute shortened here).
    ASSERT_TRUE(editor->Alterado());
    // Starting the timer again with 100 sets its interval to 100 milliseconds, so the editor's own
    // save runs almost at once. The test never calls a save itself; it only waits for the changed
    // mark to go away.
    editor->TimerSalvarProgramacao->start(100);
    ASSERT_TRUE(processarAte([&] { return !editor->Alterado(); })) << operador.mensagens.join(u'|').toStdString();

    // 6. The tab closed and the day opened again: both insertions are in 07:00.
    ASSERT_TRUE(janela->FecharAba(0));
    EXPECT_EQ(janela->PageControl->count(), 0);
    editor = pcAbrir(*janela, amanha);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Prog().Break(0).Insercoes().Count(), 2);
    EXPECT_EQ(editor->Prog().Break(0).Insercoes()[1]->Titulo, QStringLiteral("Pão quente manhã"));
    EXPECT_TRUE(editor->Prog().Break(0).Insercoes()[1]->Determinado);
    EXPECT_EQ(editor->Prog().Break(1).Insercoes().Count(), 0);
    salvarTela(*janela, QStringLiteral("editor-reaberto"));

    // 6b. A vignette of the register put into 08:00: saved, the tab closed and the day opened
    //     again, the break shows the same free time and the vignette its title.
    QString vinheta;
    {
        TDmVinheta vinhetas;
        vinhetas.OpenLookups();
        TQueryDataSet &v = *vinhetas.cdsVinhetas;
        v.Append();
        v.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Vinheta da manhã"));
        v.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("VIN01"));
        v.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(5 * TTimeFormat::FramesPorSegundo());
        v.FieldByName(QStringLiteral("INTRA")).SetAsString(QStringLiteral("1"));
        v.Post();
        ASSERT_EQ(vinhetas.ApplyUpdates(0), 0) << operador.mensagens.join(u'|').toStdString();
        // The code is read once ApplyUpdates has stored the vignette, because InserirVinheta is
        // given only this code and not the record itself.
        vinheta = v.FieldByName(QStringLiteral("CODIGO")).AsString();
    }
    editor->sgBreaks->selectRow(1);
    editor->InserirVinheta(vinheta);
    ASSERT_EQ(editor->Prog().Break(1).Insercoes().Count(), 1);
    const std::int64_t livre = editor->Prog().Break(1).TempoDisponivel();
    // The 08:00 break lasts 60 seconds and has been empty since the drag in step 3, so a vignette
    // of 5 seconds leaves 55, counted in frames.
    EXPECT_EQ(livre, 55 * TTimeFormat::FramesPorSegundo());
    // The row's text is kept to compare with the same cell after reopening. A cell with no item
    // counts as empty text in both readings, so a missing item does not lead to a null pointer.
    const QString linhaBreak = editor->sgBreaks->item(1, 1) ? editor->sgBreaks->item(1, 1)->text() : QString();
    editor->TimerSalvarProgramacao->start(100);
    ASSERT_TRUE(processarAte([&] { return !editor->Alterado(); })) << operador.mensagens.join(u'|').toStdString();
    ASSERT_TRUE(janela->FecharAba(0));
    editor = pcAbrir(*janela, amanha);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Prog().Break(1).Insercoes().Count(), 1);
    EXPECT_EQ(editor->Prog().Break(1).Insercoes()[0]->Titulo, QStringLiteral("Vinheta da manhã"));
    EXPECT_EQ(editor->Prog().Break(1).TempoDisponivel(), livre);
    EXPECT_EQ(editor->sgBreaks->item(1, 1) ? editor->sgBreaks->item(1, 1)->text() : QString(), linhaBreak);

    // 6c. "Imprimir..." (Ctrl+P) opens the schedule print dialog; cancelled, nothing is printed.
    QString tituloImpressao;
    comModal([&] { janela->ActionImprimir->trigger(); },
             [&](QWidget *w) {
                 // The title is copied while the dialog is open and checked after it has closed.
                 // If no dialog came up, the text stays empty and the comparison below fails.
                 tituloImpressao = w->windowTitle();
                 if (auto *d = qobject_cast<QDialog *>(w))
                     d->reject();
             });
    EXPECT_EQ(tituloImpressao, QStringLiteral("Imprimir Programação"));

    // 7. The day deleted while its editor holds an unsaved change: the editor saves and its tab
    //    closes before the server deletes, so no later save writes the deleted day back.
    editor->Prog().ExcluirInsercao(editor->Prog().Break(0).Insercoes()[0]);
    ASSERT_TRUE(editor->Alterado());
    ProgComercialTelas::TInteracao &interacao = ProgComercialTelas::Interacao();
    // Interacao gives a reference to the hooks that ExcluirProgramacao uses, so the assignments
    // below replace them for the whole program. This copy serves to put them back and also to
    // reach the real deletion.
    const ProgComercialTelas::TInteracao antes = interacao;
    // The value -1 means that the deletion hook never ran, which keeps that case apart from a true
    // count of zero tabs or zero insertions.
    int abasNaExclusao = -1, guardadasNaExclusao = -1;
    QStringList perguntasExclusao, informado;
    interacao.ObterData = [&](const QString &, const std::optional<QDate> &) { return std::optional<QDate>(amanha); };
    interacao.Confirmar = [&](const QString &t) {
        perguntasExclusao << t;
        return true;
    };
    interacao.Informar = [&](const QString &t) { informado << t; };
    // The hook records the state at the moment of deletion: the number of open tabs, and what a
    // fresh store reads for the day. It then calls the saved original, so the day is really
    // deleted and the reopening below finds it empty.
    interacao.ExcluirNoServidor = [&](const QDate &d) {
        abasNaExclusao = janela->PageControl->count();
        TProgComData store;
        TProgCom guardado(amanha, TProgComAmbiente::DoPrograma());
        store.Carregar(guardado);
        guardadasNaExclusao = guardado.Break(0).Insercoes().Count();
        antes.ExcluirNoServidor(d);
    };
    // An EError is turned into a test failure here so that the line restoring the hooks still
    // runs. The replaced hooks refer to local variables of this test and must not outlive it.
    try {
        ProgComercialTelas::ExcluirProgramacao(*janela);
    } catch (const EError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    interacao = antes;
    EXPECT_EQ(perguntasExclusao.size(), 1) << perguntasExclusao.join(u'|').toStdString();
    EXPECT_EQ(abasNaExclusao, 0);
    // Two insertions less the one removed gives one, read from storage just before the deletion.
    // With zero open tabs at that moment, it shows that the save and the closing both came first.
    EXPECT_EQ(guardadasNaExclusao, 1);
    EXPECT_EQ(informado, QStringList{QStringLiteral("Programação excluída!")});
    editor = pcAbrir(*janela, amanha);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Prog().Break(0).Insercoes().Count(), 0);
    EXPECT_EQ(editor->Prog().Break(1).Insercoes().Count(), 0);
    // No unexpected message may have come up in steps 1 to 7. The check has to stand before step
    // 8, whose success notice is collected in this same list.
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // 8. The title's material placed again and saved; "Excluir Inserções do Título" (Ctrl+Del)
    //    opens the title on its slots page, where all its insertions are deleted; the day is
    //    read again without them.
    editor->sgBreaks->selectRow(0);
    pcAdicionarMaterial(*editor, QStringLiteral("selecao-materiais-3"));
    ASSERT_EQ(editor->Prog().Break(0).Insercoes().Count(), 1) << operador.mensagens.join(u'|').toStdString();
    // The insertion is stored before the title is opened, because the deletion is then ordered
    // from the title's window and not from this editor's memory.
    editor->TimerSalvarProgramacao->start(100);
    ASSERT_TRUE(processarAte([&] { return !editor->Alterado(); })) << operador.mensagens.join(u'|').toStdString();
    editor->sgBreaks->selectRow(0);
    // The order matters: the insertions of the break are shown, one of them is made current, and
    // only then are the actions brought up to date, so that the delete action is judged with an
    // insertion selected.
    editor->MostrarInsercoesBreak(true);
    editor->sgInsercoes->setCurrentCell(0, 0);
    editor->AtualizarEstadoAcoes();
    ASSERT_TRUE(editor->ActionExcluirInsercoesTitulo->isEnabled());
    EXPECT_EQ(editor->ActionExcluirInsercoesTitulo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bool naPaginaHorarios = false;
    comModal([&] { editor->ActionExcluirInsercoesTitulo->trigger(); },
             [&](QWidget *w) {
                 auto *titulo = qobject_cast<TFormTituloMan *>(w);
                 ASSERT_NE(titulo, nullptr) << w->metaObject()->className();
                 // A page of a tab widget is visible only while it is the current one, so this
                 // tells whether the title opened on its slots page. It is noted here and checked
                 // after the window has closed.
                 naPaginaHorarios = titulo->TabHorarios->isVisible();
                 titulo->rbExcluirTodas->setChecked(true);
                 // The user answers the confirmation himself ("Yes").
                 operador.timer.stop();
                 // The click returns only when the whole exchange is over, both the confirmation
                 // and the notice that follows it. For that reason the operator's timer is started
                 // again inside the handler and not after this call.
                 comModal([&] { titulo->ButtonExcluirInsercoes->click(); },
                          [&](QWidget *q) {
                              auto *box = qobject_cast<QMessageBox *>(q);
                              ASSERT_NE(box, nullptr) << q->metaObject()->className();
                              EXPECT_EQ(box->text(), QStringLiteral("Confirma exclusão das inserções?"));
                              // The operator reads the notice that follows the deletion.
                              operador.timer.start();
                              box->button(QMessageBox::Yes)->click();
                          });
                 salvarTela(*titulo, QStringLiteral("titulo-excluir-insercoes"));
                 titulo->ActionOk->trigger();
                 // If the title window is still open after Ok, it is cancelled, because the action
                 // that opened it waits for it to close.
                 if (titulo->isVisible())
                     titulo->ActionCancelar->trigger();
             });
    EXPECT_TRUE(naPaginaHorarios);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Inserções excluídas com sucesso!")))
        << operador.mensagens.join(u'|').toStdString();
    // The editor is taken again from the current tab, since the day has been read anew and the
    // earlier pointer may no longer be the one shown.
    editor = telaAtual<TFormProgComercial>(*janela);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Prog().Break(0).Insercoes().Count(), 0);
    {
        // A separate store loads the day as well, so the empty break is confirmed in storage and
        // not just on the screen.
        TProgComData store;
        TProgCom guardado(amanha, TProgComAmbiente::DoPrograma());
        store.Carregar(guardado);
        EXPECT_EQ(guardado.Break(0).Insercoes().Count(), 0);
    }
    janela->close();
}

// Goes through the break list dialogs as a user does, with the edit form open over the list, and
// checks the outcome outside them. The weekday setting is read before and after through the
// parameter manager, and the new length of the break is read with a data module created only after
// the dialogs have closed.
TEST(ProgComercialJourney, TheBreakListsAreReachedFromTheMainWindowAndAnEmptyWeekdayKeepsItsList)
{
    definirPastaTelas(QStringLiteral("listas-breaks"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    TFormPrincipal *janela = nullptr;
    pcEntrar(estacao, programa, janela);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    pcCadastros(QDate::currentDate().addDays(1));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // The setting is remembered before the dialog touches it. pcCadastros filled it with the code
    // of the only list, so the same value serves further down to load that list's breaks.
    const QString semana = GetParamManager().GetParamValue(QStringLiteral("BREAKS_QUA")).toString();
    ASSERT_TRUE(janela->ActionListasBreak->isVisible());

    // "Cadastros" > "Listas de Breaks": the list of the week, then its edit form with its two
    // breaks; the 07:00 break gets 00:01:00 through "Alterar Tempo" and the form is saved.
    comModal([&] { janela->ActionListasBreak->trigger(); },
             [&](QWidget *w) {
                 auto *dialogo = qobject_cast<TFormListaBreakCon *>(w);
                 ASSERT_NE(dialogo, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Listas de Breaks"));
                 EXPECT_EQ(dialogo->Grid->model()->rowCount(), 1);
                 EXPECT_TRUE(dialogo->ActionEditar->isEnabled());
                 salvarTela(*dialogo, QStringLiteral("listas"));
                 comModal([&] { dialogo->ActionEditar->trigger(); },
                          [&](QWidget *e) {
                              auto *form = qobject_cast<TFormListaBreakMan *>(e);
                              ASSERT_NE(form, nullptr) << e->metaObject()->className();
                              EXPECT_EQ(form->GridBreaks->model()->rowCount(), 2);
                              form->PagePreenchimento->setCurrentIndex(1);
                              // Start and end are the same time, so only the break at 07:00 falls
                              // within the range. Its length goes from 120 to 60 seconds, and the
                              // break at 08:00 is left alone.
                              form->MaskEditInicio->setText(QStringLiteral("07:00"));
                              form->MaskEditFim->setText(QStringLiteral("07:00"));
                              form->EditTempoBreak->setText(QStringLiteral("00:01:00"));
                              form->ActionAlterarBreaks->trigger();
                              salvarTela(*form, QStringLiteral("lista-alterar-tempo"));
                              form->ButtonOk->click();
                          });
                 dialogo->PageControl->setCurrentIndex(1);
                 // Index -1 is how a combo box is left with nothing selected. After Ok the setting
                 // must still hold its earlier list, which is what the comparison after the dialog
                 // checks.
                 dialogo->CombosDias.at(3)->setCurrentIndex(-1); // Wednesday left empty
                 salvarTela(*dialogo, QStringLiteral("distribuicao"));
                 dialogo->ButtonOK->click();
             });
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("BREAKS_QUA")).toString(), semana);
    TDmListaBreak listas;
    listas.cdsListasBreaks->Open();
    listas.CarregarBreaks(semana);
    ASSERT_EQ(listas.cdsBreaksLista->RecordCount(), 2);
    // The first record has to be the 07:00 break. The one at 08:00 was 60 seconds long from the
    // start, so looking at it would not tell whether the change was stored.
    listas.cdsBreaksLista->First();
    EXPECT_EQ(listas.cdsBreaksLista->FieldByName(QStringLiteral("CONTRATO")).AsInteger(),
              60 * TTimeFormat::FramesPorSegundo());
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}

// Both registers open as tabs of the main window, and their entry forms run as modal dialogs over
// them. Each part fills in a form, confirms it, waits for the register to list exactly one record
// and checks the stored fields, so the values are compared after the round trip and not in the
// form. The filler relies on the material that pcCadastros recorded.
TEST(ProgComercialJourney, TheVignetteAndFillerRegistersAreKeptFromTheMainWindow)
{
    definirPastaTelas(QStringLiteral("vinhetas-calhaus"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    TFormPrincipal *janela = nullptr;
    pcEntrar(estacao, programa, janela);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    pcCadastros(QDate::currentDate().addDays(1));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(janela->ActionVinheta->isVisible());
    ASSERT_TRUE(janela->ActionCalhaus->isVisible());

    // "Cadastros" > "Vinhetas" (Ctrl+I): a new tab with the register, a vignette added in its form.
    janela->ActionVinheta->trigger();
    // The action opens a tab and not a dialog, so the screen can be fetched straight after the
    // trigger, without a modal handler.
    auto *vinhetas = telaAtual<TFormVinhetaCon>(*janela);
    ASSERT_NE(vinhetas, nullptr);
    EXPECT_EQ(vinhetas->windowTitle(), QStringLiteral("Vinhetas"));
    comModal([&] { vinhetas->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormVinhetaMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(form->windowTitle(), QStringLiteral("Vinheta"));
                 digitar(form->EditDescricao, QStringLiteral("Abre manhã"));
                 digitar(form->EditArquivo, QStringLiteral("VIN001"));
                 // The times are typed as plain digits, and the register gives the end back in the
                 // same form, "1000", when it is read below.
                 digitar(form->EditHoraInicio, QStringLiteral("0600"));
                 digitar(form->EditHoraFim, QStringLiteral("1000"));
                 digitar(form->EditTempo, QStringLiteral("00:00:04.00"));
                 form->CheckAbre->click();
                 form->CheckFecha->click();
                 salvarTela(*form, QStringLiteral("vinheta-man"));
                 form->ButtonOk->click();
                 // A form that is still open after Ok did not save. The operator's messages go
                 // into the failure, and the form is cancelled so that the modal call ends and the
                 // test can go on.
                 if (form->isVisible()) {
                     ADD_FAILURE() << "the vignette was not saved: " << operador.mensagens.join(u'|').toStdString();
                     form->ButtonCancelar->click();
                 }
             });
    // The register is read again after the form closes, so the new record is waited for. Four
    // seconds typed as 00:00:04.00 must then come back as four times the frames of one second.
    ASSERT_TRUE(processarAte([&] { return vinhetas->DataSet()->Active() && vinhetas->DataSet()->RecordCount() == 1; }));
    EXPECT_EQ(vinhetas->DataSet()->FieldByName(QStringLiteral("TEMPO")).AsInteger(),
              4 * TTimeFormat::FramesPorSegundo());
    EXPECT_EQ(vinhetas->DataSet()->FieldByName(QStringLiteral("HORAFIM")).AsString(), QStringLiteral("1000"));
    salvarTela(*janela, QStringLiteral("vinhetas"));
    // Its "Configurações": the six settings, cancelled here.
    comModal([&] { vinhetas->ActionConfiguracoes->trigger(); },
             [&](QWidget *w) {
                 auto *config = qobject_cast<TFormVinhetaConfig *>(w);
                 ASSERT_NE(config, nullptr) << w->metaObject()->className();
                 salvarTela(*config, QStringLiteral("vinhetas-configuracoes"));
                 config->reject();
             });

    // "Cadastros" > "Calhaus": the material picked in the materials consult, a new theme typed.
    janela->ActionCalhaus->trigger();
    auto *calhaus = telaAtual<TFormCalhauCon>(*janela);
    ASSERT_NE(calhaus, nullptr);
    // The vignettes tab is still open, so the fillers make the second one.
    EXPECT_EQ(janela->PageControl->count(), 2);
    comModal([&] { calhaus->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormCalhauMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 comModal([&] { form->ButtonMaterial->click(); },
                          [&](QWidget *m) {
                              auto *con = qobject_cast<TFormMaterialCon *>(m);
                              ASSERT_NE(con, nullptr) << m->metaObject()->className();
                              // No search is triggered here, unlike in pcAdicionarMaterial: this
                              // consult is expected to list the materials by itself, so the
                              // handler only waits for the single record.
                              const bool achou = processarAte(
                                  [&] { return con->DataSet()->Active() && con->DataSet()->RecordCount() == 1; });
                              salvarTela(*con, QStringLiteral("calhau-materiais"));
                              if (!achou) {
                                  ADD_FAILURE() << "materials listed: "
                                                << (con->DataSet()->Active() ? con->DataSet()->RecordCount() : -1);
                                  con->reject();
                                  return;
                              }
                              // The first record is focused before the choice is confirmed, so
                              // that the confirmation has a record to take. The filler form then
                              // shows that material's description.
                              con->Grid->SetFocusedRecord(0);
                              con->ConfirmarSelecao();
                          });
                 EXPECT_EQ(form->EditMaterial->text(), QStringLiteral("Pão quente"));
                 // The text goes into the combo's line edit, which exists only because the combo
                 // is editable. This is how a theme that is not yet in the list can be entered;
                 // the register must later give it back by name.
                 digitar(form->ComboTema->lineEdit(), QStringLiteral("Manhã"));
                 salvarTela(*form, QStringLiteral("calhau-man"));
                 form->ButtonOk->click();
                 if (form->isVisible()) {
                     ADD_FAILURE() << "the filler was not saved: " << operador.mensagens.join(u'|').toStdString();
                     form->ButtonCancelar->click();
                 }
             });
    ASSERT_TRUE(processarAte([&] { return calhaus->DataSet()->Active() && calhaus->DataSet()->RecordCount() == 1; }));
    EXPECT_EQ(calhaus->DataSet()->FieldByName(QStringLiteral("TEMA")).AsString(), QStringLiteral("Manhã"));
    // The description was never typed in the filler form: it comes from the material chosen in the
    // consult.
    EXPECT_EQ(calhaus->DataSet()->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Pão quente"));
    salvarTela(*janela, QStringLiteral("calhaus"));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
