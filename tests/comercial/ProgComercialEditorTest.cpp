// The editor of a day's commercial schedule with breaks, without a server: the clash check
// over a snapshot (results resolved into the tree, skipping insertions that left the day), the
// coalescing of requests during a check, edits while checks run (the ThreadSanitizer case),
// the refusals of past breaks, and the manual insertion's checks and places.

#include "comercial/BreakCom.h"
#include "comercial/InsercaoManual.h"
#include "comercial/ListaBreakRegras.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComChoquesInstantaneo.h"
#include "comercial/ProgComercialForm.h"
#include "comercial/ProgComercialGrade.h"
#include "comercial/TituloDialogos.h"
#include "comercial/VinhetaData.h"
#include "comercial/VinhetaTelas.h"
#include "../ui/ModalDriver.h"

#include "core/DataSetHelpers.h"
#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <tuple>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Drives the schedule editor and the rules around it in memory, with days, breaks and one-row
// datasets built by hand. The fixture's editor holds two breaks of tomorrow, each with one known
// clash, and tests change the day, call the editor's methods or actions, and read back its grids,
// tabs and tree. Clash checks run on a worker and report through the event loop, so tests that
// depend on them pump events with esperar() until the check has ended. Callbacks stand in for the
// title forms and the closing question, and ComModal drives the modal time prompt. The remaining
// tests need no editor and call the manual insertion, the vignette dialogs and the break list
// rules directly.
std::int64_t hora(int h, int m = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m));
}

// The client's name serves as the title's code too, and the title is that name plus a word, so "A"
// gives "A título". Callers pass the pointer straight to a break and never delete it. The contract
// is left unset; tests that need one fill it in.
TInsercao *insercao(const char *cliente, const char *ramo, const char *locutor = "")
{
    auto *i = new TInsercao;
    i->ClienteNome = QString::fromLatin1(cliente);
    i->Titulo = i->ClienteNome + QStringLiteral(" título");
    i->TituloID = i->ClienteNome;
    i->RamoID = QString::fromLatin1(ramo);
    i->Locutor().SetCodigo(QString::fromLatin1(locutor));
    i->Tempo = 30 * TTimeFormat::FramesPorSegundo();
    return i;
}

// Tomorrow's day in the editor, built by hand: 08:00 with a branch clash (A, B of branch R)
// and 09:00 with an announcer clash (C, D read by L).
class ProgComercialEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<TFormProgComercial>();
        TProgCom &dia = editor->Prog();
        // The date is set before the breaks go in, and the breaks are built with the same date, so
        // day and breaks agree.
        dia.SetData(amanha);
        for (int h : {8, 9}) {
            auto bk = std::make_unique<TBreakCom>(amanha, hora(h), dia.Ambiente());
            // Two insertions of 30 seconds fill half of the 120, which leaves room for the ones
            // that tests add or move in.
            bk->SetTempoMax(120 * TTimeFormat::FramesPorSegundo());
            dia.AdicionarBreak(std::move(bk));
        }
        dia.Break(0).AdicionarNovaInsercao(insercao("A", "R"), -1);
        dia.Break(0).AdicionarNovaInsercao(insercao("B", "R"), -1);
        dia.Break(1).AdicionarNovaInsercao(insercao("C", "X", "L"), -1);
        dia.Break(1).AdicionarNovaInsercao(insercao("D", "Y", "L"), -1);
        // The insertions were put in behind the editor's back, so the grids are filled by hand:
        // first the breaks, then the insertions of the selected one.
        editor->PreencherBreaks();
        editor->MostrarInsercoesBreak(true);
        editor->resize(1000, 600);
        // Showing the editor starts a first clash check; a test that counts checks has to let it
        // finish before it begins.
        editor->show();
    }

    void TearDown() override
    {
        editor.reset();
        // Detached workers end by themselves; let them free themselves here.
        esperar([] { return false; }, 200);
    }

    // Keeps the event loop turning until the condition holds or the time is up, because a worker's
    // result reaches the editor only through events. The condition is asked once more at the end,
    // so a timeout returns false; a condition that is never true makes this a plain delay.
    static bool esperar(const std::function<bool()> &pronto, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!pronto() && t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return pronto();
    }

    // Flattens the clash tree into lines, a group's title first and its clashes after it with two
    // spaces in front, so one comparison covers texts, order and grouping.
    QStringList arvore() const
    {
        QStringList r;
        for (int i = 0; i < editor->tvChoques->topLevelItemCount(); ++i) {
            QTreeWidgetItem *raiz = editor->tvChoques->topLevelItem(i);
            r << raiz->text(0);
            for (int j = 0; j < raiz->childCount(); ++j)
                r << QStringLiteral("  ") + raiz->child(j)->text(0);
        }
        return r;
    }

    const QDate amanha = QDate::currentDate().addDays(1);
    std::unique_ptr<TFormProgComercial> editor;
};

} // namespace

