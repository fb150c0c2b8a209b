#pragma once

// What the return reader shares with the rest of the bank files: the errors of the CNAB family,
// which the return processing catches and logs, and the field readers of a fixed-width line
// (positions counted from 1, as the banks' layouts print them).
//
//   const QString nosso = RetornoCampo(linha, 64, 17);
//   const QDate dia = RetornoData400(linha, 111);   // "ddmmyy"; null for "000000"

#include "CNABComum.h"

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QDate>
#include <QString>

// Characters [posicao, posicao + tamanho) of the line, 1-based; the part past its end is empty.
QString RetornoCampo(const QString &linha, int posicao, int tamanho);
// The field as a non-negative integer; EConvertError naming the position when it is not one.
qint64 RetornoInteiro(const QString &linha, int posicao, int tamanho);
// "ddmmyy" of CNAB 400: zeros (or blanks) give no date, otherwise 20yy; an impossible day or
// month raises EConvertError.
QDate RetornoData400(const QString &linha, int posicao);
// The same date from its three two-digit parts (bank 748 stores the credit date as yymmdd).
QDate RetornoDataPartes(QStringView dia, QStringView mes, QStringView ano, int posicao);
// "ddmmyyyy" of CNAB 240: zeros (or blanks) give no date; an impossible date raises EConvertError.
QDate RetornoData240(const QString &linha, int posicao);
// Digits with two implied decimals; a blank field is zero.
TCurrency RetornoValor(const QString &linha, int posicao, int tamanho);
