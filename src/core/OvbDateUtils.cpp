/*
 * Turns a period kind and a signed count into an offset from the start date: the two week-based
 * kinds add days, the others add calendar months.
 */
#include "OvbDateUtils.h"

#include "base/Exceptions.h"

TDateTime TOvbDateUtils::GerarDataPeriodo(TDateTime dataInicial, TPeriodicidade periodicidade, int indice)
{
    switch (periodicidade) {
    // The index is widened before multiplying, so the day count is computed in 64 bits.
    case TPeriodicidade::pSemanal: return dataInicial.addDays(7 * static_cast<std::int64_t>(indice));
    case TPeriodicidade::pQuinzenal: return dataInicial.addDays(14 * static_cast<std::int64_t>(indice));
    case TPeriodicidade::pMensal: return dataInicial.addMonths(indice);
    case TPeriodicidade::pBimestral: return dataInicial.addMonths(2 * indice);
    case TPeriodicidade::pTrimestral: return dataInicial.addMonths(3 * indice);
    case TPeriodicidade::pSemestral: return dataInicial.addMonths(6 * indice);
    case TPeriodicidade::pAnual: return dataInicial.addMonths(12 * indice);
    }
    throw EError(QStringLiteral("Periodicidade inválida."));
}
