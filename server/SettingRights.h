#pragma once

// Who may write and who may read the shared rows of the settings table ("dspParam"). A row is
// global (no company, no user), a company's (company, no user) or a user's own (his user id).
//
// - A user writes his own rows ("<name>_USUARIO" and the other per-user settings) freely.
// - Global and company rows are written by a user with full access, or under the right that
//   guards the dialog the setting is edited in, held in the row's company (for a global row,
//   in any company): the music, commercial, listener-desk, newsroom and announcer
//   (temperature) configurations guard their own settings with their module's right
//   ("Ouvintes - Configuração" for the listener desk); everything else is the general
//   configuration's, the administration module's right.
//   The installation's own settings (the crash-report mailbox, the customer-messaging keys)
//   have no dialog of a plain user: the administrator only.
// - A secret value of a shared row goes to the sessions whose work needs it: the company's key
//   of the listener web service (attachments, listener desk) to the sessions of that company,
//   the customer-messaging tokens to every session (each registers its user), the weather
//   service's key to the announcer module's sessions (the temperature reading); every other
//   secret, the SMTP password among them, only to a session that may write the row (the one
//   that edits it). The mail sender reads its company's SMTP password through the named
//   operation AdminService.ObterSenhaSMTP instead.
//
//   if (!SettingRights::mayWriteShared(ctx, "SMTP_SENHA", companyId)) deny(...);

#include <QString>

struct TRowContext;

namespace SettingRights {

// The right that guards the dialog of a shared setting; 0 when only the administrator writes it.
int guardingRight(const QString &name);
// Whether the session may write the shared row (companyId empty: a global row).
bool mayWriteShared(const TRowContext &ctx, const QString &name, const QString &companyId);
// Whether a secret of the shared row goes to the session (which may read the row at all).
bool maySeeSharedSecret(const TRowContext &ctx, const QString &name, const QString &companyId);
// Refuses (ServerFaults::deny) a write of another user's row or of a shared row the session
// may not write; logs the refusal. (Report layouts are checked by ReportLayoutSettings.)
void checkWrite(const TRowContext &ctx, const QString &name, const QString &companyId, const QString &userId);

} // namespace SettingRights
