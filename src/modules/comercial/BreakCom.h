#pragma once

// A break of a day's commercial schedule: its time, maximum and occupied time and the
// insertions that air in it, in order. A break in the past (a day before today, or today
// before the current time at a station with breaks) is read-only unless past days may be
// programmed: every edit then raises "Breaks no passado não podem ser alterados!" and leaves
// the break as it was. The loading path (AdicionarInsercao) skips that test.
//
//   TBreakCom bk(dia, 10 * TTimeFormat::FramesPorHora(), ambiente);
//   bk.SetTempoMax(120 * TTimeFormat::FramesPorSegundo());
//   bk.AdicionarNovaInsercao(insercao, -1);    // appends; the break owns it now

#include "Insercao.h"
#include "ProgComAmbiente.h"

#include "core/CustomBreak.h"
#include "core/ObserverClass.h"

#include <QDate>

class TBreakCom : public TCustomBreak
{
public:
    // `data` must be a valid day (assertion); `horario` is the time of day in frames.
    TBreakCom(const QDate &data, std::int64_t horario, const TProgComAmbiente &ambiente);
    TBreakCom(const TBreakCom &) = delete;
    TBreakCom &operator=(const TBreakCom &) = delete;

    const QDate &Data() const { return m_data; }
    bool Excluido() const { return m_excluido; }
    void SetExcluido(bool v) { m_excluido = v; }
    bool ProgramacaoSemBreaks() const { return m_semBreaks; }
    bool ProgramarDataRetroativa() const { return m_retroativa; }
    void SetProgramarDataRetroativa(bool v) { m_retroativa = v; }
    bool Rede() const { return m_rede; }
    void SetRede(bool v) { m_rede = v; }
    TSubject &Subject() { return m_subject; }
    std::int64_t TempoMax() const { return m_tempoMax; }
    void SetTempoMax(std::int64_t v) { m_tempoMax = v; }
    const TTempoOcupado &TempoOcupado() const { return m_ocupado; }
    std::int64_t TempoDisponivel() const { return m_tempoMax - m_ocupado.Total; }
    TInsercaoList &Insercoes() { return m_insercoes; }
    const TInsercaoList &Insercoes() const { return m_insercoes; }

    bool SomenteLeitura() const;
    void CheckSomenteLeitura() const;

    // Loading path: -1 appends, any other index inserts there; gives the index.
    int AdicionarInsercao(TInsercao *ins, int posicao);
    // Editing path: the read-only test, the break's day and time, then AdicionarInsercao.
    int AdicionarNovaInsercao(TInsercao *ins, int posicao);
    int AdicionarVinheta(TInsercao *ins, int posicao);
    // A new copy of the insertion appended to this break (the contract's balance checked first).
    TInsercao *DuplicarInsercao(const TInsercao &ins);
    TInsercao *ProgramarTituloNoBreak(const QString &codigoTitulo, std::int64_t tempo, const QString &ramoID,
                                      const QString &locutorID);
    // Takes the insertion out without freeing it; the caller owns it then.
    void RemoverInsercao(TInsercao *ins);

    bool ClienteNoBreak(const QString &clienteID) const;
    bool ContratoNoBreak(const QString &contratoID) const;
    bool MaterialNoBreak(const QString &materialID) const;
    bool TituloNoBreak(const QString &codigoTitulo) const;
    TInsercao *ObterInsercaoTitulo(const QString &codigoTitulo) const;
    bool ExisteInsercaoGravada() const;
    bool RamoNoBreak(const QString &ramoID) const;
    // May an insertion of a title whose first branch is `ramo`, with rule `choque` and place
    // `ordem`, go into this break? A refusal's reason is logged and, when asked, handed back.
    bool RamoCabeNoBreak(const QString &ramo, TRegraChoqueRamo choque, TOrdemNoBreak ordem,
                         QString *motivo = nullptr) const;
    void VerificarSaldoInsercoesDisponivel(const QString &contratoID, const QString &programaID,
                                           const QString &formatoID) const;

private:
    void somar(const TInsercao &ins, int sinal);
    void recalcularPrevisoes();

    QDate m_data;
    bool m_excluido = false;
    bool m_semBreaks = false;
    bool m_retroativa = false;
    bool m_rede = false;
    TSubject m_subject{this};
    std::int64_t m_tempoMax = 0;
    TTempoOcupado m_ocupado;
    TInsercaoList m_insercoes{true};
    std::function<QDateTime()> m_agora;
    std::function<void(const QString &, const QString &, const QString &)> m_verificarSaldo;
};
