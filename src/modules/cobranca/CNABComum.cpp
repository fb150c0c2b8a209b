#include "CNABComum.h"

#include "base/Win1252Codec.h"

#include <QSaveFile>

QString DigitoModulo11(const QString &numero, int base, QChar valorSe10)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = numero.size() - 1; i >= 0; --i) {
        const QChar c = numero.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(numero));
        soma += (c.unicode() - '0') * peso;
        peso = peso >= base ? 2 : peso + 1;
    }
    const int resto = (soma * 10) % 11;
    if (resto == 10)
        return QString(valorSe10);
    return QString(QChar(u'0' + resto));
}

QString FormatarTexto(const QString &texto, int tamanho)
{
    return texto.left(tamanho).leftJustified(tamanho, QLatin1Char(' '));
}

QString FormatarValor(TCurrency valor, int tamanho)
{
    const qint64 centavos = valor.raw() / (TCurrency::Scale / 100);
    const QString digitos =
        QString::number(centavos < 0 ? -centavos : centavos).rightJustified(tamanho, QLatin1Char('0'));
    return centavos < 0 ? QLatin1Char('-') + digitos : digitos;
}

QString CompletarComZeros(const QString &texto, int tamanho)
{
    return texto.trimmed().rightJustified(tamanho, QLatin1Char('0'));
}

QString NumeroComZeros(qint64 numero, int tamanho)
{
    const QString digitos = QString::number(numero < 0 ? -numero : numero).rightJustified(tamanho, QLatin1Char('0'));
    return numero < 0 ? QLatin1Char('-') + digitos : digitos;
}

QString SomenteDigitos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

QString TirarAcentos(const QString &texto)
{
    static const QString com = QStringLiteral("áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙäëïöüÄËÏÖÜãõÃÕâêîôûÂÊÎÔÛçÇñÑ");
    static const QString sem = QStringLiteral("aeiouAEIOUaeiouAEIOUaeiouAEIOUaoAOaeiouAEIOUcCnN");
    QString r = texto;
    for (QChar &c : r) {
        if (c.unicode() < 0x80)
            continue;
        const qsizetype i = com.indexOf(c);
        if (i >= 0)
            c = sem.at(i);
    }
    return r;
}

QString MaiusculasAscii(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

namespace {
__extension__ typedef __int128 TInt128;
} // namespace

TCurrency ValorDaTaxa(TCurrency valor, TCurrency taxa)
{
    // raw x raw is in units of 10^-8; the result in 10^-4 is that over 10^4 x 100.
    const TInt128 produto = static_cast<TInt128>(valor.raw()) * taxa.raw();
    const TInt128 divisor = static_cast<TInt128>(TCurrency::Scale) * 100;
    TInt128 q = produto / divisor;
    const TInt128 r = produto % divisor;
    const TInt128 dobro = (r < 0 ? -r : r) * 2;
    if (dobro > divisor || (dobro == divisor && (q % 2) != 0))
        q += produto < 0 ? -1 : 1;
    return TCurrency::fromRaw(static_cast<std::int64_t>(q));
}

QString DataDDMMAA(const QDate &data)
{
    return data.toString(QStringLiteral("ddMMyy"));
}

QString DataDDMMAAAA(const QDate &data)
{
    return data.toString(QStringLiteral("ddMMyyyy"));
}

QString DataAAAAMMDD(const QDate &data)
{
    return data.toString(QStringLiteral("yyyyMMdd"));
}

QByteArray ConteudoArquivoCNAB(const QStringList &linhas)
{
    QByteArray bytes;
    qsizetype total = 0;
    for (const QString &l : linhas)
        total += l.size() + 2;
    bytes.reserve(total);
    for (const QString &l : linhas) {
        bytes += TWin1252Codec::encode(l);
        bytes += "\r\n";
    }
    return bytes;
}

void GravarArquivoCNAB(const QString &arquivo, const QStringList &linhas)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EErroAbrirArquivo(
            QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = ConteudoArquivoCNAB(linhas);
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw EErroAbrirArquivo(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
}
