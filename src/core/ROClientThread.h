#pragma once

// Base of the worker threads that call the server. Each gets its own copy of the connection's
// message, with the connection's client id, so that it can call the server while the main
// thread does too; the channel is shared, or copied and owned when it is an in-process one.
//
//   class TImportacaoThread : public TROClientThread {
//       void DoExecute() override { auto proxy = MakeProxy(*Message(), *Channel()); ... }
//   };
//   auto *t = new TImportacaoThread;   // takes the link registered in TAppRegistry

#include "BaseThread.h"
#include "RemoteLink.h"

#include <memory>

class TROClientThread : public TBaseThread
{
    Q_OBJECT

public:
    // Takes the link registered in TAppRegistry.
    explicit TROClientThread(QObject *parent = nullptr);
    explicit TROClientThread(IRemoteLink &link, QObject *parent = nullptr);
    ~TROClientThread() override;

    IRemoteMessage *Message() const { return m_message.get(); }
    IRemoteChannel *Channel() const { return m_channel; }
    bool OwnsChannel() const { return m_ownedChannel != nullptr; }

private:
    void setUp(IRemoteLink &link);
    void setMessage(std::unique_ptr<IRemoteMessage> message);
    void setChannel(IRemoteChannel *shared, std::unique_ptr<IRemoteChannel> owned);

    std::unique_ptr<IRemoteMessage> m_message;
    std::unique_ptr<IRemoteChannel> m_ownedChannel;
    IRemoteChannel *m_channel = nullptr;
};
