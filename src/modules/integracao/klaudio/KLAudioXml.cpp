/*
 * Builds and reads XML trees through libxml2. The writing class owns one document: its methods
 * hang nodes under a parent the caller passes, and the tree is turned into ISO-8859-1 bytes only
 * at the end. The reading class parses in its constructor and either holds a well-formed tree or
 * throws, so its static helpers only walk nodes and pass null through. Node pointers from both
 * classes belong to the document and die with the object that gave them.
 */
#include "KLAudioXml.h"

#include "base/Exceptions.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace {

const xmlChar *klXml(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

void klIniciar()
{
    // A function-local static is initialised once, even with several threads, so both constructors
    // can call this freely.
    static const bool iniciado = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(iniciado);
}

// Refuses a document type declaration as soon as the parser meets it, before any of its
// declarations is read.
void klRecusarDoctype(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    auto *parser = static_cast<xmlParserCtxtPtr>(ctx);
    // A non-null _private is the mark the reading constructor looks for after the parse to tell a
    // DOCTYPE from ordinary bad XML.
    parser->_private = parser;
    xmlStopParser(parser);
}

} // namespace

TKLXmlDocumento::TKLXmlDocumento(const char *raiz)
{
    klIniciar();
    m_doc = xmlNewDoc(klXml("1.0"));
    m_doc->standalone = 1;
    xmlDocSetRootElement(m_doc, xmlNewDocNode(m_doc, nullptr, klXml(raiz), nullptr));
}

TKLXmlDocumento::~TKLXmlDocumento()
{
    xmlFreeDoc(m_doc);
}

xmlNodePtr TKLXmlDocumento::Raiz() const
{
    return xmlDocGetRootElement(m_doc);
}

xmlNodePtr TKLXmlDocumento::Elemento(xmlNodePtr pai, const char *nome)
{
    // Content stays null because xmlNewChild would read it as markup, where a bare "&" starts an
    // entity; callers add their text as separate nodes.
    return xmlNewChild(pai, nullptr, klXml(nome), nullptr);
}

xmlNodePtr TKLXmlDocumento::Texto(xmlNodePtr pai, const char *nome, const QString &texto)
{
    xmlNodePtr no = Elemento(pai, nome);
    const QByteArray utf8 = texto.toUtf8();
    // The node holds the raw text and escaping happens on output, so "A & B" is passed as it is
    // and written as "A &amp; B".
    xmlAddChild(no, xmlNewDocTextLen(m_doc, klXml(utf8.constData()), int(utf8.size())));
    return no;
}

// Walks the text once, gathering Latin-1 characters in parte and flushing them as a section
// whenever something must stand outside or be split. "a]]>b" becomes the sections "a]]" and ">b";
// "A–B" becomes section "A", a text node for U+2013 written as "&#8211;", and section "B".
xmlNodePtr TKLXmlDocumento::CData(xmlNodePtr pai, const char *nome, const QString &texto)
{
    xmlNodePtr no = Elemento(pai, nome);
    const auto secao = [&](const QString &parte) {
        const QByteArray utf8 = parte.toUtf8();
        xmlAddChild(no, xmlNewCDataBlock(m_doc, klXml(utf8.constData()), int(utf8.size())));
    };
    QString parte;
    bool escrito = false;
    const auto fechar = [&] {
        // Nothing gathered means no section, so two neighbouring characters outside Latin-1 leave
        // no empty section between them.
        if (!parte.isEmpty())
            secao(parte);
        escrito = escrito || !parte.isEmpty();
        parte.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A character beyond U+FFFF takes two QChars; both must go into one text node, since half
        // a pair is no character.
        const bool par = texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate();
        const char32_t c = par ? QChar::surrogateToUcs4(texto[i], texto[i + 1]) : texto[i].unicode();
        if (texto[i] == u']' && QStringView(texto).mid(i, 3) == u"]]>") {
            // "]]" ends a section, ">" starts the next one.
            parte += QStringLiteral("]]");
            fechar();
            parte = QStringLiteral(">");
            // Two steps here and one from the loop pass over the three characters of "]]>".
            i += 2;
            continue;
        }
        if (c <= 0xFF) {
            parte += texto[i];
            continue;
        }
        // Outside Latin-1: a text node, which the ISO-8859-1 output writes as "&#N;".
        fechar();
        const QByteArray utf8 = QStringView(texto).mid(i, par ? 2 : 1).toUtf8();
        xmlAddChild(no, xmlNewDocTextLen(m_doc, klXml(utf8.constData()), int(utf8.size())));
        escrito = true;
        if (par)
            ++i;
    }
    fechar();
    // Empty text still gets one empty section, so the element always has a CDATA child.
    if (!escrito)
        secao(QString());
    return no;
}

