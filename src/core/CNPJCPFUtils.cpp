/*
 * Validates, masks and generates CPF and CNPJ numbers. Both Validar methods reduce the text to its
 * digits and recompute the two check digits through one weighted modulo 11 sum, and Valido turns
 * their exception into a bool. Formatado and FormatarComMascara only strip and mask, without
 * checking the digits. Nothing is kept between calls.
 */
#include "CNPJCPFUtils.h"

#include "core/StringUtils.h"

#include <QRandomGenerator>

namespace {

int digito(QChar c)
{
    return c.unicode() - u'0';
}

// The check digit of a weighted sum: 0 for a remainder of 0 or 1, else 11 - remainder.
int digitoVerificador(const QString &digitos, std::initializer_list<int> pesos)
{
    // digitos must hold at least as many characters as there are weights. For 111444777 with
    // weights 10 down to 2 the sum is 162, the remainder 8 and the digit 11 - 8 = 3.
    int soma = 0;
    int i = 0;
    for (int peso : pesos)
        soma += digito(digitos[i++]) * peso;
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

int primeiroDigitoCNPJ(const QString &d)
{
    return digitoVerificador(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

// Reads 13 digits, the last being the first check digit, so that one must already be in place.
int segundoDigitoCNPJ(const QString &d)
{
    return digitoVerificador(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

} // namespace

void TCPFUtils::Validar(const QString &cpf)
{
    const QString invalido = QStringLiteral("CPF inválido.");
    if (cpf.size() != 11 && cpf.size() != 14)
        throw ECPFInvalido(invalido);
    // A length of 14 can only be the masked form here, so the separators are required at indexes
    // 3, 7 and 11.
    if (cpf.size() == 14 && (cpf[3] != u'.' || cpf[7] != u'.' || cpf[11] != u'-'))
        throw ECPFInvalido(QStringLiteral("Formatação do CPF inválida."));
    const QString d = TStringUtils::SomenteNumeros(cpf);
    // Equal digits such as 111.111.111-11 satisfy both sums and have to be refused separately.
    if (d.size() != 11 || d.count(d[0]) == 11)
        throw ECPFInvalido(invalido);
    if (digitoVerificador(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}) != digito(d[9])
        || digitoVerificador(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) != digito(d[10]))
        throw ECPFInvalido(invalido);
}

bool TCPFUtils::Valido(const QString &cpf)
{
    try {
        Validar(cpf);
        return true;
    } catch (const ECPFInvalido &) {
        return false;
    }
}

QString TCPFUtils::Formatado(const QString &cpf)
{
    return TStringUtils::FormatarCPF(TStringUtils::SomenteNumeros(cpf));
}

void TCNPJUtils::Validar(const QString &cnpj)
{
    const QString d = TStringUtils::SomenteNumeros(cnpj);
    // The size test comes first, so shorter text never reaches the indexing.
    if (d.size() != 14 || primeiroDigitoCNPJ(d) != digito(d[12]) || segundoDigitoCNPJ(d) != digito(d[13]))
        throw ECNPJInvalido(QStringLiteral("CNPJ Inválido."));
}

bool TCNPJUtils::Valido(const QString &cnpj)
{
    try {
        Validar(cnpj);
        return true;
    } catch (const ECNPJInvalido &) {
        return false;
    }
}

QString TCNPJUtils::Formatado(const QString &cnpj)
{
    return TStringUtils::FormatarCNPJ(TStringUtils::SomenteNumeros(cnpj));
}

QString TCNPJUtils::Gerar(QRandomGenerator *random)
{
    QRandomGenerator *gerador = random ? random : QRandomGenerator::global();
    QString d;
    for (int i = 0; i < 12; ++i)
        d += QChar(u'0' + gerador->bounded(10));
    d += QChar(u'0' + primeiroDigitoCNPJ(d));
    d += QChar(u'0' + segundoDigitoCNPJ(d));
    return d;
}

QString TCNPJCPFUtils::FormatarComMascara(const QString &documento)
{
    const QString d = TStringUtils::SomenteNumeros(documento);
    if (d.size() == 11)
        return TStringUtils::FormatarCPF(d);
    if (d.size() == 14)
        return TStringUtils::FormatarCNPJ(d);
    return d;
}
