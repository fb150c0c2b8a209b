// The rules of each bank: free field, nosso número with its digit and the printed agency and
// code, worked by hand from each bank's layout; the checks with their messages; and, for every
// bank, the property that the digitable line's fields pass modulo 10 and decode to the bar code.

#include "cobranca/FreeBoleto.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Conta
{
    QString banco, agencia, conta;
    QChar dv;
    QString codigo, convenio, carteira, nosso;
};

TFreeBoleto boletoDe(const Conta &c)
{
    TFreeBoleto b;
    b.Beneficiario().CodigoBanco = c.banco;
    b.Beneficiario().Agencia = c.agencia;
    b.Beneficiario().ContaCorrente = c.conta;
    b.Beneficiario().ContaDV = c.dv;
    b.Beneficiario().Codigo = c.codigo;
    b.Beneficiario().Banco001.Convenio = c.convenio;
    b.Carteira = c.carteira;
    b.NossoNumero = c.nosso;
    b.Vencimento = QDate(2026, 1, 15);
    b.Emissao = QDate(2025, 12, 20);
    b.Valor = TCurrency::parse(QStringLiteral("250.75"));
    return b;
}

// The refusal reaches the screens as a problem the user corrects (a plain message), not as a
// program fault with its crash report.
QString falha(TFreeBoleto b)
{
    try {
        b.Preparar();
    } catch (const EValidationError &e) {
        EXPECT_NE(dynamic_cast<const EFreeBoleto *>(&e), nullptr);
        return e.message();
    }
    return {};
}

// The bar code read back from a digitable line, as a bank's reader does.
QString codigoDaLinha(const QString &linha)
{
    const QStringList c = linha.split(QLatin1Char(' '));
    QString c1 = c.value(0), c2 = c.value(1), c3 = c.value(2);
    c1.remove(QLatin1Char('.'));
    c2.remove(QLatin1Char('.'));
    c3.remove(QLatin1Char('.'));
    return c1.left(4) + c.value(3) + c.value(4) + c1.mid(4, 5) + c2.left(10) + c3.left(10);
}

void conferirEstrutura(const TFreeBoleto &b)
{
    const QString cb = b.DadosGerados().CodigoBarras;
    const QString linha = b.DadosGerados().LinhaDigitavel;
    ASSERT_EQ(cb.size(), 44) << qPrintable(cb);
    ASSERT_EQ(linha.size(), 54) << qPrintable(linha);
    EXPECT_EQ(codigoDaLinha(linha), cb);
    EXPECT_EQ(cb.mid(4, 1), TFreeBoleto::DigitoCodigoBarras(cb));
    EXPECT_NE(cb.at(4), QLatin1Char('0'));
    for (int i = 0; i < 3; ++i) {
        QString campo = linha.split(QLatin1Char(' ')).at(i);
        EXPECT_EQ(campo.at(5), QLatin1Char('.'));
        campo.remove(QLatin1Char('.'));
        EXPECT_EQ(campo.right(1), TFreeBoleto::Modulo10(campo.left(campo.size() - 1))) << qPrintable(linha);
    }
    EXPECT_EQ(cb.mid(19), b.CampoLivre());
}

} // namespace

struct CasoBanco
{
    const char *nome;
    Conta conta;
    const char *campoLivre;
    const char *nossoNumero;
    const char *agenciaCodigo;
    const char *bancoComDigito;
};

// Digits worked by hand from each bank's rule:
// 237: modulo 11 (weights 2..7) of 09+00000000123: 3*2 + 2*3 + 1*4 + 9*7 = 79, remainder 2 -> 9.
// 237 "P": of 09+00000000002: 2*2 + 63 = 67, remainder 1 -> P; remainder 0 from ...10 -> 0.
// 341: DAC of 0057 12345 110 12345678 by modulo 10 is 8 (the bank's manual's own example).
// 756: 4321 0000123456 0000001 times 3197...: 124, remainder 3 -> 8.
// 001: agency 1234 by modulo 11 (weights 2..9): 30, remainder 8 -> 3; agency 0006: 12,
//      remainder 1 -> "10" -> X.
// 104 mode R: code 123456: 77 -> 0; nosso número 14000000000000123: 54, remainder 10 -> 1;
//      free field 123456000010004000000123: 154 -> 0.
// 353: 000000000002 with 2345678923 45 by position: 10, remainder 10 -> "01".
class FreeBancosTabela : public ::testing::TestWithParam<CasoBanco>
{};