TEST_F(ProgComercialEditor, SnapshotResultsBecomeTreeEntriesSkippingInsertionsThatLeftTheDay)
{
    TProgCom &dia = editor->Prog();
    // The snapshot is taken before the edit below. With the live branch changed, A and B no longer
    // clash, so the one branch clash found further down proves that the check read the copies.
    auto foto = TInstantaneoChoques::Tirar(dia);
    // The copies are the snapshot's own: a later edit of the day does not reach them.
    dia.Break(0).Insercoes()[0]->RamoID = QStringLiteral("outro");
    TProgComChoques checker(dia.Ambiente());
    // The check runs here on the test's own thread, so the results can be held back and shown
    // later, after the day has changed.
    const TResultadoChoques r = foto.Verificar(checker);
    ASSERT_EQ(r.Ramo.size(), 1u);
    ASSERT_EQ(r.Apresentador.size(), 1u);

    editor->MostrarChoques(r);
    EXPECT_EQ(arvore(), (QStringList{QStringLiteral("Ramo de Atividade (1)"), QStringLiteral("  08:00 A, B"),
                                     QStringLiteral("Apresentador (1)"), QStringLiteral("  09:00 C, D")}));
    // The tab shows the sum over the groups: one branch clash and one announcer clash.
    EXPECT_EQ(editor->PageControlHorarios->tabText(1), QStringLiteral("Choques (2)"));
    EXPECT_EQ(editor->tvChoques->currentItem()->text(0), QStringLiteral("Ramo de Atividade (1)"));

    // B leaves the day before the results arrive: its pair is dropped, the other stays.
    dia.ExcluirInsercao(dia.Break(0).Insercoes()[1]);
    // The same results are shown again though B has been removed from the day, so an entry must be
    // matched with the live day before its insertion is used. The branch group, left empty, goes
    // away altogether, and the tab's count falls to 1.
    editor->MostrarChoques(r);
    EXPECT_EQ(arvore(), (QStringList{QStringLiteral("Apresentador (1)"), QStringLiteral("  09:00 C, D")}));
    EXPECT_EQ(editor->PageControlHorarios->tabText(1), QStringLiteral("Choques (1)"));
}

TEST_F(ProgComercialEditor, ARequestDuringACheckRunsOneMoreCheckWhenItEnds)
{
    // The check the editor's first show started ends first.
    ASSERT_TRUE(esperar([&] { return !editor->ThreadChoque() && !editor->ChoquePendente(); }));
    int verificacoes = 0;
    // The signal is connected only after the first check has ended, so the counter starts clean
    // and counts just the checks this test asks for.
    QObject::connect(editor.get(), &TFormProgComercialBase::ChoquesVerificados, [&] { ++verificacoes; });
    editor->IniciarThreadChoques();
    // No events are pumped from here until the wait below, so the edits and both further requests
    // come before the end of this check is handled.
    ASSERT_NE(editor->ThreadChoque(), nullptr);
    EXPECT_FALSE(editor->ChoquePendente());
    // While it runs, the 09:00 clash goes away and a branch clash comes to 09:00: two more
    // requests, which coalesce into one more check of the edited day.
    TBreakCom &nove = editor->Prog().Break(1);
    // Without an announcer D no longer clashes with C. E has D's branch Y and lands right after
    // it, which is the new clash at 09:00.
    nove.Insercoes()[1]->Locutor().SetCodigo(QString());
    nove.AdicionarNovaInsercao(insercao("E", "Y"), -1);
    editor->IniciarThreadChoques();
    editor->IniciarThreadChoques();
    EXPECT_TRUE(editor->ChoquePendente());
    // Three requests make two checks: the one already running and a single one for the two that
    // came meanwhile.
    ASSERT_TRUE(esperar([&] { return verificacoes == 2 && !editor->ThreadChoque(); }));
    EXPECT_FALSE(editor->ChoquePendente());
    // Waits a little longer for a third check that must not come; without this the count of 2
    // would be read too early to show one.
    esperar([&] { return verificacoes > 2; }, 300);
    EXPECT_EQ(verificacoes, 2);
    // The 09:00 entry is D, E and no longer C, D, so the second check took a new snapshot of the
    // edited day.
    EXPECT_EQ(arvore(), (QStringList{QStringLiteral("Ramo de Atividade (2)"), QStringLiteral("  08:00 A, B"),
                                     QStringLiteral("  09:00 D, E")}));
}

