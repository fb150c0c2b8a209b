/*
 * Signs XML and plain text with the key of a PKCS#12 held in memory, and checks XML against
 * schemas built into the program as Qt resources. For XML, an empty signature template is added to
 * the parsed tree, xmlsec fills it in, and the tree is written back to bytes; plain text goes
 * straight through OpenSSL. The library set-up, the last signing key and the parsed schemas are
 * shared by the whole process, each made on first use under a once flag or a mutex.
 */
#include "NFComAssinatura.h"

#include "base/Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/base64.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/templates.h>

#include <memory>
#include <mutex>

namespace {

// If the set-up throws, std::call_once leaves the flag unset, so the next signature tries again.
void iniciarXmlSec()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        xmlInitParser();
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw EOrbentaError(QStringLiteral("Não foi possível iniciar a biblioteca de assinatura XML."));
        // The authority refuses line breaks between the tags and inside the values.
        xmlSecSetDefaultLineFeed(BAD_CAST "");
        // Base64 is broken every 64 characters by default; with 1 << 24 (16,777,216) a digest,
        // signature or certificate stays on one line.
        xmlSecBase64SetDefaultLineSize(1 << 24);
        // The empty callback replaces the default one, which prints to stderr; callers rely on
        // return codes alone.
        xmlSecErrorsSetCallback([](const char *, int, const char *, const char *, const char *, int, const char *) {});
    });
}

struct TDocLiberar
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocLiberar>;

TDoc lerDocumento(const QByteArray &xml)
{
    // Dropping blank nodes here, before the digest is computed, keeps the signed content equal to
    // what gravar writes afterwards.
    TDoc doc(
        xmlReadMemory(xml.constData(), int(xml.size()), "nfcom.xml", "UTF-8", XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw EValidationError(QStringLiteral("Documento XML inválido."));
    return doc;
}

// Looks at direct children only and compares the local name, so the default namespace of the
// document does not matter. A null parent gives null.
xmlNode *filho(xmlNode *pai, const char *nome)
{
    for (xmlNode *n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome))
            return n;
    return nullptr;
}

QByteArray gravar(xmlDoc *doc)
{
    xmlChar *buf = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &tamanho, "UTF-8");
    QByteArray r(reinterpret_cast<const char *>(buf), tamanho);
    xmlFree(buf);
    return r;
}

// Reading a PKCS#12 derives its keys from the password (thousands of rounds), and a fresh RSA
// key sets up its blinding again: the last key read is kept in memory and signs under this lock.
QMutex &travaChave()
{
    static QMutex trava;
    return trava;
}

// The returned key still belongs to this cache: hold travaChave() until it is no longer used and
// do not destroy it, because a call with another certificate destroys it.
xmlSecKeyPtr chaveDoCertificado(const QByteArray &pkcs12, const QByteArray &senha)
{
    static QByteArray impressao;
    static xmlSecKeyPtr guardada = nullptr;
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(pkcs12);
    // The zero byte marks where the file ends and the password begins; without it "ab" + "c" and
    // "a" + "bc" would give the same hash.
    h.addData(QByteArrayView("\0", 1));
    h.addData(senha);
    const QByteArray esta = h.result();
    if (!guardada || impressao != esta) {
        xmlSecKeyPtr lida = xmlSecCryptoAppKeyLoadMemory(
            reinterpret_cast<const xmlSecByte *>(pkcs12.constData()), static_cast<xmlSecSize>(pkcs12.size()),
            xmlSecKeyDataFormatPkcs12, senha.constData(), nullptr, nullptr);
        // A failed read leaves the earlier key and its hash in place, so a wrong password does not
        // cost the good certificate its cached key.
        if (!lida)
            return nullptr;
        if (guardada)
            xmlSecKeyDestroy(guardada);
        guardada = lida;
        impressao = esta;
    }
    return guardada;
}

} // namespace

QByteArray TNFComAssinador::Assinar(const QByteArray &xml, const QByteArray &pkcs12, const QByteArray &senha)
{
    iniciarXmlSec();
    TDoc doc = lerDocumento(xml);
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    // A document signs its infNFCom, an event its infEvento.
    xmlNode *inf = filho(raiz, "infNFCom");
    if (!inf)
        inf = filho(raiz, "infEvento");
    xmlAttr *id = inf ? xmlHasProp(inf, BAD_CAST "Id") : nullptr;
    if (!id)
        throw EValidationError(QStringLiteral("Documento NFCom sem infNFCom."));
    xmlChar *valorId = xmlNodeListGetString(doc.get(), id->children, 1);
    const QByteArray uri = QByteArray("#") + reinterpret_cast<const char *>(valorId);
    // No DTD declares Id as an ID attribute, so it is registered by hand; otherwise xmlsec could
    // not resolve the "#..." reference to the element being signed.
    if (!xmlGetID(doc.get(), valorId))
        xmlAddID(nullptr, doc.get(), valorId, id);
    xmlFree(valorId);

    // Held to the end of the function, since the signing context below borrows the cached key.
    QMutexLocker trava(&travaChave());
    xmlSecKeyPtr chave = chaveDoCertificado(pkcs12, senha);
    if (!chave)
        throw EValidationError(QStringLiteral("Não foi possível ler o certificado digital: senha inválida ou "
                                              "arquivo que não é um certificado PKCS#12."));

    xmlNode *assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    xmlAddChild(raiz, assinatura);
    xmlNode *ref =
        xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    // The enveloped transform takes the Signature element out of the digested content and must
    // come before C14N, which turns the nodes into bytes.
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
    xmlNode *keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    // Left empty in the template: xmlsec fills it with the certificate loaded along with the key.
    xmlSecTmplKeyInfoAddX509Data(keyInfo);

    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = chave;
    const int rc = xmlSecDSigCtxSign(ctx, assinatura);
    // Destroying a context also destroys its signKey, which would leave chaveDoCertificado holding
    // a freed pointer.
    ctx->signKey = nullptr; // kept for the next signature
    xmlSecDSigCtxDestroy(ctx);
    if (rc < 0)
        throw EValidationError(QStringLiteral("Não foi possível assinar o documento NFCom."));
    return gravar(doc.get());
}

