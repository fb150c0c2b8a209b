#include "SorteioRegras.h"

#include "server/ServerFaults.h"

#include <sodium.h>

#include <QSet>

namespace SorteioRegras {

namespace {

TFonteAleatoria &fonteAtual()
{
    static TFonteAleatoria fonte;
    return fonte;
}

} // namespace

TFonteAleatoria FonteDoSistema()
{
    return [](quint32 limite) -> quint32 {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium unavailable");
        return randombytes_uniform(limite);
    };
}

void SetFonte(TFonteAleatoria fonte)
{
    fonteAtual() = std::move(fonte);
}

TFonteAleatoria Fonte()
{
    return fonteAtual() ? fonteAtual() : FonteDoSistema();
}

std::vector<TGanhador> Sortear(const std::vector<TEntrada> &entradas, int quantidade, const QDateTime &agora,
                               bool sortearBloqueados, const TFonteAleatoria &aleatorio)
{
    if (entradas.empty())
        ServerFaults::refuse(QStringLiteral("Não existem ouvintes para sortear!"));
    // Indexes of the entries; a listener blocked until a time not past stays out unless the
    // free ones are too few and the setting lets the first blocked ones (by code) in.
    std::vector<int> livres, bloqueados;
    livres.reserve(entradas.size());
    for (int i = 0; i < int(entradas.size()); ++i) {
        const QDateTime &v = entradas[std::size_t(i)].vencimento;
        (!v.isValid() || v <= agora ? livres : bloqueados).push_back(i);
    }
    const int n = quantidade;
    if (int(livres.size()) < n && !sortearBloqueados)
        ServerFaults::refuse(QStringLiteral("%1 ouvinte(s) liberado(s) para premiação. Os demais estão bloqueados. "
                                            "Sorteio não pode ser realizado.")
                                 .arg(livres.size()));
    std::size_t proximoBloqueado = 0;
    while (int(livres.size()) < n && proximoBloqueado < bloqueados.size())
        livres.push_back(bloqueados[proximoBloqueado++]);
    if (int(livres.size()) < n)
        ServerFaults::refuse(QStringLiteral("Não é possível sortear %1 ouvintes, pois apenas %2 estão disponíveis.")
                                 .arg(n)
                                 .arg(livres.size()));

    std::vector<TGanhador> ganhadores;
    QSet<QString> codigos, telefones;
    while (int(ganhadores.size()) < n && !livres.empty()) {
        const quint32 pos = aleatorio(quint32(livres.size()));
        const TEntrada &e = entradas[std::size_t(livres[pos])];
        // The order of the list does not matter to a uniform pick: the last entry takes the
        // drawn one's place.
        livres[pos] = livres.back();
        livres.pop_back();
        const QString telefone = e.telefone.trimmed();
        if (codigos.contains(e.codigo) || (!telefone.isEmpty() && telefones.contains(telefone)))
            continue;
        codigos.insert(e.codigo);
        if (!telefone.isEmpty())
            telefones.insert(telefone);
        ganhadores.push_back({e.codigo, e.nome});
    }
    return ganhadores;
}

} // namespace SorteioRegras
