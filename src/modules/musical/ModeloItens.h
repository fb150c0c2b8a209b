#pragma once

// The editing rules of a model's items, on plain rows (ProgMusDia.h): where a new item goes
// (just above the selected one; with an hour header selected, at the end of the hour before),
// how many of a kind are inserted at once, and the copy and paste of songs, profile slots and
// program items in their copied order. TDmModelo applies them to its data set.
//
//   int atual = indiceSelecionado;
//   ModeloItens::Inserir(itens, atual, {'U', perfilId, {}, QStringLiteral("Pop")}, 3);

#include "ProgMusDia.h"

#include <vector>

namespace ModeloItens {

// One item to insert: its code, the id or the text it carries (a song, profile or program item
// id; a comment's or announcement's text; a time as "hh:nn:ss" for "B", "A", "=", "K"), the
// command of a "K", the display text given by the caller (empty: none) and a break's length.
struct TNovoItem
{
    char codigo = 'E';
    QString valor;
    QString descricao;
    QString dado;
    std::int64_t tempo = 0;
};

// (hour, position) where an item inserted with the row at `atual` selected goes.
std::pair<int, int> PosicaoInsercao(const TProgMusDia &itens, int atual);

// Inserts `qtd` items at the place of `atual`; `atual` then names the last row inserted. A
// rule the new row breaks (the hour of its time, the same item twice, the synchronisms) raises
// EValidationError and leaves the items as they were. `dia` gives the date a time is read on.
void Inserir(TProgMusDia &itens, int &atual, const TNovoItem &novo, int qtd = 1,
             const QDate &dia = QDate(1899, 12, 30));

struct TItemCopiado
{
    char tipo = 'M'; // "M", "U" or "I"
    QString codigo; // the song, profile or program item
    QString descricao; // the row's display text
};

// The songs, profile slots and program items among `selecionados` (indexes), in that order.
std::vector<TItemCopiado> Copiar(const TProgMusDia &itens, const std::vector<int> &selecionados);
// Pastes at the place of `atual`, keeping the copied order.
void Colar(TProgMusDia &itens, int &atual, const std::vector<TItemCopiado> &copiados);

} // namespace ModeloItens