// Edits on the main thread while checks run on snapshots: under ThreadSanitizer this case
// reports any read of the live schedule by the worker.
TEST_F(ProgComercialEditor, EditsWhileChecksRunNeverShareTheLiveScheduleWithTheWorker)
{
    TProgCom &dia = editor->Prog();
    // The edits go round in threes: one insertion from 08:00 to 09:00, one back, one new at 08:00.
    // Each round adds one to 08:00, and 09:00 is back at two after it, so a move always finds
    // something at index 0.
    for (int k = 0; k < 40; ++k) {
        editor->IniciarThreadChoques();
        TBreakCom &oito = dia.Break(0);
        TBreakCom &nove = dia.Break(1);
        if (k % 3 == 0)
            dia.MoverInsercao(&oito, 0, &nove, -1);
        else if (k % 3 == 1)
            dia.MoverInsercao(&nove, 0, &oito, -1);
        else
            oito.AdicionarNovaInsercao(insercao("N", "R", "L"), -1);
        // Holds 08:00 at six insertions. Deleting one outright also gives the editor results whose
        // insertions are gone by the time they arrive.
        if (oito.Insercoes().Count() > 6)
            dia.ExcluirInsercao(oito.Insercoes()[0]);
        // Lets finished checks deliver between edits, so results and changes really interleave.
        QApplication::processEvents();
    }
    ASSERT_TRUE(esperar([&] { return !editor->ThreadChoque() && !editor->ChoquePendente(); }));
    // The tree shows the last check of the day as it is now.
    TProgComChoques checker(dia.Ambiente());
    // Counts again on the live day, break by break. insercao() gives no fixed time and no
    // associated title, so the branch and announcer lists are the ones to add up.
    int ramo = 0, apresentador = 0;
    for (const auto &bk : dia.Breaks()) {
        checker.VerificarChoques(bk->Insercoes());
        ramo += int(checker.ChoquesRamo.size());
        apresentador += int(checker.ChoquesApresentador.size());
    }
    EXPECT_EQ(editor->PageControlHorarios->tabText(1), QStringLiteral("Choques (%1)").arg(ramo + apresentador));
    // Closing while a check runs: the worker is detached and delivers nothing to a freed editor.
    editor->IniciarThreadChoques();
    // The editor goes while the worker may still be running. TearDown's reset then finds nothing
    // to free, but its short wait still gives the worker time to end.
    editor.reset();
}

TEST_F(ProgComercialEditor, ScreenTextsMovesAndTheRefusalOfPastBreaks)
{
    EXPECT_EQ(editor->GroupBreaks->title(), QStringLiteral("Breaks (2)"));
    EXPECT_EQ(editor->sgBreaks->item(0, 0)->text(), QStringLiteral("08:00 L"));
    EXPECT_EQ(editor->sgInsercoes->item(0, 0)->text(), QStringLiteral("1 L "));
    // The first number is the capacity and the second the time used. 999 of 1000 is 99.9%, shown
    // as 99: the share is cut, not rounded, so a break that still has room never reads as full.
    EXPECT_EQ(TFormProgComercial::MostrarOcupacao(1000, 999).right(5), QStringLiteral("(99%)"));
    // A break without a capacity gives 0% instead of dividing by zero.
    EXPECT_EQ(TFormProgComercial::MostrarOcupacao(0, 10).right(4), QStringLiteral("(0%)"));

    // Up on the first row and down on the last change nothing.
    editor->sgInsercoes->setCurrentCell(0, 0);
    editor->MoverInsercaoUmaPosicao(-1);
    EXPECT_EQ(editor->Prog().Break(0).Insercoes()[0]->ClienteNome, QStringLiteral("A"));
    editor->sgInsercoes->setCurrentCell(1, 0);
    editor->MoverInsercaoUmaPosicao(1);
    EXPECT_EQ(editor->Prog().Break(0).Insercoes()[1]->ClienteNome, QStringLiteral("B"));
    // The current row is still B's, row 1, so this step up is a real move and leaves the order B,
    // A.
    editor->MoverInsercaoUmaPosicao(-1);
    EXPECT_EQ(editor->Prog().Break(0).Insercoes()[0]->ClienteNome, QStringLiteral("B"));

    // A drop on the 09:00 break moves the current insertion to its end.
    editor->sgInsercoes->setCurrentCell(0, 0);
    // The argument is the row of the target break in the grid; the insertion moved is the current
    // one, now B at row 0.
    editor->SoltarNoBreak(1);
    EXPECT_EQ(editor->Prog().Break(1).Insercoes().Count(), 3);
    EXPECT_EQ(editor->Prog().Break(1).Insercoes()[2]->ClienteNome, QStringLiteral("B"));
    // The selection goes along to the target break, so the user sees where the insertion landed.
    EXPECT_EQ(editor->sgBreaks->currentRow(), 1);
    EXPECT_TRUE(editor->Alterado());

    // "Localizar Inserção" finds by title when no client holds the text.
    EXPECT_EQ(editor->ProcurarInsercao(QStringLiteral("c títu")), editor->Prog().Break(1).Insercoes()[0]);
    EXPECT_EQ(editor->ProcurarInsercao(QStringLiteral("zzz")), nullptr);

    // Yesterday's break is read-only: moving inside it, up or down, is refused like the drag.
    TProgCom &dia = editor->Prog();
    const QDate ontem = QDate::currentDate().addDays(-1);
    auto velho = std::make_unique<TBreakCom>(ontem, hora(7), dia.Ambiente());
    velho->AdicionarInsercao(insercao("P", "1"), -1);
    velho->AdicionarInsercao(insercao("Q", "2"), -1);
    dia.AdicionarBreak(std::move(velho));
    // Sorting puts yesterday's 07:00 first, which shifts the other breaks by one: it is now
    // Break(0) and row 0, and 08:00 is row 1. The grid is refilled afterwards so that rows and
    // indexes agree again.
    dia.OrdenarBreaks();
    editor->PreencherBreaks();
    editor->sgBreaks->setCurrentCell(0, 0);
    editor->MostrarInsercoesBreak(true);
    // Makes sure the past break is the selected one; otherwise the refusals below would be tested
    // on the wrong break.
    ASSERT_EQ(editor->BreakSelecionado()->Horario(), hora(7));
    editor->sgInsercoes->setCurrentCell(1, 0);
    for (int passo : {-1, 1}) {
        // Starts from the row where the step has room, the second for up and the first for down.
        // At an edge the move does nothing anyway, and that would hide a missing refusal.
        editor->sgInsercoes->setCurrentCell(passo < 0 ? 1 : 0, 0);
        try {
            editor->MoverInsercaoUmaPosicao(passo);
            ADD_FAILURE() << "a past break was reordered";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), TFormProgComercial::TextoBreakPassado);
        }
        EXPECT_EQ(dia.Break(0).Insercoes()[0]->ClienteNome, QStringLiteral("P"));
    }
    try {
        // Row 1 is tomorrow's 08:00, a valid target, so the refusal can only come from the break
        // the insertion would leave.
        editor->SoltarNoBreak(1);
        ADD_FAILURE() << "an insertion left a past break";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), TFormProgComercial::TextoBreakPassado);
    }
    EXPECT_EQ(dia.Break(0).Insercoes().Count(), 2);
}

