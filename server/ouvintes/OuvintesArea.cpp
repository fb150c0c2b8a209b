#include "OuvintesArea.h"

#include "server/Migrations.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"

void registerOuvintesArea()
{
    TServerAreas::add({QStringLiteral("ouvintes"), ouvintesMigrations(), registerOuvintesProviders});
}
