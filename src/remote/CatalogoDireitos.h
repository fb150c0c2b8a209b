#pragma once

// The rights catalogue both sides agree on: every right a user group can be given in a company,
// an integer code with its description, in the order the group-rights screen lists them. The
// client's TDireito is filled from it at start-up; the server accepts group rights of these
// codes only, and checks these codes on the providers and operations they guard.
//
//   for (const TDireitoCatalogo &d : CatalogoDireitos()) ...
//   if (!DireitoNoCatalogo(codigo)) refuse();

#include <span>

struct TDireitoCatalogo
{
    int codigo;
    const char16_t *descricao;
};

// Codes 1 to 8 are the module rights and equal the module numbers.
std::span<const TDireitoCatalogo> CatalogoDireitos();
bool DireitoNoCatalogo(int codigo);
