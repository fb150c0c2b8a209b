/*
 * Turns lists of lines into Windows-1252 bytes and back, and moves those bytes to and from disk.
 * Salvar encodes the whole list in memory before it opens the file, and Ler reads the file whole
 * before decoding it. A file that cannot be opened ends in EExpectedError with the path and Qt's
 * reason.
 */
#include "ArquivoTextoPlayout.h"

#include "base/Exceptions.h"
#include "base/Win1252Codec.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

QByteArray TArquivoTextoPlayout::Codificar(const QStringList &linhas)
{
    // Only a size hint for reserve: "AB" and "C" count 4 + 3 = 7 bytes with their CR LF.
    qsizetype total = 0;
    for (const QString &linha : linhas)
        total += linha.size() + 2;
    QByteArray bytes;
    bytes.reserve(total);
    for (const QString &linha : linhas) {
        // ASCII and U+00A0..U+00FF are the same bytes in Windows-1252 as in Latin-1.
        const bool latin1 = std::all_of(linha.begin(), linha.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
        });
        bytes += latin1 ? linha.toLatin1() : TWin1252Codec::encode(linha);
        bytes += "\r\n";
    }
    return bytes;
}

QStringList TArquivoTextoPlayout::Decodificar(const QByteArray &bytes)
{
    // "A\r\n\r\n" splits into "A\r", "\r" and "", and ends as "A" and a blank line. Empty input
    // gives one empty piece, removed below, so the list is empty.
    QStringList linhas = TWin1252Codec::decode(bytes).split(QLatin1Char('\n'));
    // The break after the last line ends it; it starts no further line.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QString &l : linhas) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return linhas;
}

void TArquivoTextoPlayout::Salvar(const QString &caminho, const QStringList &linhas)
{
    QSaveFile arquivo(caminho);
    const QByteArray bytes = Codificar(linhas);
    // The order matters: commit() runs only after a complete write. Without it QSaveFile drops its
    // temporary file and the old file stays as it was.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw EExpectedError(
            QStringLiteral("Não foi possível salvar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
}

QStringList TArquivoTextoPlayout::Ler(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EExpectedError(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    return Decodificar(arquivo.readAll());
}
