#pragma once

// The discount over a whole contract: every product row gets its total at the list price less
// the percentage (the unit price follows the total), so applying 10 % twice still gives 10 %.
// The contract is not saved here; the user saves it on the contract screen.
//
//   TContratoProdutoDesconto(dm).AplicarDesconto(10);

class TContratoDM;

class TContratoProdutoDesconto
{
public:
    explicit TContratoProdutoDesconto(TContratoDM &AContrato) : FContrato(AContrato) {}
    void AplicarDesconto(double ADesconto);

private:
    TContratoDM &FContrato;
};
