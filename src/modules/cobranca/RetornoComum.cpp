/*
 * Turns stretches of a fixed-width line into text, integers, dates and money. The functions keep
 * no state and take positions from 1. Amounts go through the strict integer reader, and the two
 * date readers first let zeros or blanks pass as no date. Other content that does not convert
 * raises EConvertError with the text and its position.
 */
#include "RetornoComum.h"

namespace {

// Empty text also gives true, so a line that ends before a date field yields a null date, not an
// error.
bool retornoSoZerosOuBrancos(QStringView texto)
{
    for (QChar c : texto)
        if (c != u'0' && c != u' ')
            return false;
    return true;
}

} // namespace

QString RetornoCampo(const QString &linha, int posicao, int tamanho)
{
    return linha.mid(posicao - 1, tamanho);
}

qint64 RetornoInteiro(const QString &linha, int posicao, int tamanho)
{
    // Read in place: a return of 100 000 titles reads several numbers a line.
    const QStringView campo = QStringView(linha).mid(posicao - 1, tamanho);
    const QStringView texto = campo.trimmed();
    // Eighteen digits fit a qint64 whatever they are; nineteen might not.
    bool ok = !texto.isEmpty() && texto.size() <= 18;
    qint64 valor = 0;
    for (QChar c : texto) {
        ok = ok && c >= u'0' && c <= u'9';
        valor = valor * 10 + (c.unicode() - u'0');
    }
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" não é um número (posição %2, %3 caracteres)")
                                .arg(campo.toString())
                                .arg(posicao)
                                .arg(tamanho));
    return valor;
}

QDate RetornoDataPartes(QStringView dia, QStringView mes, QStringView ano, int posicao)
{
    if (retornoSoZerosOuBrancos(dia) && retornoSoZerosOuBrancos(mes) && retornoSoZerosOuBrancos(ano))
        return {};
    bool okD = false, okM = false, okA = false;
    const int d = dia.toInt(&okD), m = mes.toInt(&okM), a = ano.toInt(&okA);
    // The century is fixed: "99" is 2099.
    const QDate data(2000 + a, m, d);
    if (!okD || !okM || !okA || !data.isValid())
        throw EConvertError(QStringLiteral("\"%1\" não é uma data válida (posição %2)")
                                .arg(dia.toString() + mes.toString() + ano.toString())
                                .arg(posicao));
    return data;
}

QDate RetornoData400(const QString &linha, int posicao)
{
    const QStringView texto = QStringView(linha).mid(posicao - 1, 6);
    if (retornoSoZerosOuBrancos(texto))
        return {};
    return RetornoDataPartes(texto.mid(0, 2), texto.mid(2, 2), texto.mid(4, 2), posicao);
}

QDate RetornoData240(const QString &linha, int posicao)
{
    const QStringView texto = QStringView(linha).mid(posicao - 1, 8);
    if (retornoSoZerosOuBrancos(texto))
        return {};
    bool okD = false, okM = false, okA = false;
    const int d = texto.mid(0, 2).toInt(&okD), m = texto.mid(2, 2).toInt(&okM), a = texto.mid(4, 4).toInt(&okA);
    const QDate data(a, m, d);
    // The length is checked because a cut field could still parse: "0103202" would read as 1 March
    // of the year 202.
    if (texto.size() != 8 || !okD || !okM || !okA || !data.isValid())
        throw EConvertError(
            QStringLiteral("\"%1\" não é uma data válida (posição %2)").arg(texto.toString()).arg(posicao));
    return data;
}

// "0000000012345" is 12345 cents, stored as 1234500 ten-thousandths, that is 123.45.
TCurrency RetornoValor(const QString &linha, int posicao, int tamanho)
{
    // Some banks leave the values of an event without money blank.
    if (QStringView(linha).mid(posicao - 1, tamanho).trimmed().isEmpty())
        return TCurrency();
    // Cents to the four decimals of money: exact, no binary fraction on the way.
    return TCurrency::fromRaw(RetornoInteiro(linha, posicao, tamanho) * (TCurrency::Scale / 100));
}
