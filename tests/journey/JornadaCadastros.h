#pragma once

// The registers a contract's title needs, kept through their data modules as their screens
// keep them: a client ("Padaria Central") with its sales contact, the branch "Alimentos", the
// format "Spot 30", the program "Manhã" (06:00 to 10:00 every day), the product "Pacote Manhã"
// (one spot of the format in the program) and a price table. Failures are test failures.
//
//   const jornada::TCadastrosContrato c = jornada::criarCadastrosContrato();

#include <QString>

class QDate;
class TContratoDM;
class TQueryDataSet;

namespace jornada {

struct TCadastrosContrato
{
    QString cliente, contato, ramo, formato, programa, produto, tabela;
};

TCadastrosContrato criarCadastrosContrato();
// A new contract of the client in `contrato`, from `inicio` to `fim`, selling `vendidas` of the
// product at the table, saved.
void preencherContrato(TContratoDM &contrato, const TCadastrosContrato &c, const QDate &inicio, const QDate &fim, int vendidas);
// Posts and applies; the reconcile message, empty when saved.
QString jornadaSalvar(TQueryDataSet &ds);

} // namespace jornada
