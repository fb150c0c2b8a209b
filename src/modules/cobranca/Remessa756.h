#pragma once

// What both remittance writers of bank 756 (CNAB 400 and CNAB 240) share: the portfolio's
// first digit, the modality (its next two) and the nosso número with its check digit.

#include "Remessa.h"

class TBanco756Utils
{
public:
    // "1" of portfolio 101.
    static QString Carteira(const TRegistroRemessa &registro);
    // "01" of portfolio 101.
    static QString Modalidade(const TRegistroRemessa &registro);
    // The title's number followed by its digit over agency (4), beneficiary code (10) and number
    // (7) with the weights 3, 1, 9, 7; a number of more than 7 digits raises EConvertError.
    static QString NossoNumeroComDV(const TRemessa &remessa, const TRegistroRemessa &registro);
};
