/*
 * Turns a TMensagemEmail into the two things curl needs to send it: a MIME tree and a list of
 * header lines. The constructor checks the files, then builds the tree top down, hanging each new
 * container on its parent before filling it, so freeing the root releases the whole tree.
 * cabecalhos is static and works without a builder. Text bound for a header passes through
 * singleLine and is then quoted, encoded or percent-escaped depending on isPlainAscii. The builder
 * has to outlive the transfer, because curl reads the tree, and the attached files, while sending.
 */
#include "core/MimeMessage.h"

#include "base/Exceptions.h"
#include "core/Curl.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

namespace {

// Header text never carries a line break: it would start a header (or a command) of its own.
QString singleLine(const QString &text)
{
    // CR, LF and tab each become one space, so a CRLF pair leaves two; trimming then drops those
    // at the ends.
    QString result = text;
    for (QChar &c : result) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return result.trimmed();
}

// Control characters count as not plain, as does DEL (0x7f); an empty text is plain.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QByteArray quoted(const QString &text)
{
    // Callers pass plain ASCII, so the Latin-1 conversion loses nothing. Backslashes are doubled
    // first: the other way round, the ones added before quotes would be doubled too. The text a"b
    // becomes "a\"b".
    QByteArray result = text.toLatin1();
    result.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + result + '"';
}

// A parameter value: quoted ASCII, or the encoded-word form most mail readers accept.
QByteArray parameterValue(const QString &text)
{
    return isPlainAscii(text) ? quoted(text) : '"' + TMimeBuilder::encodeWord(text) + '"';
}

QByteArray rfc2231(const QString &text)
{
    // The listed characters stay as they are and other reserved or non-ASCII bytes are escaped:
    // "ação 1.pdf" gives UTF-8''a%C3%A7%C3%A3o%201.pdf.
    return "UTF-8''" + text.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

QByteArray toUtf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

QByteArray TMimeBuilder::encodeWord(const QString &text)
{
    const QString line = singleLine(text);
    // Plain text, including an empty one, goes out unquoted and unfolded, whatever its length.
    if (isPlainAscii(line))
        return line.toLatin1();
    // Each word holds at most 45 bytes (60 Base64 characters, 75 in all) and never splits a
    // character; words are folded onto continuation lines.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is taken as one unit, so its four UTF-8 bytes land in the same word;
        // encoding the halves apart would destroy the character.
        qsizetype len = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray bytes = line.mid(i, len).toUtf8();
        // The word is closed before the character that would overflow it: 22 letters "ã" fill 44
        // bytes, and the 23rd would make 46, so it starts the next word.
        if (chunk.size() + bytes.size() > 45) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
        i += len - 1;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    QByteArray result;
    for (const QByteArray &word : words) {
        // Mail readers drop the white space between neighbouring encoded words, so the fold does
        // not show up in the decoded text.
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return result;
}

QByteArray TMimeBuilder::formatAddress(const TEnderecoEmail &address)
{
    const QByteArray addr = '<' + singleLine(address.endereco).toLatin1() + '>';
    const QString name = singleLine(address.nome);
    if (name.isEmpty())
        return addr;
    return (isPlainAscii(name) ? quoted(name) : encodeWord(name)) + ' ' + addr;
}

QList<QByteArray> TMimeBuilder::cabecalhos(const TMensagemEmail &mensagem, const QDateTime &data)
{
    // Addresses are folded one per line; the leading space marks a continuation of the same
    // header.
    const auto list = [](const QList<TEnderecoEmail> &addresses) {
        QByteArrayList items;
        for (const TEnderecoEmail &a : addresses)
            items.append(formatAddress(a));
        return items.join(",\r\n ");
    };
    QList<QByteArray> headers;
    headers.append("From: " + formatAddress(mensagem.remetente));
    headers.append("To: " + list(mensagem.para));
    if (!mensagem.copia.isEmpty())
        headers.append("Cc: " + list(mensagem.copia));
    headers.append("Subject: " + encodeWord(mensagem.assunto));
    headers.append("Date: " + data.toString(Qt::RFC2822Date).toLatin1());
    const QString domain = mensagem.remetente.endereco.section(QLatin1Char('@'), 1);
    headers.append("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
                   + (domain.isEmpty() ? QByteArray("orbenta") : domain.toLatin1()) + '>');
    return headers;
}

void TMimeBuilder::verificarArquivos(const TMensagemEmail &mensagem)
{
    // Attachments are tried before images, and the first file that fails ends the check. Each file
    // is closed again as its QFile leaves the loop body.
    QStringList paths = mensagem.anexos;
    for (const THTMLFile &image : mensagem.imagens)
        paths.append(image.FileName);
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EValidationError(
                QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    }
}

TMimeBuilder::TMimeBuilder(CURL *curl, const TMensagemEmail &mensagem) : m_curl(curl), m_mensagem(mensagem)
{
    // Runs before any curl object exists, so a missing file raises with nothing to release.
    verificarArquivos(mensagem);
    m_root = newMime(); // the top level is multipart/mixed
    try {
        if (mensagem.imagens.isEmpty()) {
            addBody(m_root);
        } else {
            // With inline images the body and the images share a multipart/related container,
            // which lets the HTML find them by Content-ID; attachments stay outside, directly
            // under the root.
            curl_mimepart *part = curl_mime_addpart(m_root);
            curl_mime *related = newMime();
            curl_mime_subparts(part, related);
            curl_mime_type(part, "multipart/related");
            addBody(related);
            for (const THTMLFile &image : mensagem.imagens)
                addFile(related, image.FileName, image.ContentID);
        }
        for (const QString &path : mensagem.anexos)
            addFile(m_root, path, QString());
    } catch (...) {
        // The destructor does not run when a constructor throws, so the tree built so far is freed
        // here, including the containers already attached to it.
        curl_mime_free(m_root);
        throw;
    }
}

TMimeBuilder::~TMimeBuilder()
{
    curl_mime_free(m_root);
}

curl_mime *TMimeBuilder::newMime()
{
    curl_mime *mime = curl_mime_init(m_curl);
    if (!mime)
        throw std::bad_alloc();
    return mime;
}

void TMimeBuilder::addText(curl_mime *parent, const QString &type, const QString &text)
{
    curl_mimepart *part = curl_mime_addpart(parent);
    const QByteArray bytes = toUtf8(text);
    // curl copies the data, so the local buffer may go away on return; the explicit size keeps the
    // text from being cut at a zero byte.
    curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
    curl_mime_type(part, (type + QStringLiteral("; charset=UTF-8")).toLatin1().constData());
    curl_mime_encoder(part, "quoted-printable");
}

void TMimeBuilder::addBody(curl_mime *parent)
{
    QString texto = m_mensagem.texto;
    // Without HTML the body is a single text/plain part, even when the text is empty; the notice
    // below is for HTML messages that bring no text of their own.
    if (m_mensagem.html.isEmpty()) {
        addText(parent, QStringLiteral("text/plain"), texto);
        return;
    }
    if (texto.isEmpty())
        texto = QStringLiteral("Um leitor de e-mails com suporte a HTML é necessário para ver esta mensagem.");
    curl_mimepart *part = curl_mime_addpart(parent);
    curl_mime *alternative = newMime();
    curl_mime_subparts(part, alternative);
    curl_mime_type(part, "multipart/alternative");
    // Order matters in multipart/alternative: readers show the last form they can handle, so HTML
    // comes after the plain text.
    addText(alternative, QStringLiteral("text/plain"), texto);
    addText(alternative, QStringLiteral("text/html"), m_mensagem.html);
}

void TMimeBuilder::addFile(curl_mime *parent, const QString &path, const QString &contentId)
{
    const QString name = singleLine(QFileInfo(path).fileName());
    // The type comes from the file name's extension alone; the content is not examined.
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    curl_mimepart *part = curl_mime_addpart(parent);
    // A second check of the file, for one that became unreadable after verificarArquivos.
    if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK)
        throw EValidationError(QStringLiteral("Não foi possível ler o arquivo %1.").arg(path));
    // Has to follow curl_mime_filedata, which sets the part's file name from the path.
    curl_mime_filename(part, nullptr); // the disposition below names the file
    curl_mime_type(part, (type.toLatin1() + "; name=" + parameterValue(name)).constData());
    curl_mime_encoder(part, "base64");
    // The Content-ID decides the disposition: an image with an empty one is still placed beside
    // the body, but marked as an attachment.
    QByteArray disposition = contentId.isEmpty() ? "attachment" : "inline";
    disposition = "Content-Disposition: " + disposition + "; filename=" + parameterValue(name);
    if (!isPlainAscii(name))
        disposition += ";\r\n filename*=" + rfc2231(name);
    TCurlList headers;
    headers.append(disposition);
    if (!contentId.isEmpty())
        headers.append("Content-ID: <" + singleLine(contentId).toLatin1() + '>');
    // The part takes the list over (last argument 1).
    curl_mime_headers(part, headers.release(), 1);
}
