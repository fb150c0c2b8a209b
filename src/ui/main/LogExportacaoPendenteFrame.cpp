/*
 * Shows the export state of seven days as one table row and keeps it current without loading data
 * inside an event. Server events and local notifications only set m_precisaAtualizar; the timer
 * sees the mark and calls Atualizar, which reopens the data module and rebuilds the row. The cell
 * texts come from the data module, and their colours are derived from those texts. The
 * constructor's registrations are undone in the destructor.
 */
#include "LogExportacaoPendenteFrame.h"

#include "IntegracaoFactory.h"
#include "LogExportacaoPendenteData.h"

#include "core/ClientConnection.h"
#include "core/Logging.h"
#include "core/NotificationService.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "rpc/RpcChannel.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"

#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Must agree with the range in EventoAfetaExportacaoPendente, which accepts today to today + 6. A
// longer strip would show days whose changes do not mark it stale.
constexpr int Dias = 7;

// Works by comparing the text with the shared constants, so a new state text falls through to the
// neutral button colour until it gets a case here.
QColor corDaSituacao(const QString &situacao, const QPalette &paleta)
{
    if (situacao == SituacaoNenhumaExportacao || situacao == SituacaoExportacaoComErro)
        return QColor::fromRgba(ClarearCor(qRgb(255, 0, 0), 40));
    if (situacao == SituacaoExportacaoDesatualizada)
        return QColor::fromRgba(ClarearCor(qRgb(255, 255, 0), 60));
    return paleta.color(QPalette::Button);
}

} // namespace

TFrameLogExportacaoPendenteFrame::TFrameLogExportacaoPendenteFrame(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameLogExportacaoPendente"));
    // Asked again for each event, so a company switch needs no new assignment here.
    EmpresaAtual = [] { return GetParamManager().CompanyID(); };
    m_dm = new TDmLogExportacaoPendente(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableWidget(0, Dias + 1, this);
    Grid->setObjectName(QStringLiteral("GridTV"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setSortingEnabled(false);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionsMovable(false);
    Grid->horizontalHeader()->setMinimumSectionSize(30);
    // Room for the header and exactly one row, plus a small margin; the strip does not grow with
    // its window.
    Grid->setFixedHeight(Grid->horizontalHeader()->sizeHint().height() + Grid->verticalHeader()->defaultSectionSize()
                         + 4);
    layout->addWidget(Grid);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int coluna) {
        // Column 0 holds the row label and stands for no day.
        if (coluna > 0)
            ExecutarNaTela([this, coluna] { exportarDia(coluna); });
    });

    TimerAtualizar = new QTimer(this);
    TimerAtualizar->setInterval(5000);
    connect(TimerAtualizar, &QTimer::timeout, this, [this] {
        // Several events within one interval lead to a single reload.
        if (m_precisaAtualizar)
            Atualizar();
    });

    TNotificationService &bus = TNotificationService::Instance();
    bus.Subscribe(MsgRequisicoesRemotasAtivadas, this, &TFrameLogExportacaoPendenteFrame::aoAtivar);
    bus.Subscribe(MsgRequisicoesRemotasDesativadas, this, &TFrameLogExportacaoPendenteFrame::aoDesativar);
    bus.Subscribe(MsgProgramacaoTitulosAlterada, this, &TFrameLogExportacaoPendenteFrame::aoProgramacaoAlterada);
    if (TClientConnection *conn = TClientConnection::Current()) {
        // Registered only if a connection exists now. m_registrado remembers it, so the destructor
        // unregisters only what was registered.
        conn->Channel().events().registerHandler(TEvents_Invoker::EventName, this);
        m_registrado = true;
    }
    TimerAtualizar->start();
    // Gives the strip its headers and day cells at once; SituacaoDoDia answers with empty text as
    // long as the dataset is not open.
    reconstruirLinha();
}

TFrameLogExportacaoPendenteFrame::~TFrameLogExportacaoPendenteFrame()
{
    TNotificationService::Instance().UnSubscribeAll(this);
    if (m_registrado) {
        // The connection is asked for again instead of being kept, because it may be gone by the
        // time the strip is destroyed.
        if (TClientConnection *conn = TClientConnection::Current())
            conn->Channel().events().unregisterHandler(TEvents_Invoker::EventName, this);
    }
}

void TFrameLogExportacaoPendenteFrame::aoAtivar(QObject *)
{
    TimerAtualizar->start();
}

void TFrameLogExportacaoPendenteFrame::aoDesativar(QObject *)
{
    // Events still set the stale mark while the timer stands still, and the first tick after
    // aoAtivar picks it up.
    TimerAtualizar->stop();
}

void TFrameLogExportacaoPendenteFrame::aoProgramacaoAlterada(QObject *)
{
    m_precisaAtualizar = true;
}

void TFrameLogExportacaoPendenteFrame::RefreshDataTable(const QString &ProviderName, const QString &)
{
    TLog::Instance().LogMessage(QStringLiteral("Log de Exportação Pendente recebeu evento: ") + ProviderName);
    // ProviderName carries the whole list of name=value pairs here, not a bare provider name.
    if (EventoAfetaExportacaoPendente(ProviderName, EmpresaAtual(), Hoje()))
        m_precisaAtualizar = true;
}

void TFrameLogExportacaoPendenteFrame::Atualizar()
{
    // Cleared before loading, so a mark set while Abrir runs is kept for the next tick. After a
    // failed load the timer does not retry until something marks the strip again.
    m_precisaAtualizar = false;
    // A background refresh: a failure is logged and the row shows what is known.
    try {
        m_dm->Abrir();
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("LogExportacaoPendente"), e);
    }
    reconstruirLinha();
}

