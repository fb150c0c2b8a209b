#pragma once

// The listener desk's promotions, participations, polls and messages to the announcer on the
// server, an area of its own beside the registers (registerOuvintesArea registers it too):
//
//   TServerAreas::add({QStringLiteral("ouvintes.promocoes"), promocoesMigrations(),
//                      registerPromocoesProviders, promocoesOperacoes()});

#include <vector>

class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

std::vector<TMigration> promocoesMigrations();
void registerPromocoesProviders(TProviderRegistry &registry);
// OuvintesService.IncluirOuvinteEmPromocao.
std::vector<TAreaOperation> promocoesOperacoes();

namespace PromocoesDireitosServidor {
// Codes of the rights catalogue, in the session's company.
inline constexpr int CadastroEnquetes = 28;
inline constexpr int CadastroPromocoes = 34;
inline constexpr int RealizarAtendimento = 36;
inline constexpr int Aniversariantes = 47;
inline constexpr int ResultadoEnquetes = 50;
inline constexpr int EnviarEmailGeral = 51;
inline constexpr int ExcluirDoProximoSorteio = 62;
} // namespace PromocoesDireitosServidor
