#pragma once

#include <QDateTime>

// The day's music schedule on the server: the day's rows ("dspMusical"), the music models'
// items ("dspItenModelo"; the models themselves are the core's "dspModelo"), the work lists
// ("dspListas", "dspMusicasLista"), a day created from a model ("dspCriarProgramacao") or
// deleted ("dspExcluirProgramacao"), the songs' nearest executions around a day
// ("dspIntervaloMusica") and the music service's ExisteProgMusical and CopiarModelo. The music
// area registers them beside the catalogue's.

#include <QDate>
#include <QString>

#include <vector>

class TDatabase;
class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

std::vector<TMigration> progMusicalMigrations();
void registerProgMusicalProviders(TProviderRegistry &registry);
std::vector<TAreaOperation> progMusicalOperations();

namespace ProgMusicalServidor {

// "Acesso ao Orbenta Musical" in the session's company: writing a day, a model or a work list.
inline constexpr int DireitoMusical = 1;

// The provider text of the day's change event, with the user who made it:
// "Empresa={...},Provider=ProgMusical,Data=46000,Usuario={...}".
QString TextoEvento(const QString &empresaId, const QDate &dia, const QString &usuarioId);

// Refuses ("Modelo não encontrado") unless the model is the company's.
void ExigirModeloDaEmpresa(TDatabase &db, const QString &empresaId, const QString &modeloId);

// Whether the company has rows on that day.
bool Existe(TDatabase &db, const QString &empresaId, const QDate &dia);

// Builds the day from the model's items: every hour 0..23 gets its header "H" at position 0
// (its DESCRICAO "Hora hh"), the model's items follow in their order renumbered 1..n, times of
// "B", "A", "=" and "K" rows on the day itself, AUTOMATICO "1" where the item is a song slot
// or fixed song, else "0". Refused when the day already has rows or the model is another
// company's. Returns the rows written.
int CriarDoModelo(TDatabase &db, const QString &empresaId, const QDate &dia, const QString &modeloId);

// Deletes the day's rows of hours [horaInicio, horaFim] (all of them with automatica false;
// else only the songs placed by generation, "M" rows with AUTOMATICO "1", which go back to
// empty slots of their profile when they had one). Headers stay unless the whole day goes.
int Excluir(TDatabase &db, const QString &empresaId, const QDate &dia, bool automatica, int horaInicio, int horaFim);

// A song's "Última Execução": the latest day and hour of the song's rows in the schedules,
// leaving out the row `semLinha` and counting `mais` (a row being written) as well; empty when
// none is left.
void AtualizarUltimaExecucao(TDatabase &db, const QString &musicaId, const QString &semLinha = {},
                             const QDateTime &mais = {});
// A play added at `tocada` (a row that had no play of this song, or had it no later): the
// latest play can only move forward, so the stored one is compared instead of every row read.
void AvancarUltimaExecucao(TDatabase &db, const QString &musicaId, const QDateTime &tocada);

// Copies a model with its items under a new name in the model's company.
QString CopiarModelo(TDatabase &db, const QString &empresaId, const QString &origemId, const QString &nome);

// "Musical - Cópia da Programação": copying hours of one day into another.
inline constexpr int DireitoCopiaProgramacao = 86;

struct TCopiaProgramacao
{
    QString empresaOrigem, empresaDestino;
    QDate dataOrigem, dataDestino;
    int horaInicioOrigem = 0, horaFimOrigem = 23, horaInicioDestino = 0;
    // Block: the target hours' rows are replaced by the origin's; else each origin song goes
    // into the next slot or song of the target hours.
    bool bloco = true;
    // The session's company: a missing target day is created from its weekday's model only
    // there.
    QString empresaSessao;
};
// Copies in the caller's transaction; refuses with the user's message (nothing written then).
// Returns whether the target day was created.
bool CopiarProgramacao(TDatabase &db, const TCopiaProgramacao &copia);

} // namespace ProgMusicalServidor