void TKLXmlDocumento::Atributo(xmlNodePtr no, const char *nome, const QString &valor)
{
    // Setting the same name again replaces the value. The temporary UTF-8 bytes live until the
    // call returns, and libxml2 keeps its own copy.
    xmlSetProp(no, klXml(nome), klXml(valor.toUtf8().constData()));
}

QByteArray TKLXmlDocumento::Bytes() const
{
    xmlChar *mem = nullptr;
    int tamanho = 0;
    xmlDocDumpFormatMemoryEnc(m_doc, &mem, &tamanho, "ISO-8859-1", 1);
    // The bytes are copied before the buffer goes back to libxml2, whose allocator must also free
    // it.
    const QByteArray bytes(reinterpret_cast<const char *>(mem), tamanho);
    xmlFree(mem);
    return bytes;
}

TKLXmlLeitura::TKLXmlLeitura(const QByteArray &bytes, const QString &nome)
{
    klIniciar();
    // The context is released on each way out, including the throws below.
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctx(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctx)
        throw EValidationError(QStringLiteral("%1: memória insuficiente para ler o XML.").arg(nome));
    // Must be set before the read. The handler table belongs to this context, so other parses are
    // not affected.
    ctx->sax->internalSubset = klRecusarDoctype;
    ctx->_private = nullptr;
    // No DTD loaded, no entity substituted, no network; errors are reported here, not printed.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    m_doc = xmlCtxtReadMemory(ctx.get(), bytes.constData(), int(qMin<qsizetype>(bytes.size(), INT_MAX)), nullptr,
                              nullptr, opcoes);
    // Tested before well-formedness: stopping the parser also leaves the document incomplete, and
    // the DOCTYPE would be reported as a plain syntax error. The tree is freed by hand because a
    // destructor does not run when its constructor throws.
    if (ctx->_private) {
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
        throw EValidationError(QStringLiteral("%1: documento com DOCTYPE recusado.").arg(nome));
    }
    if (!m_doc || !ctx->wellFormed || !xmlDocGetRootElement(m_doc)) {
        const xmlError *erro = xmlCtxtGetLastError(ctx.get());
        // libxml2 ends its messages with a line break, hence the trim.
        const QString porque =
            erro && erro->message ? QString::fromUtf8(erro->message).trimmed() : QStringLiteral("XML inválido");
        const int linha = erro ? erro->line : 0;
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
        throw EValidationError(QStringLiteral("%1, linha %2: %3").arg(nome).arg(linha).arg(porque));
    }
}

TKLXmlLeitura::~TKLXmlLeitura()
{
    xmlFreeDoc(m_doc);
}

xmlNodePtr TKLXmlLeitura::Raiz() const
{
    return xmlDocGetRootElement(m_doc);
}

xmlNodePtr TKLXmlLeitura::PrimeiroElemento(xmlNodePtr pai)
{
    return pai ? xmlFirstElementChild(pai) : nullptr;
}

xmlNodePtr TKLXmlLeitura::ProximoElemento(xmlNodePtr no)
{
    return no ? xmlNextElementSibling(no) : nullptr;
}

// Looks at direct children only and returns the first match, case-sensitive. A null parent gives
// null, so calls can be nested without testing each level.
xmlNodePtr TKLXmlLeitura::Filho(xmlNodePtr pai, const char *nome)
{
    for (xmlNodePtr n = PrimeiroElemento(pai); n; n = ProximoElemento(n))
        if (xmlStrEqual(n->name, klXml(nome)))
            return n;
    return nullptr;
}

QString TKLXmlLeitura::Nome(xmlNodePtr no)
{
    return no ? QString::fromUtf8(reinterpret_cast<const char *>(no->name)) : QString();
}

QString TKLXmlLeitura::Conteudo(xmlNodePtr no)
{
    if (!no)
        return {};
    // Joins the text and CDATA of the whole subtree, so a value that was split over several
    // sections comes back in one piece. The returned buffer is the caller's to free.
    xmlChar *texto = xmlNodeGetContent(no);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(texto));
    xmlFree(texto);
    return s;
}

long TKLXmlLeitura::Linha(xmlNodePtr no)
{
    return no ? xmlGetLineNo(no) : 0;
}
