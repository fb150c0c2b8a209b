#pragma once

// The schedule editor's rules on plain rows (ProgMusDia.h), apart from its window: where a new
// row goes (in front of the focused one; on an hour header, at the end of the hour before; on
// the first row, hour 0 position 1), when a song fills the focused slot instead of adding a
// row, the insert or replace itself with the row's checks run before anything changes, the
// drag and drop of a row, the next empty slot, the text search and the hours of a song.
//
//   TProgMusNovaLinha m{ProgMusCodigo::Musica};
//   m.musicaId = id; ...
//   const int i = ProgMusEdicao::Aplicar(dia, focado, m, false, data, regras);

#include "ProgMusDia.h"

#include "base/Exceptions.h"

#include <utility>

ORBENTA_EXCEPTION(EMoverOutraHora, EValidationError)

// What an insertion writes: the item code and the fields of its kind.
struct TProgMusNovaLinha
{
    char codigo = ProgMusCodigo::Linha;
    QString descricao; // "C", "L"; the command of a "K"
    std::optional<TDateTime> horario; // "B", "A", "=", "K"
    std::int64_t tempo = 0; // a break's estimated duration, frames
    // "I": the program item and its audio file; "M": the song.
    QString itemId, musicaId, arquivoId, arquivoNome;
    QString interprete, nome, sexo; // "I": program and item descriptions
    std::int64_t arquivoTempo = 0, introducao = 0;
    int ritmo = 0;
    QString perfil, perfilDescricao; // "U"
};

namespace ProgMusEdicao {

// (hour, position) of a row inserted in front of the row at `focado` (-1: none focused).
std::pair<int, int> PosicaoInsercao(const TProgMusDia &dia, int focado);
// The hour a time question starts from: the focused row's, the hour before on a header.
int HoraInsercao(const TProgMusDia &dia, int focado);
// Whether inserting `codigo` with the row at `focado` fills that row: a song on a slot.
bool PreencheEspaco(const TProgMusDia &dia, int focado, char codigo);

// Inserts the row in front of `focado`, or with `substituir` writes it over the focused row
// (which keeps its place and, as a manual choice now, gets AUTOMATICO "0"). The row's checks
// run first: an EValidationError leaves the day untouched. Returns the index of the row.
int Aplicar(TProgMusDia &dia, int focado, const TProgMusNovaLinha &nova, bool substituir, const QDate &data,
            const TProgMusRegras &regras);

// The day the conflict rules see for a song going to the row at `indice`: that row as an
// empty slot, so that the song being replaced is not counted against its successor.
TProgMusDia DiaParaChoque(const TProgMusDia &dia, int indice);

// Whether a drag of the row at `origem` may end on `destino`.
bool PodeArrastar(const TProgMusDia &dia, int origem, int destino);
// Moves the row at `origem` in front of the row at `destino` and renumbers the hour it left.
// A break or a synchronism may not leave its hour ("Você não pode mover este item para outra
// hora!", EMoverOutraHora, which the editor shows as a warning); an hour header never moves
// ("Você não pode mover este item!"). Returns the row's new index.
int Arrastar(TProgMusDia &dia, int origem, int destino);

// The next slot ("U") after `focado`; -1 when none is left.
int ProximoEspaco(const TProgMusDia &dia, int focado);

// The text the search looks in: performer or program, name or item, the row's description.
QString TextoLocalizar(const TProgMusLinha &linha);
// Whether the row matches a search text (blanks stand for any text, letter case ignored).
bool Corresponde(const TProgMusLinha &linha, const QString &texto);
// The first match at or after (hora, posicao); with `proxima` the first strictly after; wraps
// to the first match. -1: none.
int Localizar(const TProgMusDia &dia, const QString &texto, int hora, int posicao, bool proxima);

// The hours of the rows of code "M" of that song, in schedule order (once per occurrence).
QList<int> HorasDaMusica(const TProgMusDia &dia, const QString &musicaId);

} // namespace ProgMusEdicao
