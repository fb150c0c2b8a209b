/*
 * Builds a JSON record of a user, the company and the module in use, and posts it from a worker
 * thread. The prefix from TIntercomHelper::Prefixo comes first, because the user id and most
 * company ids are built on it. MontarUsuario turns plain values into bytes, RegistrarUsuario
 * copies them with the configuration into a pool task, and Enviar parses them again, chooses the
 * credentials, adds the external address and posts. A failed send ends as a log entry and a false
 * result.
 */
#include "core/IntercomRegistration.h"

#include "base/Exceptions.h"
#include "base/Guid.h"
#include "core/RestClient.h"
#include "core/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The support team's own address is never registered as a customer.
const QString kEnderecoSuporte = QStringLiteral("suporte@orbenta.com.br");

QString setting(const TSettingsSource &settings, const char *key)
{
    // Trimming makes a value of blanks count as empty, which the later checks read as not
    // configured.
    return settings(QString::fromLatin1(key)).toString().trimmed();
}

// Lower case, then the first character and every one after a blank upper case, except the
// text's last character ("ana maria de souza" -> "Ana Maria De Souza", "joao da silva e" keeps "e").
QString capitalizar(const QString &text)
{
    QString result = text.toLower();
    // The bound also covers short texts: an empty one never enters the loop, and a one-letter name
    // stays in lower case.
    for (qsizetype i = 0; i + 1 < result.size(); ++i) {
        if (i == 0 || result.at(i - 1) == QLatin1Char(' '))
            result[i] = result.at(i).toUpper();
    }
    return result;
}

QString digits(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c.isDigit())
            result.append(c);
    }
    return result;
}

QString joinUrl(const QString &base, const char *path)
{
    QString url = base;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url + QLatin1String(path);
}

} // namespace

TIntercomConfig TIntercomConfig::fromSettings(const TSettingsSource &settings)
{
    // The result is a plain copy of the values, so the worker thread never has to read the
    // settings.
    TIntercomConfig config;
    config.apiUrl = setting(settings, "IntercomAPIURL");
    config.ipInfoUrl = setting(settings, "IntercomIPInfoURL");
    config.appId = setting(settings, "IntercomAppID");
    config.accessToken = setting(settings, "IntercomAccessToken");
    config.unificadoAppId = setting(settings, "IntercomUnificadoAppID");
    config.unificadoAccessToken = setting(settings, "IntercomUnificadoAccessToken");
    return config;
}

QString TIntercomHelper::Prefixo(const TSettingsSource &settings, const TSettingsSink &sink)
{
    QString prefix = setting(settings, "IntercomID");
    if (prefix.isEmpty()) {
        // The new prefix must be stored, otherwise each call would make another one and the same
        // user would get a different id every time.
        prefix = Guid::create();
        sink(QStringLiteral("IntercomID"), prefix);
    }
    return prefix;
}

QString TIntercomHelper::UserID(const QString &prefixo, const QString &codigoUsuario)
{
    // Lower case gives codes that differ only in case the same id.
    return (prefixo + codigoUsuario).toLower();
}

QString TIntercomHelper::CompanyID(const QString &prefixo, const TIntercomEmpresa &empresa)
{
    // A station id is used as it stands, without prefix or case change: " 4512 " gives "4512",
    // which Enviar reads as the unified workspace. Without one, prefix "AB-" and code "7" give
    // "ab-7".
    const QString station = empresa.palistoStationId.trimmed();
    return station.isEmpty() ? (prefixo + empresa.codigo).toLower() : station;
}

QString TIntegradorIntercom::ChaveModulo(int modulo)
{
    // The position is the module number less one, so module 4 gives "nevra_jornalismo". Reordering
    // the list would file usage under the wrong module, and a new entry needs the limit below
    // raised.
    static const char *const keys[] = {"nevra_musical", "nevra_comercial", "nevra_ouvintes",   "nevra_jornalismo",
                                       "nevra_locutor", "nevra_gravacao",  "nevra_financeiro", "nevra_admin"};
    if (modulo < 1 || modulo > 8)
        throw EError(QStringLiteral("Modulo não identificado, revise integração com Intercom"));
    return QString::fromLatin1(keys[modulo - 1]);
}

