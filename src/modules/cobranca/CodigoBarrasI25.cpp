/*
 * Turns a digit string into a one-row image of black and white pixels, by way of a zint symbol
 * whose raster is read back pixel by pixel, and offers the same picture as PNG bytes. Bad input
 * and zint errors both leave as EFreeBoleto.
 */
#include "CodigoBarrasI25.h"

#include "FreeBoleto.h"

#include <QBuffer>

#include <zint.h>

#include <memory>

QImage CodigoBarrasI25(const QString &digitos)
{
    // The symbology encodes digits in pairs, one in the bars and the next in the spaces between
    // them, so "123" is refused just as an empty text or a letter is.
    bool soDigitos = !digitos.isEmpty() && digitos.size() % 2 == 0;
    for (QChar c : digitos)
        soDigitos = soDigitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!soDigitos)
        throw EFreeBoleto(QStringLiteral("Código de barras inválido: \"%1\".").arg(digitos));

    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> simbolo(ZBarcode_Create(), ZBarcode_Delete);
    if (!simbolo)
        throw EFreeBoleto(QStringLiteral("Não foi possível gerar o código de barras."));
    simbolo->symbology = BARCODE_C25INTER;
    simbolo->show_hrt = 0;
    simbolo->whitespace_width = 0;
    simbolo->border_width = 0;
    simbolo->height = 1.0f;
    simbolo->scale = 0.5f; // one pixel per module
    const QByteArray dados = digitos.toLatin1();
    // zint numbers its warnings below ZINT_ERROR, so a symbol with a mere warning is still drawn.
    const int erro =
        ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char *>(dados.constData()), int(dados.size()));
    if (erro >= ZINT_ERROR || ZBarcode_Buffer(simbolo.get(), 0) >= ZINT_ERROR || !simbolo->bitmap)
        throw EFreeBoleto(
            QStringLiteral("Não foi possível gerar o código de barras: %1").arg(QString::fromLatin1(simbolo->errtxt)));

    // The first row of zint's RGB raster gives the modules.
    const int largura = simbolo->bitmap_width;
    QImage imagem(largura, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < largura; ++x) {
        const unsigned char *rgb = simbolo->bitmap + 3 * x;
        // The three channels are summed against 384: black gives 0 and becomes a bar, white gives
        // 765 and becomes a space.
        const bool barra = (rgb[0] + rgb[1] + rgb[2]) < 3 * 128;
        imagem.scanLine(0)[x] = barra ? 0 : 255;
    }
    return imagem;
}

QByteArray CodigoBarrasI25Png(const QString &digitos)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    CodigoBarrasI25(digitos).save(&buffer, "PNG");
    return png;
}
