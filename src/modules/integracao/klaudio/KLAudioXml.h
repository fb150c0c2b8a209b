#pragma once

// The XML of the KL Áudio files, on libxml2. Writing: a document in ISO-8859-1 (standalone)
// whose CDATA sections keep their text exactly: a character outside Latin-1 cannot stand in a
// CDATA section of such a file, so it goes between two sections as a character reference, and
// "]]>" is split the same way. Reading (the playout system's logs are outside input): no DTD,
// no external entity and no network are ever loaded; a document with a DOCTYPE is refused.
//
//   TKLXmlDocumento doc("bloco");
//   xmlNodePtr m = doc.Elemento(doc.Raiz(), "medias");
//   doc.CData(doc.Elemento(m, "path"), caminho);
//   QByteArray bytes = doc.Bytes();

#include <QByteArray>
#include <QString>

struct _xmlDoc;
struct _xmlNode;
using xmlNodePtr = _xmlNode *;

class TKLXmlDocumento
{
public:
    explicit TKLXmlDocumento(const char *raiz);
    ~TKLXmlDocumento();
    TKLXmlDocumento(const TKLXmlDocumento &) = delete;
    TKLXmlDocumento &operator=(const TKLXmlDocumento &) = delete;

    xmlNodePtr Raiz() const;
    xmlNodePtr Elemento(xmlNodePtr pai, const char *nome);
    // An element holding text (escaped as XML needs), or a CDATA section.
    xmlNodePtr Texto(xmlNodePtr pai, const char *nome, const QString &texto);
    xmlNodePtr CData(xmlNodePtr pai, const char *nome, const QString &texto);
    void Atributo(xmlNodePtr no, const char *nome, const QString &valor);
    // The document as its file holds it, indented.
    QByteArray Bytes() const;

private:
    _xmlDoc *m_doc;
};

// A parsed log. Raises EValidationError (with the name) for bytes that are not well-formed XML
// or that carry a DOCTYPE.
class TKLXmlLeitura
{
public:
    TKLXmlLeitura(const QByteArray &bytes, const QString &nome);
    ~TKLXmlLeitura();
    TKLXmlLeitura(const TKLXmlLeitura &) = delete;
    TKLXmlLeitura &operator=(const TKLXmlLeitura &) = delete;

    xmlNodePtr Raiz() const;
    static xmlNodePtr PrimeiroElemento(xmlNodePtr pai);
    static xmlNodePtr ProximoElemento(xmlNodePtr no);
    static xmlNodePtr Filho(xmlNodePtr pai, const char *nome);
    static QString Nome(xmlNodePtr no);
    static QString Conteudo(xmlNodePtr no);
    static long Linha(xmlNodePtr no);

private:
    _xmlDoc *m_doc = nullptr;
};
