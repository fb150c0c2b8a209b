// An insertion order from a contract to the day's schedule, through the program's own start-up
// against orbenta-server run as its own process. The registers a contract needs are kept
// through their data modules (the person, the sales contact, the format, the branch, the
// program, a break list for every weekday); then the contract's title form is opened, the
// title typed in, its month grid filled and "Programar &Inserções" run over the whole contract:
// the programming window lists each slot and the insertions are in the schedule. A second run
// places none and reports the earlier ones as already programmed. On the title's "Materiais"
// page an existing spot is picked in the materials consult and "Forçar Rodízio" puts it into
// the title's insertions; "Títulos Programados" shows the title for that day, its row expanded
// to its insertions.

#include "JornadaApoio.h"
#include "JornadaCadastros.h"

#include "app/Programa.h"

#include "comercial/ContratoConsultas.h"
#include "comercial/ContratoData.h"
#include "comercial/ContratoTelasModulos.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/DmPrograma.h"
#include "comercial/ListaBreakData.h"
#include "comercial/MaterialData.h"
#include "comercial/MaterialForms.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"
#include "comercial/ProgTitulo.h"
#include "comercial/ProgTituloConfig.h"
#include "comercial/ProgTituloForms.h"
#include "comercial/TituloGrade.h"
#include "comercial/TituloMateriais.h"
#include "comercial/TituloPreencherGrades.h"
#include "comercial/TitulosProgramadosData.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include "base/Currency.h"
#include "base/Exceptions.h"

#include "ui/main/PrincModulos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QAction>
#include <QGroupBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

using namespace jornada;

// Works the programming window once it shows (it opens from inside the title form's button):
// looks at it on every tick, without an event loop of its own (the window's run serves events
// while it logs), and once "Fechar" is enabled keeps the log and closes it.
struct TTitJanelaProgramacao
{
    QStringList log;
    bool relatorio = false;
    bool vista = false;
    QTimer timer;

    TTitJanelaProgramacao()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *w = qobject_cast<TFormProgramarInsercoes *>(QApplication::activeModalWidget());
            if (vista || !w || !w->isVisible() || !w->ButtonFechar->isEnabled())
                return;
            vista = true;
            log = w->LinhasLog();
            relatorio = w->LabelLog->isVisible();
            salvarTela(*w, QStringLiteral("programacao"));
            w->ButtonFechar->click();
        });
        timer.start(20);
    }
};

