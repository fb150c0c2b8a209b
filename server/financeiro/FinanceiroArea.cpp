/*
 * Gathers the finance area's migrations, operations and providers and hands them to the server as
 * one area named "financeiro". The migrations and operations are collected at once, when
 * registerFinanceiroArea runs; the providers are passed as a function, which fills whatever
 * registry it is called with. Nothing is discovered automatically, so a new part of the ledger has
 * to be added by hand to the list it belongs to.
 */
#include "FinanceiroArea.h"

#include "server/Providers.h"
#include "server/ServerAreas.h"

// Declared here rather than in the header, so a definition whose parameters differ is reported
// only at link time.
void registerCadastrosFinanceiroProviders(TProviderRegistry &registry);
void registerLancamentosFinanceiroProviders(TProviderRegistry &registry);
void registerNotaFiscalProviders(TProviderRegistry &registry);
void registerExportacaoContabilProviders(TProviderRegistry &registry);
void registerExtratoContaProviders(TProviderRegistry &registry);
void registerFechamentoMensalProviders(TProviderRegistry &registry);
void registerConsultasPeriodoProviders(TProviderRegistry &registry);
void registerVendasProviders(TProviderRegistry &registry);
std::vector<TMigration> exportacaoContabilMigrations();
void registerReciboProviders(TProviderRegistry &registry);
std::vector<TMigration> reciboMigrations();
void registerChequeProviders(TProviderRegistry &registry);
std::vector<TMigration> chequeMigrations();
void registerComissaoProviders(TProviderRegistry &registry);
std::vector<TMigration> comissaoMigrations();

void registerFinanceiroArea()
{
    // The ledger's own migrations open the list and the blocks below append in turn, so their
    // order is the order the area receives.
    std::vector<TMigration> migracoes = financeiroMigrations();
    // The loop keeps the returned vector alive until it ends, so its elements can be moved out.
    for (TMigration &m : reciboMigrations())
        migracoes.push_back(std::move(m));
    for (TMigration &m : comissaoMigrations())
        migracoes.push_back(std::move(m));
    for (TMigration &m : chequeMigrations())
        migracoes.push_back(std::move(m));
    for (TMigration &m : boletoMigrations())
        migracoes.push_back(std::move(m));
    for (TMigration &m : notaFiscalMigrations())
        migracoes.push_back(std::move(m));
    for (TMigration &m : nfcomMigrations())
        migracoes.push_back(std::move(m));
    for (TMigration &m : exportacaoContabilMigrations())
        migracoes.push_back(std::move(m));
    std::vector<TAreaOperation> operacoes = boletoOperacoes();
    for (TAreaOperation &o : retornoOperacoes())
        operacoes.push_back(std::move(o));
    // registerFinanceiroProviders is passed without being called.
    TServerAreas::add({QStringLiteral("financeiro"), std::move(migracoes), registerFinanceiroProviders, operacoes});
}

// The account statement, monthly closing, period query and sales registrations have no migration
// function in the list above.
void registerFinanceiroProviders(TProviderRegistry &registry)
{
    registerCadastrosFinanceiroProviders(registry);
    registerLancamentosFinanceiroProviders(registry);
    registerNotaFiscalProviders(registry);
    registerExportacaoContabilProviders(registry);
    registerReciboProviders(registry);
    registerChequeProviders(registry);
    registerComissaoProviders(registry);
    registerExtratoContaProviders(registry);
    registerFechamentoMensalProviders(registry);
    registerConsultasPeriodoProviders(registry);
    registerVendasProviders(registry);
}
