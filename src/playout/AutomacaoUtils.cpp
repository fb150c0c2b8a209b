/*
 * Sorts schedule codes into kinds by comparing them with the signs of the header, and gives the
 * display text of a code. No state is kept, so the tests can be called in any order. The time and
 * temperature tests share automacaoEntre and also accept longer codes framed by their sign; the
 * other kinds need an exact match.
 */
#include "AutomacaoUtils.h"

namespace {

// "@HC01@" passes for "@", while "@HC01" and an empty code do not.
bool automacaoEntre(const QString &codigo, const QString &sinal)
{
    return codigo == sinal || (codigo.startsWith(sinal) && codigo.endsWith(sinal));
}

} // namespace

QString TAutomacaoUtils::Descricao(const QString &codigo)
{
    if (codigo == Stop)
        return QStringLiteral("STOP");
    // Only the plain sign is "Hora Certa"; every temperature code is "Temperatura".
    if (codigo == HoraCerta)
        return QStringLiteral("Hora Certa");
    if (IsComandoTemperatura(codigo))
        return QStringLiteral("Temperatura");
    if (codigo == SincronismoExato)
        return QStringLiteral("Sincronismo Exato");
    if (codigo == SincronismoAproximado)
        return QStringLiteral("Sincronismo Aproximado");
    if (codigo == AbrirCanalRede)
        return QStringLiteral("Abrir Canal da Rede");
    if (codigo == FecharCanalRede)
        return QStringLiteral("Fechar Canal da Rede");
    // Codes that IsComandoAutomacao accepts can still end here: "@HC01@", "$", "£" and "*" have no
    // description of their own.
    return QStringLiteral("Código \"%1\" não identificado").arg(codigo);
}

bool TAutomacaoUtils::IsComandoHoraCerta(const QString &codigo)
{
    return automacaoEntre(codigo, HoraCerta);
}

bool TAutomacaoUtils::IsComandoTemperatura(const QString &codigo)
{
    return automacaoEntre(codigo, Temperatura);
}

bool TAutomacaoUtils::IsSincronismo(const QString &codigo)
{
    return codigo == SincronismoExato || codigo == SincronismoAproximado;
}

bool TAutomacaoUtils::IsBreak(const QString &codigo)
{
    return codigo == BreakLocal || codigo == BreakRede;
}

bool TAutomacaoUtils::IsCanalRede(const QString &codigo)
{
    return codigo == AbrirCanalRede || codigo == FecharCanalRede;
}

bool TAutomacaoUtils::IsComandoAutomacao(const QString &codigo)
{
    return IsComandoHoraCerta(codigo) || IsComandoTemperatura(codigo) || IsSincronismo(codigo) || IsBreak(codigo)
           || IsCanalRede(codigo) || codigo == OutroComando || codigo == Stop;
}

QChar LetraMes(const QDate &data)
{
    // Needs a valid date. October gives 'A' + 0 and December 'A' + 2 = "C", so the result stays
    // one character wide.
    const int mes = data.month();
    if (mes >= 1 && mes <= 9)
        return QChar(u'0' + mes);
    return QChar(u'A' + (mes - 10));
}
