#pragma once

// The song catalogue's small rules as plain values, for the data modules and the screens:
// whether a song may air at an hour of a weekday, the suggested audio file name, the CD code,
// the disc and track of "FAIXACD", the minimum interval in days and hours, and the performer
// text the execution grid sends.
//
//   MusicaRegras::HoraPermitida(horas, 23, QDate(2026, 12, 14));    // position 24 of HORASSEG
//   MusicaRegras::NomeSugerido("M", 7);                             // "M0007"

#include <QDate>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace MusicaRegras {

// The execution-hours field of each weekday, Sunday first.
inline constexpr std::array<const char *, 7> CamposHoras = {"HORASDOM", "HORASSEG", "HORASTER", "HORASQUA",
                                                            "HORASQUI", "HORASSEX", "HORASSAB"};
// The field of a date's weekday.
QString CampoHorasDoDia(const QDate &data);
// True exactly when the character for `hora` (0 to 23; position hora + 1) is "X".
bool HoraPermitida(const QString &horasDoDia, int hora);

// PREFIXO_MUSICA followed by the generator's value, at least four digits.
QString NomeSugerido(const QString &prefixo, qint64 valor);
// A new CD's code: the number in five digits.
QString CodigoCD(int numero);

struct TFaixaCD
{
    int disco = 0;
    int faixa = 0;
};
// "01-07": characters 1-2 the disc, 4-5 the track; none when either is no number.
std::optional<TFaixaCD> LerFaixaCD(const QString &faixaCD);
// The stored text of a disc and track; raises EValidationError "Disco inválido! Informe um
// número." or "Faixa inválida! Informe um número." for a text that is no number above zero.
QString FormatarFaixaCD(const QString &disco, const QString &faixa);

// The minimum interval between plays is kept in hours and shown as days and hours.
inline int Intervalo(int dias, int horas)
{
    return dias * 24 + horas;
}
inline int IntervaloDias(int intervalo)
{
    return intervalo / 24;
}
inline int IntervaloHoras(int intervalo)
{
    return intervalo % 24;
}

// How a song row is coloured in the song grids: recorded (a file) before schedulable.
enum TEstiloMusica { emNormal, emGravada, emProgramavel };
TEstiloMusica EstiloMusica(const QString &arquivo, const QString &disponivel);

// The rights society's repertoire search for a song: the setting's text with its first "%s"
// the title and the second the performer, both percent-encoded. Raises EValidationError when
// the setting is empty or the address is not http or https.
QUrl UrlConsultaEcad(const QString &modelo, const QString &nome, const QString &interprete);

// The performer text split at "," and ";", parts trimmed, empty ones dropped, joined by ",".
QString InterpreteFormatado(const QString &interprete);

} // namespace MusicaRegras
