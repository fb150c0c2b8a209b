/*
 * Wraps a handler-based RPC service in its declared interface. Construction looks the interface
 * up, addOperation accepts only declared names, and invoke runs each call through three stages:
 * the request check, the handler by way of the base class, and a rebuilt answer holding just the
 * declared results.
 */
#include "DeclaredService.h"

#include "rpc/RpcErrors.h"

TDeclaredService::TDeclaredService(const QString &library, const QString &interfaceName)
    : m_declaration(RemoteDeclarations::find(library, interfaceName))
{
    // The other methods dereference m_declaration without testing it, so no object may exist with
    // a null one.
    if (!m_declaration)
        throw ERpcError(QStringLiteral("No interface %1 in %2").arg(interfaceName, library));
}

void TDeclaredService::addOperation(const QString &name, Handler handler)
{
    // A misspelt name is caught at registration; invoke looks the declaration up first, so such a
    // handler could never be reached.
    ORBENTA_ASSERT_MSG(m_declaration->operation(name) != nullptr,
                       QStringLiteral("%1 declares no operation %2").arg(m_declaration->name, name));
    TRpcService::addOperation(name, std::move(handler));
}

void TDeclaredService::checkRequest(const TRemoteOperation &operation, const TRpcParams &in)
{
    // The lists are compared whole, so an extra, missing or reordered name is refused before any
    // type is looked at.
    const QStringList expected = operation.inNames();
    if (in.names() != expected)
        throw ERpcProtocolError(
            QStringLiteral("%1 expects the parameters (%2), not (%3)")
                .arg(operation.name, expected.join(QStringLiteral(", ")), in.names().join(QStringLiteral(", "))));
    for (const auto &param : operation.params) {
        if (param.isWritten() && !in.param(param.name).conforms(param.type))
            throw ERpcProtocolError(QStringLiteral("Parameter \"%1\" of %2 is not %3")
                                        .arg(param.name, operation.name, rpcTypeName(param.type)));
    }
}

void TDeclaredService::invoke(TRpcCall &call)
{
    const TRemoteOperation *operation = m_declaration->operation(call.operation());
    // A declared operation with no handler registered yet gets the same fault as an undeclared
    // one.
    if (!operation || !hasOperation(call.operation()))
        throw EROUnknownOperation(
            QStringLiteral("Unknown operation %1.%2").arg(m_declaration->interfaceName, call.operation()));
    checkRequest(*operation, call.in());
    TRpcService::invoke(call);

    // The answer carries what is declared, in declaration order, and nothing else.
    const TRpcParams given = call.answer();
    // Starts from the same context and inputs but with no results, so whatever undeclared value
    // the handler set is left behind.
    TRpcCall shaped(call.context(), call.in());
    if (operation->resultType != TRpcType::rtNone) {
        if (const TRpcParam *result = given.find(QStringLiteral("Result")))
            shaped.setResult(*result);
        else
            shaped.setResult(QCborValue(QCborValue::Null));
    }
    for (const auto &param : operation->params) {
        if (!param.isRead())
            continue;
        const TRpcParam *value = given.find(param.name);
        if (!value && param.direction == TRemoteDirection::rdInOut)
            value = call.in().find(param.name); // an in-out parameter left alone goes back as it came
        if (value)
            shaped.setOut(param.name, *value);
        else
            shaped.setOut(param.name, QCborValue(QCborValue::Null));
    }
    // Replaced only at the end, because the loop above still reads the original inputs through
    // call.in().
    call = shaped;
}
