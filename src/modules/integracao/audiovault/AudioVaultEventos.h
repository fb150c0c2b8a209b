#pragma once

// AudioVAULT's files (Qt Core): the events of the EVR and Scheduler playlists with their
// running clock, the synchronism fix-up and the line layouts, the Scheduler's merge with the
// file in place, and the reading of the daily history databases.
//
//   TRelogioAudioVault relogio;             // 00:00:00
//   TEventoEVR e; e.Comando = "PLY"; ...
//   relogio.Posicionar(e);                  // e.HorarioMs = clock; clock += e.TempoSegundos
//   linhas << e.Linha();

#include "base/DateTime.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TRegistroIrradiacao;
class TTabelaAccess;

namespace TAudioVaultUtils {
// "yy", the month character ("1".."9", "A".."C"), then "ddhhnn": 24A051430 for 5/10/2024 14:30.
QString ObterUniqueID(TDateTime momento);

enum class TNomeHistorico { Valido, SemData, Invalido };
// The date of a history database from its name without extension: "yymmdd" (2000 + yy) or
// "yyyymmdd". Other lengths: SemData; digits that give no date: Invalido.
TNomeHistorico DataDoNomeHistorico(const QString &arquivo, QDate &data);

// The catalogue's path as the audio server shares it: "\\\\" + server + "\\" + path without ":"
// (E:\AUDIO\X.WAV on AVSRV gives \\AVSRV\E\AUDIO\X.WAV).
QString CaminhoUNC(const QString &servidor, const QString &caminho);

// One table of the catalogue of "AV_AVAirMDB" (an Access file, through the path mapping), read
// whole, once for each state of the file (a later look-up with the file unchanged reads it from
// memory). A failure is logged and raised as EExpectedError "Erro ao conectar AudioVAULT (...)"
// with the connection string masked.
// A SQL Server catalogue (ConexaoSqlServer) is read through the ODBC road of InfoAudio 9
// (TConexaoInfoAudio9), again after a minute at most.
TTabelaAccess LerCatalogo(const QString &conexao, const QString &tabela);
// Whether the connection string names a SQL Server database (its provider, or "Initial Catalog").
bool ConexaoSqlServer(const QString &conexao);

// "hh:mm:ss" of a time of day in milliseconds.
QString HoraMinutoSegundo(std::int64_t ms);
} // namespace TAudioVaultUtils

// One event of either playlist, in the fields the two layouts share.
class TEventoAudioVault
{
public:
    virtual ~TEventoAudioVault() = default;
    // Start, milliseconds into the day.
    std::int64_t HorarioMs = 0;
    // Duration in whole seconds.
    std::int64_t TempoSegundos = 0;
    // A synchronism ("UPD"): nothing before it may be scheduled after it.
    virtual bool Sincronismo() const = 0;
    virtual QString Linha() const = 0;
};

class TEventoEVR : public TEventoAudioVault
{
public:
    QString Arquivo;
    QString Comando;
    TDateTime Data;
    QString Descricao;

    bool Sincronismo() const override { return Comando == QLatin1String("UPD"); }
    QString UniqueID() const;
    // Command, time, description (52), duration, file (13), the fixed fields and the unique id.
    QString Linha() const override;
};

class TEventoScheduler : public TEventoAudioVault
{
public:
    QChar TipoEvento = QLatin1Char('~');
    QString Midia; // "LMS", "UPD", "CMD" or empty
    QString MinSegCmd;
    QString Arquivo;
    QString ClienteInterprete;
    QString Titulo;
    int Introducao = 0;
    QString Finalizacao;
    QChar Acao = QLatin1Char('X');
    // Duration in frames (the file's "mm:ss" comes from it).
    std::int64_t TempoFrames = 0;

    bool Sincronismo() const override { return Midia == QLatin1String("UPD"); }
    QString UniqueId() const { return {}; }
    // 80 characters.
    QString Linha() const override;
};

// The generators' running clock: starts at 00:00:00; an event takes the clock's time and moves
// it on by its duration; from hour 24 on the clock stays at 23:59:59.
class TRelogioAudioVault
{
public:
    static constexpr std::int64_t UltimoSegundo = (24 * 3600 - 1) * 1000;
    void Definir(std::int64_t ms) { m_ms = ms >= 24 * 3600 * 1000 ? UltimoSegundo : ms; }
    std::int64_t Atual() const { return m_ms; }
    void Posicionar(TEventoAudioVault &evento);

private:
    std::int64_t m_ms = 0;
};

// From the last event back: every event later than the synchronism that follows it is moved to
// one second before that synchronism.
void AjustarSincronismos(const std::vector<TEventoAudioVault *> &eventos);

// The Scheduler's merge with the file in place (`linhas` on entry) for the day `data`, run at
// `referencia` (the server's moment; zero: no merge). True when merging: the lines later than
// the reference's time of day are removed from the end (at least one line stays); without merge
// `linhas` is emptied. EConvertError when a last line has no "hh:mm:ss" in characters 2 to 9.
bool PrepararMergeScheduler(QStringList &linhas, const QDate &data, TDateTime referencia);
// Whether an event is written: always without merge, else only after the reference's time.
bool EventoEntraNoMerge(bool merge, std::int64_t horarioMs, TDateTime referencia);

// Reads the rows of one "History" table into `registros` (columns "File", "Error", "Action",
// "Played", "Duration"); returns the number of rows read.
class TAudioVaultImportacaoCarregador
{
public:
    bool ConverterUTCParaGMT = false;
    bool ImportarItensTocadosParcialmente = false;
    int Carregar(const TTabelaAccess &mdb, QList<TRegistroIrradiacao> &registros) const;
};
