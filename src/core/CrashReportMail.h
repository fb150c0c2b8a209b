#pragma once

// Mails a crash report to the bug-report mailbox, the installation's setting "EmailRelatorioErro"
// (TEmailSettings::ChaveRelatorioErro; empty by default: reports are not mailed), through the
// company's mail settings and the job that sends all mail (Email.h). The mail's subject is the
// report's; its text is the report, with the company and the user, and the saved "bugreport.txt"
// goes as its attachment. No account is built in: server, login and sender are the company's.
//
//   reporter.SetMailer([settings](const TCrashReport &r, const QString &path) {
//                          TRelatorioErroEmail::Enviar(settings, r, path);
//                          return true;
//                      },
//                      [settings] { return TRelatorioErroEmail::PodeEnviar(settings); });

#include "core/CrashReport.h"
#include "core/EmailSettings.h"

namespace TRelatorioErroEmail {

// The mailbox, or empty when it is not set or the settings cannot be read yet (before a login).
QString Destinatario(const TSettingsSource &settings);
// True when a valid mailbox and a mail server are set.
bool PodeEnviar(const TSettingsSource &settings);
// Sends the report and returns once the job has ended, the caller's events running meanwhile
// (the job runs on its own thread). Raises EError with the reason when it was not sent.
void Enviar(const TSettingsSource &settings, const TCrashReport &report, const QString &savedPath);

} // namespace TRelatorioErroEmail
