#pragma once

// The help centre of the listener web service. Built with Qt WebEngine, it opens in a tab of
// the main window (TFormHelpCenterCon, HelpCenterCon.h), signed in with the station's access
// token; that address goes to the embedded browser only and is never logged. Without WebEngine
// it opens in the desktop's browser, whose history keeps every address: that address carries
// the user's e-mail and name and the station id, never the token, and the service asks the
// user to sign in.
//
//   if (THelpCenter::Validar(settings)) THelpCenter::Abrir(THelpCenter::URL(base, usuario));

#include "core/SettingDeclaration.h"

#include <QString>
#include <QUrl>

#include <functional>

struct THelpCenterUsuario
{
    QString email;
    QString nomeCompleto;
    QString estacaoId;
};

namespace THelpCenter {

// "PalistoAPIURL" holds the service's base address; "PalistoAPIKey" the station's token.
// True when both are set, the address is http(s) and the machine reports a network connection.
bool Validar(const TSettingsSource &settings);
// base/help_center/user_session?user_email=..&user_name=..&station_id=.. (no access token).
QUrl URL(const QString &baseAddress, const THelpCenterUsuario &usuario);
// The embedded browser's sign-in address: the same with "access_token" first. Secret: give it
// to the embedded browser only.
QUrl URLSessao(const QString &baseAddress, const QString &accessToken, const THelpCenterUsuario &usuario);
// "<application data>/Browser/<company>/<user>/": the browser data folder of the original, kept
// for the settings the help centre stores beside it.
QString PastaArquivosUsuario(const QString &appDataFolder, const QString &empresaId, const QString &usuarioId);

// Opens the address with the desktop; tests replace the opener and the connectivity probe.
void Abrir(const QUrl &url);
using TAbrirUrl = std::function<bool(const QUrl &)>;
TAbrirUrl SetAbrirUrl(TAbrirUrl abrir);
using TTemConexao = std::function<bool()>;
TTemConexao SetTemConexao(TTemConexao probe);

} // namespace THelpCenter