TEST_P(FreeBancosTabela, CampoLivreNossoNumeroEAgencia)
{
    const CasoBanco &caso = GetParam();
    TFreeBoleto b = boletoDe(caso.conta);
    b.Preparar();
    if (caso.campoLivre[0]) {
        EXPECT_EQ(b.CampoLivre(), QString::fromUtf8(caso.campoLivre));
    }
    if (caso.nossoNumero[0]) {
        EXPECT_EQ(b.DadosGerados().NossoNumero, QString::fromUtf8(caso.nossoNumero));
    }
    if (caso.agenciaCodigo[0]) {
        EXPECT_EQ(b.DadosGerados().AgenciaCodigoBeneficiario, QString::fromUtf8(caso.agenciaCodigo));
    }
    EXPECT_EQ(b.DadosGerados().CodigoBancoComDigito, QString::fromUtf8(caso.bancoComDigito));
    conferirEstrutura(b);
}

INSTANTIATE_TEST_SUITE_P(
    Bancos, FreeBancosTabela,
    ::testing::Values(
        CasoBanco{"b237",
                  {"237", "1234", "12345", QLatin1Char('6'), "", "", "09", "123"},
                  "1234090000000012300123450",
                  "09/00000000123-9",
                  "1234/0012345-6",
                  "237-2"},
        CasoBanco{"b237P",
                  {"237", "1234", "12345", QLatin1Char('6'), "", "", "09", "2"},
                  "1234090000000000200123450",
                  "09/00000000002-P",
                  "",
                  "237-2"},
        CasoBanco{"b237zero",
                  {"237", "1234", "12345", QLatin1Char('6'), "", "", "09", "10"},
                  "",
                  "09/00000000010-0",
                  "",
                  "237-2"},
        CasoBanco{"b133P",
                  {"133", "1234", "12345", QLatin1Char('6'), "", "", "09", "2"},
                  "1234090000000000200123450",
                  "09/00000000002-P",
                  "1234/0012345-6",
                  "133-0"},
        CasoBanco{"b341",
                  {"341", "0057", "12345", QLatin1Char('7'), "", "", "110", "12345678"},
                  "1101234567880057123457000",
                  "110/12345678-8",
                  "0057/12345-7",
                  "341-7"},
        CasoBanco{"b756",
                  {"756", "4321", "", QChar(), "123456", "", "101", "1"},
                  "1432101012345600000018001",
                  "1-8",
                  "4321/123456",
                  "756-0"},
        CasoBanco{"b001c7",
                  {"001", "1234", "5678", QLatin1Char('9'), "", "1234567", "18", "123"},
                  "0000001234567000000012318",
                  "12345670000000123",
                  "1234-3 / 5678-9",
                  "001-9"},
        CasoBanco{"b001c6",
                  {"001", "0006", "5678", QLatin1Char('9'), "", "123456", "18", "77"},
                  "1234560000000000000007721",
                  "12345600000000077",
                  "0006-X / 5678-9",
                  "001-9"},
        CasoBanco{"b001c4",
                  {"001", "1606", "", QChar(), "06809350", "0500", "31", "9401448"},
                  "0500940144816060680935031",
                  "",
                  "",
                  "001-9"},
        CasoBanco{"b104R",
                  {"104", "1234", "", QChar(), "123456", "", "01", "123"},
                  "1234560000100040000001230",
                  "14000000000000123-1",
                  "1234/123456-0",
                  "104-0"},
        CasoBanco{"b353",
                  {"353", "1234", "", QChar(), "1234567", "", "", "2"},
                  "9123456700000000000020102",
                  "000000000002-01",
                  "1234 / 1234567",
                  "353-0"},
        CasoBanco{"b422",
                  {"422", "123", "4567", QLatin1Char('8'), "", "", "1", "55"},
                  "7001230000456780000000551",
                  "000000055",
                  "00123/00004567-8",
                  "422-7"},
        CasoBanco{"b422semdigito",
                  {"422", "123", "4567", QChar(), "", "", "1", "55"},
                  "7001230000456700000000551",
                  "",
                  "",
                  "422-7"},
        CasoBanco{"b748", {"748", "0165", "02", QChar(), "00623", "", "1", "17"}, "", "", "0165.02.00623", "748-X"},
        CasoBanco{
            "b409c4", {"409", "123", "4567", QLatin1Char('1'), "", "", "4", "99"}, "", "", "0123/004567-1", "409-0"},
        CasoBanco{"b409c1",
                  {"409", "0123", "4567", QLatin1Char('1'), "1234567", "", "1", "99"},
                  "5123456700000000000000099",
                  "",
                  "",
                  "409-0"},
        CasoBanco{"b033c7",
                  {"033", "1234", "5678", QLatin1Char('1'), "1234567", "", "102", "5"},
                  "",
                  "",
                  "1234 1234567",
                  "033-7"},
        CasoBanco{"b033c11",
                  {"033", "1234", "5678", QLatin1Char('1'), "12345678901", "", "101", "5"},
                  "",
                  "",
                  "123.45.67890.1",
                  "033-7"}),
    [](const ::testing::TestParamInfo<CasoBanco> &i) { return std::string(i.param.nome); });

