/*
 * Converts the commercial enumerations to and from their stored text, and gives the clash rules a
 * readable description. Unrecognised input never fails: each conversion falls back to a fixed
 * value, and the place conversions also log a warning. The functions keep no state of their own.
 */
#include "ComercialTypes.h"

#include "core/Logging.h"

QString TChoqueRamo::Descricao(int regra)
{
    switch (regra) {
    case rcrPermitirSeparado: return QStringLiteral("Permitir no mesmo break, mas separados");
    case rcrPermitirJuntos: return QStringLiteral("Permitir no mesmo break, inclusive juntos");
    case rcrNaoPermitir: return QStringLiteral("Não permitir no mesmo break");
    default: return QStringLiteral("<Choque não identificado>");
    }
}

TRegraChoqueRamo TChoqueRamo::DeTexto(const QString &texto)
{
    const QString t = texto.trimmed();
    // Spaces are trimmed first, so " 2 " gives rcrNaoPermitir. "0" needs no test, as it shares the
    // final return with empty and unknown text.
    if (t == u"1")
        return rcrPermitirJuntos;
    if (t == u"2")
        return rcrNaoPermitir;
    return rcrPermitirSeparado;
}

QString TChoqueRamo::ParaTexto(TRegraChoqueRamo regra)
{
    return QString::number(int(regra));
}

TOrdemNoBreak TOPECUtils::Posicionamento(const QString &texto)
{
    // An empty text gives a null character, which matches no letter and so ends in the warning.
    // The comparison is exact: "Fecha" gives onbFecha, but "f" or " F" gives onbLivre.
    const QChar c = texto.isEmpty() ? QChar() : texto.at(0);
    if (c == u'A')
        return onbAbre;
    if (c == u'L')
        return onbLivre;
    if (c == u'F')
        return onbFecha;
    if (c == u'N')
        return onbAntes;
    if (c == u'D')
        return onbDepois;
    TLog::Instance().LogWarning(QStringLiteral("TOPECUtils.Posicionamento - Tipo Desconhecido:") + texto);
    return onbLivre;
}

QString TOPECUtils::Posicionamento(int ordem)
{
    switch (ordem) {
    case onbAbre: return QStringLiteral("A");
    case onbLivre: return QStringLiteral("L");
    case onbFecha: return QStringLiteral("F");
    case onbAntes: return QStringLiteral("N");
    case onbDepois: return QStringLiteral("D");
    default:
        TLog::Instance().LogWarning(QStringLiteral("TOPECUtils.Posicionamento - Tipo Desconhecido"));
        return QStringLiteral("L");
    }
}

QString TipoInsercaoParaTexto(TTipoInsercao tipo)
{
    return QString::number(int(tipo));
}

TTipoInsercao TipoInsercaoDeTexto(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // The range check relies on tiContrato and tiVinhetaFecha staying first and last in the
    // enumeration: "4" gives tiVinhetaFecha, while "5", "-1" and "x" give tiContrato.
    return ok && n >= tiContrato && n <= tiVinhetaFecha ? TTipoInsercao(n) : tiContrato;
}

bool TipoEhVinheta(TTipoInsercao tipo)
{
    return tipo == tiVinhetaIntra || tipo == tiVinhetaAbre || tipo == tiVinhetaFecha;
}
