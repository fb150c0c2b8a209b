#pragma once

// Reads a MIME message back for the tests: headers (unfolded), the multipart tree, bodies decoded
// from Base64 or quoted-printable, encoded words and RFC 2231 parameters.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct MimePart
{
    QMap<QByteArray, QByteArray> headers; // lower-case name -> unfolded value
    QByteArray body; // decoded
    QList<MimePart> parts;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QByteArray type() const; // "text/plain", lower case
    QString param(const QByteArray &header, const QByteArray &name) const;
    QString decodedHeader(const QByteArray &name) const; // encoded words decoded
};

MimePart readMime(const QByteArray &raw);
QString decodeEncodedWords(const QByteArray &value);
