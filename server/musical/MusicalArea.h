#pragma once

// The music area of the server: the song catalogue (songs and their groups, performers,
// styles, origins, record labels, CDs and their categories, execution hours, music profiles,
// performer groups), the typed song search, the execution grid's reading of the schedule and
// the next CD number. The program registers the area once at start, before migrating or serving:
//
//   registerMusicalArea();

#include <QString>

#include <vector>

class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

void registerMusicalArea();

// What the area brings; registerMusicalArea hands them to the server core.
std::vector<TMigration> musicalMigrations();
void registerMusicalProviders(TProviderRegistry &registry);
void registerMusicalSearchProviders(TProviderRegistry &registry);
// "dspInfoAdicionais" of the small song dialog.
void registerMusicalInfoProviders(TProviderRegistry &registry);
std::vector<TAreaOperation> musicalOperations();
// The ECAD report's songs (aired and scheduled) and the broadcast log's table.
std::vector<TMigration> musicalEcadMigrations();
void registerMusicalEcadProviders(TProviderRegistry &registry);
// The listener requests of a song per day.
std::vector<TMigration> musicalPedidosMigrations();
void registerMusicalPedidosProviders(TProviderRegistry &registry);

namespace MusicalDireitos {
// "Musical - Cadastro de Músicas": writing the catalogue in the session's company.
inline constexpr int CadastroMusicas = 24;
} // namespace MusicalDireitos

namespace MusicalBusca {
// Most songs one search returns; a wider one is refused with LimiteMensagem.
inline constexpr int LimiteLinhas = 5000;
QString LimiteMensagem();
// The song search's LIKE pattern of a typed text: folded, its wildcards escaped, between "%".
QString Padrao(const QString &texto);
} // namespace MusicalBusca