TEST(FreeBancos, NomesECodigos)
{
    const QList<std::pair<QString, QString>> nomes{
        {"001", "Banco do Brasil"},  {"033", "Santander"}, {"104", "Caixa"},     {"133", "Cresol"},
        {"237", "Bradesco"},         {"341", "Itau"},      {"353", "Santander"}, {"409", "Unibanco"},
        {"422", "Banco Safra S.A."}, {"748", "SICREDI"},   {"756", "SICOOB"}};
    for (const auto &[codigo, nome] : nomes) {
        auto banco = TFreeBancoRegistro::Criar(QStringLiteral("TFreeBanco") + codigo);
        ASSERT_TRUE(banco) << qPrintable(codigo);
        EXPECT_EQ(banco->GetCodigoBanco(), codigo);
        EXPECT_EQ(banco->GetNomeBanco(), nome);
    }
}

// Every bank, every mode, a run of nosso números: the line and the bar code agree.
TEST(FreeBancos, LinhaDigitavelDecodificaOCodigoDeBarras)
{
    const QList<Conta> contas{
        {"001", "1234", "5678", QLatin1Char('9'), "", "1234567", "18", ""},
        {"001", "1234", "5678", QLatin1Char('9'), "", "123456", "18", ""},
        {"001", "1606", "5678", QLatin1Char('9'), "06809350", "0500", "31", ""},
        {"033", "1234", "5678", QLatin1Char('1'), "1234567", "", "101", ""},
        {"033", "1234", "5678", QLatin1Char('1'), "12345678901", "", "101", ""},
        {"104", "1234", "", QChar(), "123456", "", "01", ""},
        {"104", "1234", "", QChar(), "1100000", "", "02", ""},
        {"104", "1234", "", QChar(), "123456789012345", "", "12", ""},
        {"104", "1234", "", QChar(), "123487012345678", "", "14", ""},
        {"104", "1234", "", QChar(), "123456789012345", "", "14", ""},
        {"133", "1234", "12345", QLatin1Char('6'), "", "", "09", ""},
        {"237", "1234", "12345", QLatin1Char('6'), "", "", "09", ""},
        {"341", "0057", "12345", QLatin1Char('7'), "", "", "110", ""},
        {"341", "0057", "12345", QLatin1Char('7'), "", "", "126", ""},
        {"341", "0057", "12345", QLatin1Char('7'), "12345", "", "198", ""},
        {"353", "1234", "", QChar(), "1234567", "", "", ""},
        {"409", "0123", "4567", QLatin1Char('1'), "1234567", "", "1", ""},
        {"409", "0123", "4567", QLatin1Char('1'), "", "", "4", ""},
        {"422", "123", "4567", QLatin1Char('8'), "", "", "2", ""},
        {"748", "0165", "02", QChar(), "00623", "", "1", ""},
        {"756", "4321", "", QChar(), "123456", "", "101", ""},
    };
    for (Conta c : contas)
        for (int n = 1; n <= 60; n += 7) {
            c.nosso = QString::number(n * 1237);
            TFreeBoleto b = boletoDe(c);
            b.Documento = QStringLiteral("42");
            ASSERT_NO_THROW(b.Preparar())
                << qPrintable(c.banco + QLatin1Char(' ') + c.carteira + QLatin1Char(' ') + c.nosso);
            SCOPED_TRACE(qPrintable(c.banco + QLatin1Char(' ') + c.carteira + QLatin1Char(' ') + c.nosso));
            conferirEstrutura(b);
        }
}

