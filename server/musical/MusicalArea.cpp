/*
 * Gathers the migrations, operations and providers of the music area and of music scheduling and
 * hands them to the server core as one area, "musical". The totals providers are added as a second
 * area, without migrations.
 */
#include "MusicalArea.h"
#include "ProgMusicalArea.h"
#include "MusicalTotais.h"

#include "server/Migrations.h"
#include "server/ServerAreas.h"

void registerMusicalArea()
{
    std::vector<TMigration> migrations = musicalMigrations();
    // The loop keeps the returned temporary vector alive until it ends, so its elements can be
    // moved out instead of copied.
    for (TMigration &m : musicalEcadMigrations())
        migrations.push_back(std::move(m));
    for (TMigration &m : musicalPedidosMigrations())
        migrations.push_back(std::move(m));
    for (TMigration &m : progMusicalMigrations())
        migrations.push_back(std::move(m));
    std::vector<TAreaOperation> operations = musicalOperations();
    for (TAreaOperation &o : progMusicalOperations())
        operations.push_back(std::move(o));
    TServerAreas::add({QStringLiteral("musical"), std::move(migrations),
                       [](TProviderRegistry &registry) {
                           registerMusicalProviders(registry);
                           registerMusicalSearchProviders(registry);
                           registerMusicalInfoProviders(registry);
                           registerMusicalEcadProviders(registry);
                           registerMusicalPedidosProviders(registry);
                           registerProgMusicalProviders(registry);
                       },
                       std::move(operations)});
    TServerAreas::add({QStringLiteral("musical.totais"), {}, registerMusicalTotaisProviders});
}
