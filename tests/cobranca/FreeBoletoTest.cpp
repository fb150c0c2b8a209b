// The slip engine: check digits, due-date factor, bar code and digitable line, instructions.

#include "cobranca/FreeBoleto.h"

#include <gtest/gtest.h>

namespace {

QString mensagemDe(TFreeBoleto &b)
{
    try {
        b.Preparar();
    } catch (const EFreeBoleto &e) {
        return e.message();
    }
    return {};
}

// A valid slip of bank 237 (no layout check of its own gets in the way of the engine's tests).
void preencher237(TFreeBoleto &b)
{
    b.Beneficiario().CodigoBanco = QStringLiteral("237");
    b.Beneficiario().Agencia = QStringLiteral("1234");
    b.Beneficiario().ContaCorrente = QStringLiteral("12345");
    b.Beneficiario().ContaDV = QLatin1Char('6');
    b.Carteira = QStringLiteral("09");
    b.NossoNumero = QStringLiteral("123");
    b.Vencimento = QDate(2025, 3, 10);
    b.Valor = TCurrency::parse(QStringLiteral("100.00"));
}

} // namespace

TEST(FreeBoletoRotinas, Modulo10EModulo11)
{
    EXPECT_EQ(TFreeBoleto::Modulo10(QStringLiteral("1")), QStringLiteral("8"));
    EXPECT_EQ(TFreeBoleto::Modulo10(QStringLiteral("123")), QStringLiteral("0"));
    int resto = -1;
    // 4*2 + 1*3 = 11: a multiple of 11.
    EXPECT_EQ(TFreeBoleto::Modulo11(QStringLiteral("14"), 9, &resto), QStringLiteral("0"));
    EXPECT_EQ(resto, 0);
    // 6*2 = 12: remainder 1 gives the two characters "10".
    EXPECT_EQ(TFreeBoleto::Modulo11(QStringLiteral("6"), 9, &resto), QStringLiteral("10"));
    EXPECT_EQ(resto, 1);
    // The weight after the highest one is 2 again: the tenth digit from the end weighs 3 with
    // highest weight 9 (2..9, 2, 3) and 5 with highest weight 7 (2..7, 2..5).
    EXPECT_EQ(TFreeBoleto::Modulo11(QStringLiteral("1000000000"), 9), QStringLiteral("8"));
    EXPECT_EQ(TFreeBoleto::Modulo11(QStringLiteral("1000000000"), 7), QStringLiteral("6"));
    EXPECT_THROW(TFreeBoleto::Modulo10(QStringLiteral("12a")), EConvertError);
    EXPECT_THROW(TFreeBoleto::Modulo11(QStringLiteral("1 2"), 9), EConvertError);
}

TEST(FreeBoletoRotinas, DigitoGeralNuncaZero)
{
    // Bar codes whose weighted sums leave 0, 1 and 10: all give "1". With only the last digit
    // set (weight 2): 0 -> sum 0; 6 -> 12 (remainder 1); 5 -> 10 (remainder 10).
    const QString zeros(43, QLatin1Char('0'));
    EXPECT_EQ(TFreeBoleto::DigitoCodigoBarras(zeros + QLatin1Char('0')), QStringLiteral("1"));
    EXPECT_EQ(TFreeBoleto::DigitoCodigoBarras(zeros + QLatin1Char('6')), QStringLiteral("1"));
    EXPECT_EQ(TFreeBoleto::DigitoCodigoBarras(zeros + QLatin1Char('5')), QStringLiteral("1"));
    // 1*2 = 2: 11 - 2 = 9. Position 5 is skipped whatever it holds.
    QString c = zeros + QLatin1Char('1');
    EXPECT_EQ(TFreeBoleto::DigitoCodigoBarras(c), QStringLiteral("9"));
    c[4] = QLatin1Char('7');
    EXPECT_EQ(TFreeBoleto::DigitoCodigoBarras(c), QStringLiteral("9"));
}

