#pragma once

// TCobrancaGeradorBoletos issues the slips of the receivable entries a finance module holds in
// cdsLanc (all of one bank account): it validates them, gives each entry its slip number from
// the server the first time it is billed (an entry keeps its number for every later issue),
// stamps the issue and print times, computes each slip with the slip engine and appends one row
// per slip to the slip module; then it applies the entries to the server in one call. Any
// failure cancels the entries' pending changes and raises "Erro ao gerar cobrança:" with the
// reason.
//
//   TDmBoleto boletos;
//   TCobrancaGeradorBoletos gerador;
//   gerador.Executar(financeiro, boletos);   // financeiro.cdsLanc: the selected entries
//   VisualizarCobranca(boletos.cdsBoletos, TipoCobranca::Boleto);

#include <QObject>
#include <QStringList>

#include <functional>

class TDmFinanceiro;
class TDmBoleto;
class TDmConta;
class TClienteDM;
class TFreeBoleto;

class TCobrancaGeradorBoletos : public QObject
{
    Q_OBJECT

public:
    explicit TCobrancaGeradorBoletos(QObject *owner = nullptr);
    ~TCobrancaGeradorBoletos() override;

    void Executar(TDmFinanceiro *financeiro, TDmBoleto *boleto);

    // Where slip numbers come from: the server's FinanceiroService.ProximoNossoNumero over the
    // current connection unless replaced (tests pass their own channel).
    using TFonteNossoNumero = std::function<qint64()>;
    static void SetFonteNossoNumero(TFonteNossoNumero fonte);
    static qint64 ProximoNossoNumero();

private:
    void ValidarLancamentos();
    void ValidarEntradaConfirmadaNoBanco();
    void CriarBoletoParaCadaLancamento();
    void AtribuirNumero();
    void PrepararBoleto(TFreeBoleto &boleto);
    void AdicionarLinha(const TFreeBoleto &boleto);

    QStringList FClienteLista;
    TClienteDM *FCliente = nullptr;
    TDmConta *FConta = nullptr;
    TDmBoleto *FBoleto = nullptr;
    TDmFinanceiro *FFinanceiro = nullptr;
    QString FContaId;
};
