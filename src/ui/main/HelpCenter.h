#pragma once

// The help centre of the listener web service, opened in the desktop's browser. The address
// carries the user's e-mail and name and the station id, each percent-encoded; the station's
// access token never goes into an address (browsers keep addresses in their history), so the
// service identifies the station by its id and asks the user to sign in when it must.
//
//   if (THelpCenter::Validar(settings)) THelpCenter::Abrir(dados, settings);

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
