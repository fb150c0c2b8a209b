#pragma once

// The placer of one title's insertion orders into the breaks of each day's commercial schedule.
// The caller sets the title's data, adds its slots (TTitulo: a day, a program, a window or a
// fixed time, a quantity and the title's rules) and runs it: each day is loaded, the title's
// insertions already there are matched to the slots, each slot is placed (phase one spreads one
// insertion per block of candidate breaks, phase two fills the rest over all candidates), the
// day is saved before the next one is loaded. The run log (Log, OnLog) ends with "OK: ..." or
// "FALHOU: ..."; LogUsuario holds the reasons breaks were refused, per day.
//
//   TProgTitulo prog(TProgTituloAmbiente::DoPrograma(), nullptr);
//   prog.TituloID = titulo; prog.Tempo = 30 * TTimeFormat::FramesPorSegundo(); ...
//   prog.AdicionarTitulo(std::move(slot));
//   ExecutarComNotificacoesSuspensas(prog, servidor);

#include "ComercialTypes.h"
#include "ProgComAmbiente.h"

#include "core/LoggedComponent.h"

#include <QDate>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBreakCom;
class TInsercao;
class TInsercaoList;
class TProgCom;
class TProgComChoques;

// One programming slot of a title. Times are minutes of the day; start equal to end is a fixed time.
struct TTitulo
{
    bool AoVivo = false;
    bool BreakLocal = false;
    bool BreakRede = false;
    bool NaoColarVinheta = false;
    bool PermitirTituloMesmoBreak = false;
    bool IgnorarTempoBreak = false;
    QDate Data;
    TRegraChoqueRamo ChoqueRamo = rcrPermitirSeparado;
    TOrdemNoBreak Posicionamento = onbLivre;
    int Posicao = -1;
    bool PermitirMaisUmAoVivoPorBreak = false;
    QString ProgramaID;
    int Quantidade = 0;
    int HoraFim = 0;
    int HoraInicio = 0;
    QStringList HorariosNaoPermitidos; // "hh:nn"
    bool IgnorarBreaksOutrosProgramas = false;
    bool PermitirMaisDeUmaInsercaoMesmoBreak = false;

    bool HorarioDeterminado() const { return HoraInicio == HoraFim; }
};

// What the placer takes from outside: the days' store, the program registry, the clock, the
// material rotation and the company's settings. DoPrograma wires the program's own.
struct TProgTituloAmbiente
{
    TProgComAmbiente ProgCom;
    bool ResolverChoquesAutomaticamente = false; // "ComercialResolverChoquesAuto"
    std::function<void(TProgCom &)> CarregarDia;
    std::function<void(TProgCom &)> SalvarDia;
    // Whether the time (frames) lies inside the program on that day; empty: always.
    std::function<bool(const QString &programaID, const QDate &data, std::int64_t horario)> HorarioDentroDoPrograma;
    // The program running at that time; empty: none is known.
    std::function<QString(const QDate &data, std::int64_t horario)> ObterPrograma;
    // The server's material rotation of the title; a failure raises.
    std::function<void(const QString &tituloID)> RodizioTitulo;

    static TProgTituloAmbiente DoPrograma();
};

class TProgTitulo : public TLoggedComponent
{
    Q_OBJECT

public:
    TProgTitulo(TProgTituloAmbiente ambiente, QObject *owner = nullptr);
    ~TProgTitulo() override;

    QString ClienteID;
    QString ContratoID;
    QString TituloDescricao;
    QString FormatoID;
    QString TituloID;
    QString RamoID;
    QString Ramo2ID;
    QString Ramo3ID;
    std::int64_t Tempo = 0; // frames
    QString NomeCliente;
    QString CodigoContrato;
    bool ProgramacaoRetroativa = false;

    // A slot in the past (a day before today, or today after its end) is dropped unless
    // programming in the past is allowed; gives whether it was kept.
    bool AdicionarTitulo(std::unique_ptr<TTitulo> titulo);
    const TTitulo &Titulo(int indice) const { return *m_titulos.at(std::size_t(indice)); }
    int TitulosCount() const { return int(m_titulos.size()); }
    int TotalInsercoes() const;
    const QStringList &LogUsuario() const { return m_logUsuario; }
    const TInsercaoList &InsercoesProgramadas() const { return *m_programadas; }
    int TotalProgramadas() const { return m_totalProgramadas; }
    int QtdProgramadasAnteriormente() const { return m_qtdAnteriores; }

    // The blocks `c` candidate breaks are cut into for `q` insertions (their sizes, in order).
    static std::vector<int> TamanhosDosBlocos(int candidatos, int quantidade);

protected:
    void DoExecutar() override;

private:
    void carregarDia(const QDate &data);
    void salvarDia();
    void casarInsercoesExistentes();
    void programarTitulo(TTitulo &t);
    int programarEmBlocos(TTitulo &t);
    std::vector<TBreakCom *> candidatos(const TTitulo &t);
    bool podeProgramar(const TTitulo &t, TBreakCom &bk);
    void programarInsercao(const TTitulo &t, TBreakCom &bk);
    void logUsuario(const TTitulo &t, const QString &linha);

    TProgTituloAmbiente m_ambiente;
    TProgComAmbiente m_ambienteDia; // the days' ambient of a run: its clock fixed at the start
    std::vector<std::unique_ptr<TTitulo>> m_titulos;
    std::unique_ptr<TProgCom> m_dia;
    std::unique_ptr<TProgComChoques> m_choques;
    std::unique_ptr<TInsercaoList> m_programadas;
    std::unique_ptr<TInsercaoList> m_jaProgramadas;
    int m_totalProgramadas = 0;
    int m_qtdAnteriores = 0;
    QStringList m_logUsuario;
    QStringList m_logDiario;
    QDate m_ultimaDataInserida;
};

// The server's change notifications to this client, held back while a run writes many days.
struct TNotificacoesServidor
{
    std::function<void()> Desativar;
    std::function<void()> Ativar;
};

// Runs the placer between DisableNotifications and EnableNotifications; the notifications come
// back also when the run fails.
void ExecutarComNotificacoesSuspensas(TProgTitulo &prog, const TNotificacoesServidor &servidor);

// The failure report as the user reads it: the header with the contract, the placer's reasons,
// the footer with the instant it was made. Empty when there is no reason.
QStringList MontarRelatorioFalhas(const QStringList &logUsuario, const QString &codigoContrato,
                                  const QString &nomeCliente, const QDateTime &geradoEm);
// Writes the report as "Relatório de Falhas.txt" in `pasta` (the user's own folder, made when
// missing), replacing an earlier one; gives the file's path. A file that cannot be written raises.
QString SalvarRelatorioFalhas(const QStringList &relatorio, const QString &pasta);
// The user's private folder for such reports.
QString PastaRelatoriosUsuario();
