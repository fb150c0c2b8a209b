#pragma once

// The finance ledger on the server: bank accounts with the companies they serve, the category
// tree, cost centres, payment methods, and the entries ("dspLanc") with their cost-centre shares
// and attachments. Its tables sit beside the commercial ones (an entry bills a contract's
// client), so the commercial area registers it with itself; the program may register it again
// (a second registration is ignored):
//
//   registerFinanceiroArea();

#include <QString>

#include <vector>

class TProviderRegistry;
struct TMigration;
struct TAreaOperation;

void registerFinanceiroArea();

std::vector<TMigration> financeiroMigrations();
void registerFinanceiroProviders(TProviderRegistry &registry);
// Bank slips (BoletoOperacoes.cpp): the slip number sequence and ProximoNossoNumero.
std::vector<TMigration> boletoMigrations();
std::vector<TAreaOperation> boletoOperacoes();
// Bank returns (RetornoOperacoes.cpp): BaixarRetorno.
std::vector<TAreaOperation> retornoOperacoes();
// Invoices (NotaFiscalSchema.cpp, NotaFiscalProviders.cpp): CFOP, invoices, their numbers.
std::vector<TMigration> notaFiscalMigrations();
// The NFCom cancellation (NFComServidor.cpp): its columns, and whether a stored event answer
// registers the cancellation of that key with that protocol.
std::vector<TMigration> nfcomMigrations();
bool nfcomCancelamentoRegistrado(const QString &xml, const QString &chave, const QString &protocolo);

namespace FinanceiroDireitosServidor {
// Codes of the rights catalogue the ledger's writes need, in the row's company.
inline constexpr int AlterarParcelasContratos = 11;
inline constexpr int AlterarLancamentos = 16;
inline constexpr int ExcluirLancamentos = 18;
inline constexpr int AlterarContas = 58;
inline constexpr int VisualizarTodasAsContas = 59;
inline constexpr int AlterarCategorias = 61;
inline constexpr int AlterarLiquidacao = 83;
inline constexpr int AlterarVencimentoEValores = 84;
inline constexpr int AlterarContratos = 89;
// The finance module's number.
inline constexpr int ModuloFinanceiro = 7;
} // namespace FinanceiroDireitosServidor
