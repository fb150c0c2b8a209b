// The commercial schedule editor's actions on insertions (ProgComercialForm.h): dropping and
// moving them, duplicating, deleting, vignettes, batches, the clash resolution, the title,
// materials and contract of an insertion, and the reprogramming of a removed break's titles.

#include "ProgComercialForm.h"
#include "TituloDialogos.h"

#include "AdicionarMaterialCon.h"
#include "BreakCom.h"
#include "ComercialTypes.h"
#include "ContratoMan.h"
#include "Insercao.h"
#include "ProgCom.h"
#include "ProgComCalhau.h"
#include "ProgComData.h"
#include "ProgComReprogramar.h"
#include "ProgComVinhetas.h"
#include "ProgComercialGrade.h"
#include "ProgTituloForms.h"
#include "VinhetaData.h"
#include "VinhetaTelas.h"

#include "audio/ArquivoPlayer.h"
#include "core/Autenticacao.h"
#include "core/Logging.h"
#include "core/NevraLib.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QActionGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Moves the current insertion of sgInsercoes out of the current break and into the one it was
// dropped on. The refusals and both questions come before MoverInsercao, so answering no leaves
// the two breaks as they were.
void TFormProgComercial::SoltarNoBreak(int linhaBreak)
{
    TBreakCom *destino = breakDaLinha(linhaBreak);
    TBreakCom *origem = breakDaLinha(sgBreaks->currentRow());
    const int indice = sgInsercoes->currentRow();
    if (!destino || !origem || !insercaoDaLinha(indice))
        return;
    // Both ends are tested because the move changes the list of each; a refusal leaves as an
    // exception before a question is asked.
    origem->CheckSomenteLeitura();
    destino->CheckSomenteLeitura();
    if (destino->Excluido()
        && !Confirmar(QStringLiteral(
            "Este break foi removido da lista de breaks. Deseja mover a inserção para ele assim mesmo?")))
        return;
    // The row of sgInsercoes is used directly as the index in the origin's list, so that grid has
    // to show the list in its own order.
    if (origem->Insercoes()[indice]->Determinado
        && !Confirmar(QStringLiteral(
            "Esta inserção tem HORÁRIO DETERMINADO. Deseja mover a inserção para outro horário assim mesmo?")))
        return;
    m_prog->MoverInsercao(origem, indice, destino, -1);
    MarcarAlterado();
    // The origin is still the grid's current row here. Once setCurrentCell has run, currentRow()
    // means the destination, and the origin's time could no longer be refreshed this way.
    AtualizarTempoBreak(sgBreaks->currentRow());
    AtualizarTempoBreak(linhaBreak);
    sgBreaks->setCurrentCell(linhaBreak, 0);
    sgBreaks->selectRow(linhaBreak);
    MostrarInsercoesBreak(true);
}

// Reorders inside the selected break: the current row goes to the place of the row it was dropped
// on. A drop on itself, or on a row without an insertion, changes nothing and so marks nothing as
// altered.
void TFormProgComercial::SoltarNaInsercao(int linhaInsercao)
{
    const int atual = sgInsercoes->currentRow();
    if (linhaInsercao == atual || !m_breakSelecionado || !insercaoDaLinha(linhaInsercao))
        return;
    m_breakSelecionado->CheckSomenteLeitura();
    m_breakSelecionado->Insercoes().Move(atual, linhaInsercao);
    MarcarAlterado();
    sgInsercoes->setCurrentCell(linhaInsercao, 0);
    IniciarThreadChoques();
    MostrarInsercoesBreak(true);
}

void TFormProgComercial::MoverInsercaoUmaPosicao(int passo)
{
    if (!m_breakSelecionado || !m_insercaoSelecionada)
        return;
    TInsercaoList &lista = m_breakSelecionado->Insercoes();
    // With three insertions, passo 1 on the last one gives i = 2 and j = 3, which the Count() test
    // stops; passo -1 on the first gives j = -1. The test on i is needed too: an insertion missing
    // from the list has i = -1, and passo 1 would turn that into a plausible j = 0.
    const int i = lista.IndexOf(m_insercaoSelecionada);
    const int j = i + passo;
    if (i < 0 || j < 0 || j >= lista.Count())
        return;
    // A past break keeps its order, as a drag there is refused.
    m_breakSelecionado->CheckSomenteLeitura();
    lista.Move(i, j);
    MarcarAlterado();
    sgInsercoes->setCurrentCell(j, 0);
    MostrarInsercoesBreak(true);
}

