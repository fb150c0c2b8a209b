#include "Direitos.h"

#include "remote/CatalogoDireitos.h"

namespace {
std::vector<Direito> &lista()
{
    static std::vector<Direito> direitos;
    return direitos;
}
} // namespace

void TDireito::Adicionar(const QString &Descricao, int Codigo)
{
    lista().push_back({Codigo, Descricao});
}

void TDireito::Registrar()
{
    // Once per process: the start-up of a second session in the same process keeps the list.
    if (!lista().empty())
        return;
    for (const TDireitoCatalogo &d : CatalogoDireitos())
        Adicionar(QString::fromUtf16(d.descricao), d.codigo);
}

const TDireitosLista &TDireito::Lista()
{
    return lista();
}

const Direito *TDireito::Find(int Codigo)
{
    for (const Direito &d : lista())
        if (d.Codigo == Codigo)
            return &d;
    return nullptr;
}

void TDireito::Limpar()
{
    lista().clear();
}
