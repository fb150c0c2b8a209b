/*
 * Hands the commercial side of the server to TServerAreas, one entry per sub-area: a name, its
 * migrations, the function that registers its providers and, for programming and contracts, its
 * operations. The provider functions are passed on, not called here. The finance area follows
 * through its own register function.
 */
#include "ComercialArea.h"
#include "ClientesArea.h"
#include "ProgComercialArea.h"
#include "ContratosArea.h"
#include "ItensPrograma.h"
#include "ComercialConsultas.h"
#include "VinhetasCalhau.h"
#include "OcupacaoConsultas.h"

#include "server/ServerAreas.h"
#include "financeiro/FinanceiroArea.h"

namespace {

// The day's operations and the title's stand side by side on the same rules.
std::vector<TAreaOperation> operacoesProgramacao()
{
    std::vector<TAreaOperation> ops = progComercialOperacoes();
    // The loop keeps the returned list alive until it ends, so its elements can be moved out; the
    // day's operations stay first.
    for (TAreaOperation &op : progTituloOperacoes())
        ops.push_back(std::move(op));
    return ops;
}

} // namespace

void registerComercialArea()
{
    TServerAreas::add({QStringLiteral("comercial"), comercialMigrations(), registerComercialProviders});
    TServerAreas::add({QStringLiteral("comercial.clientes"), clientesMigrations(), registerClientesProviders});
    // An entry takes one provider function, so a lambda joins the day's and the title's providers.
    TServerAreas::add({QStringLiteral("comercial.programacao"), progComercialMigrations(),
                       [](TProviderRegistry &registry) {
                           registerProgComercialProviders(registry);
                           registerProgTituloProviders(registry);
                       },
                       operacoesProgramacao()});
    TServerAreas::add({QStringLiteral("comercial.contratos"), contratosMigrations(), registerContratosProviders,
                       contratosOperacoes()});
    TServerAreas::add({QStringLiteral("comercial.itens"), itensProgramaMigrations(), registerItensProgramaProviders});
    TServerAreas::add(
        {QStringLiteral("comercial.consultas"), comercialConsultasMigrations(), registerComercialConsultasProviders});
    TServerAreas::add(
        {QStringLiteral("comercial.vinhetas"), vinhetasCalhauMigrations(), registerVinhetasCalhauProviders});
    // Brings no tables of its own, hence the empty migration list.
    TServerAreas::add({QStringLiteral("comercial.ocupacao"), {}, registerOcupacaoConsultasProviders});
    // A contract's instalments are the ledger's receivable entries.
    registerFinanceiroArea();
}
