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

void registerComercialArea()
{
    TServerAreas::add({QStringLiteral("comercial"), comercialMigrations(), registerComercialProviders});
    TServerAreas::add({QStringLiteral("comercial.clientes"), clientesMigrations(), registerClientesProviders});
    TServerAreas::add({QStringLiteral("comercial.programacao"), progComercialMigrations(), registerProgComercialProviders,
                       progComercialOperacoes()});
    TServerAreas::add({QStringLiteral("comercial.contratos"), contratosMigrations(), registerContratosProviders,
                       contratosOperacoes()});
    TServerAreas::add({QStringLiteral("comercial.itens"), itensProgramaMigrations(), registerItensProgramaProviders});
    TServerAreas::add({QStringLiteral("comercial.consultas"), comercialConsultasMigrations(), registerComercialConsultasProviders});
    TServerAreas::add({QStringLiteral("comercial.vinhetas"), vinhetasCalhauMigrations(), registerVinhetasCalhauProviders});
    TServerAreas::add({QStringLiteral("comercial.ocupacao"), {}, registerOcupacaoConsultasProviders});
    // A contract's instalments are the ledger's receivable entries.
    registerFinanceiroArea();
}
