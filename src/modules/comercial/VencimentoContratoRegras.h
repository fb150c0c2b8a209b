#pragma once

// The rules of a contract's instalment form apart from its widgets: the new instalment's
// defaults from the contract and the client, what choosing the billing company fills in, the
// two confirmations before saving, and the agency-commission flag the instalment takes from
// its category when it is saved.
//
//   TVencimentoContratoRegras r(contrato, categorias);
//   r.EscolherFaturamento(empresa, contasDaEmpresa);   // one account, one category: filled in

#include "base/DateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TContratoDM;
class TDmEmpresaCategoria;

class TVencimentoContratoRegras
{
public:
    TVencimentoContratoRegras(TContratoDM &contrato, TDmEmpresaCategoria &categorias)
        : m_contrato(contrato), m_categorias(categorias)
    {}

    // The client's default account when it is one of the company's accounts, and its payment
    // method; the account stays as it was otherwise.
    void InicializarNovo(const QString &contaDoCliente, const QString &tipoContaDoCliente,
                         const QStringList &contasDaEmpresa);
    // Filters the categories to (contract's company, billing company); while the instalment is
    // edited, a single account or a single category becomes the instalment's.
    void EscolherFaturamento(const QString &empresaFaturamento, const QStringList &contasDaEmpresa);
    // The confirmations before saving: a changed due date in the past, a zero gross value; a
    // refusal aborts silently. A past date once confirmed is not asked about again.
    void Validar(const std::function<bool(const QString &pergunta)> &confirmar);
    // COMISSIONAR_AGENCIA from the chosen category; "Registro não encontrado." when the
    // category is not one of the billing pair's.
    void AntesDeSalvar();

private:
    TContratoDM &m_contrato;
    TDmEmpresaCategoria &m_categorias;
    std::optional<TDateTime> m_passadoConfirmado;
};
