#pragma once

// Tells the customer-messaging service who works where: on each company change the logged user,
// with the company and the module in use, goes to the service's users endpoint on a background
// thread. It is off until the installation enters the workspace credentials, and every failure
// is only logged. The payload is built on the main thread from plain values; only its JSON text
// crosses to the worker.
//
//   const auto payload = TIntegradorIntercom::MontarUsuario(usuario, empresa, modulo, prefixo, agora);
//   if (payload) TIntercomRESTClient::instance().RegistrarUsuario(*payload, TIntercomConfig::fromSettings(s));

#include "core/SettingDeclaration.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

struct TIntercomUsuario
{
    QString codigo;
    QString nomeCompleto;
    std::optional<QString> email; // null: never registered
    QString celular;
};

struct TIntercomEmpresa
{
    QString codigo;
    QString nome;
    QString palistoStationId; // the station id at the listener service, if any
    std::optional<QDateTime> cadastradoEm; // of the company's person record, if it has one
};

struct TIntercomConfig
{
    QString apiUrl; // base address of the service's API
    QString ipInfoUrl; // base address of the IP-information service; empty: not asked
    QString appId;
    QString accessToken; // secret
    QString unificadoAppId;
    QString unificadoAccessToken; // secret

    static TIntercomConfig fromSettings(const TSettingsSource &settings);
};

namespace TIntercomHelper {

// The trimmed "IntercomID"; when empty, a new GUID text is stored first and returned.
QString Prefixo(const TSettingsSource &settings, const TSettingsSink &sink);
QString UserID(const QString &prefixo, const QString &codigoUsuario);
// The station id when there is one, else prefix + code, lower case.
QString CompanyID(const QString &prefixo, const TIntercomEmpresa &empresa);

} // namespace TIntercomHelper

namespace TIntegradorIntercom {

// "nevra_musical" ... "nevra_admin" for modules 1 to 8; raises EError for any other number.
QString ChaveModulo(int modulo);
// UTC, "yyyy-MM-ddTHH:mm:ss.<milliseconds unpadded>Z".
QString FormatarData(const QDateTime &local);
// The user object, or nothing for a user who is not registered (no e-mail, the support team).
std::optional<QByteArray> MontarUsuario(const TIntercomUsuario &usuario, const TIntercomEmpresa &empresa, int modulo,
                                        const QString &prefixo, const QDateTime &agora);
const QList<TSettingDeclaration> &declaracoes();

} // namespace TIntegradorIntercom

class TIntercomRESTClient
{
public:
    static TIntercomRESTClient &instance();

    // Starts the background send and returns at once.
    QFuture<bool> RegistrarUsuario(const QByteArray &json, const TIntercomConfig &config);
    // The send itself: true when the service accepted the user. Never raises.
    static bool Enviar(const QByteArray &json, const TIntercomConfig &config);
    // The request body as a failed send logs it: the person's name, e-mail, phone and address
    // masked (also inside the companies), everything else as sent. A text that is not a JSON
    // object is not logged at all.
    static QString CorpoParaLog(const QByteArray &json);

private:
    TIntercomRESTClient() = default;
};
