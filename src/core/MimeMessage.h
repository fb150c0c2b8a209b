#pragma once

// A mail message as data, and its translation into curl's MIME tree and header lines. The body
// nests as mail readers expect: mixed( related( alternative(text, html), images... ), files... ),
// each level present only when it has something to hold. Headers carry non-ASCII names and
// subjects as encoded words; attachment names travel in both the encoded-word and RFC 2231 forms.
//
//   TMimeBuilder builder(curl, mensagem);   // checks every file first
//   curl_easy_setopt(curl, CURLOPT_MIMEPOST, builder.mime());

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <memory>

// An image embedded in the HTML body, which refers to it as "cid:" + ContentID.
struct THTMLFile
{
    QString FileName;
    QString ContentID;
};

struct TEnderecoEmail
{
    QString endereco;
    QString nome;
};

struct TMensagemEmail
{
    TEnderecoEmail remetente;
    QList<TEnderecoEmail> para;
    QList<TEnderecoEmail> copia; // shown in "Cc"; blind copies never reach the headers
    QString assunto;
    QString texto; // plain-text body or alternative
    QString html;
    QList<THTMLFile> imagens;
    QStringList anexos; // file paths
};

class TMimeBuilder
{
public:
    // Builds the tree for the handle; raises EValidationError naming a file that cannot be read.
    TMimeBuilder(CURL *curl, const TMensagemEmail &mensagem);
    ~TMimeBuilder();
    TMimeBuilder(const TMimeBuilder &) = delete;
    TMimeBuilder &operator=(const TMimeBuilder &) = delete;

    curl_mime *mime() const { return m_root; }
    // "From", "To", "Cc", "Subject", "Date" and "Message-ID" lines for CURLOPT_HTTPHEADER.
    static QList<QByteArray> cabecalhos(const TMensagemEmail &mensagem, const QDateTime &data);
    // Checks that every attachment and inline image can be read; raises with the file and cause.
    static void verificarArquivos(const TMensagemEmail &mensagem);

    // Header helpers, exposed for the tests of their edge cases.
    static QByteArray encodeWord(const QString &text); // RFC 2047, folded
    static QByteArray formatAddress(const TEnderecoEmail &address); // "Nome" <a@b.c>

private:
    curl_mime *newMime();
    void addText(curl_mime *parent, const QString &type, const QString &text);
    void addBody(curl_mime *parent);
    void addFile(curl_mime *parent, const QString &path, const QString &contentId);

    CURL *m_curl;
    const TMensagemEmail &m_mensagem;
    curl_mime *m_root = nullptr;
};
