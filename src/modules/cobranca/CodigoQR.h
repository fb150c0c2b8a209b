#pragma once

// The QR code of a text drawn by libzint, one pixel per module with the quiet zone around it;
// the report stretches it without smoothing, so it stays sharp at any size.
//
//   QByteArray png = CodigoQRPng(nf.FieldByName("NFCOM_QRCODE").AsString());

#include <QByteArray>
#include <QImage>
#include <QString>

QImage CodigoQR(const QString &texto);
// The same as PNG bytes; empty for an empty text.
QByteArray CodigoQRPng(const QString &texto);
