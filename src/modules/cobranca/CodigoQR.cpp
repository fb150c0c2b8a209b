/*
 * Encodes a text as a QR symbol with zint and copies its colour raster into a grey image of pure
 * black and white; the PNG function wraps that image. Failures leave as EExpectedError.
 */
#include "CodigoQR.h"

#include "base/Exceptions.h"

#include <QBuffer>

#include <zint.h>

#include <memory>

QImage CodigoQR(const QString &texto)
{
    // The deleter frees the symbol on the throwing paths as well as on return.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> simbolo(ZBarcode_Create(), ZBarcode_Delete);
    if (!simbolo)
        throw EExpectedError(QStringLiteral("Não foi possível gerar o QR Code."));
    simbolo->symbology = BARCODE_QRCODE;
    // Has to agree with the toUtf8 conversion below, or accented letters would be encoded wrongly.
    simbolo->input_mode = UNICODE_MODE;
    simbolo->option_1 = 2; // error correction level M
    simbolo->border_width = 0;
    simbolo->whitespace_width = 4; // the quiet zone the readers expect, in modules
    simbolo->whitespace_height = 4;
    simbolo->scale = 0.5f; // one pixel per module
    const QByteArray dados = texto.toUtf8();
    const int erro =
        ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char *>(dados.constData()), int(dados.size()));
    if (erro >= ZINT_ERROR || ZBarcode_Buffer(simbolo.get(), 0) >= ZINT_ERROR || !simbolo->bitmap)
        throw EExpectedError(
            QStringLiteral("Não foi possível gerar o QR Code: %1").arg(QString::fromLatin1(simbolo->errtxt)));
    const int largura = simbolo->bitmap_width, altura = simbolo->bitmap_height;
    QImage imagem(largura, altura, QImage::Format_Grayscale8);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            // Rows lie one after the other, three bytes a pixel: with a width of 33, row 2 column
            // 5 starts at byte 3 * (2 * 33 + 5) = 213.
            const unsigned char *rgb = simbolo->bitmap + 3 * (std::size_t(y) * largura + x);
            imagem.scanLine(y)[x] = (rgb[0] + rgb[1] + rgb[2]) < 3 * 128 ? 0 : 255;
        }
    return imagem;
}

QByteArray CodigoQRPng(const QString &texto)
{
    // Returns before the encoder is reached; CodigoQR itself hands an empty text on to zint.
    if (texto.isEmpty())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    CodigoQR(texto).save(&buffer, "PNG");
    return png;
}
