/*
 * Draws a free position in a front window that widens as its divisor shrinks, remembers the
 * refused positions so that none comes back, and separately picks the list songs in force on a
 * day.
 */
#include "ProgMusSorteio.h"

#include <algorithm>

TProgMusSorteio::TProgMusSorteio(int quantidadeMusicas, std::mt19937 &aleatorio)
    : m_quantidade(quantidadeMusicas), m_fator(quantidadeMusicas < 30 ? 2 : 10), m_aleatorio(aleatorio)
{
    m_posicaoFinal = m_quantidade > 0 ? std::min((m_quantidade + 1) / m_fator, m_quantidade) : 0;
    sortear();
}

void TProgMusSorteio::RegistrarChoque()
{
    if (m_posicao > 0)
        m_chocando.insert(m_posicao);
    sortear();
}

void TProgMusSorteio::sortear()
{
    for (;;) {
        m_posicao = -1;
        if (m_quantidade <= 0 || int(m_chocando.size()) >= m_quantidade)
            return;
        // One step may leave the window as it was, and the loop then steps again: for 30
        // candidates 31 / 10, 31 / 9 and 31 / 8 give 3, and 31 / 7 gives 4.
        if (int(m_chocando.size()) == m_posicaoFinal && m_fator > 1)
            --m_fator;
        m_posicaoFinal = std::min((m_quantidade + 1) / m_fator, m_quantidade);
        m_posicao = std::uniform_int_distribution<int>(1, m_posicaoFinal)(m_aleatorio);
        if (!m_chocando.count(m_posicao))
            return;
    }
}

std::vector<TProgMusItemLista> ProgMusListaFiltrar(const std::vector<TProgMusItemLista> &lista, const QDate &dia)
{
    std::vector<TProgMusItemLista> out;
    for (const TProgMusItemLista &i : lista)
        if (!i.excluida && (!i.dataInicio || *i.dataInicio <= dia) && (!i.dataFim || *i.dataFim >= dia))
            out.push_back(i);
    return out;
}
