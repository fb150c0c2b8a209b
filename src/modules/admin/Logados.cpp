/*
 * Lists the open sessions in a search grid and repeats the search on a timer. The constructor
 * describes the fields of cdsLogados, hands it to the base grid and starts the timer at once. Two
 * notifications then stop and restart that timer as remote requests go off and on.
 */
#include "Logados.h"

#include "core/CustomDM.h"
#include "core/NotificationService.h"
#include "ui/consulta/ConsultaErros.h"

#include <QTimer>

TFormLogados::TFormLogados(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormLogados"));
    setWindowTitle(QStringLiteral("Quem está logado"));
    m_logados = std::make_unique<TQueryDataSet>();
    cdsLogados = m_logados.get();
    cdsLogados->setObjectName(QStringLiteral("cdsLogados"));
    cdsLogados->SetProvider(TCustomDM::DefaultProvider());
    cdsLogados->SetProviderName(QStringLiteral("dspLogados"));
    cdsLogados->AddField(QStringLiteral("USUARIO"), TFieldType::ftString, 50)
        .SetDisplayLabel(QStringLiteral("Usuário"));
    cdsLogados->AddField(QStringLiteral("MODULO"), TFieldType::ftString, 20).SetDisplayLabel(QStringLiteral("Módulo"));
    cdsLogados->AddField(QStringLiteral("COMPUTADOR"), TFieldType::ftString, 30)
        .SetDisplayLabel(QStringLiteral("Computador"));
    // Kept in the data set but not shown as a column.
    cdsLogados->AddField(QStringLiteral("INICIO"), TFieldType::ftTimeStamp).SetVisible(false);
    PesquisarOnShow = true;
    SetDataSet(cdsLogados);

    Timer = new QTimer(this);
    Timer->setInterval(5000);
    connect(Timer, &QTimer::timeout, this, &TFormLogados::atualizar);
    Timer->start();
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this, &TFormLogados::RequisicoesAtivadas);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this,
                                               &TFormLogados::RequisicoesDesativadas);
}

TFormLogados::~TFormLogados()
{
    // The notification service is shared and holds this form as a receiver, so the subscriptions
    // must end with it.
    TNotificationService::Instance().UnSubscribeAll(this);
}

void TFormLogados::RequisicoesAtivadas(QObject *)
{
    // Also resumes refreshing after a failed search has stopped the timer.
    Timer->start();
}

void TFormLogados::RequisicoesDesativadas(QObject *)
{
    Timer->stop();
}

void TFormLogados::atualizar()
{
    // A hidden form skips the query but leaves the timer running, so refreshing picks up again
    // once it is visible.
    if (!isVisible())
        return;
    try {
        Pesquisar();
    } catch (const std::exception &e) {
        // A failed refresh stops the timer, so one server failure is shown once.
        Timer->stop();
        TratarErroConsulta(e);
    }
}