// Parses the PKCS#12 afresh on each call and touches neither the cached key nor its lock.
QString TNFComAssinador::AssinarTexto(const QByteArray &texto, const QByteArray &pkcs12, const QByteArray &senha)
{
    // d2i_PKCS12 advances the pointer it is given, hence a separate variable.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pkcs12.constData());
    PKCS12 *p12 = d2i_PKCS12(nullptr, &p, long(pkcs12.size()));
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    // A file that opens but holds no private key counts as unread. The certificate is parsed only
    // to be released.
    const bool lido = p12 && PKCS12_parse(p12, senha.constData(), &chave, &cert, nullptr) == 1 && chave;
    PKCS12_free(p12);
    X509_free(cert);
    if (!lido) {
        EVP_PKEY_free(chave);
        throw EValidationError(QStringLiteral("Não foi possível ler o certificado digital."));
    }
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    size_t tamanho = 0;
    QByteArray assinatura;
    // With a null buffer EVP_DigestSign only reports the largest size the signature may take; the
    // second call signs and sets the real size, to which the array is then cut.
    bool ok = EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, chave) == 1
              && EVP_DigestSign(md, nullptr, &tamanho, reinterpret_cast<const unsigned char *>(texto.constData()),
                                size_t(texto.size()))
                     == 1;
    if (ok) {
        assinatura.resize(qsizetype(tamanho));
        ok = EVP_DigestSign(md, reinterpret_cast<unsigned char *>(assinatura.data()), &tamanho,
                            reinterpret_cast<const unsigned char *>(texto.constData()), size_t(texto.size()))
             == 1;
        assinatura.resize(qsizetype(tamanho));
    }
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(chave);
    if (!ok)
        throw EValidationError(QStringLiteral("Não foi possível assinar com o certificado digital."));
    return QString::fromLatin1(assinatura.toBase64());
}

// ---- schemas ------------------------------------------------------------------------------------

QByteArray TNFComSchema::Arquivo(const QString &nome)
{
    QFile f(QStringLiteral(":/nfcom/schemas/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw EOrbentaError(QStringLiteral("Schema NFCom não encontrado: %1").arg(nome));
    return f.readAll();
}

namespace {

// The schemas include each other by file name: they are parsed from a private copy of the
// built-in files, once per root, and kept for the program's life.
QString pastaSchemas()
{
    // Being static, the directory is removed when the program ends.
    static QTemporaryDir pasta;
    static std::once_flag uma;
    std::call_once(uma, [] {
        const QDir origem(QStringLiteral(":/nfcom/schemas"));
        for (const QString &nome : origem.entryList({QStringLiteral("*.xsd")}, QDir::Files)) {
            QFile destino(pasta.filePath(nome));
            if (destino.open(QIODevice::WriteOnly))
                destino.write(TNFComSchema::Arquivo(nome));
        }
    });
    return pasta.path();
}

struct TSchema
{
    xmlSchema *schema = nullptr;
};

// An entry is never freed or replaced once parsed, so the pointer stays valid after the lock is
// released.
xmlSchema *schema(const QString &raiz)
{
    static QMutex trava;
    static QHash<QString, TSchema> lidos;
    QMutexLocker l(&trava);
    // The first request for a root inserts a null entry. A failed parse leaves it null, so a later
    // call parses again.
    TSchema &s = lidos[raiz];
    if (!s.schema) {
        xmlInitParser();
        const QByteArray caminho = QFile::encodeName(QDir(pastaSchemas()).filePath(raiz));
        xmlSchemaParserCtxt *p = xmlSchemaNewParserCtxt(caminho.constData());
        s.schema = p ? xmlSchemaParse(p) : nullptr;
        xmlSchemaFreeParserCtxt(p);
        if (!s.schema)
            throw EOrbentaError(QStringLiteral("Schema NFCom inválido: %1").arg(raiz));
    }
    return s.schema;
}

// Called by libxml2 once per error, with the list Validar registered as dados. Its messages end in
// a line break, hence the trim.
void coletar(void *dados, xmlError *erro)
{
    auto *erros = static_cast<QStringList *>(dados);
    erros->append(QStringLiteral("linha %1: %2").arg(erro->line).arg(QString::fromUtf8(erro->message).trimmed()));
}

} // namespace

// A malformed document comes back as a message, while a schema that cannot be loaded throws.
QStringList TNFComSchema::Validar(const QByteArray &xml, const QString &raiz)
{
    xmlSchema *s = schema(raiz);
    QStringList erros;
    TDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), "nfcom.xml", "UTF-8", XML_PARSE_NONET));
    if (!doc)
        return {QStringLiteral("Documento XML inválido.")};
    xmlSchemaValidCtxt *v = xmlSchemaNewValidCtxt(s);
    xmlSchemaSetValidStructuredErrors(v, coletar, &erros);
    const int rc = xmlSchemaValidateDoc(v, doc.get());
    xmlSchemaFreeValidCtxt(v);
    // A failure that reported nothing still needs an entry, because callers read an empty list as
    // valid.
    if (rc != 0 && erros.isEmpty())
        erros << QStringLiteral("Documento não confere com o schema %1.").arg(raiz);
    return erros;
}
