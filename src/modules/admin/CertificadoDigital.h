#pragma once

// The company's digital certificate for electronic invoices: a PKCS#12 file (.pfx, .p12) and
// its password. Reading it checks the password and gives what the user sees: holder, serial
// number and validity. The path is a company setting, the password a secret one (enciphered by
// the server, never logged).
//
//   const TCertificadoDigital c = TCertificadoDigital::Ler(arquivo, senha);   // raises when refused
//   label->setText(c.Descricao());

#include <QDateTime>
#include <QString>

struct TCertificadoDigital
{
    QString titular;
    QString emissor;
    QString numeroSerie; // "0A:1B:..." as the certificate dialogs show it
    QDateTime validoDe;
    QDateTime validoAte;

    // EValidationError for a missing or unreadable file, a wrong password or a file without a
    // certificate and its key.
    static TCertificadoDigital Ler(const QString &arquivo, const QString &senha);
    bool Vencido(const QDateTime &agora) const { return agora > validoAte; }
    // "<holder> — série <serial> — válido de dd/MM/yyyy a dd/MM/yyyy"
    QString Descricao() const;

    static inline const QString ChaveArquivo = QStringLiteral("NFCOM_CERTIFICADO_ARQUIVO");
    static inline const QString ChaveSenha = QStringLiteral("NFCOM_CERTIFICADO_SENHA");
};
