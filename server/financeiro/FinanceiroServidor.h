#pragma once

// The ledger's rules the server runs inside a save, in the caller's transaction: the rights
// checked in a row's company, whose company a contract is, the entry number sequence and the
// closed cash of an account.
//
//   financeiroExigirDireito(ctx, empresa, FinanceiroDireitosServidor::AlterarLancamentos);
//   row[numero] = TVariant(FinanceiroServidor::ProximoNumeroLancamento(ctx.db));

#include "base/DateTime.h"

#include <QString>

class TDatabase;
struct TRowContext;

// The text every refused right gives, as the client's own check does.
extern const QString financeiroSemPermissao;

// Refuses unless the session's user holds the right in the company (full access passes).
void financeiroExigirDireito(const TRowContext &ctx, const QString &empresaId, int codigoDireito);
bool financeiroTemDireito(const TRowContext &ctx, const QString &empresaId, int codigoDireito);
// Refuses unless the user may work in the company (full access, or any right there).
void financeiroExigirEmpresaAcessivel(const TRowContext &ctx, const QString &empresaId);

namespace FinanceiroServidor {

// The message the return processing and the screens recognise.
inline const QString CaixaFechado = QStringLiteral("O caixa já foi fechado! Você precisa reabrir para poder alterar.");

// The company of a stored contract; empty when there is none.
QString EmpresaDoContrato(TDatabase &db, const QString &contratoId);
// The company of a stored entry; empty when there is none.
QString EmpresaDoLancamento(TDatabase &db, const QString &lancamentoId);
// The next entry number, unique however many callers ask at once.
qint64 ProximoNumeroLancamento(TDatabase &db);
// True when the account's cash is closed on the day of `movimento` (closed up to that day or
// a later one); an unknown account or one never closed is open.
bool CaixaFechadoEm(TDatabase &db, const QString &contaId, TDateTime movimento);

} // namespace FinanceiroServidor

namespace FinanceiroServidor {
// An empty text, or 11 digits of a valid CPF, or 14 of a valid CNPJ (punctuation ignored).
bool CnpjOuCpfValido(const QString &texto);
} // namespace FinanceiroServidor
