/*
 * Reads a PKCS#12 file with its password and keeps only the descriptive data of the certificate.
 * The key and the chain are local to Ler and are dropped on return. Descricao works from the
 * copied fields and needs neither file nor password.
 */
#include "CertificadoDigital.h"

#include "base/Exceptions.h"

#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

TCertificadoDigital TCertificadoDigital::Ler(const QString &arquivo, const QString &senha)
{
    QFile f(arquivo);
    // The trim serves the blank test only; the path is opened exactly as given.
    if (arquivo.trimmed().isEmpty() || !f.exists())
        throw EValidationError(QStringLiteral("Arquivo de certificado não encontrado: %1").arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw EValidationError(QStringLiteral("Não foi possível abrir o certificado %1.").arg(arquivo));
    QSslKey chave;
    QSslCertificate certificado;
    QList<QSslCertificate> cadeia;
    // A wrong password and a file that is no PKCS#12 look the same to the reader.
    if (!QSslCertificate::importPkcs12(&f, &chave, &certificado, &cadeia, senha.toUtf8()) || certificado.isNull())
        throw EValidationError(
            QStringLiteral("Senha inválida ou arquivo não é um certificado PKCS#12 (.pfx): %1").arg(arquivo));
    TCertificadoDigital c;
    const auto nome = [](const QStringList &partes) { return partes.join(QStringLiteral(", ")); };
    c.titular = nome(certificado.subjectInfo(QSslCertificate::CommonName));
    // A subject without a common name joins to an empty text, and Qt's display name takes its
    // place.
    if (c.titular.isEmpty())
        c.titular = certificado.subjectDisplayName();
    c.emissor = nome(certificado.issuerInfo(QSslCertificate::CommonName));
    c.numeroSerie = QString::fromLatin1(certificado.serialNumber()).toUpper();
    c.validoDe = certificado.effectiveDate();
    c.validoAte = certificado.expiryDate();
    return c;
}

// Dates are shown in local time: an expiry at 02:00 UTC appears as the previous day where the
// clock is three hours behind.
QString TCertificadoDigital::Descricao() const
{
    return QStringLiteral("%1 — série %2 — válido de %3 a %4")
        .arg(titular, numeroSerie, validoDe.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")),
             validoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
}
