#pragma once

// The generic operations of the base library's DataSnapService: generators, the two clocks,
// holding back table-change events and the server log. There is deliberately no operation
// that runs SQL text from a client: ExecuteSQL answers with a fault.
//
//   TDataSnapService dataSnap(context);
//   const int next = dataSnap.getGeneratorValue(clientId, "TEXTOS_GEN");

#include "base/DateTime.h"

#include <QString>

class TServerContext;

class TDataSnapService
{
public:
    explicit TDataSnapService(TServerContext &context) : m_context(context) {}

    int getGeneratorValue(const QString &clientId, const QString &generatorName);
    [[noreturn]] void executeSQL(const QString &clientId, const QString &sql);
    TDateTime getServerDateTime(const QString &clientId);
    TDateTime getDatabaseDateTime(const QString &clientId);
    void disableNotifications(const QString &clientId);
    void enableNotifications(const QString &clientId);
    void gerarLog(const QString &clientId, const QString &id, const QString &mensagemLog);

private:
    TServerContext &m_context;
};
