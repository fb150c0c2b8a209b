/*
 * Keeps the subscriptions in one list under a mutex and delivers a message by calling handlers
 * copied out of that list. Subscribing gives the entry a fresh serial; SendMessage copies serials
 * and handlers under the lock, releases it, and checks each serial again just before the call.
 * Failures are held back until the loop is over, then the first is raised.
 */
#include "NotificationService.h"

#include "base/Exceptions.h"

#include <memory>

TNotificationService &TNotificationService::Instance()
{
    static TNotificationService instance;
    return instance;
}

void TNotificationService::subscribe(const QUuid &messageId, const void *obj, const QByteArray &method, QObject *qobj,
                                     Handler handler)
{
    QMutexLocker lock(&m_mutex);
    // The old entry goes and the new one is added at the end, so subscribing again also moves the
    // handler to the last place in the calling order.
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
        if (it->obj == obj && it->method == method) {
            m_subscribers.erase(it);
            break;
        }
    }
    Subscription s;
    s.obj = obj;
    s.method = method;
    s.alive = qobj;
    s.isQObject = qobj != nullptr;
    s.messageId = messageId;
    s.handler = std::move(handler);
    // A replacement gets its own number: if serial 3 is replaced by 7 during a send, the running
    // snapshot no longer finds 3 and skips it.
    s.serial = m_nextSerial++;
    m_subscribers.push_back(std::move(s));
}

void TNotificationService::unsubscribe(const void *obj, const QByteArray &method)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
        if (it->obj == obj && it->method == method) {
            m_subscribers.erase(it);
            return;
        }
    }
}

void TNotificationService::UnSubscribeAll(const void *obj)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_subscribers, [obj](const Subscription &s) { return s.obj == obj; });
}

bool TNotificationService::stillSubscribed(quint64 serial) const
{
    QMutexLocker lock(&m_mutex);
    for (const Subscription &s : m_subscribers) {
        // QPointer turns null when the QObject dies. For other objects nothing tells of their end,
        // so they must unsubscribe before they are destroyed.
        if (s.serial == serial)
            return !s.isQObject || !s.alive.isNull();
    }
    return false;
}

int TNotificationService::SubscriberCount(const QUuid &messageId) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Subscription &s : m_subscribers)
        n += (s.messageId == messageId && (!s.isQObject || s.alive)) ? 1 : 0;
    return n;
}

void TNotificationService::SendMessage(QObject *sender, const QUuid &messageId)
{
    // The handlers run over a snapshot, without the lock: a handler may subscribe, unsubscribe
    // or send in turn. One removed (or destroyed) during this send is skipped.
    std::vector<std::pair<quint64, Handler>> snapshot;
    {
        // Held for the copy only: stillSubscribed and the handlers' own calls lock the same
        // non-recursive mutex and would deadlock.
        QMutexLocker lock(&m_mutex);
        for (const Subscription &s : m_subscribers) {
            if (s.messageId == messageId)
                snapshot.emplace_back(s.serial, s.handler);
        }
    }

    std::unique_ptr<EError> firstFailure; // local: a send from inside a handler keeps its own
    for (const auto &[serial, handler] : snapshot) {
        if (!stillSubscribed(serial))
            continue;
        try {
            handler(sender);
        } catch (const EError &e) {
            if (!firstFailure)
                firstFailure.reset(e.clone());
        } catch (const std::exception &e) {
            if (!firstFailure)
                firstFailure = std::make_unique<EError>(QString::fromLocal8Bit(e.what()));
        }
    }
    if (firstFailure)
        firstFailure->raise();
}