QString TIntegradorIntercom::FormatarData(const QDateTime &local)
{
    // The conversion comes before the split because it can change the day as well as the hour. At
    // UTC-3, 09:04:05.007 ends as "T12:04:05.7Z".
    const QDateTime utc = local.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QString::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%dZ", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), t.msec());
}

std::optional<QByteArray> TIntegradorIntercom::MontarUsuario(const TIntercomUsuario &usuario,
                                                             const TIntercomEmpresa &empresa, int modulo,
                                                             const QString &prefixo, const QDateTime &agora)
{
    // The null test must stand first, as the second half dereferences the address. A skipped user
    // also returns before ChaveModulo, so an unknown module number raises nothing for them.
    if (!usuario.email || usuario.email->trimmed().compare(kEnderecoSuporte, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // One attribute per module holds the time of this use. The same object goes on the user and on
    // the company, so both show when the module was last in use.
    const QJsonObject attributes{{ChaveModulo(modulo), FormatarData(agora)}};

    QJsonObject company{{QStringLiteral("company_id"), TIntercomHelper::CompanyID(prefixo, empresa)},
                        {QStringLiteral("name"), empresa.nome},
                        {QStringLiteral("custom_attributes"), attributes}};
    // Without a date the key is left out altogether instead of being sent as null.
    if (empresa.cadastradoEm)
        company.insert(QStringLiteral("remote_created_at"), FormatarData(*empresa.cadastradoEm));

    // "(11) 98765-4321" is reduced to "11987654321" and sent as "+5511987654321"; a text without
    // digits gives an empty phone, not a bare "+55".
    const QString celular = digits(usuario.celular);
    const QJsonObject user{
        {QStringLiteral("user_id"), TIntercomHelper::UserID(prefixo, usuario.codigo)},
        {QStringLiteral("name"), capitalizar(usuario.nomeCompleto)},
        {QStringLiteral("email"), usuario.email->trimmed().toLower()},
        {QStringLiteral("phone"), celular.isEmpty() ? QString() : QStringLiteral("+55") + celular},
        {QStringLiteral("update_last_request_at"), true},
        {QStringLiteral("new_session"), true},
        {QStringLiteral("custom_attributes"), attributes},
        {QStringLiteral("companies"), QJsonArray{company}},
    };
    return QJsonDocument(user).toJson(QJsonDocument::Compact);
}

const QList<TSettingDeclaration> &TIntegradorIntercom::declaracoes()
{
    using S = TSettingScope;
    // All entries share storage and scope; only the key, the default and the secret mark differ.
    const auto installation = [](const char *key, const QVariant &def, bool secret) {
        return TSettingDeclaration{QString::fromLatin1(key), def, TSettingStorage::Remote, S::Installation, secret};
    };
    // The keys must match those read by fromSettings and Prefixo. The ids and tokens default to
    // empty, which keeps Enviar from sending until they are entered. The table is static because
    // callers get a reference to it.
    static const QList<TSettingDeclaration> table = {
        installation("IntercomID", QString(), false),
        installation("IntercomAppID", QString(), false),
        installation("IntercomAccessToken", QString(), true),
        installation("IntercomUnificadoAppID", QString(), false),
        installation("IntercomUnificadoAccessToken", QString(), true),
        installation("IntercomAPIURL", QStringLiteral("https://api.intercom.io"), false),
        installation("IntercomIPInfoURL", QStringLiteral("https://ipinfo.io"), false),
    };
    return table;
}

TIntercomRESTClient &TIntercomRESTClient::instance()
{
    static TIntercomRESTClient client;
    return client;
}

QFuture<bool> TIntercomRESTClient::RegistrarUsuario(const QByteArray &json, const TIntercomConfig &config)
{
    // Both values are captured by copy, since the caller's may be gone before the task runs. The
    // future can be ignored, as Enviar logs its own failures.
    return QtConcurrent::run([json, config] { return Enviar(json, config); });
}

namespace {

QString ipExterno(TRestClientOrbenta &client, const QString &base)
{
    // The address is optional: an empty base, a failed request or a reply without "ip" gives an
    // empty text, and the registration goes on.
    if (base.isEmpty())
        return {};
    try {
        TRestRequest request;
        request.url = joinUrl(base, "/json");
        return client.execute(request).json().object().value(QStringLiteral("ip")).toString();
    } catch (const EError &e) {
        TLog::Instance().LogWarning(QStringLiteral("Erro ao consultar IP externo: ") + e.message());
        return {};
    }
}

} // namespace

QString TIntercomRESTClient::CorpoParaLog(const QByteArray &json)
{
    QJsonParseError error;
    QJsonObject user = QJsonDocument::fromJson(json, &error).object();
    // Unreadable text cannot be masked by key, so only its size is logged.
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("(corpo ilegível, %1 bytes)").arg(json.size());
    const auto mascarar = [](QJsonObject &o, std::initializer_list<const char *> chaves) {
        for (const char *chave : chaves) {
            const QString k = QString::fromLatin1(chave);
            // Empty values stay as they are, so the log still shows that a field was sent empty.
            if (o.contains(k) && !o.value(k).toString().isEmpty())
                o.insert(k, QStringLiteral("***"));
        }
    };
    // The address is present only once Enviar has added it; a body logged before that has no such
    // key.
    mascarar(user, {"name", "email", "phone", "last_seen_ip"});
    return QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact));
}

