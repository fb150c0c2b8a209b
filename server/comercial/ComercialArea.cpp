#include "ComercialArea.h"
#include "ItensPrograma.h"

#include "server/ServerAreas.h"

void registerComercialArea()
{
    TServerAreas::add({QStringLiteral("comercial"), comercialMigrations(), registerComercialProviders});
    TServerAreas::add({QStringLiteral("comercial-itens"), itensProgramaMigrations(), registerItensProgramaProviders});
}
