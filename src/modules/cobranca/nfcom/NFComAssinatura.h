#pragma once

// Signing and validating NFCom documents. The signature is XML-DSig enveloped over infNFCom
// (RSA-SHA1, SHA-1 digest, C14N, the certificate in KeyInfo) by libxmlsec1 with the company's
// PKCS#12 read from memory: the key and its password never reach the disk. Validation uses
// libxml2 against the official PL_NFCOM 1.00 schemas built into the program (schemas/).
//
//   const QByteArray assinado = TNFComAssinador::Assinar(xml, pfx, senha);
//   const QStringList erros = TNFComSchema::Validar(assinado);   // empty: valid

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TNFComAssinador {
// The document with <Signature> after infNFComSupl (an event: after infEvento). EValidationError
// for a certificate that cannot be read with that password, or a document without infNFCom or
// infEvento.
QByteArray Assinar(const QByteArray &xml, const QByteArray &pkcs12, const QByteArray &senha);
// Base64 of the RSA-SHA1 signature of a text with the certificate's key (the contingency
// QR code's "sign").
QString AssinarTexto(const QByteArray &texto, const QByteArray &pkcs12, const QByteArray &senha);
} // namespace TNFComAssinador

namespace TNFComSchema {
// The schema's messages ("linha 3: Element 'cNF': ..."); empty when the document is valid.
// raiz: the file of the root element ("nfcom_v1.00.xsd", "consSitNFCom_v1.00.xsd" ...).
QStringList Validar(const QByteArray &xml, const QString &raiz = QStringLiteral("nfcom_v1.00.xsd"));
// A schema file as built into the program (for the web-service table and the QR-code URLs too).
QByteArray Arquivo(const QString &nome);
} // namespace TNFComSchema
