#include "MusicalArea.h"

#include "server/Migrations.h"
#include "server/ServerAreas.h"

void registerMusicalArea()
{
    std::vector<TMigration> migrations = musicalMigrations();
    for (TMigration &m : musicalEcadMigrations())
        migrations.push_back(std::move(m));
    TServerAreas::add({QStringLiteral("musical"), std::move(migrations),
                       [](TProviderRegistry &registry) {
                           registerMusicalProviders(registry);
                           registerMusicalSearchProviders(registry);
                           registerMusicalEcadProviders(registry);
                       },
                       musicalOperations()});
}
