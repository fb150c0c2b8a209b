#pragma once

// The catalogue of rights: every right a user group can be given in a company, an integer code
// with its description, in the order the group-rights screen lists them. Codes 1 to 8 are the
// module rights and equal the module numbers. Filled once at start-up by Registrar, from the
// catalogue the server checks (remote/CatalogoDireitos.h).
//
//   TDireito::Registrar();
//   for (const Direito &d : TDireito::Lista()) ...

#include <QString>

#include <vector>

struct Direito
{
    int Codigo = 0;
    QString Descricao;
};

using TDireitosLista = std::vector<Direito>;

class TDireito
{
public:
    static void Adicionar(const QString &Descricao, int Codigo);
    // Appends the whole catalogue, in its order.
    static void Registrar();
    static const TDireitosLista &Lista();
    static const Direito *Find(int Codigo);
    static void Limpar();
};
