/*
 * Enters the listener desk into the server's area list as four named areas, the last with no
 * migrations because it only reads tables created elsewhere.
 */
#include "OuvintesArea.h"
#include "PremiosArea.h"
#include "PromocoesArea.h"

#include "server/Migrations.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"

void registerOuvintesArea()
{
    // The migration list is built here, but the provider function is only handed over, since it
    // needs a registry.
    TServerAreas::add({QStringLiteral("ouvintes"), ouvintesMigrations(), registerOuvintesProviders});
    // Promotions, like prizes below, also pass a list of operations.
    TServerAreas::add({QStringLiteral("ouvintes.promocoes"), promocoesMigrations(), registerPromocoesProviders,
                       promocoesOperacoes()});
    TServerAreas::add(
        {QStringLiteral("ouvintes.premios"), premiosMigrations(), registerPremiosProviders, premiosOperacoes()});
    // The call desk reads the polls and the music schedule: registered after both.
    TServerAreas::add({QStringLiteral("ouvintes.atendimento"), {}, registerOuvintesAtendimentoProviders});
}
