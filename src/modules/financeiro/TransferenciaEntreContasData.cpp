/*
 * Books a transfer as two entries in the module's cdsLanc, a "D" on the origin account and a "C"
 * on the destination, and sends both with a single ApplyUpdates. The constructor sees to it that
 * the dataset is open, because Executar appends without checking. When posting or applying fails,
 * CancelUpdates is called, so half a transfer is not left pending.
 */
#include "TransferenciaEntreContasData.h"

#include "FinanceiroData.h"

#include "core/DmEmpresa.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

TTransferenciaEntreContasData::TTransferenciaEntreContasData(TDmFinanceiro &dm) : m_dm(dm)
{
    // A dataset that is already open is left as it is; a closed one is opened empty, which is
    // enough for appending.
    if (!m_dm.cdsLanc->Active())
        m_dm.cdsLanc->OpenEmpty();
    PessoaDaEmpresa = [] { return GetDmEmpresa().PessoaID(); };
}

void TTransferenciaEntreContasData::Executar(const QString &ContaOrigem, const QString &ContaDestino,
                                             const QString &Observacao, TDateTime Movimentacao, TCurrency Valor,
                                             const QString &Tipo, const QString &Categoria)
{
    // Compared trimmed, so "A1 " and "A1" count as the same account. The throw comes before the
    // first Append and leaves nothing to undo.
    if (ContaOrigem.trimmed() == ContaDestino.trimmed())
        throw EValidationError(QStringLiteral("Não é possível transferir para a mesma conta"));
    const QString pessoa = PessoaDaEmpresa ? PessoaDaEmpresa() : QString();
    TQueryDataSet &l = *m_dm.cdsLanc;
    const auto lancamento = [&](const QString &movimento, const QString &conta) {
        l.Append();
        l.FieldByName(QStringLiteral("MOVIMENTO")).SetAsString(movimento);
        l.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
        if (!pessoa.isEmpty())
            l.FieldByName(QStringLiteral("CLIENTE")).SetAsString(pessoa);
        l.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Transferência entre contas"));
        l.FieldByName(QStringLiteral("CONTA")).SetAsString(conta);
        l.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Valor);
        for (const char *data : {"EMISSAO", "VENCIMENTO", "LIQUIDADO"})
            l.FieldByName(QString::fromLatin1(data)).SetAsDateTime(Movimentacao);
        l.FieldByName(QStringLiteral("CATEGORIA")).SetAsString(Categoria);
        l.FieldByName(QStringLiteral("TIPO")).SetAsString(Tipo);
        l.FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(Observacao);
        l.Post();
    };
    try {
        lancamento(QStringLiteral("D"), ContaOrigem);
        lancamento(QStringLiteral("C"), ContaDestino);
    } catch (...) {
        // A throw before Post leaves the row half edited. That row is cancelled first, then
        // CancelUpdates drops a "D" entry already posted when the "C" one fails.
        if (l.State() != TDataSetState::dsBrowse)
            l.Cancel();
        l.CancelUpdates();
        throw;
    }
    // Both entries in one call; the server stores neither when it refuses one.
    int erros = 0;
    try {
        erros = m_dm.ApplyUpdates(-1);
    } catch (...) {
        l.CancelUpdates();
        throw;
    }
    if (erros > 0)
        l.CancelUpdates();
}
