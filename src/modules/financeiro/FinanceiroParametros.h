#pragma once

// The finance settings: invoices, receipts, bank slips and return files, checks, the
// collection letter, overdue warnings and mandatory cost centres, each with its default, kept
// in the server's parameter table per company ("NF_DescontoAgencia" is one value for the whole
// system). A setting another unit registered first keeps that registration.
//
//   RegistrarParametrosFinanceiro(GetParamManager());
//   GetParamManager().GetParamValue("CobrancaJurosAoMes").toDouble();

#include <QString>

class TParamManager;

void RegistrarParametrosFinanceiro(TParamManager &manager);

// The four paragraphs of the collection letter a station starts with.
QString FinanceiroTextoCartaCobrancaPadrao();
