#include "MusicalArea.h"

#include "server/ServerAreas.h"

void registerMusicalArea()
{
    TServerAreas::add({QStringLiteral("musical"), musicalMigrations(),
                       [](TProviderRegistry &registry) {
                           registerMusicalProviders(registry);
                           registerMusicalSearchProviders(registry);
                           registerMusicalInfoProviders(registry);
                       },
                       musicalOperations()});
}