void TFormProgComercial::DuplicarInsercao()
{
    if (!m_breakSelecionado || !m_insercaoSelecionada)
        return;
    m_breakSelecionado->DuplicarInsercao(*m_insercaoSelecionada);
    MarcarAlterado();
    // The copy is written at once, whereas a move or a deletion in this editor just marks the day
    // as altered and leaves the writing to a later save.
    SalvarProgramacao();
    IniciarThreadChoques();
    MostrarInsercoesBreak(true);
    AtualizarTempoBreak();
    AtualizarTotaisDia();
}

void TFormProgComercial::ExcluirInsercao()
{
    if (!m_insercaoSelecionada || !Confirmar(QStringLiteral("Confirma exclusão desta inserção?")))
        return;
    // The member is cleared before the removal so that nothing running meanwhile reaches the
    // departing insertion through it. If the removal throws, the insertion is made the selected
    // one again and the exception goes on.
    TInsercao *ins = m_insercaoSelecionada;
    m_insercaoSelecionada = nullptr;
    try {
        m_prog->ExcluirInsercao(ins);
    } catch (...) {
        m_insercaoSelecionada = ins;
        throw;
    }
    MarcarAlterado();
    AtualizarTempoBreak();
    MostrarInsercoesBreak(true);
}

void TFormProgComercial::MoverInsercaoPorHorario()
{
    if (!m_breakSelecionado || !m_insercaoSelecionada)
        return;
    const auto texto = PerguntarHorario(QStringLiteral("Mover Inserção"), QString());
    if (!texto || texto->trimmed().isEmpty())
        return;
    if (!HorarioValido(*texto)) {
        Alertar(QStringLiteral("Horário inválido!"));
        return;
    }
    // Origin, index and row are taken before SelecionarBreakPorHorario, which changes the current
    // row of sgBreaks. Read afterwards, they would describe the destination instead.
    TBreakCom *origem = m_breakSelecionado;
    const int indice = origem->Insercoes().IndexOf(m_insercaoSelecionada);
    const int linhaOrigem = sgBreaks->currentRow();
    if (!SelecionarBreakPorHorario(*texto))
        return;
    TBreakCom *destino = breakDaLinha(sgBreaks->currentRow());
    m_prog->MoverInsercao(origem, indice, destino, -1);
    MarcarAlterado();
    AtualizarTempoBreak(linhaOrigem);
    AtualizarTempoBreak();
    MostrarInsercoesBreak(true);
}

void TFormProgComercial::InserirVinheta(const QString &codigo)
{
    if (!m_breakSelecionado)
        return;
    // The unique_ptr frees the insertion if Preencher or AdicionarVinheta throws; release() gives
    // up ownership once the break has it.
    auto ins = std::make_unique<TInsercao>();
    ins->SetTipo(tiVinhetaIntra);
    ins->CodigoVinheta = codigo;
    dmVinheta().Preencher(*ins);
    // Without a current row currentRow() is -1, which std::max turns into position 0.
    m_breakSelecionado->AdicionarVinheta(ins.get(), std::max(0, sgInsercoes->currentRow()));
    ins.release();
    MarcarAlterado();
    AtualizarTempoBreak();
    MostrarInsercoesBreak(true);
}

void TFormProgComercial::ExecutarEmLote(const std::function<void()> &procedimento)
{
    TSubject &s = m_prog->Subject();
    // Shared by the success and the failure path, so an exception does not leave the subject
    // muted. Notifications are enabled first, or the Notify after it would be held back as well.
    const auto fim = [this, &s] {
        s.EnableNotify();
        s.Notify();
    };
    ExecutarComCursorEspera([&] {
        s.DisableNotify();
        try {
            procedimento();
            MarcarAlterado();
            SalvarProgramacao();
            RecarregarDia();
        } catch (...) {
            fim();
            throw;
        }
        fim();
    });
}