TEST_F(ProgComercialEditor, WithoutTheServerLinkClosingAsksBeforeGivingChangesUp)
{
    QStringList perguntas;
    bool resposta = false;
    // Takes the place of the question to the user: it keeps the text asked and answers with
    // whatever the test has set.
    editor->ConfirmarFechamento = [&](const QString &t) {
        perguntas << t;
        return resposta;
    };
    editor->DesativarRequisicoes();
    EXPECT_FALSE(editor->TimerSalvarProgramacao->isActive());
    EXPECT_TRUE(editor->FormCloseQuery()); // nothing changed yet
    editor->sgInsercoes->setCurrentCell(0, 0);
    // This move is what makes the day count as changed; before it the editor closed without a
    // question.
    editor->SoltarNoBreak(1);
    // A "no" keeps the editor open and the change in place, so the next attempt asks again.
    EXPECT_FALSE(editor->FormCloseQuery());
    resposta = true;
    EXPECT_TRUE(editor->FormCloseQuery());
    // Two closings with changes give two questions, one declined and one accepted. The earlier
    // closing without changes left no entry.
    EXPECT_EQ(perguntas, QStringList(2, TFormProgComercialBase::TextoFecharSemSalvar));
    // The link back: the timer runs again and closing saves instead of asking.
    editor->AtivarRequisicoes();
    EXPECT_TRUE(editor->TimerSalvarProgramacao->isActive());
    EXPECT_TRUE(editor->FormCloseQuery());
    // The count stays at 2: with the link back, closing did not ask.
    EXPECT_EQ(perguntas.size(), 2);
}

namespace {

// One row of "dspTextosManual" with the fields the manual insertion reads.
struct TMaterialTeste
{
    TQueryDataSet ds;

