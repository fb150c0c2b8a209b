#pragma once

// The bank slip engine: from one receivable title's data to everything a bank slip prints, the
// 44-digit bar code, the digitable line, the nosso número with its digit, the agency and
// beneficiary code as the bank shows them and the instruction lines with their placeholders
// filled. The bank-specific parts live in one rule class per bank (FreeBancos.cpp), found by
// the name "TFreeBanco" + the bank's 3-digit code in the engine's class registry.
//
//   TFreeBoleto boleto;
//   boleto.Beneficiario().CodigoBanco = "237";  ...  boleto.Valor = TCurrency::parse("100.99");
//   boleto.Preparar();                       // raises EFreeBoleto with the failing check
//   boleto.DadosGerados().CodigoBarras;      // 44 digits

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The engine's own failure: invalid slip data, with the message of the check that failed. The
// data are the account's and the entry's, which the user corrects: a plain message, never the
// program-fault box.
ORBENTA_EXCEPTION(EFreeBoleto, EValidationError)

struct TCamposBanco001
{
    QString Convenio; // the agreement number, used by bank 001 only
};

struct TBeneficiario
{
    QString CodigoBanco;
    QString CNPJ_CPF;
    QString Nome;
    QString EnderecoCompleto;
    QString Agencia;
    QString ContaCorrente;
    QChar ContaDV; // the null character: no digit
    QString Codigo;
    TCamposBanco001 Banco001;

    // The account digit as text: empty when there is none.
    QString DigitoConta() const { return ContaDV.isNull() ? QString() : QString(ContaDV); }
};

struct TSacado
{
    int Codigo = 0;
    QString Nome;
    QString Endereco;
    QString Bairro;
    QString Cidade;
    QString Estado;
    QString Cep;
    QString CNPJ_CPF;
};

struct TDadosGerados
{
    QString LinhaDigitavel;
    QString CodigoBarras;
    QString AgenciaCodigoBeneficiario;
    QString NomeDoBanco;
    QString NossoNumero;
    QString CodigoBancoComDigito;
};

class TFreeBoleto;

// The rules of one bank; one object lives for one Preparar.
class TFreeClasseBanco
{
public:
    virtual ~TFreeClasseBanco() = default;
    virtual QString GetCampoLivre(TFreeBoleto &boleto) = 0;
    virtual QString GetCodigoBanco() = 0;
    virtual QString GetCodigoBancoComDigito() = 0;
    virtual QString GetAgenciaCodigoBeneficiario(TFreeBoleto &boleto) = 0;
    virtual QString GetNossoNumero(TFreeBoleto &boleto) = 0;
    virtual QString GetNomeBanco() = 0;
    // The common checks: nosso número, due date, at most 7 instruction lines.
    virtual void ChecarDadosIniciais(TFreeBoleto &boleto);
    virtual void InicializaDadosPadroes(TFreeBoleto &boleto) = 0;
};

// Name-keyed factories of the bank rules ("TFreeBanco001" ...). Filled once with the banks the
// program knows on first use; read afterwards.
class TFreeBancoRegistro
{
public:
    using Fabrica = std::function<std::unique_ptr<TFreeClasseBanco>()>;
    static void Registrar(const QString &nomeClasse, Fabrica fabrica);
    static std::unique_ptr<TFreeClasseBanco> Criar(const QString &nomeClasse);
    static QStringList Classes();
};

// Registers the rules of the eleven banks (FreeBancos.cpp); the registry calls it on first use.
void RegistrarBancosBoleto();

class TFreeBoleto
{
public:
    TFreeBoleto();

    TBeneficiario &Beneficiario() { return m_beneficiario; }
    const TBeneficiario &Beneficiario() const { return m_beneficiario; }
    TSacado &Sacado() { return m_sacado; }
    const TSacado &Sacado() const { return m_sacado; }
    const TDadosGerados &DadosGerados() const { return m_dados; }

    QDate Vencimento; // invalid: not set
    QChar Moeda = QLatin1Char('9');
    TCurrency Valor;
    QString NossoNumero;
    QString LocalPagamento;
    QDate Emissao;
    QString Documento;
    QString Especie;
    QString EspecieDoc;
    QString Aceite;
    QString Carteira;
    QStringList Instrucoes;
    QStringList Mensagem;
    int DiasProtestar = 0;
    TCurrency TaxaJurosPorDiaAtraso;
    TCurrency TaxaMultaPorAtraso;
    bool ExibirTaxaMultaJurosEmReais = false;

    // The carteira's description; the carteira itself when it has none.
    QString CarteiraDescricao() const { return m_carteiraDescricao.isEmpty() ? Carteira : m_carteiraDescricao; }
    void SetCarteiraDescricao(const QString &descricao) { m_carteiraDescricao = descricao; }

    // Validates the slip with its bank's rules and computes the generated data.
    void Preparar();

    // The free field of the last Preparar.
    const QString &CampoLivre() const { return m_campoLivre; }

    // Shared routines of the engine and the bank rules.
    static QString CompletarAEsquerda(const QString &texto, int largura, QChar caractere = QLatin1Char('0'));
    static QString Modulo10(const QString &digitos);
    static QString Modulo11(const QString &digitos, int pesoMaximo, int *resto = nullptr);
    static QString DigitoCodigoBarras(const QString &codigoBarras);
    static QString FatorVencimento(const QDate &data);
    // The value of one digit character; anything else is the run time's conversion error.
    static int Digito(QChar c);
    // A text of digits as a number (the run time's integer conversion).
    static qint64 Numero(const QString &texto);

private:
    void GerarCodigoBarras();
    void GerarLinhaDigitavel();
    void ProcessarInstrucoes();

    TBeneficiario m_beneficiario;
    TSacado m_sacado;
    TDadosGerados m_dados;
    QString m_carteiraDescricao;
    TFreeClasseBanco *m_banco = nullptr;
    QString m_campoLivre;
};

// Money in the local currency format with two decimals: "R$ 1.234,56".
QString FormatarMoedaBoleto(TCurrency valor);
QString DigitoNossoNumero353(const TFreeBoleto &boleto); // bank 353 digit alone
