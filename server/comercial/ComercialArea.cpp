#include "ComercialArea.h"

#include "server/ServerAreas.h"

void registerComercialArea()
{
    TServerAreas::add({QStringLiteral("comercial"), comercialMigrations(), registerComercialProviders});
}