    // Builds a single row and leaves it current, which is how the insertion code receives the
    // material. The two parameters are the values that the refusals depend on. Fields must be
    // added before the dataset opens; announcer and branch exist but stay unfilled.
    TMaterialTeste(const QString &titulo, const QString &empresa)
    {
        for (const char *n :
             {"CODIGO", "DESCRICAO", "TITULO_ID", "TITULO", "TITULO_EMPRESA_ID", "ARQUIVO", "LOCUTOR", "LOCUTOR_NOME",
              "CONTRATO", "CONTRATO_ID", "CLIENTE", "RAMO_ID", "RAMO_DESCRICAO", "FORMATO_ID"})
            ds.AddField(QString::fromLatin1(n), TFieldType::ftString, 50);
        ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger, 0);
        ds.OpenEmpty();
        ds.Append();
        const auto s = [this](const char *n, const QString &v) {
            ds.FieldByName(QString::fromLatin1(n)).SetAsString(v);
        };
        s("CODIGO", QStringLiteral("{M1}"));
        s("DESCRICAO", QStringLiteral("Spot Verão"));
        s("TITULO_ID", titulo);
        s("TITULO", QStringLiteral("Verão"));
        s("TITULO_EMPRESA_ID", empresa);
        s("CONTRATO_ID", QStringLiteral("{C1}"));
        s("CONTRATO", QStringLiteral("123"));
        s("CLIENTE", QStringLiteral("Loja"));
        s("FORMATO_ID", QStringLiteral("{F1}"));
        // The length is stored in frames, so 15 seconds are multiplied by the frames per second.
        ds.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(15 * TTimeFormat::FramesPorSegundo());
        ds.Post();
    }
};

} // namespace

TEST(InsercaoManual, TheChecksInTheirOrderAndThePlaceOfTheNewInsertion)
{
    const QDate amanha = QDate::currentDate().addDays(1);
    TProgComAmbiente amb;
    QStringList saldo;
    // Records its arguments before it may refuse, so the test can tell both that the balance was
    // asked and for what.
    amb.VerificarSaldo = [&](const QString &contrato, const QString &programa, const QString &formato) {
        saldo << contrato + u'|' + programa + u'|' + formato;
        if (programa == QStringLiteral("esgotado"))
            throw EValidationError(QStringLiteral("Saldo de inserções esgotado."));
    };
    TBreakCom bk(amanha, hora(10), amb);
    bk.AdicionarNovaInsercao(insercao("A", "R"), -1);
    TCriadorInsercaoManual c;
    c.EmpresaID = QStringLiteral("{E1}");
    c.ProgramacaoSemBreaks = false;
    QString programa = QStringLiteral("{P1}");
    // The program is read through a reference at the time of the call, so changing the variable
    // changes the answer for the next insertion.
    c.ObterPrograma = [&](const TBreakCom &) { return programa; };

    struct TCaso
    {
        const char *titulo;
        const char *empresa;
        const char *programa;
        const char *mensagem;
    };
    // The rows follow the order of the checks. Each has what it needs to pass the checks before
    // its own, so its message shows which check stopped it.
    const TCaso recusas[] = {
        // No title comes first, whatever the company.
        {"", "{E2}", "{P1}", "Não é possível adicionar um material sem vínculo direto a um título."},
        {"{T1}", "{E2}", "{P1}", "Não é possível adicionar um material sem vínculo a um contrato nesta empresa."},
        {"{T1}", "{E1}", "esgotado", "Saldo de inserções esgotado."},
    };
    for (const TCaso &r : recusas) {
        TMaterialTeste m(QString::fromLatin1(r.titulo), QString::fromLatin1(r.empresa));
        programa = QString::fromLatin1(r.programa);
        try {
            c.AdicionarMaterialNoBreak(m.ds, bk, nullptr);
            ADD_FAILURE() << r.mensagem;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.mensagem));
        }
        // A refusal must come before the break is touched; only A is still there.
        EXPECT_EQ(bk.Insercoes().Count(), 1);
    }
    // One entry for three refusals: the first two stopped before the balance was asked.
    EXPECT_EQ(saldo, QStringList{QStringLiteral("{C1}|esgotado|{F1}")});

    // With an insertion selected the new one goes before it; without, at the end.
    programa = QStringLiteral("{P1}");
    TMaterialTeste m(QStringLiteral("{T1}"), QStringLiteral("{E1}"));
    TInsercao *primeira = bk.Insercoes()[0];
    // The new insertion takes index 0 and pushes A to 1, so the next one, added without a
    // selection, ends at 2.
    TInsercao *antes = c.AdicionarMaterialNoBreak(m.ds, bk, primeira);
    EXPECT_EQ(bk.Insercoes().IndexOf(antes), 0);
    TInsercao *fim = c.AdicionarMaterialNoBreak(m.ds, bk, nullptr);
    EXPECT_EQ(bk.Insercoes().IndexOf(fim), 2);
    for (const TInsercao *i : {antes, fim}) {
        // A manual insertion is both fixed and set to a determined time, so the clash resolution
        // treats it as one that stays put.
        EXPECT_TRUE(i->Fixo && i->Determinado);
        EXPECT_FALSE(i->TituloDisponivelParaCalhau);
        EXPECT_EQ(i->ProgramaID, QStringLiteral("{P1}"));
        EXPECT_EQ(i->Horario, hora(10)); // the break's time at a station with breaks
        EXPECT_EQ(i->Tempo, 15 * TTimeFormat::FramesPorSegundo());
        EXPECT_EQ(i->NumContrato, QStringLiteral("123"));
    }

    // Without breaks the balance is not asked and the fixed time is the selected one's forecast.
    TProgComAmbiente semBreaks = amb;
    semBreaks.ProgramacaoSemBreaks = true;
    // A station without breaks has one block from midnight that is as long as the day, and the
    // insertions in it differ only by their forecast.
    TBreakCom dia(amanha, 0, semBreaks);
    dia.SetTempoMax(TTimeFormat::FramesPorDia());
    dia.AdicionarNovaInsercao(insercao("A", "R"), -1);
    dia.AdicionarNovaInsercao(insercao("B", "R"), -1);
    // The creator has its own flag beside the one in the environment; both must say the same.
    c.ProgramacaoSemBreaks = true;
    saldo.clear();
    TInsercao *segunda = dia.Insercoes()[1];
    // The forecast is read before the insertion, because the new one takes this place and pushes
    // the selected one later.
    const std::int64_t previsao = segunda->Previsao;
    // B comes after A's 30 seconds, so its forecast is above zero. Otherwise the comparison below
    // could pass with a time that was never set.
    ASSERT_GT(previsao, 0);
    TInsercao *nova = c.AdicionarMaterialNoBreak(m.ds, dia, segunda);
    EXPECT_EQ(dia.Insercoes().IndexOf(nova), 1);
    EXPECT_EQ(nova->Horario, previsao);
    TInsercao *zero = c.AdicionarMaterialNoBreak(m.ds, dia, nullptr);
    EXPECT_EQ(dia.Insercoes().IndexOf(zero), dia.Insercoes().Count() - 1);
    // With nothing selected there is no forecast to copy, so the time stays 0 although the
    // insertion goes to the end.
    EXPECT_EQ(zero->Horario, 0);
    // The list was cleared before these two insertions, so an empty list shows that neither asked
    // for the balance.
    EXPECT_TRUE(saldo.isEmpty());
}

