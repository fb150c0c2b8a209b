#pragma once

// The rights of the commercial registers, checked before each change through the program's
// rights checker (the session's rights in the current company; the server checks them again).
//
//   ComercialExigirDireito(ComercialDireitos::AlterarFormatos);   // "Você não tem permissão ..."

namespace ComercialDireitos {
inline constexpr int AlterarFormatos = 53; // "Comercial - Alterar Formatos"
inline constexpr int AlterarLocutores = 64; // "Comercial - Alterar Locutores"
} // namespace ComercialDireitos

void ComercialExigirDireito(int codigoDireito);
