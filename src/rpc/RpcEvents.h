#pragma once

// Server-pushed events on the client. An invoker per event name ("Events") knows how to read an
// event's parameters and call the handler's interface; the receiver of a channel holds the
// handlers by event name and runs every event on the main thread, in arrival order.
//
//   channel.events().registerHandler(QStringLiteral("Events"), &myConnection);   // an IEvents

#include "RpcPacket.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <atomic>

#include <functional>
#include <memory>

// Base of every event-sink interface a handler implements (IEvents ...).
class IRpcEventSink
{
public:
    virtual ~IRpcEventSink() = default;
};

// Reads one event and calls the handler; raises when the handler lacks the sink's interface.
class IRpcEventInvoker
{
public:
    virtual ~IRpcEventInvoker() = default;
    virtual void invoke(const TRpcPacket &event, IRpcEventSink *handler) = 0;
};

// Invokers by event name, shared by every receiver of the process.
class TRpcEventInvokerRegistry
{
public:
    static TRpcEventInvokerRegistry &instance();
    void registerInvoker(const QString &eventName, std::shared_ptr<IRpcEventInvoker> invoker);
    void unregisterInvoker(const QString &eventName);
    std::shared_ptr<IRpcEventInvoker> find(const QString &eventName) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<IRpcEventInvoker>> m_invokers;
};

class TRpcEventReceiver : public QObject
{
    Q_OBJECT
public:
    explicit TRpcEventReceiver(QObject *parent = nullptr);

    // Handlers are registered and removed on the main thread, where events are delivered.
    void registerHandler(const QString &eventName, IRpcEventSink *handler);
    void unregisterHandler(const QString &eventName, IRpcEventSink *handler);
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // Called from any thread: queues the event to the main thread.
    void post(const TRpcPacket &event);
    // Delivers at once, on the calling thread (the main thread).
    void deliver(const TRpcPacket &event);

signals:
    // An event that no handler took or whose handler failed; the text says why.
    void eventFailed(const QString &reason);

private:
    std::atomic<bool> m_active{true};
    QMultiHash<QString, IRpcEventSink *> m_handlers;
};
