/*
 * Equips a worker thread for calling the server: at construction it takes a message and a channel
 * from the link, before the thread can run. Both are set once and stay until the destructor has
 * waited for the work to end.
 */
#include "ROClientThread.h"

#include "AppRegistry.h"

TROClientThread::TROClientThread(QObject *parent) : TBaseThread(parent)
{
    setUp(*TAppRegistry::Instance().Get<IRemoteLink>());
}

TROClientThread::TROClientThread(IRemoteLink &link, QObject *parent) : TBaseThread(parent)
{
    setUp(link);
}

TROClientThread::~TROClientThread()
{
    // The work must end before the message and channel it uses go away.
    Terminate();
    wait();
}

void TROClientThread::setUp(IRemoteLink &link)
{
    IRemoteMessage *source = link.Message();
    IRemoteChannel *channel = link.Channel();
    ORBENTA_ASSERT(source != nullptr);
    ORBENTA_ASSERT(channel != nullptr);
    std::unique_ptr<IRemoteMessage> copy = source->Clone();
    copy->SetClientID(source->ClientID());
    setMessage(std::move(copy));
    // An in-process channel is cloned and owned by the thread; another kind is only borrowed, so
    // it must outlive the thread.
    if (channel->IsLocal())
        setChannel(nullptr, channel->Clone());
    else
        setChannel(channel, nullptr);
}

void TROClientThread::setMessage(std::unique_ptr<IRemoteMessage> message)
{
    ORBENTA_ASSERT(!m_message);
    ORBENTA_ASSERT(message != nullptr);
    m_message = std::move(message);
}

void TROClientThread::setChannel(IRemoteChannel *shared, std::unique_ptr<IRemoteChannel> owned)
{
    ORBENTA_ASSERT(m_channel == nullptr);
    m_ownedChannel = std::move(owned);
    // Read from the member, since the parameter is empty after the move.
    m_channel = m_ownedChannel ? m_ownedChannel.get() : shared;
    ORBENTA_ASSERT(m_channel != nullptr);
}

#include "moc_ROClientThread.cpp"
