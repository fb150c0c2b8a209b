#pragma once

// The one-character command items of a schedule that tell the playout system to stop, give the
// time or the temperature, synchronise the clock, open or close the network channel, or play a
// break:
//   "#" STOP, "@" Hora Certa, "°" Temperatura, "=" Sincronismo Exato, "~" Sincronismo
//   Aproximado, "{" Abrir Canal da Rede, "}" Fechar Canal da Rede, "$" local break,
//   "£" network break, "*" other command.
// A code that starts and ends with "@" (or "°") names a time (or temperature) announcement of
// its own, such as "@HC01@".

#include <QDate>
#include <QString>

namespace TAutomacaoUtils {

inline const QString Stop = QStringLiteral("#");
inline const QString HoraCerta = QStringLiteral("@");
inline const QString Temperatura = QStringLiteral("°");
inline const QString SincronismoExato = QStringLiteral("=");
inline const QString SincronismoAproximado = QStringLiteral("~");
inline const QString AbrirCanalRede = QStringLiteral("{");
inline const QString FecharCanalRede = QStringLiteral("}");
inline const QString BreakLocal = QStringLiteral("$");
inline const QString BreakRede = QStringLiteral("£");
inline const QString OutroComando = QStringLiteral("*");

// The description shown for a code; 'Código "<code>" não identificado' for any other.
QString Descricao(const QString &codigo);
bool IsComandoAutomacao(const QString &codigo);
bool IsComandoHoraCerta(const QString &codigo);
bool IsComandoTemperatura(const QString &codigo);
bool IsSincronismo(const QString &codigo);
bool IsBreak(const QString &codigo);
bool IsCanalRede(const QString &codigo);

} // namespace TAutomacaoUtils

// The month as one character: "1" to "9", then "A", "B", "C".
QChar LetraMes(const QDate &data);
