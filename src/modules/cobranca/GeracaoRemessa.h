#pragma once

// The entries consult's "Gerar Remessa": the remittance of the finance module's entries (the
// consult filters them to its search), the question with protest, fine and interest, the save
// dialog with the suggested name, and the file written whole only once the server took the
// entries and the account's number (a temporary file renamed over the chosen name): a refusal
// leaves no file and nothing flagged. A cancelled dialog undoes the generation.
//
//   TFormLancamentosCon::SetGerarRemessa(GerarRemessaDosLancamentos);   // at start-up

#include "base/Currency.h"

#include <QString>

#include <functional>

class QWidget;
class TDmFinanceiro;

void GerarRemessaDosLancamentos(TDmFinanceiro &financeiro, QWidget *parent);

// The question before the file is offered.
QString TextoConfirmacaoRemessa(int registros, int diasProtesto, TCurrency multa, TCurrency juros);

// Where the file is chosen (empty: cancelled); the save dialog unless replaced (tests).
using TEscolherArquivoRemessa = std::function<QString(const QString &sugestao, QWidget *parent)>;
void SetEscolherArquivoRemessa(TEscolherArquivoRemessa escolher);