bool TIntercomRESTClient::Enviar(const QByteArray &json, const TIntercomConfig &config)
{
    // This is the body the handlers log: the payload as received until the completed request
    // replaces it.
    QByteArray corpo = json;
    try {
        QJsonParseError error;
        QJsonObject user = QJsonDocument::fromJson(json, &error).object();
        // Thrown so that a bad payload is logged by the handler below like any other failure.
        if (error.error != QJsonParseError::NoError)
            throw EError(error.errorString());
        // Each send picks its own workspace from its own payload: a numeric company id is a
        // station of the unified workspace.
        bool unified = false;
        const QJsonArray companies = user.value(QStringLiteral("companies")).toArray();
        if (!companies.isEmpty()) {
            bool ok = false;
            // Only the success flag matters: "4512" converts and selects the unified workspace,
            // "ab-7" does not. An empty company list leaves the ordinary one.
            companies.first().toObject().value(QStringLiteral("company_id")).toString().toLongLong(&ok);
            unified = ok;
        }
        if (unified)
            TLog::Instance().LogDebug(QStringLiteral("Utiliza Intercom Unificado"));
        const QString appId = unified ? config.unificadoAppId : config.appId;
        const QString token = unified ? config.unificadoAccessToken : config.accessToken;
        // Not configured: nothing leaves the computer, not even the IP look-up.
        if (appId.isEmpty() || token.isEmpty() || config.apiUrl.isEmpty()) {
            TLog::Instance().LogDebug(QStringLiteral("Intercom: credenciais não configuradas; registro não enviado. ")
                                      + CorpoParaLog(json));
            // The caller gets false here as for a failure, but the log entry is of debug level,
            // since a missing configuration is a normal state.
            return false;
        }
        auto client = TRestClientConfigurador::NovoRestClient();
        user.insert(QStringLiteral("last_seen_ip"), ipExterno(*client, config.ipInfoUrl));
        TRestRequest request;
        request.method = TRestMethod::Post;
        request.url = joinUrl(config.apiUrl, "/users");
        request.authorization = QStringLiteral("Bearer ") + token;
        request.body = QJsonDocument(user).toJson(QJsonDocument::Compact);
        // Set before the request runs, so that a failure logs the body actually sent, with the
        // address included.
        corpo = request.body;
        // The reply is not examined: a call that returns without raising counts as accepted.
        client->execute(request);
        return true;
    } catch (const EError &e) {
        // The body goes with the failure, the person's data masked.
        TLog::Instance().LogWarning(QStringLiteral("Intercom: ") + e.message() + QStringLiteral(" ")
                                    + CorpoParaLog(corpo));
    } catch (const std::exception &e) {
        // This handler takes exceptions outside the EError family, so that none of the standard
        // ones escapes into the future.
        TLog::Instance().LogWarning(QStringLiteral("Intercom: ") + QString::fromLocal8Bit(e.what())
                                    + QStringLiteral(" ") + CorpoParaLog(corpo));
    }
    return false;
}