void TFormProgComercial::ResolverChoques()
{
    ExecutarComCursorEspera([this] {
        m_prog->BeginUpdate();
        try {
            TProgComChoques checker(m_prog->Ambiente());
            // Read-only breaks are skipped rather than tested with CheckSomenteLeitura, whose
            // exception would stop the resolution of the remaining breaks.
            for (const auto &bk : m_prog->Breaks())
                if (!bk->SomenteLeitura())
                    checker.Resolver(bk->Insercoes());
            MarcarAlterado();
            SalvarProgramacao();
            RecarregarDia();
        } catch (...) {
            m_prog->EndUpdate();
            throw;
        }
        m_prog->EndUpdate();
    });
}

void TFormProgComercial::AdicionarMaterial()
{
    if (!m_breakSelecionado)
        throw EValidationError(QStringLiteral("Não foi encontrado um break disponível!"));
    // Nothing is marked or saved unless SelecionarMaterial reports that something was added.
    if (!SelecionarMaterial
        || !SelecionarMaterial(*m_breakSelecionado, m_insercaoSelecionada, m_breakSelecionado->Horario()))
        return;
    MarcarAlterado();
    SalvarProgramacao();
    AtualizarTempoBreak();
    MostrarInsercoesBreak(true);
}

void TFormProgComercial::AbrirTituloDaInsercao(bool horarios)
{
    if (!m_insercaoSelecionada || m_insercaoSelecionada->TituloID.isEmpty() || !AbrirTitulo)
        return;
    // The reload frees the day's insertions: the ids are kept apart.
    const QString contrato = m_insercaoSelecionada->ContratoID, titulo = m_insercaoSelecionada->TituloID;
    SalvarProgramacao();
    // The call has to stay on the left of the ||. With horarios false the right side is already
    // true, and evaluated first it would skip opening the form; as written, the form opens in both
    // cases and its answer matters just for the horarios page.
    if (AbrirTitulo(contrato, titulo, horarios) || !horarios)
        RecarregarDia();
}

void TFormProgComercial::MateriaisDaInsercao()
{
    if (!m_insercaoSelecionada || m_insercaoSelecionada->TituloID.isEmpty() || !AbrirMateriaisTitulo)
        return;
    const QString contrato = m_insercaoSelecionada->ContratoID, titulo = m_insercaoSelecionada->TituloID;
    SalvarProgramacao();
    if (AbrirMateriaisTitulo(contrato, titulo))
        RecarregarDia();
}

void TFormProgComercial::AbrirContratoDaInsercao()
{
    if (!m_insercaoSelecionada || m_insercaoSelecionada->TituloID.isEmpty() || !AbrirContrato)
        return;
    const QString contrato = m_insercaoSelecionada->ContratoID;
    SalvarProgramacao();
    AbrirContrato(contrato);
    RecarregarDia();
}

void TFormProgComercial::ReprogramarTitulosBreakExcluido()
{
    ExigirAutorizacao(20);
    TBreakCom *bk = breakDaLinha(sgBreaks->currentRow());
    if (!bk || !bk->Excluido() || bk->SomenteLeitura())
        return;
    bool determinada = false;
    QStringList titulos;
    TSubject &s = m_prog->Subject();
    s.DisableNotify();
    // Both paths end here: the day is read again while notifications are still off, and a single
    // one follows. It holds determinada by reference, so it sees the value that
    // RetirarInsercoesBreakExcluido sets later. The early returns above come before DisableNotify
    // and need no such ending.
    const auto fim = [&] {
        if (determinada)
            Alertar(QStringLiteral("As inserções determinadas não podem ser reprogramas.\r\n\r\nSugestão:\r\n"
                                   " - Mova as inserções para outros breaks;\r\n"
                                   " - Altere o horário na distribuição e reprograme esse título."));
        RecarregarDia();
        s.EnableNotify();
        s.Notify();
    };
    try {
        titulos = m_prog->RetirarInsercoesBreakExcluido(*bk, determinada);
        MarcarAlterado();
        // ReprogramarTitulos gets titles and a date, not m_prog, so the emptied break is stored
        // before the call and the day is read again after it.
        SalvarProgramacao();
        if (!titulos.isEmpty() && ReprogramarTitulos)
            ReprogramarTitulos(titulos, Data());
    } catch (...) {
        fim();
        throw;
    }
    fim();
}
