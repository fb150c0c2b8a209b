#pragma once

// Period arithmetic of instalments and recurring entries: the date a number of weeks,
// fortnights, months, ... after a start date.
//
//   TOvbDateUtils::GerarDataPeriodo(inicio, TPeriodicidade::pMensal, 1);   // 31/01 gives 29/02 in 2024

#include "base/DateTime.h"

enum class TPeriodicidade { pSemanal, pQuinzenal, pMensal, pBimestral, pTrimestral, pSemestral, pAnual };

class TOvbDateUtils
{
public:
    TOvbDateUtils() = delete;

    // Months keep the day, moved back to a shorter month's last day; the time of day is kept.
    // A value outside the enumeration raises EError "Periodicidade inválida.".
    static TDateTime GerarDataPeriodo(TDateTime dataInicial, TPeriodicidade periodicidade, int indice);
};
