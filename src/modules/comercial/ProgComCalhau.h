#pragma once

// Fills the open time of a day's network breaks with fillers drawn at random, longest duration
// first, and takes fillers out again. Local and read-only breaks are never touched; fillers of
// duration 0 are ignored; two fillers of one theme never share a break. The draw count of a
// duration starts again at every break, so retries in one break do not starve the next.
//
//   std::vector<TCalhau> calhaus = dm.Calhaus();
//   TProgComCalhau::ProgramarCalhaus(dia, calhaus);           // EValidationError when none

#include "CalhauData.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TBreakCom;
class TProgCom;

// The draw of one duration: every material comes once per cycle, in random order.
class TSorteadorCalhau
{
public:
    using TSorteio = std::function<int(int n)>;
    TSorteadorCalhau(std::int64_t tempo, TSorteio sorteio);

    std::int64_t Tempo() const { return m_tempo; }
    int Quantidade() const { return m_quantidade; }
    void Adicionar(const QString &materialID);
    QString Sortear();

private:
    std::int64_t m_tempo;
    TSorteio m_sorteio;
    QStringList m_disponiveis;
    int m_quantidade = 0;
    QStringList m_utilizados;
};

namespace TProgComCalhau {
// The draw gives an index below n; empty: the system's random source.
void ProgramarCalhaus(TProgCom &prog, const std::vector<TCalhau> &calhaus, TSorteadorCalhau::TSorteio sorteio = {});
// Loads the fillers of the schedule's day through a filler module of its own.
void ProgramarCalhaus(TProgCom &prog);
// ProgramarCalhaus only when the setting "ProgramarCalhauAutomaticamente" is on.
void ProgramaCalhausAutomaticamente(TProgCom &prog);
void RemoverCalhaus(TProgCom &prog);
// Where the next filler goes in the break; `anterior` is the index of the break's previous
// filler (0 at the start). -1 means the end.
int PosicaoCalhau(const TBreakCom &bk, int anterior);
} // namespace TProgComCalhau