TEST(FreeBancos, Banco033CodigoLongoSobeOPrimeiroDigito)
{
    // Whenever the modulo-11 remainder is 1 the first digit goes up by one and the second one is
    // computed again, so the free field's last digit never comes from a remainder of 1.
    int subiu = 0;
    for (int n = 1; n <= 200; ++n) {
        TFreeBoleto b =
            boletoDe({"033", "1234", "5678", QLatin1Char('1'), "12345678901", "", "101", QString::number(n)});
        b.Preparar();
        const QString livre = b.CampoLivre();
        const QString base = livre.left(23);
        EXPECT_EQ(base, QStringLiteral("12345678901") + TFreeBoleto::CompletarAEsquerda(QString::number(n), 7)
                            + QStringLiteral("00033"));
        int resto = -1;
        EXPECT_EQ(livre.right(1), TFreeBoleto::Modulo11(livre.left(24), 7, &resto));
        EXPECT_NE(resto, 1);
        if (livre.mid(23, 1) != TFreeBoleto::Modulo10(base)) {
            ++subiu;
            int inicial = -1;
            TFreeBoleto::Modulo11(base + TFreeBoleto::Modulo10(base), 7, &inicial);
            EXPECT_EQ(inicial, 1);
        }
    }
    EXPECT_GT(subiu, 0);
}

