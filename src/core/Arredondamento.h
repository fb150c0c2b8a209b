#pragma once

// The one money rounding of the system: to cents, half away from zero, on the exact decimal
// value. A double is read as the decimal it was written as (1.005 is 1.005, so it gives 1.01),
// never as the binary value just below it.
//
//   TArredondamento::Executar(2.675);   // 2.68

#include "base/Currency.h"

class TArredondamento
{
public:
    TArredondamento() = delete;

    static TCurrency Executar(double valor);
    static TCurrency Executar(TCurrency valor);
};
