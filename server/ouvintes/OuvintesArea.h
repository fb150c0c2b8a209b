#pragma once

// The listener desk on the server: the listeners with their history, the neighbourhoods, zones
// and praças that place them, the cities (the commercial register's, with their praça) and the
// banned phones, and the listeners' song requests with their statistics. Its tables lean on the
// commercial ones (the cities) and the music catalogue's (songs, requests), so the program
// registers it after those areas:
//
//   registerComercialArea();
//   registerMusicalArea();
//   registerOuvintesArea();

#include <vector>

class TProviderRegistry;
struct TMigration;

void registerOuvintesArea();

std::vector<TMigration> ouvintesMigrations();
void registerOuvintesProviders(TProviderRegistry &registry);
// The listeners' song requests and rejections, and their statistics (OuvintesPedidos.cpp).
std::vector<TMigration> ouvintesPedidosMigrations();
void registerOuvintesPedidosProviders(TProviderRegistry &registry);
// What the call desk reads while a listener is on the phone (OuvintesAtendimento.cpp).
void registerOuvintesAtendimentoProviders(TProviderRegistry &registry);

namespace OuvintesDireitosServidor {
// Codes of the rights catalogue the registers' writes need, in the session's company.
inline constexpr int AlterarCidades = 27;
inline constexpr int AlterarPracas = 33;
inline constexpr int AlterarZonas = 35;
} // namespace OuvintesDireitosServidor
