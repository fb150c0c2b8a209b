#include "RetornoComum.h"

namespace {

bool retornoSoZerosOuBrancos(const QString &texto)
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
    const QString texto = RetornoCampo(linha, posicao, tamanho).trimmed();
    bool ok = !texto.isEmpty();
    for (QChar c : texto)
        ok = ok && c >= u'0' && c <= u'9';
    const qint64 valor = ok ? texto.toLongLong(&ok) : 0;
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" não é um número (posição %2, %3 caracteres)")
                                .arg(RetornoCampo(linha, posicao, tamanho))
                                .arg(posicao)
                                .arg(tamanho));
    return valor;
}

QDate RetornoDataPartes(const QString &dia, const QString &mes, const QString &ano, int posicao)
{
    const QString texto = dia + mes + ano;
    if (retornoSoZerosOuBrancos(texto))
        return {};
    bool okD = false, okM = false, okA = false;
    const int d = dia.toInt(&okD), m = mes.toInt(&okM), a = ano.toInt(&okA);
    const QDate data(2000 + a, m, d);
    if (!okD || !okM || !okA || !data.isValid())
        throw EConvertError(QStringLiteral("\"%1\" não é uma data válida (posição %2)").arg(texto).arg(posicao));
    return data;
}

QDate RetornoData400(const QString &linha, int posicao)
{
    return RetornoDataPartes(RetornoCampo(linha, posicao, 2), RetornoCampo(linha, posicao + 2, 2),
                             RetornoCampo(linha, posicao + 4, 2), posicao);
}

QDate RetornoData240(const QString &linha, int posicao)
{
    const QString texto = RetornoCampo(linha, posicao, 8);
    if (retornoSoZerosOuBrancos(texto))
        return {};
    bool okD = false, okM = false, okA = false;
    const int d = texto.mid(0, 2).toInt(&okD), m = texto.mid(2, 2).toInt(&okM), a = texto.mid(4, 4).toInt(&okA);
    const QDate data(a, m, d);
    if (texto.size() != 8 || !okD || !okM || !okA || !data.isValid())
        throw EConvertError(QStringLiteral("\"%1\" não é uma data válida (posição %2)").arg(texto).arg(posicao));
    return data;
}

TCurrency RetornoValor(const QString &linha, int posicao, int tamanho)
{
    // Some banks leave the values of an event without money blank.
    if (RetornoCampo(linha, posicao, tamanho).trimmed().isEmpty())
        return TCurrency();
    // Cents to the four decimals of money: exact, no binary fraction on the way.
    return TCurrency::fromRaw(RetornoInteiro(linha, posicao, tamanho) * (TCurrency::Scale / 100));
}
