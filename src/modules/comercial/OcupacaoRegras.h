#pragma once

// The figures and colours of the occupancy consults, apart from their screens: how many
// reference spots ("SegundosParaPrecoMedio" seconds) a free or occupied time holds, the red of a
// cell by that count, the days the break tabs lay out, the free time per hour of a day, whether
// an hour has passed, and the totals of a client's hours within a range.
//
//   OcupacaoRegras::Insercoes(75, 30);           // at 1 unit per second: 2; at 25: 0 (3 s)
//   OcupacaoRegras::CorValor(OcupacaoRegras::Insercoes(f, s) * 3);   // 0xAARRGGBB

#include "base/DateTime.h"

#include <QDate>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <vector>

class TProgCom;

namespace OcupacaoRegras {

inline constexpr std::uint32_t CorVazia = 0xFFFFFFFF;
inline constexpr std::uint32_t CorVerde = 0xFFC0DCC0;
inline constexpr std::uint32_t CorAzul = 0xFFA6CAF0;
inline constexpr std::uint32_t CorPrata = 0xFFC0C0C0;
inline constexpr std::uint32_t CorVermelha = 0xFFFF0000;
// Only the first days of a period are laid out in the break tabs.
inline constexpr int DiasNasAbasDeBreaks = 7;

// The reference spots a time of `frames` holds: the frames as whole seconds of the frame clock,
// divided by `segundosParaPrecoMedio` (below 1 counts as 1), truncated; 0 for no time.
int Insercoes(std::int64_t frames, int segundosParaPrecoMedio);
// Red lightened by 100 - strength (strength 0: white, 100 or more: full red).
std::uint32_t CorValor(int forca);
// The time column of day `dia` (0-based) of the layout: green for the 1st, 3rd ..., blue for the
// 2nd, 4th ..., lightened by half, while the break is now or later; silver once it has passed.
std::uint32_t CorHorario(int dia, TDateTime horarioBreak, TDateTime agora);
// An hour of a day that has passed: every hour of a day before today, today's up to and
// including the current hour.
bool HoraPassada(const QDate &dia, int hora, const QDateTime &agora);
// How many of `dias` days the break tabs show.
inline int DiasVisiveis(int dias)
{
    return dias < DiasNasAbasDeBreaks ? dias : DiasNasAbasDeBreaks;
}

// One break of a day as the consult shows it.
struct TBreakOcupacao
{
    TDateTime Horario; // date + break time
    std::int64_t Disponivel = 0; // frames
    std::int64_t Ocupado = 0; // frames
    int Insercoes = 0;
};
std::vector<TBreakOcupacao> Breaks(const TProgCom &prog);
// Per hour of the day: summed maximum minus summed occupied time of its breaks (frames).
std::array<std::int64_t, 24> LivrePorHora(const TProgCom &prog);

// A client's row of the occupancy per client: the insertions of the whole day, of the hours
// from `inicio` to `fim` (both included), and the range's share in percent (two decimals,
// halves away from zero; 0 for an empty day).
struct TTotaisFaixa
{
    int Total = 0;
    int TotalFaixa = 0;
    double Percentual = 0;
};
TTotaisFaixa TotaisFaixa(const std::array<int, 24> &horas, int inicio, int fim);

} // namespace OcupacaoRegras
