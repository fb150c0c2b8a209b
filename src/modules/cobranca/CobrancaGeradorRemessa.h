#pragma once

// TCobrancaGeradorRemessa turns the receivable entries a finance module holds in cdsLanc (all of
// one bank account, filtered by the caller) into the lines of that bank's remittance file: it
// validates them, picks the account's writer from RemessaFactory(), gives each entry its slip
// number the first time, flags the entries as sent and advances the account's remittance number
// in the module's data sets, asks its handler to confirm and returns the lines with a suggested
// file name. Nothing but the slip numbers reaches the server until ConfirmarExportacao, which
// applies account and entries in one call (the server refuses a number another workstation took
// meanwhile); DesfazerAlteracaoNoBancoDeDados drops the changes. Any failure of Executar drops
// them too and raises "Erro ao gerar remessa:" with the reason.
//
//   TCobrancaGeradorRemessa gerador;
//   gerador.OnConfirmarExportacao = [](int titulos, int dias, TCurrency multa, TCurrency juros) {...};
//   gerador.Executar(&financeiro, linhas, nome);
//   QSaveFile f(escolhido); ...write ConteudoArquivoCNAB(linhas)...
//   gerador.ConfirmarExportacao();  f.commit();    // or DesfazerAlteracaoNoBancoDeDados()

#include "base/Currency.h"

#include <QObject>
#include <QStringList>

#include <functional>

class TDmFinanceiro;
class TDmConta;
class TClienteDM;
class TRemessa;

class TCobrancaGeradorRemessa : public QObject
{
    Q_OBJECT

public:
    explicit TCobrancaGeradorRemessa(QObject *owner = nullptr);
    ~TCobrancaGeradorRemessa() override;

    // Titles, protest days, fine and monthly interest; refuses by raising EAbort.
    using TConfirmacaoEvent = std::function<void(int registros, int diasProtesto, TCurrency multa, TCurrency juros)>;
    TConfirmacaoEvent OnConfirmarExportacao;

    void Executar(TDmFinanceiro *financeiro, QStringList &conteudoArquivo, QString &nomeArquivo);
    // Account first, then the entries, in one call; a refusal raises EValidationError.
    void ConfirmarExportacao();
    void DesfazerAlteracaoNoBancoDeDados();

    TDmConta *Conta() const { return FConta; }

private:
    void ValidarLancamentos();
    void AbrirConta();
    void AbrirClientes();
    std::unique_ptr<TRemessa> ObterRemessa();
    void PreencherRemessa(TRemessa &remessa);
    void AdicionarTitulos(TRemessa &remessa);

    TClienteDM *FCliente = nullptr;
    TDmConta *FConta = nullptr;
    TDmFinanceiro *FFinanceiro = nullptr;
    QString FContaId;
    QStringList FClienteLista;
};
