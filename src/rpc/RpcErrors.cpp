/*
 * Turns a caught exception into the class name and message of a fault, and turns such a pair back
 * into an exception through a table of factories. The table is one per process, and its mutex
 * guards each access. An unregistered name still gives an exception, one that carries the name
 * along.
 */
#include "RpcErrors.h"

TRpcFaultRegistry &TRpcFaultRegistry::instance()
{
    static TRpcFaultRegistry registry;
    return registry;
}

TRpcFaultRegistry::TRpcFaultRegistry()
{
    // The layer's own faults are always known; the libraries add theirs.
    registerClass<EROException>();
    registerClass<EROSessionNotFound>();
    registerClass<EROUnknownOperation>();
}

void TRpcFaultRegistry::registerFactory(const QString &className, Factory factory)
{
    QMutexLocker lock(&m_mutex);
    // A second registration under the same name replaces the first.
    m_factories.insert(className, std::move(factory));
}

void TRpcFaultRegistry::unregisterClass(const QString &className)
{
    QMutexLocker lock(&m_mutex);
    m_factories.remove(className);
}

bool TRpcFaultRegistry::isRegistered(const QString &className) const
{
    QMutexLocker lock(&m_mutex);
    return m_factories.contains(className);
}

std::unique_ptr<EError> TRpcFaultRegistry::create(const QString &className, const QString &message) const
{
    // Copied out under the lock and called after it is released, so a factory may itself use the
    // registry: the mutex is not recursive.
    Factory factory;
    {
        QMutexLocker lock(&m_mutex);
        factory = m_factories.value(className);
    }
    if (factory)
        return factory(message);
    return std::make_unique<EROServerException>(className, message);
}

TRpcFaultInfo faultInfoOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const EError *>(&e)) {
        // A fault the server passes on keeps the class it came with.
        if (const auto *remote = dynamic_cast<const EROServerException *>(error))
            return {remote->faultClass(), remote->message()};
        return {error->className(), error->message()};
    }
    return {QStringLiteral("EError"), QString::fromUtf8(e.what())};
}
