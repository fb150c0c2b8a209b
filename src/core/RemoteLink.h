#pragma once

// What a worker thread needs of the server connection: the connection's message, which a worker
// copies so that it never shares one with the main thread, and the channel, which is shared
// (a local channel is copied). The connection registers an `IRemoteLink` in `TAppRegistry`.

#include <QObject>
#include <QString>

#include <memory>

class IRemoteMessage
{
public:
    virtual ~IRemoteMessage() = default;
    virtual QString ClientID() const = 0;
    virtual void SetClientID(const QString &clientId) = 0;
    // A new message of the same kind and settings, for another thread.
    virtual std::unique_ptr<IRemoteMessage> Clone() const = 0;
};

class IRemoteChannel
{
public:
    virtual ~IRemoteChannel() = default;
    // An in-process channel is not shared between threads: a worker gets its own copy.
    virtual bool IsLocal() const = 0;
    virtual std::unique_ptr<IRemoteChannel> Clone() const = 0;
};

class IRemoteLink
{
public:
    virtual ~IRemoteLink() = default;
    virtual IRemoteMessage *Message() = 0;
    virtual IRemoteChannel *Channel() = 0;
};

Q_DECLARE_INTERFACE(IRemoteLink, "{6A0E3C8B-2F4D-4E51-9B7A-1C5D8E2F4A90}")
