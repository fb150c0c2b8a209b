#pragma once

// The mail settings: one set per company, which a user may override with a set of their own
// (the same names with the suffix "_USUARIO"). TEmailSettings::Configurar resolves them into the
// one TSmtpConfig a send uses; the table of declarations is what the parameter manager registers.
//
//   const TSmtpConfig config = TEmailSettings::Configurar(settings);

#include "core/SettingDeclaration.h"

#include <QList>
#include <QString>

struct TSmtpConfig
{
    QString host;
    int porta = 587;
    bool ssl = false; // TLS required: STARTTLS, or implicit TLS on port 465
    bool autenticar = false;
    QString usuario;
    QString senha; // never logged
    QString remetente; // sender address
    QString remetenteNome;
    // The administrator may allow a login on a connection without TLS (old internal servers).
    bool permitirLoginSemSsl = false;
    QString caArquivo; // extra trusted certificates (PEM); empty: the system's store
    int timeoutConexaoMs = 30000;

    // "smtp://host:port", or "smtps://host:port" for TLS on port 465.
    QString url() const;
    bool tlsImplicito() const { return ssl && porta == 465; }
};

namespace TEmailSettings {

// The mailbox that crash reports are mailed to (one for the installation; empty: none are mailed).
inline const QString ChaveRelatorioErro = QStringLiteral("EmailRelatorioErro");

// The user's twin of a company key: "SMTP_HOST" -> "SMTP_HOST_USUARIO".
QString chaveUsuario(const QString &chave);
// Resolves host, port, TLS, login and sender by the precedence of the user's and the company's keys.
TSmtpConfig Configurar(const TSettingsSource &settings);
// Every mail setting with its default and scope, for the parameter manager.
const QList<TSettingDeclaration> &declaracoes();

// Where the company's SMTP password comes from when the settings do not hold it: the server
// sends that secret with the settings rows only to those who edit it, and hands it to the mail
// sender through a named operation, which the program sets here after the login (empty: none).
// Called by Configurar on the thread that configures, only for a login without password.
void SetFonteSenhaEmpresa(std::function<QString()> fonte);

} // namespace TEmailSettings
