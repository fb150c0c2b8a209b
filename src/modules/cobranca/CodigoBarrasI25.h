#pragma once

// The bank slip's bar code: the 44 digits drawn as interleaved 2 of 5 (narrow to wide 1:3,
// no text) by libzint, one pixel per narrow module and one pixel high, so that the report
// stretches it to its box without any smoothing and it stays crisp at any print resolution.
//
//   QImage barras = CodigoBarrasI25(boleto.DadosGerados().CodigoBarras);

#include <QByteArray>
#include <QImage>
#include <QString>

// Raises EFreeBoleto for anything but an even number of digits.
QImage CodigoBarrasI25(const QString &digitos);
// The same as a PNG, for a picture field of the slip rows.
QByteArray CodigoBarrasI25Png(const QString &digitos);
