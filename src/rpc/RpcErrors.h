#pragma once

// Errors of the remote-call layer and the registry that turns a fault back into its class.
// A fault travels as the server exception's class name and message; on the client the registry
// creates the registered class again, so a caller catches ELoginError as ELoginError. A class
// nobody registered arrives as EROServerException, which keeps the name the server gave.
//
//   TRpcFaultRegistry::instance().registerClass<ELoginError>();

#include "base/Exceptions.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <memory>

// Root of the exceptions a server sends back as faults (the remote exception of the platform).
ORBENTA_EXCEPTION(EROException, EError)

// A fault whose class the client does not know: the server's class name and message kept.
class EROServerException : public EROException
{
public:
    EROServerException(QString faultClass, QString message)
        : EROException(std::move(message)), m_faultClass(std::move(faultClass))
    {}

    const QString &faultClass() const { return m_faultClass; }
    QString className() const override { return QStringLiteral("EROServerException"); }
    [[noreturn]] void raise() const override { throw *this; }
    EROServerException *clone() const override { return new EROServerException(*this); }

private:
    QString m_faultClass;
};

// The server does not know the client id of the call: the client logs in again and repeats it.
ORBENTA_EXCEPTION(EROSessionNotFound, EROException)
// The server has no service, interface or operation of that name.
ORBENTA_EXCEPTION(EROUnknownOperation, EROException)

// Failures of the layer itself, on this side of the wire.
ORBENTA_EXCEPTION(ERpcError, EError)
// The channel could not reach the server, lost it, or waited too long: the call may be repeated.
ORBENTA_EXCEPTION(ERpcChannelError, ERpcError)
ORBENTA_EXCEPTION(ERpcTimeout, ERpcChannelError)
// The server was reached but TLS did not come up: its certificate was not accepted, the
// certificate files could not be read, or it speaks no TLS. Repeating does not help.
ORBENTA_EXCEPTION(ERpcTlsError, ERpcChannelError)
// A frame above the size limit ("Message from server too large" on the client side).
ORBENTA_EXCEPTION(ERpcMessageTooLarge, ERpcError)
// Bytes that are not a well-formed message, or a parameter of the wrong type or missing.
ORBENTA_EXCEPTION(ERpcProtocolError, ERpcError)

// Class name -> factory of the exception a fault is raised as. Thread-safe.
class TRpcFaultRegistry
{
public:
    using Factory = std::function<std::unique_ptr<EError>(const QString &message)>;

    static TRpcFaultRegistry &instance();

    void registerFactory(const QString &className, Factory factory);
    template <class E> void registerClass()
    {
        registerFactory(E().className(),
                        [](const QString &message) { return std::unique_ptr<EError>(new E(message)); });
    }
    void unregisterClass(const QString &className);
    bool isRegistered(const QString &className) const;

    // The exception a fault stands for: the registered class, else EROServerException.
    std::unique_ptr<EError> create(const QString &className, const QString &message) const;

private:
    TRpcFaultRegistry();

    mutable QMutex m_mutex;
    QHash<QString, Factory> m_factories;
};

// The class name and message a fault carries for an exception the server caught.
struct TRpcFaultInfo
{
    QString className;
    QString message;
};
TRpcFaultInfo faultInfoOf(const std::exception &e);
