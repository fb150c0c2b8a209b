#pragma once

// The date-time patterns of the playout settings and file names: "yyyy" and "yy" the year,
// "mm" (or "m") the month, "dd" (or "d") the day, "hh" (or "h") the hours, "nn" (or "n") and
// "mm" right after an hour the minutes, "ss" (or "s") the seconds, "zzz" the milliseconds; text
// in double or single quotes is copied without its quotes, and every other character as it is.
//
//   TFormatoDataHora::Formatar(QStringLiteral("yyyymmdd\".pgm\""), dia);     // "20240131.pgm"
//   TFormatoDataHora::Formatar(QStringLiteral("hh:mm"), instante);           // "14:05"

#include <QDateTime>
#include <QString>

namespace TFormatoDataHora {

QString Formatar(const QString &padrao, const QDateTime &instante);
QString Formatar(const QString &padrao, const QDate &dia);

} // namespace TFormatoDataHora
