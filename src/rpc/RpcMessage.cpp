/*
 * Starts a message with a fresh GUID or a given client id.
 */
#include "RpcMessage.h"

#include "base/Guid.h"

TRpcMessage::TRpcMessage() : m_clientId(Guid::create()) {}

TRpcMessage::TRpcMessage(QString clientId) : m_clientId(std::move(clientId)) {}