TEST(FreeBoletoRotinas, FatorVencimentoComVirada)
{
    EXPECT_EQ(TFreeBoleto::FatorVencimento(QDate(1997, 10, 7)), QStringLiteral("0000"));
    EXPECT_EQ(TFreeBoleto::FatorVencimento(QDate(2007, 12, 31)), QStringLiteral("3737"));
    EXPECT_EQ(TFreeBoleto::FatorVencimento(QDate(2025, 2, 21)), QStringLiteral("9999"));
    EXPECT_EQ(TFreeBoleto::FatorVencimento(QDate(2025, 2, 22)), QStringLiteral("1000"));
    EXPECT_EQ(TFreeBoleto::FatorVencimento(QDate(2049, 10, 13)), QStringLiteral("9999"));
    try {
        TFreeBoleto::FatorVencimento(QDate(1997, 10, 6));
        FAIL();
    } catch (const EFreeBoleto &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O vencimento do boleto deve ser superior à 07 de Outubro de1997"));
    }
    // The second rollover is left open by the standard: refused rather than five digits.
    EXPECT_THROW(TFreeBoleto::FatorVencimento(QDate(2049, 10, 14)), EFreeBoleto);
}

TEST(FreeBoletoRotinas, CompletarAEsquerda)
{
    EXPECT_EQ(TFreeBoleto::CompletarAEsquerda(QStringLiteral(" 12 "), 5), QStringLiteral("00012"));
    EXPECT_EQ(TFreeBoleto::CompletarAEsquerda(QStringLiteral("123456"), 4), QStringLiteral("123456"));
    EXPECT_EQ(TFreeBoleto::CompletarAEsquerda(QString(), 3, QLatin1Char(' ')), QStringLiteral("   "));
}

// The bank's own published example: Banco do Brasil, convênio of 4 digits, R$ 1,00 due on
// 31/12/2007: bar code 00193373700000001000500940144816060680935031 and the digitable line
// 00190.50095 40144.816069 06809.350314 3 37370000000100.
TEST(FreeBoletoPreparar, ExemploPublicadoDoBanco)
{
    TFreeBoleto b;
    b.Beneficiario().CodigoBanco = QStringLiteral("001");
    b.Beneficiario().Banco001.Convenio = QStringLiteral("0500");
    b.Beneficiario().Agencia = QStringLiteral("1606");
    b.Beneficiario().Codigo = QStringLiteral("06809350");
    b.Carteira = QStringLiteral("31");
    b.NossoNumero = QStringLiteral("9401448");
    b.Vencimento = QDate(2007, 12, 31);
    b.Valor = TCurrency::fromInt(1);
    b.Preparar();
    EXPECT_EQ(b.DadosGerados().CodigoBarras, QStringLiteral("00193373700000001000500940144816060680935031"));
    EXPECT_EQ(b.DadosGerados().LinhaDigitavel,
              QStringLiteral("00190.50095 40144.816069 06809.350314 3 37370000000100"));
    EXPECT_EQ(b.DadosGerados().CodigoBancoComDigito, QStringLiteral("001-9"));
    EXPECT_EQ(b.DadosGerados().NomeDoBanco, QStringLiteral("Banco do Brasil"));
}

TEST(FreeBoletoPreparar, ValorEmCentavosTruncado)
{
    TFreeBoleto b;
    preencher237(b);
    b.Valor = TCurrency::fromRaw(50); // 0.005
    b.Preparar();
    EXPECT_EQ(b.DadosGerados().CodigoBarras.mid(9, 10), QStringLiteral("0000000000"));
    b.Valor = TCurrency::parse(QStringLiteral("1234.56"));
    b.Preparar();
    EXPECT_EQ(b.DadosGerados().CodigoBarras.mid(9, 10), QStringLiteral("0000123456"));
    EXPECT_EQ(b.DadosGerados().CodigoBarras.mid(5, 4), TFreeBoleto::FatorVencimento(QDate(2025, 3, 10)));
}