TEST(VinhetaTelas, TheIntervalIsRefusedOnlyWhenInnerVignettesAreTickedAndAnEmptyRegisterLeavesOKOff)
{
    TFormVinhetaConfig config;
    // Must exist before the click: it catches the error that would otherwise be shown to the user,
    // with its text and the control it points to.
    TErrosCapturados erros;
    int salvos = 0;
    // Counts only closings with OK, so a refused click has to leave the count at 0 and the dialog
    // open.
    QObject::connect(&config, &QDialog::finished, [&](int r) { salvos += r == mrOk; });
    config.show();
    // Unregistered settings read as their defaults.
    EXPECT_TRUE(config.cbIntra->isChecked());
    EXPECT_EQ(config.EditIntervalo->value(), 3);
    config.EditIntervalo->setValue(0);
    config.ButtonOK->click();
    EXPECT_EQ(erros.mensagem, TFormVinhetaConfig::TextoIntervalo);
    // The error names the interval field, so the user is taken to the value to correct.
    EXPECT_EQ(erros.controle, config.EditIntervalo);
    EXPECT_TRUE(config.isVisible());
    EXPECT_EQ(salvos, 0);

    TDmVinheta vinhetas;
    // The register is opened with no rows before the picker is built on it; with nothing to
    // choose, OK must stay off.
    vinhetas.cdsVinhetas->OpenEmpty();
    TFormVinhetaSelecionar picker(vinhetas);
    picker.show();
    EXPECT_FALSE(picker.ButtonOK->isEnabled());
}

