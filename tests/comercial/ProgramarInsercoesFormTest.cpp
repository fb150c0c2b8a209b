// The programming window over a placer whose only break is full: the run's rows ("FALHOU" in
// red), "Fechar" enabled only once it ended, and the failure report framed with the contract
// and the instant, its link shown only when there are reasons.

#include "comercial/BreakCom.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgTitulo.h"
#include "comercial/ProgTituloForms.h"

#include "core/TimeFormat.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Builds a placer with one 08:00 break whose maximum, in frames, decides the outcome for its
// 30-second title. SalvarDia is left unset, so nothing is stored, and the run must still finish.
std::unique_ptr<TProgTitulo> pifPlacer(std::int64_t tempoDoBreak)
{
    TProgTituloAmbiente a;
    // The clock stands a day before the slot's date, so AdicionarTitulo does not refuse it as
    // past.
    a.ProgCom.Agora = [] { return QDateTime(QDate(2026, 12, 17), QTime(6, 0)); };
    // Captured by value because the callback runs later, inside Executar, when the parameter of
    // this function no longer exists.
    a.CarregarDia = [tempoDoBreak](TProgCom &d) {
        d.SetCodigoLista(QStringLiteral("L1"));
        TBreakCom &bk = d.AdicionarBreak(
            std::make_unique<TBreakCom>(d.Data(), 8 * 60 * TTimeFormat::FramesPorMinuto(), d.Ambiente()));
        bk.SetTempoMax(tempoDoBreak);
    };
    auto p = std::make_unique<TProgTitulo>(a);
    p->TituloID = QStringLiteral("T1");
    p->RamoID = QStringLiteral("R1");
    p->Tempo = 30 * TTimeFormat::FramesPorSegundo();
    // Contract code and client name serve the report, where they form the line "CONTRATO: 2026/9 -
    // Padaria Sol".
    p->CodigoContrato = QStringLiteral("2026/9");
    p->NomeCliente = QStringLiteral("Padaria Sol");
    auto t = std::make_unique<TTitulo>();
    t->Data = QDate(2026, 12, 18);
    t->Quantidade = 1;
    t->HoraInicio = 7 * 60;
    t->HoraFim = 9 * 60;
    t->BreakLocal = true;
    p->AdicionarTitulo(std::move(t));
    return p;
}

} // namespace

TEST(ProgramarInsercoesForm, AFailedRunShowsItsRowsInRedAndFramesTheReport)
{
    // The unit must be set before pifPlacer converts seconds and minutes to frames; break, title
    // and window would otherwise rest on different scales.
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    TFormProgramarInsercoes janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Programando..."));
    EXPECT_FALSE(janela.ButtonFechar->isEnabled());
    // The window is not shown, so isVisible() would be false whatever the label's state.
    // isVisibleTo tells whether the label would appear with its window.
    EXPECT_FALSE(janela.LabelLog->isVisibleTo(&janela));
    janela.AdicionarProg(pifPlacer(10 * TTimeFormat::FramesPorSegundo()));
    // The call returns with the run finished, so the button and rows can be checked without
    // waiting for events.
    janela.Executar();
    EXPECT_TRUE(janela.ButtonFechar->isEnabled());
    const QStringList linhas = janela.LinhasLog();
    ASSERT_FALSE(linhas.isEmpty());
    bool vermelha = false;
    // Each row with "FALHOU" overwrites the flag, so the last such row decides; with no such row
    // it stays false and the expectation fails.
    for (int i = 0; i < janela.MemoLog->count(); ++i)
        if (janela.MemoLog->item(i)->text().contains(QStringLiteral("FALHOU")))
            vermelha = janela.MemoLog->item(i)->foreground().color() == QColor(Qt::red);
    EXPECT_TRUE(vermelha) << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("FALHOU: 0 programadas, 1 não programadas.")))
        << linhas.join(u'\n').toStdString();
    const QStringList r = janela.RelatorioFalhas();
    // Guards the fixed indices below: heading, blank line and contract at the start, separator and
    // stamp at the end.
    ASSERT_GE(r.size(), 5);
    EXPECT_EQ(r[0], QStringLiteral("RELATÓRIO DE FALHAS - MOTIVO DA INSERÇÃO NÃO TER SIDO PROGRAMADA"));
    EXPECT_EQ(r[1], QString());
    EXPECT_EQ(r[2], QStringLiteral("CONTRATO: 2026/9 - Padaria Sol"));
    EXPECT_TRUE(r.contains(QStringLiteral("    - Break 08:00 - Break sem tempo disponível")))
        << r.join(u'\n').toStdString();
    EXPECT_EQ(r[r.size() - 2], QStringLiteral("-----"));
    // The form takes the instant itself, so only the beginning of the stamp can be compared.
    EXPECT_TRUE(r.last().startsWith(QStringLiteral("Gerado em ")));
    EXPECT_TRUE(janela.LabelLog->isVisibleTo(&janela));
}

TEST(ProgramarInsercoesForm, ARunWithoutReasonsShowsNoReportLink)
{
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    TFormProgramarInsercoes janela;
    // With 120 seconds the title fits, so no reasons are gathered and the report and its link stay
    // away.
    janela.AdicionarProg(pifPlacer(120 * TTimeFormat::FramesPorSegundo()));
    janela.Executar();
    EXPECT_TRUE(janela.LinhasLog().contains(
        QStringLiteral("OK: 1 inserções programadas agora, 0 já programadas anteriormente.")))
        << janela.LinhasLog().join(u'\n').toStdString();
    EXPECT_TRUE(janela.RelatorioFalhas().isEmpty());
    EXPECT_FALSE(janela.LabelLog->isVisibleTo(&janela));
}