TEST(FreeBancos, RegrasDeCadaBanco)
{
    // 104 mode R: a code of 1 100 000 or more enters without its digit.
    TFreeBoleto caixa = boletoDe({"104", "1234", "", QChar(), "1100000", "", "01", "5"});
    caixa.Preparar();
    EXPECT_TRUE(caixa.CampoLivre().startsWith(QStringLiteral("1100000000")));
    EXPECT_EQ(caixa.CarteiraDescricao(), QStringLiteral("RG"));
    EXPECT_EQ(caixa.Mensagem.size(), 4);
    EXPECT_EQ(caixa.LocalPagamento,
              QStringLiteral("Em toda a rede bancária e seus correspondentes até o valor limite"));
    // 104 mode S: "." before the 5th and the 9th character of code-digit.
    TFreeBoleto s = boletoDe({"104", "1234", "", QChar(), "123456789012345", "", "12", "5"});
    s.Preparar();
    EXPECT_EQ(s.DadosGerados().AgenciaCodigoBeneficiario.count(QLatin1Char('.')), 2);
    EXPECT_EQ(s.DadosGerados().AgenciaCodigoBeneficiario.left(9), QStringLiteral("1234.567."));
    EXPECT_TRUE(s.DadosGerados().NossoNumero.startsWith(QStringLiteral("9000000005-")));

    // 237 pads the beneficiary's fields in place.
    TFreeBoleto brad = boletoDe({"237", "12", "345", QLatin1Char('0'), "", "", "09", ""});
    brad.Preparar();
    EXPECT_EQ(brad.Beneficiario().Agencia, QStringLiteral("0012"));
    EXPECT_EQ(brad.DadosGerados().AgenciaCodigoBeneficiario, QStringLiteral("0012/0000345-0"));
    EXPECT_EQ(brad.NossoNumero, QStringLiteral("00000000000"));

    // 133 always carries carteira 09.
    TFreeBoleto cresol = boletoDe({"133", "1", "2", QLatin1Char('3'), "", "", "77", "1"});
    cresol.Preparar();
    EXPECT_EQ(cresol.Carteira, QStringLiteral("09"));

    // 409 carteira 4 takes the due date.
    TFreeBoleto uni = boletoDe({"409", "123", "4567", QLatin1Char('1'), "", "", "4", "99"});
    uni.Preparar();
    EXPECT_EQ(uni.CampoLivre().left(8), QStringLiteral("04260115"));

    // 422: the fiduciary text only with carteira 2.
    TFreeBoleto safra1 = boletoDe({"422", "123", "4567", QLatin1Char('8'), "", "", "1", "55"});
    safra1.Preparar();
    EXPECT_TRUE(safra1.Mensagem.isEmpty());
    TFreeBoleto safra2 = boletoDe({"422", "123", "4567", QLatin1Char('8'), "", "", "2", "55"});
    safra2.Preparar();
    ASSERT_EQ(safra2.Mensagem.size(), 1);
    EXPECT_TRUE(safra2.Mensagem.at(0).startsWith(QStringLiteral("\nESTE BOLETO REPRESENTA DUPLICATA CEDIDA")));

    // 748: the year of the issue date, not of the due date.
    TFreeBoleto sic = boletoDe({"748", "0165", "02", QChar(), "00623", "", "1", "17"});
    sic.Preparar();
    EXPECT_TRUE(sic.DadosGerados().NossoNumero.startsWith(QStringLiteral("25/200017-")));
    EXPECT_EQ(sic.CampoLivre().mid(2, 9),
              QStringLiteral("252000170").left(8) + sic.DadosGerados().NossoNumero.right(1));

    // 756: instalment 001 always; 353: carteira COB when empty.
    TFreeBoleto sicoob = boletoDe({"756", "4321", "", QChar(), "123456", "", "101", "77"});
    sicoob.Preparar();
    EXPECT_TRUE(sicoob.CampoLivre().endsWith(QStringLiteral("001")));
    TFreeBoleto san = boletoDe({"353", "1234", "", QChar(), "1234567", "", "", "1"});
    san.Preparar();
    EXPECT_EQ(san.Carteira, QStringLiteral("COB"));
    EXPECT_EQ(DigitoNossoNumero353(san), QStringLiteral("6")); // 1*5 = 5 -> 11 - 5

    // 033 short code: carteira from its list; the description of 101.
    TFreeBoleto st = boletoDe({"033", "1234", "5678", QLatin1Char('1'), "1234567", "", "101", "5"});
    st.Preparar();
    EXPECT_EQ(st.CarteiraDescricao(), QStringLiteral("Cobrança Simples RCR"));
    EXPECT_EQ(st.DadosGerados().NossoNumero.left(13), QStringLiteral("000000000005-"));

    // 341 shows fines in reais; 001 too.
    TFreeBoleto itau = boletoDe({"341", "0057", "12345", QLatin1Char('7'), "", "", "110", "1"});
    itau.Preparar();
    EXPECT_TRUE(itau.ExibirTaxaMultaJurosEmReais);
}

struct CasoFalha
{
    const char *nome;
    Conta conta;
    const char *mensagem;
};

class FreeBancosChecagens : public ::testing::TestWithParam<CasoFalha>
{};

TEST_P(FreeBancosChecagens, MensagemDoBanco)
{
    EXPECT_EQ(falha(boletoDe(GetParam().conta)), QString::fromUtf8(GetParam().mensagem));
}