TEST(ListaBreakRegras, AlterarTempoChangesTheBreaksOfTheRangeOnlyAndAddsNone)
{
    TQueryDataSet ds;
    ds.AddField(QStringLiteral("HORA"), TFieldType::ftString, 4);
    ds.AddField(QStringLiteral("CONTRATO"), TFieldType::ftInteger, 0);
    ds.AddField(QStringLiteral("REDE"), TFieldType::ftString, 1);
    ds.OpenEmpty();
    // The times lie on both ends of the range 08:00 to 12:00 and one minute outside them, so a
    // wrong comparison at either end changes the result.
    for (const char *h : {"0759", "0800", "0801", "1200", "1201"}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("HORA")).SetAsString(QString::fromLatin1(h));
        ds.FieldByName(QStringLiteral("CONTRATO")).SetAsInteger(1);
        // The times ending in 1, 0801 and 1201, become network breaks and the others local ones,
        // so the ranges below cover both kinds.
        ds.FieldByName(QStringLiteral("REDE")).SetAsString(h[3] == '1' ? QStringLiteral("1") : QStringLiteral("0"));
        ds.Post();
    }
    // Reads the length of each break in row order, ready to compare with the list a case expects.
    const auto tempos = [&ds] {
        QList<std::int64_t> r;
        TDataSetHelper::ForEach(ds, [&] { r << ds.FieldByName(QStringLiteral("CONTRATO")).AsInteger(); });
        return r;
    };
    const std::int64_t t30 = TTimeFormat::StringToFrames(QStringLiteral("00:00:30"));
    struct TCaso
    {
        const char *inicio, *fim;
        int alterados;
        QList<std::int64_t> depois;
    };
    // Each case gives the range, the number of breaks changed and the five lengths afterwards.
    // From 08:00 to 08:00 only the second row changes, so a range of a single minute is valid.
    const TCaso casos[] = {
        {"08:00", "08:00", 1, {1, t30, 1, 1, 1}},
        // Local and network breaks alike, both ends included.
        {"08:00", "12:00", 3, {1, t30, t30, t30, 1}},
        {"00:00", "23:59", 5, {t30, t30, t30, t30, t30}},
    };
    for (const TCaso &c : casos) {
        // Puts the lengths back to 1 before each case, since the cases share the dataset and would
        // otherwise see the changes of the one before.
        TDataSetHelper::ForEach(ds, [&] {
            ds.Edit();
            ds.FieldByName(QStringLiteral("CONTRATO")).SetAsInteger(1);
            ds.Post();
        });
        EXPECT_EQ(ListaBreakRegras::AlterarTempo(ds, QString::fromLatin1(c.inicio), QString::fromLatin1(c.fim),
                                                 QStringLiteral("00:00:30")),
                  c.alterados)
            << c.inicio << "-" << c.fim;
        EXPECT_EQ(tempos(), c.depois) << c.inicio << "-" << c.fim;
        // Still five rows: times within the range that have no break, such as 09:00, do not get
        // one.
        EXPECT_EQ(ds.RecordCount(), 5);
    }
    // A range whose end is before its start is refused and not read as passing midnight; a missing
    // length is refused too, instead of setting the breaks to zero.
    for (const auto &[inicio, fim, tempo, mensagem] :
         {std::tuple{"23:59", "00:00", "00:00:30", ListaBreakRegras::TextoFaixa},
          std::tuple{"08:00", "09:00", "", ListaBreakRegras::TextoSemTempo}}) {
        try {
            ListaBreakRegras::AlterarTempo(ds, QString::fromLatin1(inicio), QString::fromLatin1(fim),
                                           QString::fromLatin1(tempo));
            ADD_FAILURE() << inicio << "-" << fim;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), mensagem);
        }
    }
}

