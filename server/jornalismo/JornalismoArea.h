#pragma once

// The newsroom on the server: the texts the announcers read, each of one company or of all
// (EMPRESA null), released only once reviewed, and the calendar of events. Its tables stand on
// their own:
//
//   registerJornalismoArea();

#include <vector>

class TProviderRegistry;
struct TMigration;

void registerJornalismoArea();

std::vector<TMigration> jornalismoMigrations();
void registerJornalismoProviders(TProviderRegistry &registry);

namespace JornalismoDireitosServidor {
// Changing the review flag of a text, or storing a new one already reviewed.
inline constexpr int RevisarTextos = 90;
} // namespace JornalismoDireitosServidor
