#pragma once

// A transfer between two of the station's accounts: a settled payable on the origin and a
// settled receivable on the destination, same value and date, in the company's own name, both
// applied in one call. A refusal of the server cancels both on the client.
//
//   TTransferenciaEntreContasData t(financeiro);
//   t.Executar(origem, destino, nota, dia, valor, formaDePagamento, categoria);

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QString>

#include <functional>

class TDmFinanceiro;

class TTransferenciaEntreContasData
{
public:
    explicit TTransferenciaEntreContasData(TDmFinanceiro &dm);

    void Executar(const QString &ContaOrigem, const QString &ContaDestino, const QString &Observacao,
                  TDateTime Movimentacao, TCurrency Valor, const QString &Tipo, const QString &Categoria);

    // The company's own person (the program's company register); tests give theirs.
    std::function<QString()> PessoaDaEmpresa;

private:
    TDmFinanceiro &m_dm;
};
