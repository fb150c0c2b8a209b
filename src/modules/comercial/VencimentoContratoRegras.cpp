/*
 * Applies the rules of a contract instalment to the current row of cdsLanc, with no widgets
 * involved. EscolherFaturamento narrows the categories, and AntesDeSalvar later looks up the
 * chosen one in that same set, so the filter must match the billing company by then. Validar asks
 * its questions through a callback supplied by the caller.
 */
#include "VencimentoContratoRegras.h"

#include "ContratoData.h"
#include "EmpresaCategoriaData.h"

#include "core/Abort.h"
#include "core/DataSetHelpers.h"

#include "base/Exceptions.h"

void TVencimentoContratoRegras::InicializarNovo(const QString &contaDoCliente, const QString &tipoContaDoCliente,
                                                const QStringList &contasDaEmpresa)
{
    TQueryDataSet &l = m_contrato.cdsLanc();
    // An empty value from the client, or an account outside the company's list, leaves the field
    // untouched.
    if (!contaDoCliente.isEmpty() && contasDaEmpresa.contains(contaDoCliente))
        l.FieldByName(QStringLiteral("CONTA")).SetAsString(contaDoCliente);
    if (!tipoContaDoCliente.isEmpty())
        l.FieldByName(QStringLiteral("TIPO")).SetAsString(tipoContaDoCliente);
}

void TVencimentoContratoRegras::EscolherFaturamento(const QString &empresaFaturamento,
                                                    const QStringList &contasDaEmpresa)
{
    const QString empresaContrato = m_contrato.cdsContratos->FieldByName(QStringLiteral("EMPRESA")).AsString();
    m_categorias.FiltrarCategoriasFaturaveis(empresaContrato, empresaFaturamento);
    TQueryDataSet &l = m_contrato.cdsLanc();
    // The categories are filtered even when the row is only being viewed; writing to it is limited
    // to insert and edit.
    if (l.State() != TDataSetState::dsInsert && l.State() != TDataSetState::dsEdit)
        return;
    if (contasDaEmpresa.size() == 1)
        l.FieldByName(QStringLiteral("CONTA")).SetAsString(contasDaEmpresa.front());
    TQueryDataSet &c = *m_categorias.cdsEmpresaCategoria;
    // Counted after the filter above. With no category or several, the instalment keeps the one it
    // has.
    if (c.RecordCount() == 1) {
        c.First();
        l.FieldByName(QStringLiteral("CATEGORIA")).SetValue(c.FieldByName(QStringLiteral("CATEGORIA_ID")).Value());
    }
}

void TVencimentoContratoRegras::Validar(const std::function<bool(const QString &)> &confirmar)
{
    TQueryDataSet &l = m_contrato.cdsLanc();
    TField &vencimento = l.FieldByName(QStringLiteral("VENCIMENTO"));
    const bool mudou = l.State() == TDataSetState::dsInsert || TFieldHelper::Modificado(vencimento);
    // "Gerar" validates before the extra instalments are made and OK validates again: a past
    // date the user has already confirmed is not asked about a second time.
    if (mudou && !vencimento.IsNull() && vencimento.AsDateTime().datePart() < TDateTime::today()
        && vencimento.AsDateTime().datePart() != m_passadoConfirmado) {
        if (!confirmar(QStringLiteral("A data de vencimento está no passado. Confirma?")))
            Abort();
        m_passadoConfirmado = vencimento.AsDateTime().datePart();
    }
    if (m_contrato.Vencimentos().CriandoOuAlterandoValorParaZero(l.FieldByName(QStringLiteral("VALORBRUTO")))
        && !confirmar(QStringLiteral("Confirma valor ZERO para este lançamento?")))
        Abort();
}

void TVencimentoContratoRegras::AntesDeSalvar()
{
    TQueryDataSet &l = m_contrato.cdsLanc();
    TQueryDataSet &c = *m_categorias.cdsEmpresaCategoria;
    // Localizar also moves the cursor to the category, and the flag is then read from that row. A
    // failure throws before the instalment is changed.
    if (!TDataSetHelper::Localizar(c, c.FieldByName(QStringLiteral("CATEGORIA_ID")),
                                   l.FieldByName(QStringLiteral("CATEGORIA")).Value()))
        throw EError(QStringLiteral("Registro não encontrado."));
    l.FieldByName(QStringLiteral("COMISSIONAR_AGENCIA"))
        .SetValue(c.FieldByName(QStringLiteral("COMISSIONAR_AGENCIA")).Value());
}
