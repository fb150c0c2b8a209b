#pragma once

// Receipts of the current company. TReciboDM holds cdsRecibos ("dspRecibos"): the server gives
// each new receipt its number and links it to its entry; the client stamps the first print and
// cancels (or deletes, when "PermitirExcluirRecibos" allows it). TReciboEmissor fills a new
// receipt of one finance entry: amount, payer and signature blocks, and the text of what the
// payment refers to from the template "DESCRICAO_RECIBO".
//
//   TReciboDM recibo;
//   recibo.cdsRecibos->OpenEmpty();
//   TReciboEmissor().Executar(financeiro, recibo);   // the focused entry of financeiro.cdsLanc

#include "core/CustomDM.h"

#include "base/Currency.h"

class TClienteDM;
class TDmFinanceiro;

namespace ReciboDireitos {
inline constexpr int Recibos = 80; // "Financeiro - Recibos"
} // namespace ReciboDireitos

class TReciboDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TReciboDM(QObject *owner = nullptr);

    TQueryDataSet *cdsRecibos = nullptr;

    // IMPRESSO_EM := now when still empty, applied; a refusal of the server clears it again,
    // leaves the receipt in edit and aborts silently (the data set has reported the error).
    void GravarDataImpressao();
    // Cancels the current receipt (CANCELADO_EM, applied; undone and aborted on a refusal), or
    // deletes it when the setting "PermitirExcluirRecibos" is on.
    void MarcarReciboComoCancelado();

    // After the first save: the number the server gave the current receipt, read back and kept
    // as stored (no change pending).
    void LerNumeroDoServidor();

    // The number's text: "(C) " before a cancelled receipt's number.
    static QString TextoNumero(const TVariant &numero, bool cancelado);
    // The amount in words as the receipt shows it: lower case, between parentheses, "" for 0.
    static QString ValorPorExtenso(const TCurrency &valor);
};

// The receipt the server holds for an entry (its RECIBO as stored now); empty when none.
QString ReciboAtualDoLancamento(const QString &lancamentoId);

// The company's own person (payer or signer of a receipt, sender of a letter). A company
// without one stops with "Empresa não tem pessoa associada!" and where an administrator sets it.
QString PessoaDaEmpresa();

class TReciboEmissor
{
public:
    TReciboEmissor();
    ~TReciboEmissor();

    // Appends the receipt of the focused entry of Financeiro.cdsLanc to Recibo.cdsRecibos
    // (already open). The entry has no receipt and its MOVIMENTO is "C" or "D".
    void Executar(TDmFinanceiro &Financeiro, TReciboDM &Recibo);

    // The blocks of one person of the clients register (found by key; "Registro não
    // encontrado: <id>" when absent).
    QString BlocoSacado(const QString &pessoaId);
    QString BlocoAssinatura(const QString &pessoaId);

    // The text of the receipt template with the entry's tags; empty lines stay, lines holding an
    // empty tag go.
    static QString Referente(const QString &modelo, const TDataSet &lancamento, const QString &descricaoContrato);

private:
    TDataSet &localizar(const QString &pessoaId);

    TClienteDM *FPessoa = nullptr;
};
