#pragma once

// Checks. TDmCheque holds cdsCheques ("dspCheques"): a new check proposes the signer and city
// of the last one posted here, takes the next number of its account when the account is chosen
// (only while inserting), and an issued check refuses every change but its clearing date and
// its cancellation. TChequeEmissor issues one check for the selected payable entries and saves
// it with their links in one server call.
//
//   TChequeEmissor e;
//   e.PrepararEmissaoDeCheque(cheque, financeiro);   // checks, collects, pre-fills, asks
//   ... the check form edits cdsCheques ...
//   e.AtribuirChequeAosLancamentos();                 // links and saves, all or nothing

#include "core/CustomDM.h"

#include <QStringList>

#include <functional>
#include <memory>

class TClienteDM;
class TDmFinanceiro;

class TDmCheque : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCheque(QObject *owner = nullptr);

    TQueryDataSet *cdsCheques = nullptr;
    TQueryDataSet *cdsProximoNumeroCheque = nullptr;

    QString FAssinatura;
    QString FCidade;

    // The number's text: " (C)" after a cancelled check's number.
    static QString TextoNumero(const QString &numero, bool cancelado);

    ~TDmCheque() override;

private:
    void contaAlterada();
    void favorecidoAlterado();
    std::unique_ptr<TClienteDM> m_pessoas;
    void validar(TDataSet &d);
};

class TChequeEmissor
{
public:
    // Raises for an empty selection or a receivable; asks before replacing earlier checks
    // (false: the user said no and nothing is to be issued).
    bool PrepararEmissaoDeCheque(TDmCheque &DMCheque, TDmFinanceiro &DMFinanceiro);
    // The question for `jaEmitidos` entries of `selecionados` that already have a check.
    static QString FormatarPergunta(int jaEmitidos, int selecionados);
    // Links the entries to the posted check and applies the check and the entries in one call;
    // on a refusal the entries' pending links are cancelled (the server's error is raised, or
    // false when it was only counted). True when saved.
    bool AtribuirChequeAosLancamentos();

    QStringList Lancamentos() const { return FLancamentos; }
    int ChequeJaEmitido() const { return FChequeJaEmitido; }

    // The yes/no question (the message box unless replaced).
    static std::function<bool(const QString &)> &Pergunta();

private:
    void AdicionarLancamentos();

    TDmCheque *FDMCheque = nullptr;
    TDmFinanceiro *FDMFinanceiro = nullptr;
    QStringList FLancamentos;
    int FChequeJaEmitido = 0;
};
