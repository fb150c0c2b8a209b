#pragma once

// What the prizes' providers and the raffles' operations share on the server: the settings of
// the desk and the stock movement of a prize given away.

#include <QString>

class TDatabase;

namespace PremiosServidor {

// A setting of the company's server table ("RetiradaPremios" ...), empty when not stored.
QString Parametro(TDatabase &db, const QString &nome, const QString &empresa);
bool ParametroLigado(TDatabase &db, const QString &nome, const QString &empresa);

// Keeps the movement of -1 of the winner row `sorteado` in step with its delivery state: a
// prize waiting ("0") or delivered ("1") is out of stock, one lapsed ("2") or cancelled ("3")
// back in it.
void AcertarMovimento(TDatabase &db, const QString &sorteado, const QString &entregue);

} // namespace PremiosServidor

class TProviderRegistry;
struct TAreaOperation;
struct TSession;

namespace PremiosServidor {

void RegistrarProvidersPremios(TProviderRegistry &registry);
TAreaOperation OperacaoAtualizarEstoque();
// Refuses without a company or without the right in it (full access passes).
void ExigirDireito(TDatabase &db, const TSession &session, int direito);
bool TemDireito(TDatabase &db, const TSession &session, int direito);

} // namespace PremiosServidor
