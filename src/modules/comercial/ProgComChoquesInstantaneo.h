#pragma once

// The clash check of the editor with breaks runs on a worker over a snapshot of the day: per
// break, in break order, copies of its insertions with every field the clash rules read, each
// copy naming its live insertion by the live one's Serial. The worker finds the branch and
// announcer clashes of every break and gives them back as pairs of serials; on the main thread
// Resolver turns them into live insertions, skipping every pair whose insertion has left the
// schedule meanwhile.
//
//   auto foto = TInstantaneoChoques::Tirar(dia);                     // main thread
//   TResultadoChoques r = foto.Verificar(checker, [&] { return parar; });  // worker
//   for (const TChoqueTela &c : Resolver(dia, r.Ramo)) ...          // main thread

#include "ProgComChoques.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TInsercaoList;
class TProgCom;

struct TChoqueSerial
{
    TTipoChoque TipoChoque = tcRamo;
    std::uint64_t Insercao1 = 0; // 0: none
    std::uint64_t Insercao2 = 0;
};

struct TResultadoChoques
{
    std::vector<TChoqueSerial> Ramo;
    std::vector<TChoqueSerial> Apresentador;
    bool Interrompido = false;
};

// A clash of live insertions, as the tree shows it.
struct TChoqueTela
{
    TTipoChoque TipoChoque = tcRamo;
    TInsercao *Insercao1 = nullptr;
    TInsercao *Insercao2 = nullptr;
};

class TInstantaneoChoques
{
public:
    TInstantaneoChoques();
    ~TInstantaneoChoques();
    TInstantaneoChoques(TInstantaneoChoques &&) noexcept;
    TInstantaneoChoques &operator=(TInstantaneoChoques &&) noexcept;

    // Copies of every break's insertions (main thread; the live schedule is only read).
    static TInstantaneoChoques Tirar(const TProgCom &dia);

    int BreakCount() const { return int(m_breaks.size()); }
    const TInsercaoList &Insercoes(int indiceBreak) const;

    // The branch and announcer clashes of every break, in break order; `parar` is asked between
    // breaks (a stop request ends the work with Interrompido set). Touches only the copies.
    TResultadoChoques Verificar(TProgComChoques &checker, const std::function<bool()> &parar = {});

private:
    std::uint64_t origem(const TInsercao *copia) const;

    std::vector<std::unique_ptr<TInsercaoList>> m_breaks;
    // Each copy's live insertion, by serial (the copy has a serial of its own).
    std::unordered_map<const TInsercao *, std::uint64_t> m_origens;
};

// A copy of the insertion for the clash rules: what Assign copies plus the client and the
// second and third branches; the copy's ID is the live insertion's.
std::unique_ptr<TInsercao> CopiarParaChoque(const TInsercao &origem);

// The live insertions of the pairs, in their order; a pair whose first (or named second)
// insertion is no longer in the schedule is left out.
std::vector<TChoqueTela> Resolver(const TProgCom &dia, const std::vector<TChoqueSerial> &choques);
