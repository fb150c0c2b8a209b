#pragma once

// The commercial area of the server: the registers a station fills before it sells (programs,
// formats and the companies they are available in, announcers, cities with their official codes,
// activity branches, client situations and the read-only client kinds), their tables and rights.
// The program registers the area once at start, before migrating or serving:
//
//   registerComercialArea();

#include <vector>

class TProviderRegistry;
struct TMigration;

void registerComercialArea();

// What the area brings; registerComercialArea hands them to the server core.
std::vector<TMigration> comercialMigrations();
void registerComercialProviders(TProviderRegistry &registry);

namespace ComercialDireitos {
// Codes of the rights catalogue the area's writes need in the session's company.
inline constexpr int AlterarFormatos = 53;
inline constexpr int AlterarLocutores = 64;
inline constexpr int AlterarRamos = 63;
inline constexpr int AlterarCidades = 93;
} // namespace ComercialDireitos
