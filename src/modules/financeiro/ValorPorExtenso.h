#pragma once

// The amount of a receipt or a check in Brazilian Portuguese words, as printed under the figures:
//
//   ValorPorExtenso(TCurrency::parse("1500.50"))   // "(mil e quinhentos reais e cinquenta centavos)"
//   ValorPorExtenso(TCurrency())                   // ""
//
// The amount is rounded to cents first; a negative amount is read as "menos ...".

#include "base/Currency.h"

#include <QString>

// The bare words, lower case ("um real e um centavo"); empty for zero.
QString ExtensoDeValor(TCurrency valor);

// The words wrapped in parentheses, empty for zero: the form the receipt and the check show.
QString ValorPorExtenso(TCurrency valor);
