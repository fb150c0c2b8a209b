/*
 * Hands the newsroom's migrations and provider registration to the server's area list.
 */
#include "JornalismoArea.h"

#include "server/Migrations.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"

void registerJornalismoArea()
{
    TServerAreas::add({QStringLiteral("jornalismo"), jornalismoMigrations(), registerJornalismoProviders});
}
