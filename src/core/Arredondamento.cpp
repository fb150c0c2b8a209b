/*
 * Rounds money to cents; a double becomes a TCurrency first.
 */
#include "Arredondamento.h"

TCurrency TArredondamento::Executar(double valor)
{
    return TCurrency::fromDouble(valor).roundedToCents();
}

TCurrency TArredondamento::Executar(TCurrency valor)
{
    return valor.roundedToCents();
}
