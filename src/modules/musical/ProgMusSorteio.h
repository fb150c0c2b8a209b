#pragma once

// The weighted draw of the generator: candidates come ordered by how long ago they last aired,
// and the draw picks uniformly in a window at the front of the list (the first (N + 1) div 2
// under 30 candidates, else the first (N + 1) div 10), widening each time all of the window was
// found in conflict. The random source is the caller's, so a seeded run repeats itself.
//
//   TProgMusSorteio sorteio(candidatos.size(), aleatorio);
//   while (sorteio.Posicao() != -1 && chocando(sorteio.Posicao()))
//       sorteio.RegistrarChoque();

#include <QDate>
#include <QString>

#include <optional>
#include <random>
#include <set>
#include <vector>

class TProgMusSorteio
{
public:
    TProgMusSorteio(int quantidadeMusicas, std::mt19937 &aleatorio);
    int Posicao() const { return m_posicao; } // 1..N, or -1
    int PosicaoFinal() const { return m_posicaoFinal; }
    void RegistrarChoque();

private:
    void sortear();

    int m_quantidade;
    int m_fator;
    int m_posicaoFinal = 0;
    int m_posicao = -1;
    std::set<int> m_chocando;
    std::mt19937 &m_aleatorio;
};

// A work list's song as the generator reads it.
struct TProgMusItemLista
{
    QString musicaId;
    QString interprete, nome;
    int execucoes = 1;
    std::optional<QDate> dataInicio, dataFim;
    bool excluida = false;
};

// The list songs in force on a day: not deleted, the day inside their optional dates.
std::vector<TProgMusItemLista> ProgMusListaFiltrar(const std::vector<TProgMusItemLista> &lista, const QDate &dia);