// The title actions follow the selected insertion's title; a declined "Horários do Título"
// leaves the day as it is (no reload).
TEST_F(ProgComercialEditor, TheTitleActionsNeedATitleAndADeclinedTimesFormKeepsTheDay)
{
    QStringList abertos;
    // Takes the place of the title form. It records contract, title and whether the times page was
    // asked for, and its false means that the user declined.
    editor->AbrirTitulo = [&](const QString &contrato, const QString &titulo, bool horarios) {
        abertos << QStringLiteral("%1 %2 %3").arg(contrato, titulo).arg(horarios);
        return false;
    };
    editor->sgBreaks->setCurrentCell(0, 0);
    editor->MostrarInsercoesBreak(true);
    editor->sgInsercoes->setCurrentCell(0, 0);
    ASSERT_NE(editor->InsercaoSelecionada(), nullptr);
    TInsercao *selecionada = editor->InsercaoSelecionada();
    // insercao() gives no contract, so it is set here; the actions pass it on together with the
    // title.
    selecionada->ContratoID = QStringLiteral("{C1}");
    // Writing to the insertion's fields tells the editor nothing, so the state of the actions has
    // to be worked out again by hand.
    editor->AtualizarEstadoAcoes();
    const auto acoesTitulo = {editor->ActionEditarTitulo, editor->ActionHorariosTitulo, editor->ActionAbrirContrato,
                              editor->ActionExcluirInsercoesTitulo};
    for (QAction *a : acoesTitulo)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    editor->ActionHorariosTitulo->trigger();
    // For the first insertion, A, this reads "{C1} A 1"; the last 1 is the flag for the times
    // page.
    EXPECT_EQ(abertos, QStringList{QStringLiteral("{C1} %1 1").arg(selecionada->TituloID)});
    // Ctrl+Del opens the same slots page, where the title's insertions are deleted; the popup
    // lists it after "Abrir Contrato".
    EXPECT_EQ(editor->ActionExcluirInsercoesTitulo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    editor->ActionExcluirInsercoesTitulo->trigger();
    EXPECT_EQ(abertos.size(), 2);
    // The same contract, title and flag as the first call: both actions open the form in the same
    // way.
    EXPECT_EQ(abertos.value(1), abertos.value(0));
    auto *pop = editor->findChild<QMenu *>(QStringLiteral("popInsercoes"));
    ASSERT_NE(pop, nullptr);
    const QList<QAction *> itens = pop->actions();
    EXPECT_EQ(itens.indexOf(editor->ActionExcluirInsercoesTitulo), itens.indexOf(editor->ActionAbrirContrato) + 1);
    // Compares the pointer and not the title, because a reload would show an equal insertion that
    // is a different object.
    EXPECT_EQ(editor->Prog().Break(0).Insercoes()[0], selecionada);
    // Only the title goes and the contract stays, yet opening the contract is switched off with
    // the other three actions.
    selecionada->TituloID.clear();
    editor->AtualizarEstadoAcoes();
    for (QAction *a : acoesTitulo)
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

// "Localizar Break" asks the time in the masked time prompt, preset "00:00"; a cancelled prompt
// leaves the selection where it was.
TEST_F(ProgComercialEditor, LocatingABreakAsksTheTimeInTheTimePrompt)
{
    editor->sgBreaks->setCurrentCell(0, 0);
    QString inicial;
    // The first function opens the prompt and does not return until it closes; the second gets the
    // open window and has to close it, or the test would hang.
    ComModal([&] { editor->ActionLocalizarBreak->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormSelecHorario *>(w);
                 ASSERT_NE(form, nullptr);
                 inicial = form->EditHorario->text();
                 form->EditHorario->setText(QStringLiteral("09:00"));
                 form->ButtonOK->click();
             });
    EXPECT_EQ(inicial, QStringLiteral("00:00"));
    // 09:00 is the second break, row 1, so the selection has really moved from row 0.
    EXPECT_EQ(editor->sgBreaks->currentRow(), 1);
    ComModal([&] { editor->ActionLocalizarBreak->trigger(); },
             [&](QWidget *w) { qobject_cast<TFormSelecHorario *>(w)->ButtonCancelar->click(); });
    // Row 1 comes from the first search. Had the cancelled prompt searched for its preset time or
    // reset the selection, the row could have changed.
    EXPECT_EQ(editor->sgBreaks->currentRow(), 1);
}

// "Materiais" opens the title form on its materials page for the selected insertion's title; a
// declined form leaves the day as it is (no reload).
TEST_F(ProgComercialEditor, TheMaterialsActionOpensTheTitlesMaterialsAndADeclinedFormKeepsTheDay)
{
    QStringList abertos;
    // Records the request and answers false, as a user who closes the form without accepting
    // would.
    editor->AbrirMateriaisTitulo = [&](const QString &contrato, const QString &titulo) {
        abertos << contrato + u' ' + titulo;
        return false;
    };
    editor->sgBreaks->setCurrentCell(0, 0);
    editor->MostrarInsercoesBreak(true);
    editor->sgInsercoes->setCurrentCell(0, 0);
    TInsercao *selecionada = editor->InsercaoSelecionada();
    ASSERT_NE(selecionada, nullptr);
    selecionada->ContratoID = QStringLiteral("{C1}");
    // The title's code is kept aside so that the same insertion can be tried first without it and
    // then with it.
    const QString titulo = selecionada->TituloID;
    selecionada->TituloID.clear();
    editor->AtualizarEstadoAcoes();
    // The contract is set at this point, so the missing title alone keeps the action off.
    EXPECT_FALSE(editor->ActionMaterial->isEnabled());
    selecionada->TituloID = titulo;
    editor->AtualizarEstadoAcoes();
    ASSERT_TRUE(editor->ActionMaterial->isEnabled());
    EXPECT_EQ(editor->ActionMaterial->text(), QStringLiteral("Materiais"));
    const QList<QAction *> menu = editor->findChild<QMenu *>(QStringLiteral("popInsercoes"))->actions();
    // Together with the next check this fixes the order in the popup: times, materials, contract,
    // with nothing between them.
    EXPECT_EQ(menu.indexOf(editor->ActionMaterial), menu.indexOf(editor->ActionHorariosTitulo) + 1);
    EXPECT_EQ(menu.indexOf(editor->ActionAbrirContrato), menu.indexOf(editor->ActionMaterial) + 1);
    editor->ActionMaterial->trigger();
    EXPECT_EQ(editor->Prog().Break(0).Insercoes()[0], selecionada); // declined: the day as it was
    // One entry, "{C1} A": the trigger opened the form once, with the contract and title of the
    // selected insertion.
    EXPECT_EQ(abertos, QStringList{QStringLiteral("{C1} ") + titulo});
}
