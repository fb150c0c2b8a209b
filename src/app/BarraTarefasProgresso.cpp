/*
 * Turns a percentage into a desktop signal: showing and hiding both go through enviar, which sends
 * what Mensagem builds and keeps in m_visivel whether the bar was last shown, so hiding twice
 * sends one signal.
 */
#include "BarraTarefasProgresso.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

TBarraTarefasProgresso::TBarraTarefasProgresso(QString desktopId) : m_desktopId(std::move(desktopId))
{
    if (m_desktopId.isEmpty())
        m_desktopId = QGuiApplication::desktopFileName();
    if (m_desktopId.isEmpty())
        m_desktopId = QStringLiteral("orbenta");
    // Added only when absent, so "orbenta" and "orbenta.desktop" end up as the same id.
    if (!m_desktopId.endsWith(QLatin1String(".desktop")))
        m_desktopId += QStringLiteral(".desktop");
}

TBarraTarefasProgresso::~TBarraTarefasProgresso()
{
    Ocultar();
}

QDBusMessage TBarraTarefasProgresso::Mensagem(const QString &desktopId, int percent, bool visivel)
{
    QDBusMessage m =
        QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/orbenta"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // Clamped before scaling: 40 gives 0.4 and 130 gives 1.0; dividing by 100.0 avoids an integer
    // division, which would turn 40 into 0.
    const QVariantMap propriedades{{QStringLiteral("progress"), qBound(0, percent, 100) / 100.0},
                                   {QStringLiteral("progress-visible"), visivel}};
    m << QStringLiteral("application://") + desktopId << propriedades;
    return m;
}

bool TBarraTarefasProgresso::Disponivel() const
{
    return QDBusConnection::sessionBus().isConnected();
}

void TBarraTarefasProgresso::SetProgresso(int percent)
{
    enviar(percent, true);
}

void TBarraTarefasProgresso::Ocultar()
{
    if (m_visivel)
        enviar(0, false);
}

void TBarraTarefasProgresso::enviar(int percent, bool visivel)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.send(Mensagem(m_desktopId, percent, visivel));
    // Not reached without a bus, so a progress that was never sent leaves Ocultar nothing to hide.
    m_visivel = visivel;
}