TEST(FreeBoletoPreparar, BancoPelaClasseRegistrada)
{
    TFreeBoleto b;
    preencher237(b);
    b.Beneficiario().CodigoBanco = QString();
    EXPECT_EQ(mensagemDe(b), QStringLiteral("Conta bancária não possui banco definido!"));
    b.Beneficiario().CodigoBanco = QStringLiteral("999");
    EXPECT_EQ(mensagemDe(b), QStringLiteral("Impressão de boleto não é suportada para o banco 999!"));
    // "1" finds bank 001's rules (the look-up pads to three digits); its bar code would then
    // have 42 digits, which is refused instead of printed.
    b.Beneficiario().CodigoBanco = QStringLiteral("1");
    b.Beneficiario().Banco001.Convenio = QStringLiteral("1234567");
    EXPECT_EQ(mensagemDe(b), QStringLiteral("O código do banco deve ter 3 dígitos (\"1\")."));
    EXPECT_EQ(TFreeBancoRegistro::Classes().size(), 11);
}

TEST(FreeBoletoPreparar, ChecagensComuns)
{
    TFreeBoleto b;
    b.Beneficiario().CodigoBanco = QStringLiteral("756");
    b.Beneficiario().Agencia = QStringLiteral("4321");
    b.Beneficiario().Codigo = QStringLiteral("123456");
    b.Carteira = QStringLiteral("101");
    b.Valor = TCurrency::fromInt(10);
    EXPECT_EQ(mensagemDe(b), QStringLiteral("Nosso Número não informado!"));
    b.NossoNumero = QStringLiteral("1");
    EXPECT_EQ(mensagemDe(b), QStringLiteral("Data de vencimento não informada!"));
    b.Vencimento = QDate(2026, 1, 5);
    // Eight lines fail even when some of them would be removed; seven pass.
    b.Instrucoes = QStringList(8, QStringLiteral("{REMOVER}"));
    EXPECT_EQ(mensagemDe(b), QStringLiteral("Instruções não pode ter mais de 7 linhas"));
    b.Instrucoes = QStringList(7, QStringLiteral("Linha"));
    EXPECT_EQ(mensagemDe(b), QString());
    EXPECT_EQ(b.Instrucoes.size(), 7);
}

TEST(FreeBoletoPreparar, InstrucoesComMarcadores)
{
    const QStringList modelo{QStringLiteral("Protestar após {DIAS_PROTESTAR} dias"),
                             QStringLiteral("Multa de {MULTA_POR_ATRASO} após o vencimento"),
                             QStringLiteral("Juros de {JUROS_POR_DIA_ATRASO} ao dia"),
                             QStringLiteral("   "),
                             QStringLiteral("Não receber após 30 dias {REMOVER}"),
                             QStringLiteral("Fim")};
    TFreeBoleto b;
    preencher237(b);
    b.Instrucoes = modelo;
    b.TaxaMultaPorAtraso = TCurrency::fromInt(2);
    b.TaxaJurosPorDiaAtraso = TCurrency::parse(QStringLiteral("0.1"));
    b.Preparar();
    EXPECT_EQ(b.Instrucoes, (QStringList{QStringLiteral("Multa de 2% após o vencimento"),
                                         QStringLiteral("Juros de 0,1% ao dia"), QStringLiteral("Fim")}));

    // A zero fine takes its whole line away; amounts in reais when the bank asks for them.
    TFreeBoleto r;
    preencher237(r);
    r.Instrucoes = modelo;
    r.DiasProtestar = 5;
    r.ExibirTaxaMultaJurosEmReais = true;
    r.Valor = TCurrency::parse(QStringLiteral("1500.00"));
    r.TaxaJurosPorDiaAtraso = TCurrency::parse(QStringLiteral("0.0333"));
    r.Preparar();
    EXPECT_EQ(r.Instrucoes, (QStringList{QStringLiteral("Protestar após 5 dias"),
                                         QStringLiteral("Juros de R$ 0,50 ao dia"), QStringLiteral("Fim")}));
    EXPECT_EQ(FormatarMoedaBoleto(TCurrency::parse(QStringLiteral("1234567.891"))), QStringLiteral("R$ 1.234.567,89"));
}
