#pragma once

// The schedule editor's rules that read records, apart from its window (TFormProgMusical only
// asks its questions and calls these): a song's record as a new row and as a conflict
// candidate, where a chosen song goes and the hour its search shows, the day's conflict rules
// (performer groups, the profiles that ignore conflicts, the songs' plays on the other days),
// the draw of a profile's song that meets no conflict, a program item's file on its row, and
// the editor's "Localizar" with its "Localizar próxima".
//
//   TProgMusNovaLinha nova{ProgMusCodigo::Musica};
//   ProgMusInsercao::NovaMusica(*dm.cdsMusica, nova);
//   const int i = ProgMusInsercao::LugarDaMusica(dia, focado, substituir);

#include "ProgMusChoques.h"
#include "ProgMusEdicao.h"

#include <QRandomGenerator>

#include <functional>
#include <memory>

class TDataSet;
class TQueryDataSet;
class TDmItemDeProgramaArquivo;
class TProgMusItensDeProgramas;
struct TArquivoItemPrograma;

namespace ProgMusInsercao {

// The song's fields for the conflict rules, with its execution hours read from their register.
TProgMusCandidata Candidata(const TDataSet &musica);
// The new row's fields from the song's record.
void NovaMusica(const TDataSet &musica, TProgMusNovaLinha &nova);
// The new row's fields from an item-files record (the program item and its file); false when
// the record names no item.
bool NovoItemPrograma(const TDataSet &arquivo, TProgMusNovaLinha &nova);
// A program-item row's file fields from a chosen file; the row becomes a manual choice when
// the user picked it (`automatico` false).
void ArquivoItem(TProgMusLinha &linha, const TArquivoItemPrograma &arquivo, bool automatico);
// Gives the day's program-item rows their files (TProgMusItensDeProgramas's rotation), the
// items' files read into `arquivos`; true when any row changed.
bool PreencherItensDePrograma(TProgMusDia &linhas, TDmItemDeProgramaArquivo &arquivos,
                              TProgMusItensDeProgramas &rodizio);
// "Trocar Arquivo": the program-item row takes the next file of its item by hand; false when the
// item has no other file (the row unchanged).
bool TrocarArquivoItem(TProgMusLinha &linha, TDmItemDeProgramaArquivo &arquivos, TProgMusItensDeProgramas &rodizio);

// Whether a song chosen with the row at `focado` fills or replaces that row.
bool PreencheComMusica(const TProgMusDia &dia, int focado, bool substituir);
// The hour the song search shows: the focused slot's or row's when the song fills or replaces
// it, else the inserted row's (on an hour header, the end of the hour before); 0 with none.
int HoraDaBusca(const TProgMusDia &dia, int focado, bool substituir);
// The index of `dia` the song's conflicts are checked at: the focused row when it is filled or
// replaced, else an empty slot inserted into `dia` in front of it.
int LugarDaMusica(TProgMusDia &dia, int focado, bool substituir);

// The conflict rules of the day `data`: the performer groups ("dspGrupoInterprete"), the
// profiles of `perfis` that ignore conflicts (opened when closed), and the plays of the songs on
// the days around it, read once.
std::unique_ptr<TDmProgMusChoques> CriarChoques(TQueryDataSet &perfis, const QDate &data);

// Draws records of `candidatas` at random, each once, until one meets no conflict (`chocando`
// false), which is left current. False when every record conflicts or there is none.
bool SortearSemChoque(TDataSet &candidatas, const std::function<bool(const TDataSet &)> &chocando,
                      QRandomGenerator &aleatorio);

// "Localizar" and "Localizar próxima" over the day's rows: a search starts at the focused row
// (the first when none), the next one goes on after it and starts the day again once the focus
// went back to an earlier hour than the last match.
class TProgMusLocalizador
{
public:
    bool Ativo() const { return !m_texto.isEmpty(); }
    QString Texto() const { return m_texto; }
    void Limpar() { m_texto.clear(); }
    // The first match of a new search; -1 (and no search goes on) when nothing matches.
    int Iniciar(const TProgMusDia &dia, int focado, const QString &texto);
    // The next match of the search going on; -1 when none (the search goes on).
    int Proxima(const TProgMusDia &dia, int focado);

private:
    QString m_texto;
    int m_ultimaHora = -1;
};

} // namespace ProgMusInsercao
