#include "ProgComercialBase.h"

#include "core/BaseThread.h"
#include "core/NotificationService.h"

#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QLocale>
#include <QTimer>

TFormProgComercialBase::TFormProgComercialBase(QWidget *owner) : TFormBase(owner)
{
    setWindowTitle(QStringLiteral("Programação Comercial"));
    ConfirmarFechamento = [](const QString &t) { return Confirmar(t); };
    TimerSalvarProgramacao = new QTimer(this);
    TimerSalvarProgramacao->setObjectName(QStringLiteral("TimerSalvarProgramacao"));
    TimerSalvarProgramacao->setInterval(IntervaloSalvarMs);
    // A failing save reaches the error display; the timer stays on, so the next tick tries again.
    connect(TimerSalvarProgramacao, &QTimer::timeout, this,
            [this] { ExecutarNaTela([this] { SalvarProgramacao(); }); });
    TNotificationService &n = TNotificationService::Instance();
    n.Subscribe(MsgRequisicoesRemotasAtivadas, this, &TFormProgComercialBase::requisicoesAtivadas);
    n.Subscribe(MsgRequisicoesRemotasDesativadas, this, &TFormProgComercialBase::requisicoesDesativadas);
}

TFormProgComercialBase::~TFormProgComercialBase()
{
    // Also when a descendant's construction failed before it could call EncerrarEdicao.
    TNotificationService::Instance().UnSubscribeAll(this);
    if (m_threadChoque) {
        m_threadChoque->disconnect(this);
        m_threadChoque->Terminate();
    }
}

void TFormProgComercialBase::SetData(const QDate &dia)
{
    if (dia == m_data)
        return;
    m_data = dia;
    setWindowTitle(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(dia, QStringLiteral("dd/MM/yyyy dddd")));
    ExecutarComCursorEspera([this] {
        CarregarProgramacao();
        m_alterado = false;
    });
}

void TFormProgComercialBase::RecarregarProgramacao()
{
    ExecutarComCursorEspera([this] {
        CarregarProgramacao();
        m_alterado = false;
    });
}

void TFormProgComercialBase::IniciarThreadChoques()
{
    if (m_encerrado)
        return;
    if (m_threadChoque) {
        m_choquePendente = true;
        return;
    }
    m_choquePendente = false;
    TBaseThread *thread = CriarThreadChoques();
    if (!thread)
        return;
    m_threadChoque = thread;
    // The thread frees itself once it ended; its end is handled here on the main thread, after
    // the results it queued for the editor (they were posted before the end).
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(
        thread, &QThread::finished, this, [this, thread] { threadTerminou(thread); }, Qt::QueuedConnection);
    thread->start();
}

void TFormProgComercialBase::threadTerminou(TBaseThread *thread)
{
    if (m_threadChoque == thread || !m_threadChoque)
        m_threadChoque = nullptr;
    Q_EMIT ChoquesVerificados();
    if (m_choquePendente && !m_encerrado)
        IniciarThreadChoques();
}

void TFormProgComercialBase::SalvarProgramacao()
{
    if (!TimerSalvarProgramacao->isActive() || !m_data.isValid())
        return;
    ExecutarComCursorEspera([this] {
        GravarProgramacao();
        m_alterado = false;
    });
}

void TFormProgComercialBase::AtivarRequisicoes()
{
    IniciarThreadChoques();
    TimerSalvarProgramacao->start();
}

void TFormProgComercialBase::DesativarRequisicoes()
{
    TimerSalvarProgramacao->stop();
}

void TFormProgComercialBase::requisicoesAtivadas(QObject *)
{
    AtivarRequisicoes();
}

void TFormProgComercialBase::requisicoesDesativadas(QObject *)
{
    DesativarRequisicoes();
}

bool TFormProgComercialBase::FormCloseQuery()
{
    if (TimerSalvarProgramacao->isActive())
        return ExecutarNaTela([this] { SalvarProgramacao(); });
    if (!m_alterado)
        return true;
    return ConfirmarFechamento(TextoFecharSemSalvar);
}

void TFormProgComercialBase::FormShow()
{
    TFormBase::FormShow();
    AtivarRequisicoes();
}

void TFormProgComercialBase::EncerrarEdicao()
{
    if (m_encerrado)
        return;
    TNotificationService::Instance().UnSubscribeAll(this);
    // The last save happens only while the link is up; a failure here is logged by the handler.
    ExecutarNaTela([this] { SalvarProgramacao(); });
    TimerSalvarProgramacao->stop();
    m_encerrado = true;
    m_choquePendente = false;
    if (m_threadChoque) {
        // Detached: the worker sees the stop request, delivers nothing and frees itself.
        m_threadChoque->disconnect(this);
        m_threadChoque->Terminate();
        m_threadChoque = nullptr;
    }
}
