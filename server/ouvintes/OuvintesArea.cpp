#include "OuvintesArea.h"
#include "PromocoesArea.h"

#include "server/Migrations.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"

void registerOuvintesArea()
{
    TServerAreas::add({QStringLiteral("ouvintes"), ouvintesMigrations(), registerOuvintesProviders});
    TServerAreas::add({QStringLiteral("ouvintes.promocoes"), promocoesMigrations(), registerPromocoesProviders,
                       promocoesOperacoes()});
}