INSTANTIATE_TEST_SUITE_P(
    Bancos, FreeBancosChecagens,
    ::testing::Values(
        CasoFalha{"c001semconvenio",
                  {"001", "1234", "5", QChar(), "", "", "18", "1"},
                  "É necessário informar o código do beneficiário (convênio)!"},
        CasoFalha{"c001longo",
                  {"001", "1234", "5", QChar(), "", "12345678", "18", "1"},
                  "Convênios com mais de 7 dígitos não são suportados!"},
        CasoFalha{"c001c4",
                  {"001", "1234", "5", QChar(), "", "1234", "18", "12345678"},
                  "O tamanho do Nosso Número não pode ser maior que 7 caracteres!"},
        CasoFalha{"c001c7",
                  {"001", "1234", "5", QChar(), "", "1234567", "18", "12345678901"},
                  "O tamanho do Nosso Número não pode ser maior que 10 caracteres!"},
        CasoFalha{"c001c5",
                  {"001", "1234", "5", QChar(), "", "12345", "18", "1"},
                  "Convênios de 5 dígitos não são suportados: o convênio deve ter 4, 6 ou 7 dígitos!"},
        CasoFalha{"c033codigo",
                  {"033", "1234", "5", QLatin1Char('1'), "123", "", "101", "1"},
                  "O código do beneficiário deve ter 7 ou 11 dígitos!"},
        CasoFalha{"c033nn11",
                  {"033", "1234", "5", QLatin1Char('1'), "12345678901", "", "101", "12345678"},
                  "O tamanho do NossoNúmero não pode ser maior que 7 caracteres!"},
        CasoFalha{"c033nn7",
                  {"033", "1234", "5", QLatin1Char('1'), "1234567", "", "101", "1234567890123"},
                  "O tamanho do NossoNúmero não pode ser maior que 12 caracteres!"},
        CasoFalha{"c033carteira",
                  {"033", "1234", "5", QLatin1Char('1'), "1234567", "", "103", "1"},
                  "A carteira deve ser 101 (Cobrança Simples Rápida COM Registro),\r102 (Cobrança simples SEM "
                  "Registro) ou 201 (Penhor)"},
        CasoFalha{"c033digito",
                  {"033", "1234", "5", QChar(), "1234567", "", "101", "1"},
                  "Informe o dígito da conta corrente."},
        CasoFalha{"c033agencia",
                  {"033", "", "5", QLatin1Char('1'), "12345678901", "", "101", "1"},
                  "Defina a agência bancária!"},
        CasoFalha{"c104codigoR",
                  {"104", "1234", "", QChar(), "12345678", "", "01", "1"},
                  "Código do Beneficiário precisa ter até 7 dígitos!"},
        CasoFalha{"c104carteira", {"104", "1234", "", QChar(), "1", "", "11", "1"}, "Carteira 11 não suportada!"},
        CasoFalha{"c104codigoS",
                  {"104", "1234", "", QChar(), "1234", "", "12", "1"},
                  "Código do Beneficiário precisa ter 15 dígitos!"},
        CasoFalha{"c104nnS",
                  {"104", "1234", "", QChar(), "123456789012345", "", "12", "12345678901"},
                  "O tamanho do NossoNúmero não pode ser maior que 10 caracteres!"},
        CasoFalha{"c104nnS870",
                  {"104", "1234", "", QChar(), "123487012345678", "", "14", "1234567890123456"},
                  "O tamanho do NossoNúmero não pode ser maior que 15 caracteres!"},
        CasoFalha{"c104nnR",
                  {"104", "1234", "", QChar(), "123456", "", "01", "123456789012345678"},
                  "O tamanho do NossoNúmero não pode ser maior que 17 caracteres!"},
        CasoFalha{"c104agencia", {"104", "", "", QChar(), "123456", "", "01", "1"}, "Defina a agência bancária!"},
        CasoFalha{"c133nn",
                  {"133", "1", "2", QChar(), "", "", "09", "123456789012"},
                  "O tamanho do NossoNúmero não pode ser maior que 11 caracteres!"},
        CasoFalha{"c133conta",
                  {"133", "1", "12345678", QChar(), "", "", "09", "1"},
                  "A conta corrente não pode ter mais que 7 dígitos!"},
        CasoFalha{"c133agencia", {"133", "12345", "1", QChar(), "", "", "09", "1"}, "A agência deve ter 4 dígitos!"},
        CasoFalha{"c133carteira", {"133", "1", "1", QChar(), "", "", "9", "1"}, "A carteira deve possuir 2 dígitos!"},
        CasoFalha{"c237carteira", {"237", "1", "1", QChar(), "", "", "009", "1"}, "A carteira deve possuir 2 dígitos!"},
        CasoFalha{"c237conta",
                  {"237", "1", "12345678", QChar(), "", "", "09", "1"},
                  "A conta corrente não pode ter mais que 7 dígitos!"},
        CasoFalha{"c341nn",
                  {"341", "0057", "12345", QLatin1Char('7'), "", "", "110", "123456789"},
                  "O tamanho do NossoNúmero não pode ser maior que 8 caracteres!"},
        CasoFalha{"c341conta",
                  {"341", "0057", "1234", QLatin1Char('7'), "", "", "110", "1"},
                  "A conta corrente deve ter 5 caracteres!"},
        CasoFalha{"c341digito",
                  {"341", "0057", "12345", QLatin1Char(' '), "", "", "110", "1"},
                  "Especifique o dígito da ContaCorrente!"},
        CasoFalha{
            "c341agencia", {"341", "", "12345", QLatin1Char('7'), "", "", "110", "1"}, "Defina a agência bancária!"},
        CasoFalha{"c341carteira",
                  {"341", "0057", "12345", QLatin1Char('7'), "", "", "11", "1"},
                  "A carteira deve ter 3 caracteres!"},
        CasoFalha{"c341grupoA",
                  {"341", "0057", "12345", QLatin1Char('7'), "", "", "198", "1"},
                  "Para a carteira 198 é necessário definir o código do beneficiário!"},
        CasoFalha{"c353nn",
                  {"353", "1", "", QChar(), "1234567", "", "", "12345678"},
                  "O tamanho do NossoNúmero não pode ser maior que 7 caracteres!"},
        CasoFalha{"c353codigo",
                  {"353", "1", "", QChar(), "123456", "", "", "1"},
                  "O Código do Beneficiário deve ter 7 caracteres!"},
        CasoFalha{"c409nn",
                  {"409", "1", "1", QChar(), "", "", "1", "12345678901"},
                  "O tamanho do Nosso Número não pode ser maior que 10 caracteres!"},
        CasoFalha{"c409conta",
                  {"409", "1", "1234567", QChar(), "", "", "1", "1"},
                  "A conta corrente não pode ter mais que 6 dígitos!"},
        CasoFalha{
            "c409agencia", {"409", "12345", "1", QChar(), "", "", "1", "1"}, "A agência deve ter no máximo 4 dígitos!"},
        CasoFalha{"c409carteira", {"409", "1", "1", QChar(), "", "", "12", "1"}, "A carteira deve possuir 1 dígito!"},
        CasoFalha{"c409semlayout", {"409", "1", "1", QChar(), "", "", "2", "1"}, "Carteira 2 não suportada!"},
        CasoFalha{"c422carteira", {"422", "1", "1", QChar(), "", "", "12", "1"}, "A carteira deve ter 1 caracteres!"},
        CasoFalha{"c748semnn", {"748", "1", "1", QChar(), "1", "", "1", ""}, "Nosso Número não informado!"},
        CasoFalha{"c756carteira", {"756", "1", "", QChar(), "1", "", "1", "1"}, "A carteira deve ter 3 caracteres!"}),
    [](const ::testing::TestParamInfo<CasoFalha> &i) { return std::string(i.param.nome); });

TEST(FreeBancos, SemChecagensComunsEm133E237)
{
    // No due date: bank 237 fails only in the factor.
    TFreeBoleto b = boletoDe({"237", "1234", "12345", QLatin1Char('6'), "", "", "09", ""});
    b.Vencimento = QDate();
    EXPECT_EQ(falha(b), QStringLiteral("O vencimento do boleto deve ser superior à 07 de Outubro de1997"));
}
