/*
 * Calculates the figures and colours of the occupancy views without keeping any state. Breaks and
 * LivrePorHora read a programme's breaks, and TotaisFaixa supplies the calculated columns of
 * TOcupacaoPorClienteDataDM. The current time is passed in by the caller, so one refresh can use
 * the same moment throughout.
 */
#include "OcupacaoRegras.h"

#include "BreakCom.h"
#include "ProgCom.h"

#include "core/OrbentaLib.h"
#include "core/TimeFormat.h"

#include <algorithm>
#include <cmath>

namespace OcupacaoRegras {

int Insercoes(std::int64_t frames, int segundosParaPrecoMedio)
{
    if (frames <= 0)
        return 0;
    const std::int64_t segundos = TTimeFormat::FramesToSeconds(frames);
    // Only whole units count: 45 seconds at 30 per insertion give 1. The minimum of 1 prevents
    // division by zero.
    return int(segundos / std::max(1, segundosParaPrecoMedio));
}

std::uint32_t CorValor(int forca)
{
    if (forca <= 0)
        return CorVazia;
    return ClarearCor(CorVermelha, 100 - std::min(forca, 100));
}

std::uint32_t CorHorario(int dia, TDateTime horarioBreak, TDateTime agora)
{
    if (horarioBreak.value() < agora.value())
        return CorPrata;
    return ClarearCor(dia % 2 == 0 ? CorVerde : CorAzul, 50);
}

bool HoraPassada(const QDate &dia, int hora, const QDateTime &agora)
{
    if (dia < agora.date())
        return true;
    // The current hour already counts as past: at 14:05, hour 14 is past and 15 is not.
    return dia == agora.date() && hora <= agora.time().hour();
}

std::vector<TBreakOcupacao> Breaks(const TProgCom &prog)
{
    std::vector<TBreakOcupacao> out;
    out.reserve(prog.Breaks().size());
    const double dia = TDateTime::fromDate(prog.Data()).value();
    for (const auto &b : prog.Breaks()) {
        TBreakOcupacao o;
        // The clamp keeps the break on the programme's own date.
        o.Horario = TDateTime(
            dia
            + TTimeFormat::FramesToDateTime(std::clamp<std::int64_t>(b->Horario(), 0, TTimeFormat::FramesPorDia() - 1))
                  .value());
        o.Disponivel = b->TempoDisponivel();
        o.Ocupado = b->TempoOcupado().Total;
        o.Insercoes = b->Insercoes().Count();
        out.push_back(o);
    }
    return out;
}

std::array<std::int64_t, 24> LivrePorHora(const TProgCom &prog)
{
    std::array<std::int64_t, 24> maximo{};
    std::array<std::int64_t, 24> ocupado{};
    for (const auto &b : prog.Breaks()) {
        const std::int64_t h = TTimeFormat::ExtractHora(b->Horario());
        if (h < 0 || h > 23)
            continue;
        maximo[std::size_t(h)] += b->TempoMax();
        ocupado[std::size_t(h)] += b->TempoOcupado().Total;
    }
    std::array<std::int64_t, 24> livre{};
    // The result is negative where the occupied time exceeds the maximum.
    for (std::size_t h = 0; h < 24; ++h)
        livre[h] = maximo[h] - ocupado[h];
    return livre;
}

TTotaisFaixa TotaisFaixa(const std::array<int, 24> &horas, int inicio, int fim)
{
    TTotaisFaixa t;
    inicio = std::clamp(inicio, 0, 23);
    fim = std::clamp(fim, 0, 23);
    for (int h = 0; h < 24; ++h) {
        t.Total += horas[std::size_t(h)];
        if (h >= inicio && h <= fim)
            t.TotalFaixa += horas[std::size_t(h)];
    }
    if (t.Total > 0) {
        // Hundredths of a percent, rounded half away from zero on the exact fraction.
        const std::int64_t centesimos = (std::int64_t(t.TotalFaixa) * 20000 + t.Total) / (2 * std::int64_t(t.Total));
        t.Percentual = double(centesimos) / 100.0;
    }
    return t;
}

} // namespace OcupacaoRegras
