#pragma once

// Fixed-width fields of the playout files: printf-style formats ("%-30.30s", "%05d", "%8s"),
// and a field of exactly a given width that never grows. Texts are cleaned of line breaks and
// control characters first, so a field never breaks a line of the file.
//
//   TCamposFixos::Formatar(QStringLiteral("%-10.10s|%05d"), {titulo, segundos});
//   TCamposFixos::Campo(cliente, 20);             // cut or padded to 20 characters

#include <QString>
#include <QVariantList>

namespace TCamposFixos {

// Conversions: "s" (text; the precision cuts it), "d" (integer; the precision is the least
// number of digits), "%%" a percent sign. Flags: "-" left-justifies in the width, "0" pads an
// integer with zeros. A missing argument, or a conversion other than these, raises EError.
QString Formatar(const QString &formato, const QVariantList &argumentos);
// The text cut to `largura` or padded with `preenchimento`, on the right (alinharEsquerda) or
// on the left.
QString Campo(const QString &texto, int largura, bool alinharEsquerda = true, QChar preenchimento = QLatin1Char(' '));
// Line breaks and control characters become spaces.
QString LimparTexto(const QString &texto);

} // namespace TCamposFixos