// Picks an item as a user does: the current item changes and the combo reports the choice.
void titEscolher(QComboBox *combo, const QString &texto)
{
    const int i = indiceDe(combo, texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

int titInsercoesDoTitulo(const QDate &dia, const QString &titulo)
{
    TProgComData store;
    TProgCom d(dia, TProgComAmbiente::DoPrograma());
    store.Carregar(d);
    int n = 0;
    for (int b = 0; b < d.BreakCount(); ++b)
        for (const TInsercao *i : d.Break(b).Insercoes())
            n += i->TituloID == titulo ? 1 : 0;
    return n;
}

} // namespace

TEST(TitulosJourney, ATitleOfAContractIsDistributedProgrammedAndSeenInTheSchedule)
{
    definirPastaTelas(QStringLiteral("titulos"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    TOperador &operador = estacao.operador;
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    // The registers, as their screens keep them.
    TCadastrosContrato cad;
    criarCadastrosContrato(cad, QStringLiteral("Manhã"), QTime(6, 0), QTime(10, 0));
    if (HasFatalFailure())
        return;
    const QString &programaId = cad.ProgramaId;
    QString lista;
    {
        TDmListaBreak listas;
        listas.cdsListasBreaks->Open();
        listas.cdsListasBreaks->Append();
        listas.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
        listas.cdsListasBreaks->Post();
        lista = listas.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
        listas.cdsBreaksLista->OpenEmpty();
        for (int h : {7, 8, 9})
            listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(h, 0)), 120 * TTimeFormat::FramesPorSegundo(),
                                false);
        ASSERT_EQ(listas.ApplyUpdates(0), 0);
    }
    for (const QString &dia : TDmListaBreak::ParametrosDiasSemana())
        GetParamManager().SetParamValue(dia, lista);

    // The contract: tomorrow and the day after.
    const QDate amanha = QDate::currentDate().addDays(1);
    TContratoDM contrato;
    criarContrato(contrato, cad, amanha, amanha.addDays(1), 3);
    if (HasFatalFailure())
        return;

    // The title, typed into its form; the grid: 2 tomorrow, 1 the day after, 06:00 to 10:00.
    QString titulo;
    QStringList primeiraExecucao;
    comModal([&] { AbrirFormTitulo(janela, contrato, QString()); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormTituloMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 digitar(form->EditDescricao, QStringLiteral("Pão quente"));
                 EXPECT_EQ(form->windowTitle(), QStringLiteral("Título - Pão quente"));
                 titEscolher(form->ComboFormato, QStringLiteral("Spot 30"));
                 titEscolher(form->ComboRamo, QStringLiteral("Alimentos"));
                 salvarTela(*form, QStringLiteral("titulo"));
                 form->PageControlProgramacao->setCurrentWidget(form->TabDistribuicao);
                 ASSERT_NE(form->Grade(), nullptr);
                 const int mes = form->TabsMeses->currentIndex();
                 TTituloGradeMes &grade = form->Grade()->Mes(mes);
                 grade.AdicionarLinha();
                 grade.setData(grade.index(0, TTituloGradeMes::ColunaPrograma), programaId);
                 EXPECT_EQ(grade.data(grade.index(0, TTituloGradeMes::ColunaInicio)).toString(),
                           QStringLiteral("06:00"));
                 const auto celula = [&](const QDate &d, int q) {
                     TTituloGradeMes &g = form->Grade()->Mes(form->TabsMeses->currentIndex());
                     if (d.month() == g.Mes())
                         g.setData(g.index(0, TTituloGradeMes::ColunaDia(d.day())), q);
                 };
                 celula(amanha, 2);
                 if (amanha.addDays(1).month() != amanha.month()) {
                     form->TabsMeses->setCurrentIndex(mes + 1);
                     TTituloGradeMes &g2 = form->Grade()->Mes(mes + 1);
                     g2.AdicionarLinha();
                     g2.setData(g2.index(0, TTituloGradeMes::ColunaPrograma), programaId);
                 }
                 celula(amanha.addDays(1), 1);
                 EXPECT_EQ(form->LabelTotal->text(), QStringLiteral("Total Inserções: 3"));
                 salvarTela(*form, QStringLiteral("distribuicao"));
                 TTitJanelaProgramacao execucao;
                 comModal([&] { form->ButtonProgramar->click(); },
                          [&](QWidget *d) {
                              auto *periodo = qobject_cast<TFormProgramarInsercoesPeriodo *>(d);
                              ASSERT_NE(periodo, nullptr) << d->metaObject()->className();
                              EXPECT_TRUE(periodo->rbTodo->isChecked());
                              EXPECT_FALSE(periodo->PeriodoFrame->isEnabled());
                              salvarTela(*periodo, QStringLiteral("periodo"));
                              periodo->ButtonOK->click();
                          });
                 EXPECT_TRUE(execucao.vista);
                 // What was placed is shown: the slots page is in front.
                 EXPECT_EQ(form->PageControl->currentWidget(), form->TabHorarios);
                 primeiraExecucao = execucao.log;
                 EXPECT_FALSE(execucao.relatorio) << execucao.log.join(u'\n').toStdString();
                 titulo = contrato.cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
                 form->ButtonOk->click();
             });
    ASSERT_FALSE(titulo.isEmpty());
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(
        primeiraExecucao.contains(QStringLiteral("OK: 3 inserções programadas agora, 0 já programadas anteriormente.")))
        << primeiraExecucao.join(u'\n').toStdString();
    EXPECT_TRUE(primeiraExecucao.contains(QStringLiteral("Executando rodízio dos materiais...")));
    EXPECT_EQ(titInsercoesDoTitulo(amanha, titulo), 2);
    EXPECT_EQ(titInsercoesDoTitulo(amanha.addDays(1), titulo), 1);

    // The same slots again, as the schedule editor reprograms a title (no deletion before):
    // nothing new, the three counted as programmed before.
    {
        TContratoDM outro;
        outro.cdsContratos->ClearConditions();
        outro.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual,
                                         contrato.cdsContratos->FieldByName(QStringLiteral("ID")).Value());
        outro.cdsContratos->Open();
        outro.cdsContratos->FetchDetails();
        outro.cdsTitulos->FetchDetails();
        TProgTituloConfig config(outro, TProgTituloConfigAmbiente::DoPrograma());
        config.TituloID = titulo;
        config.DataInicio = amanha;
        config.DataFim = amanha.addDays(1);
        auto prog = std::make_unique<TProgTitulo>(TProgTituloAmbiente::DoPrograma());
        TProgTitulo *engine = prog.get();
        config.BeginUpdate();
        config.Executar(*engine);
        EXPECT_EQ(engine->TitulosCount(), 2);
        TFormProgramarInsercoes segunda(janela);
        segunda.AdicionarProg(std::move(prog));
        TTitJanelaProgramacao execucao;
        segunda.exec();
        config.EndUpdate();
        EXPECT_TRUE(
            execucao.log.contains(QStringLiteral("OK: 0 inserções programadas agora, 3 já programadas anteriormente.")))
            << execucao.log.join(u'\n').toStdString();
    }
    EXPECT_EQ(titInsercoesDoTitulo(amanha, titulo), 2);
    EXPECT_EQ(titInsercoesDoTitulo(amanha.addDays(1), titulo), 1);

    // "Materiais": an existing spot of the client linked;
    // "Forçar Rodízio" puts it into the title's insertions on the server.
    QString spot;
    {
        TDmMaterial material;
        material.cdsTextos->Open();
        material.cdsTextos->Append();
        material.cdsTextos->FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(cad.Cliente);
        material.cdsTextos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão quente 30s"));
        material.cdsTextos->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(cad.Formato);
        material.cdsTextos->Post();
        ASSERT_EQ(material.Gravar(), 0);
        spot = material.cdsTextos->FieldByName(QStringLiteral("CODIGO")).AsString();
    }
    comModal([&] { AbrirFormTitulo(janela, contrato, titulo, TPaginaTitulo::Materiais); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormTituloMan *>(w);
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(form->PageControl->currentWidget(), form->TabMateriais);
                 TFrameTituloMateriais &pagina = *form->FrameMateriais;
                 EXPECT_EQ(pagina.GridMateriais->RowCount(), 0);
                 EXPECT_FALSE(pagina.ActionRemover->isEnabled());
                 // The materials consult opens from the page's action, its search lists the spot,
                 // the user selects it and confirms.
                 bool escolhido = false;
                 comModal([&] { pagina.ActionExistente->trigger(); },
                          [&](QWidget *d) {
                              auto *con = qobject_cast<TFormMaterialCon *>(d);
                              ASSERT_NE(con, nullptr) << d->metaObject()->className();
                              ASSERT_TRUE(processarAte([&] { return con->Grid->RowCount() > 0; }));
                              con->Grid->SelecionarRegistros({0});
                              salvarTela(*con, QStringLiteral("materiais-existentes"));
                              escolhido = true;
                              con->ButtonSelecionarOk->click();
                          });
                 ASSERT_TRUE(escolhido);
                 ASSERT_EQ(pagina.GridMateriais->RowCount(), 1);
                 EXPECT_TRUE(pagina.GrupoEdicao->isEnabled()); // one material: the group edits it
                 pagina.SpinOrdem->setValue(1);
                 pagina.GravarEdicao();
                 salvarTela(*form, QStringLiteral("materiais"));
                 pagina.ActionForcarRodizio->trigger();
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    {
        TProgComData store;
        TProgCom d(amanha, TProgComAmbiente::DoPrograma());
        store.Carregar(d);
        int comSpot = 0;
        for (int b = 0; b < d.BreakCount(); ++b)
            for (const TInsercao *i : d.Break(b).Insercoes())
                comSpot += i->TituloID == titulo && i->MaterialID == spot ? 1 : 0;
        EXPECT_EQ(comSpot, 2);
    }
    // "Consultas" > "Títulos Programados" for tomorrow: the title with its two programmed, its
    // row expanded to its two insertions, whose title the title actions open.
    auto *principal = qobject_cast<TFormPrincipal *>(janela);
    ASSERT_NE(principal, nullptr);
    ASSERT_NE(principal->ActionTitulosProgramados, nullptr);
    ASSERT_TRUE(principal->ActionTitulosProgramados->isVisible());
    principal->ActionTitulosProgramados->trigger();
    auto *programados = telaAtual<TFormTitulosProgramados>(*janela);
    ASSERT_NE(programados, nullptr);
    programados->EditData->SetData(amanha);
    programados->ActionPesquisar->trigger();
    TQueryDataSet &titulosDoDia = *programados->Dm()->cdsTitulosProgramados;
    ASSERT_TRUE(processarAte([&] { return titulosDoDia.Active() && titulosDoDia.RecordCount() == 1; }))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(titulosDoDia.FieldByName(QStringLiteral("PROGRAMADAS")).AsInteger(), 2);
    TGridView *insercoesDoTitulo = programados->InsercoesDoTitulo(0);
    ASSERT_NE(insercoesDoTitulo, nullptr);
    EXPECT_EQ(insercoesDoTitulo->RowCount(), 2);
    insercoesDoTitulo->SetFocusedRecord(1);
    EXPECT_TRUE(programados->ActionReproduzir->isEnabled());
    EXPECT_TRUE(programados->ActionAbrirTitulo->isEnabled());
    QCoreApplication::processEvents();
    salvarTela(*janela, QStringLiteral("titulos-programados"));

    // "Horários": every insertion of the title deleted (the question answered yes).
    operador.mensagens.clear();
    comModal([&] { AbrirFormTitulo(janela, contrato, titulo); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormTituloMan *>(w);
                 ASSERT_NE(form, nullptr);
                 // A quick fill of one a day over the contract replaces the grid's cells.
                 form->PageControlProgramacao->setCurrentWidget(form->TabDistribuicao);
                 comModal([&] { form->ButtonPreenchimentoRapido->click(); },
                          [&](QWidget *d) {
                              auto *p = qobject_cast<TFormTituloPreencherGrades *>(d);
                              ASSERT_NE(p, nullptr) << d->metaObject()->className();
                              EXPECT_EQ(p->DataInicio(), amanha);
                              EXPECT_EQ(p->DataFim(), amanha.addDays(1));
                              titEscolher(p->ComboPrograma, QStringLiteral("Manhã"));
                              EXPECT_EQ(p->HoraInicioIndet(), 6 * 60);
                              p->SpinQuantidade->setValue(1);
                              salvarTela(*p, QStringLiteral("preenchimento"));
                              p->ButtonOK->click();
                          });
                 EXPECT_EQ(form->LabelTotal->text(), QStringLiteral("Total Inserções: 2"));
                 // The manual page shows tomorrow's breaks holding the title.
                 form->PageControl->setCurrentWidget(form->TabManual);
                 form->EditDataManual->setDate(amanha);
                 EXPECT_EQ(form->ListSelecionados->count(), 2);
                 EXPECT_EQ(form->ListDisponiveis->count(), 1);
                 EXPECT_EQ(form->LabelQtdSelecionados->text(), QStringLiteral("2 bloco(s)"));
                 EXPECT_EQ(form->LabelQtdDisponiveis->text(), QStringLiteral("1 bloco(s)"));
                 salvarTela(*form, QStringLiteral("manual"));
                 form->PageControl->setCurrentWidget(form->TabHorarios);
                 EXPECT_FALSE(form->ButtonExcluirInsercoes->isEnabled());
                 form->rbExcluirTodas->click();
                 EXPECT_TRUE(form->ButtonExcluirInsercoes->isEnabled());
                 salvarTela(*form, QStringLiteral("horarios"));
                 form->ExcluirInsercoes();
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(processarAte([&] {
        return operador.mensagens.contains(QStringLiteral("Inserções excluídas com sucesso!"));
    })) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(titInsercoesDoTitulo(amanha, titulo), 0);
    EXPECT_EQ(titInsercoesDoTitulo(amanha.addDays(1), titulo), 0);
    janela->close();
}
