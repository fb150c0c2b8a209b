#include "FinanceiroArea.h"

#include "server/Providers.h"
#include "server/ServerAreas.h"

void registerCadastrosFinanceiroProviders(TProviderRegistry &registry);
void registerLancamentosFinanceiroProviders(TProviderRegistry &registry);

void registerFinanceiroArea()
{
    TServerAreas::add({QStringLiteral("financeiro"), financeiroMigrations(), registerFinanceiroProviders});
}

void registerFinanceiroProviders(TProviderRegistry &registry)
{
    registerCadastrosFinanceiroProviders(registry);
    registerLancamentosFinanceiroProviders(registry);
}
