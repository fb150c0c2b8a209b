/*
 * Passes each generic server operation straight to the data-set service proxy the adapter owns,
 * except Baixar, which makes no call.
 */
#include "ServerMethods.h"

TROServerMethodsAdapter::TROServerMethodsAdapter(std::unique_ptr<IDataSnapService> ROService)
    : FROService(std::move(ROService))
{
    // Tests the member, as the parameter is already empty after the move. The forwarding methods
    // dereference it without a check of their own.
    ORBENTA_ASSERT(FROService != nullptr);
}

qint32 TROServerMethodsAdapter::GetGeneratorValue(const QString &GeneratorName)
{
    return FROService->GetGeneratorValue(GeneratorName);
}

void TROServerMethodsAdapter::ExecuteSQL(const QString &SQL)
{
    FROService->ExecuteSQL(SQL);
}

TDateTime TROServerMethodsAdapter::GetServerDateTime()
{
    return FROService->GetServerDateTime();
}

TDateTime TROServerMethodsAdapter::GetDatabaseDateTime()
{
    return FROService->GetDatabaseDateTime();
}

void TROServerMethodsAdapter::DisableNotifications()
{
    FROService->DisableNotifications();
}

void TROServerMethodsAdapter::EnableNotifications()
{
    FROService->EnableNotifications();
}

std::unique_ptr<QIODevice> TROServerMethodsAdapter::Baixar(const QString &, qint64)
{
    return nullptr;
}
