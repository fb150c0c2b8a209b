#pragma once

// The persons register of the commercial area (clients, agencies and suppliers with their
// contact people), the sales contacts with their targets, the products and the price lists:
// their tables, providers and rights. registerComercialArea registers it beside the area's
// other registers.

#include <vector>

class TProviderRegistry;
struct TMigration;

std::vector<TMigration> clientesMigrations();
void registerClientesProviders(TProviderRegistry &registry);

namespace ClientesDireitos {
// Codes of the rights catalogue these registers' writes need in the session's company.
inline constexpr int AlterarPessoas = 17;
inline constexpr int AlterarContatos = 60;
inline constexpr int AlterarTabelasPrecos = 66;
inline constexpr int AlterarProdutos = 67;
} // namespace ClientesDireitos
