#pragma once

// The in-process message bus: GUID-identified messages sent to subscribed handlers. A handler
// is one method of one object; it is subscribed to at most one message at a time. Handlers run
// on the sender's thread; when one raises, the others still run and the sender gets the first
// failure afterwards, which is how a subscriber vetoes the sender's operation (by aborting).
//
//   TNotificationService::Instance().Subscribe(MsgEmpresaAlterada, this, &TLookupRegistry::EmpresaAlterada);
//   TNotificationService::Instance().SendMessage(this, MsgEmpresaAlterada);
//
// A subscriber that is a QObject is dropped from the bus when it is destroyed.

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

// The system's messages.
inline const QUuid MsgRequisicoesRemotasAtivadas{"{1538FF9B-3BF1-428D-BB6A-A77029E9918C}"};
inline const QUuid MsgRequisicoesRemotasDesativadas{"{7E17DF03-4D84-4B7A-9063-A25C818E239F}"};
inline const QUuid MsgEmpresaAlterada{"{1F63F1A9-989E-40EF-94A7-7542D2A26289}"};
inline const QUuid MsgProgramacaoTitulosAlterada{"{AAFBEA9D-7D08-4149-99EB-0D5C7DA908F6}"};
inline const QUuid MsgProgramacaoMusicalCriada{"{1B4985B0-79F5-45D6-93B5-170A96AF10D7}"};
inline const QUuid MsgCaixaGravacaoAlterada{"{27418C52-348C-4F8F-A524-27F369C515ED}"};
inline const QUuid MsgMaterialGravado{"{5324F2C7-1A1A-45F0-BA2A-C1AD2598A039}"};
inline const QUuid MsgGravacaoCancelada{"{CA0CAF23-10CD-4817-8CFC-AD098EBA4CDD}"};
inline const QUuid MsgMaterialRejeitado{"{E87E9425-77C1-4525-BA70-DFABFAA80D2C}"};
inline const QUuid MsgMaterialRemovidoDaEmpresa{"{9C047FF3-BA84-4F70-972B-5A2CF4A5CF15}"};

class TNotificationService
{
public:
    using Handler = std::function<void(QObject *sender)>;

    TNotificationService() = default;
    TNotificationService(const TNotificationService &) = delete;
    TNotificationService &operator=(const TNotificationService &) = delete;

    static TNotificationService &Instance();

    // Subscribes `method` of `obj`; a subscription of the same method of the same object moves
    // to the new message.
    template <class T> void Subscribe(const QUuid &messageId, T *obj, void (T::*method)(QObject *sender))
    {
        subscribe(messageId, obj, methodKey(method), qobjectOf(obj),
                  [obj, method](QObject *sender) { (obj->*method)(sender); });
    }
    template <class T> void UnSubscribe(T *obj, void (T::*method)(QObject *sender))
    {
        unsubscribe(obj, methodKey(method));
    }
    // Removes every subscription of `obj`.
    void UnSubscribeAll(const void *obj);

    void SendMessage(QObject *sender, const QUuid &messageId);
    void SendMessage(const QUuid &messageId) { SendMessage(nullptr, messageId); }

    int SubscriberCount(const QUuid &messageId) const;

private:
    struct Subscription
    {
        const void *obj = nullptr;
        QByteArray method; // the member-function pointer's bytes
        QPointer<QObject> alive; // set when the subscriber is a QObject
        bool isQObject = false;
        QUuid messageId;
        Handler handler;
        quint64 serial = 0; // tells a re-subscription from the one in a snapshot
    };

    template <class M> static QByteArray methodKey(M method)
    {
        QByteArray key(int(sizeof(M)), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    template <class T> static QObject *qobjectOf(T *obj)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            return obj;
        else
            return nullptr;
    }

    void subscribe(const QUuid &messageId, const void *obj, const QByteArray &method, QObject *qobj, Handler handler);
    void unsubscribe(const void *obj, const QByteArray &method);
    bool stillSubscribed(quint64 serial) const;

    mutable QMutex m_mutex;
    std::vector<Subscription> m_subscribers;
    quint64 m_nextSerial = 1;
};
