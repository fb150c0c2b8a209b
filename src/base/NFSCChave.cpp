/*
 * Computes an invoice's document code by joining its fields into one fixed-width text, encoding it
 * and hashing the bytes with MD5. The issue date selects the layout version, which decides both
 * the code page and whether the issue date and the issuer's number join the text.
 */
#include "NFSCChave.h"

#include "Win1252Codec.h"

#include <QCryptographicHash>

TVersaoValidador TNFSCHelper::ObterVersaoValidador(QDate dataEmissao)
{
    if (dataEmissao >= QDate(2017, 1, 1))
        return TVersaoValidador::vv3x;
    if (dataEmissao >= QDate(2012, 7, 1))
        return TVersaoValidador::vv2x;
    return TVersaoValidador::vv1x;
}

QByteArray TNFSCHelper::Codificar(const QString &texto, TVersaoValidador versao)
{
    return versao == TVersaoValidador::vv3x ? texto.toLatin1() : TWin1252Codec::encode(texto);
}

QString TNFSCHelper::ChaveDigital(const QString &texto, TVersaoValidador versao)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(Codificar(texto, versao), QCryptographicHash::Md5).toHex().toUpper());
}

QString TNFSCHelper::Digitos(const QString &texto)
{
    QString d;
    d.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

QString TNFSCHelper::DigitosComoNumero(const QString &texto, int largura)
{
    QString d = Digitos(texto);
    // Leading zeros go first so that they do not count towards the width: "000123" in 4 digits is
    // "0123". A number longer than largura is not cut.
    while (d.size() > 1 && d.front() == u'0')
        d.remove(0, 1);
    if (d.isEmpty())
        d = QStringLiteral("0");
    return d.rightJustified(largura, u'0');
}

QString TNFSCHelper::ObterAutenticacaoDigital(const QString &cnpjTomador, qint64 nfNumero, TCurrency nfValorTotal,
                                              QDate nfEmissao, const QString &cnpjEmitente)
{
    const TVersaoValidador versao = ObterVersaoValidador(nfEmissao);
    // Number 15 and a total of 1000.00 give "000000015" and "000000100000". The text has 59
    // characters with a 14-digit cnpjTomador, and 22 more in vv3x with a 14-digit cnpjEmitente.
    QString texto = DigitosComoNumero(cnpjTomador, 14)
                    + QString::asprintf("%.9lld%.12lld", static_cast<long long>(nfNumero),
                                        static_cast<long long>(Centavos(nfValorTotal)))
                    + QString(24, u'0');
    if (versao == TVersaoValidador::vv3x)
        texto += nfEmissao.toString(QStringLiteral("yyyyMMdd")) + DigitosComoNumero(cnpjEmitente, 14);
    return ChaveDigital(texto, versao);
}
