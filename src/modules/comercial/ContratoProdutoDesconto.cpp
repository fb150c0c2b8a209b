#include "ContratoProdutoDesconto.h"

#include "ContratoData.h"
#include "ContratoRegras.h"

#include "core/DataSetHelpers.h"

void TContratoProdutoDesconto::AplicarDesconto(double ADesconto)
{
    TQueryDataSet &p = *FContrato.cdsContratosProdutos;
    TDataSetHelper::ForEach(p, [&] {
        const TCurrency total = ContratoRegras::TotalComDesconto(
            p.FieldByName(QStringLiteral("PRECO_TABELA")).AsCurrency(),
            p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).AsInteger(), ADesconto);
        p.Edit();
        // The total's change sets the unit price; the post recomputes the contract's value.
        p.FieldByName(QStringLiteral("PRECO_TOTAL")).SetAsCurrency(total);
        p.Post();
    });
}
