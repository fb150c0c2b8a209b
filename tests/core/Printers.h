#pragma once

// Readable failure output for Qt texts (gtest finds PrintTo by argument lookup).

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