void TFrameLogExportacaoPendenteFrame::reconstruirLinha()
{
    Grid->setUpdatesEnabled(false);
    // Dropping to zero rows deletes the old items, and the single row then starts empty. The table
    // owns the items set below.
    Grid->setRowCount(0);
    Grid->setRowCount(1);
    const QPalette paleta = palette();
    auto *info = new QTableWidgetItem(QStringLiteral("Exportação"));
    info->setBackground(paleta.color(QPalette::Button));
    info->setForeground(paleta.color(QPalette::WindowText));
    Grid->setItem(0, 0, info);
    Grid->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    const QDate hoje = Hoje();
    const QLocale local;
    for (int d = 0; d < Dias; ++d) {
        const QDate dia = hoje.addDays(d);
        const QString situacao = m_dm->SituacaoDoDia(dia);
        auto *celula = new QTableWidgetItem(situacao);
        const QColor fundo = corDaSituacao(situacao, paleta);
        celula->setBackground(fundo);
        // The skin's text on a warning colour of its own (light yellow under a dark skin's light
        // text) is made readable on it.
        celula->setForeground(TGridView::CorLegivel(paleta.color(QPalette::WindowText), fundo));
        // Day offset d sits in column d + 1: today is column 1 and today + 6 is column 7.
        Grid->setItem(0, d + 1, celula);
        Grid->setHorizontalHeaderItem(d + 1,
                                      new QTableWidgetItem(local.toString(dia, QStringLiteral("ddd dd/MM/yyyy"))));
    }
    Grid->setUpdatesEnabled(true);
}

void TFrameLogExportacaoPendenteFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive before the constructor has made the grid or its row, and there
    // is nothing to repaint then.
    if (event->type() == QEvent::PaletteChange && Grid && Grid->rowCount() > 0)
        reconstruirLinha();
}

void TFrameLogExportacaoPendenteFrame::exportarDia(int coluna)
{
    // Reverses the column layout of reconstruirLinha: column 1 gives today + 0, column 7 gives
    // today + 6.
    TFormExportacao::Exportar(GetIntegracaoFactoryAtualizada().FormClassExportacao(), Hoje().addDays(coluna - 1));
}

#include "moc_LogExportacaoPendenteFrame.cpp"
