#pragma once

// Texts of pivot values for the screen and the exports, in the user's locale (QLocale()):
// dimension values ("março", "05/03/2024", "Sim") and summaries (money and fractions with two
// decimals and thousands separators, integers as they are). Money is formatted from its exact
// value, never through a double.

#include "pivot/PivotKey.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace TPivotFormat {

QString keyText(const TPivotKey &key, TPivotGroupInterval interval, const QLocale &locale = QLocale());
// `decimals` -1: 2 for money and fractions, 0 for integers.
QString valueText(const QVariant &value, int decimals = -1, const QLocale &locale = QLocale());
bool isNumeric(const QVariant &value);

} // namespace TPivotFormat
