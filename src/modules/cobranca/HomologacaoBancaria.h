#pragma once

// THomologacaoBancaria makes the sample slips a bank checks before it accepts the account's
// slips: it draws slip numbers from the server and keeps, as receivable entries of the company's
// own person, one slip for every value 0 to 9 of the free field's last digit, then one for every
// value 1 to 9 of the bar code's general digit (at most 500 tries, each spending a number). The
// entries are ordinary receivables, so the slip issue prints them.
//
//   THomologacaoBancaria().Executar(conta);   // conta: the accounts module standing on the account

#include <QObject>

class TDmConta;
class TDmFinanceiro;
class TDmFormaDePagamento;
class TCategContaDM;
class TParamManager;

class THomologacaoBancaria : public QObject
{
    Q_OBJECT

public:
    explicit THomologacaoBancaria(QObject *owner = nullptr);

    static inline const QString MensagemSucesso = QStringLiteral("Lançamentos criado com sucesso!");
    static constexpr int MaximoTentativas = 500;

    void Executar(TDmConta &conta);
    TDmFinanceiro *Financeiro() const { return FFinanceiro; }

private:
    TDmFinanceiro *FFinanceiro = nullptr;
    TDmFormaDePagamento *FFormaDePagamento = nullptr;
    TCategContaDM *FCategoria = nullptr;
};

// "HomologacaoBancaria": system-wide, off unless the station turns it on.
void RegistrarParametrosHomologacao(TParamManager &params);
// Whether the account form offers "Homologar": the setting on and the account's bank 104.
bool HomologacaoDisponivel(const QString &codigoBanco);
