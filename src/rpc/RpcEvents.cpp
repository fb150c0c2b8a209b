/*
 * Takes an event from whichever thread posts it to the application's thread, where the invoker
 * registered for its interface name calls each handler held under that name. The invoker table is
 * shared by the process and locked; the handler table belongs to one receiver and has no lock, so
 * it relies on staying on one thread.
 */
#include "RpcEvents.h"

#include "RpcErrors.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRpcEvents, "orbenta.rpc.events")

TRpcEventInvokerRegistry &TRpcEventInvokerRegistry::instance()
{
    static TRpcEventInvokerRegistry registry;
    return registry;
}

void TRpcEventInvokerRegistry::registerInvoker(const QString &eventName, std::shared_ptr<IRpcEventInvoker> invoker)
{
    QMutexLocker lock(&m_mutex);
    m_invokers.insert(eventName, std::move(invoker));
}

void TRpcEventInvokerRegistry::unregisterInvoker(const QString &eventName)
{
    QMutexLocker lock(&m_mutex);
    m_invokers.remove(eventName);
}

std::shared_ptr<IRpcEventInvoker> TRpcEventInvokerRegistry::find(const QString &eventName) const
{
    QMutexLocker lock(&m_mutex);
    return m_invokers.value(eventName);
}

TRpcEventReceiver::TRpcEventReceiver(QObject *parent) : QObject(parent) {}

void TRpcEventReceiver::registerHandler(const QString &eventName, IRpcEventSink *handler)
{
    // The multi-hash would keep the same pair twice, and the handler would then get each event
    // twice.
    if (!m_handlers.contains(eventName, handler))
        m_handlers.insert(eventName, handler);
}

void TRpcEventReceiver::unregisterHandler(const QString &eventName, IRpcEventSink *handler)
{
    m_handlers.remove(eventName, handler);
}

void TRpcEventReceiver::post(const TRpcPacket &event)
{
    if (!m_active)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue to, so the event runs on the
    // posting thread.
    if (!app) {
        deliver(event);
        return;
    }
    // The receiver may be destroyed while the event waits in the queue; the pointer is then null
    // and the event is dropped.
    QPointer<TRpcEventReceiver> self(this);
    QMetaObject::invokeMethod(
        app,
        [self, event]() {
            if (self)
                self->deliver(event);
        },
        Qt::QueuedConnection);
}

void TRpcEventReceiver::deliver(const TRpcPacket &event)
{
    // Checked again because the receiver may have been deactivated after the event was queued.
    if (!m_active)
        return;
    const QString name = event.interfaceName;
    const auto invoker = TRpcEventInvokerRegistry::instance().find(name);
    // A copy of the list, so a handler that registers or unregisters during its call does not
    // disturb the loop.
    const QList<IRpcEventSink *> handlers = m_handlers.values(name);
    if (!invoker || handlers.isEmpty()) {
        qCDebug(lcRpcEvents) << "event without handler:" << name << event.operation;
        return;
    }
    for (IRpcEventSink *handler : handlers) {
        // An exception must not cross the event loop: it is logged and reported here.
        try {
            invoker->invoke(event, handler);
        } catch (const std::exception &e) {
            const QString reason = QString::fromUtf8(e.what());
            qCWarning(lcRpcEvents) << "event" << name << event.operation << "failed:" << reason;
            emit eventFailed(reason);
        }
    }
}

#include "moc_RpcEvents.cpp"
