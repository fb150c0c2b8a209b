#pragma once

// One day's music schedule (or one model's items) as plain rows in hour and position order,
// and the rules that keep it whole: positions without gaps per hour (TProgMusPosicoes), no two
// synchronisms of different kind at one time (TProgMusSincronismo), the rows' checks before a
// post, the running forecast and the rows' computed descriptions, and the filter of the
// schedule's change events. Qt Core only; TProgMusData moves rows between these and its data set.
//
//   TProgMusDia dia = ...;
//   TProgMusPosicoes::VerificarHorasPosicoes(dia);
//   TProgMusPrevisao::CalcularDiaTodo(dia, {});

#include "base/DateTime.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The item codes of a day and of a model.
namespace ProgMusCodigo {
inline constexpr char Hora = 'H';
inline constexpr char EspacoMusica = 'U';
inline constexpr char Musica = 'M';
inline constexpr char Break = 'B';
inline constexpr char ItemPrograma = 'I';
inline constexpr char Comentario = 'C';
inline constexpr char Locucao = 'L';
inline constexpr char Linha = 'E';
inline constexpr char PedidoOuvinte = 'O';
inline constexpr char SincronismoAproximado = 'A';
inline constexpr char SincronismoExato = '=';
inline constexpr char Comando = 'K';
} // namespace ProgMusCodigo

struct TProgMusLinha
{
    QString id;
    int hora = 0;
    int posicao = 0;
    char codigo = ProgMusCodigo::Linha;
    QString descricao;
    QString musicaId, itemId, perfil, arquivoId;
    std::optional<TDateTime> horario; // "B", "A", "=", "K"
    std::int64_t tempo = 0; // planned break duration, frames
    std::int64_t breakTempo = 0; // the commercial break's real duration, frames
    std::int64_t arquivoTempo = 0; // the song's or item's audio, frames
    QString interprete; // MUSICA_INTERPRETE_PROGRAMA_NOME as joined
    QString nome; // MUSICA_NOME_ITEM_DESCRICAO
    QString sexo; // MUSICA_SEXO
    // Joined for the editor's columns (read only).
    QString arquivoNome, perfilDescricao, cd, autor;
    std::int64_t introducao = 0;
    int ritmo = 0;
    bool automatico = false;
    bool locutor = false;
    bool alterada = false; // changed since loaded (what a save sends)
    // Computed by TProgMusPrevisao.
    std::optional<std::int64_t> tempoCalc;
    std::int64_t previsao = 0;
    QString descricaoCalc;
};

using TProgMusDia = std::vector<TProgMusLinha>;

namespace TProgMusPosicoes {

// Index of the row (hora, posicao), or -1.
int Localizar(const TProgMusDia &dia, int hora, int posicao);
// First row of an hour (its header when there is one), or -1 when the hour has no row.
int InicioHora(const TProgMusDia &dia, int hora);
void Ordenar(TProgMusDia &dia);

// Renumbers the hour from `posicao` on (from its header when that row is absent); raises
// "Hora %d e Posição %d não encontrado!" when the hour has no header either.
void RecalcularPosicaoHora(TProgMusDia &dia, int hora, int posicao);
// Makes room for `qtd` rows at (hora, posicao) when that row exists.
void AbrirPosicao(TProgMusDia &dia, int hora, int posicao, int qtd);
// After a delete: (hora, posicao) is the key of the row now current.
void RecalcularPosicoesAfterDelete(TProgMusDia &dia, int hora, int posicao);
// Moves the row at `indice` one place; true when it moved, `indice` then names its new place.
bool MoverItem(TProgMusDia &dia, int &indice, bool paraCima);
// Swaps the places of the rows at (horaOrigem, posicaoOrigem) and `indiceDestino`.
void TrocarPosicao(TProgMusDia &dia, int horaOrigem, int posicaoOrigem, int indiceDestino);
// One header per hour at position 0, no other row at 0, every hour numbered without gaps.
void VerificarHorasPosicoes(TProgMusDia &dia, const QDate &data = {});

} // namespace TProgMusPosicoes

namespace TProgMusSincronismo {
// Raises EValidationError when a synchronism of the other kind stands at that time.
void VerificarMesmaHora(char codigo, TDateTime horario, const TProgMusDia &dia);
} // namespace TProgMusSincronismo

struct TProgMusRegras
{
    bool retroativa = false; // "ProgramacaoMusicalRetroativa"
    QDate hoje;
};

namespace TProgMusValidacao {
// The checks before a row is posted (`inserindo` a new one): the past-date rule, the hour of
// a fixed time, the same item twice, and the synchronisms.
void AntesGravar(const TProgMusLinha &linha, bool inserindo, const TProgMusDia &dia, const QDate &data,
                 const TProgMusRegras &regras);
// The checks before a delete: the past-date rule and the hour header.
void AntesExcluir(const TProgMusLinha &linha, const QDate &data, const TProgMusRegras &regras);
} // namespace TProgMusValidacao

struct TProgMusOpcoesPrevisao
{
    bool zerarBlocos = false; // "MusicalZerarPrevisaoBlocos"
    bool alinharBlocos = false; // "MusicalAlinharPrevisaoBlocos"
};

namespace TProgMusPrevisao {
// TEMPO_CALC, PREVISAO and the description of every row, then the hour totals and texts.
void CalcularDiaTodo(TProgMusDia &dia, const TProgMusOpcoesPrevisao &opcoes);
QString HorarioTexto(const std::optional<TDateTime> &horario); // "hh:nn:ss"
} // namespace TProgMusPrevisao

// Whether a change event of the schedule concerns the open day of another user; `motivo`
// gets the log text ("ACEITO", "Ignorado: Provider diferente" ...).
bool ProgMusAceitarEvento(const QString &texto, const QDate &dia, const QString &empresa, const QString &usuario,
                          QString *motivo = nullptr);
