#pragma once

// The newsroom on the server: the texts the announcers read, each of one company or of all
// (EMPRESA null), released only once reviewed, the calendar of events and the announcers'
// sheets. Its tables stand on their own:
//
//   registerJornalismoArea();

#include <vector>

class TProviderRegistry;
struct TMigration;

void registerJornalismoArea();

std::vector<TMigration> jornalismoMigrations();
void registerJornalismoProviders(TProviderRegistry &registry);

namespace JornalismoDireitosServidor {
// The newsroom module writes the texts and the events; the announcer module flags texts read.
inline constexpr int ModuloJornalismo = 4;
inline constexpr int ModuloLocutor = 5;
// Changing the review flag of a text, or storing a new one already reviewed.
inline constexpr int RevisarTextos = 90;
// Storing or deleting an announcer's sheet.
inline constexpr int AlterarFichasLocutor = 30;
} // namespace JornalismoDireitosServidor
