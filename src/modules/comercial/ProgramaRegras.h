#pragma once

// The time rules of the programs, without data sets: whether a time of day on a date falls
// inside a program's time horarios, and which active commercial program holds a time. Both ends
// of a slot are inside; weekdays are one character each, Sunday first, "1" when it airs.
//
//   TProgramaRegras::ObterPrograma(programas, QTime(8, 30), segunda);   // "{...}" or ""

#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

struct THorarioPrograma
{
    QString ProgramaID;
    QString DiasSemana; // "0111110"
    QTime HoraInicio; // an invalid time counts as 00:00
    QTime HoraFim;
};

struct TProgramaInfo
{
    THorarioPrograma Horario;
    QString Modulo; // "C" commercial, "M" music
    QString Ativo; // "1" active
};

namespace TProgramaRegras {

// Whether `dia` is a day of the weekday characters (Sunday the first).
bool DiaDaSemana(const QString &diasSemana, const QDate &dia);
bool HorarioNoSlot(const THorarioPrograma &slot, const QTime &horario, const QDate &data);
// With horarios of `programaId`: true when one of them holds the time. Without any (an empty or
// unknown id): true only when no slot of any program holds it.
bool HorarioDentroDoPrograma(const std::vector<THorarioPrograma> &horarios, const QString &programaId,
                             const QTime &horario, const QDate &data);
// The shortest active commercial program airing that day that holds the time; among programs
// of the same length the later one in the list. Empty when none.
QString ObterPrograma(const std::vector<TProgramaInfo> &programas, const QTime &horario, const QDate &data);

} // namespace TProgramaRegras
