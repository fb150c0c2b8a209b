/*
 * Turns stored settings into the configuration of an SMTP connection and declares the keys
 * involved. Each value may exist for the company and, under a suffixed key, for the user;
 * Configurar decides which one wins, separately for the server, the login and the sender. When the
 * company's password is needed but not stored, it is asked of a source function registered by
 * other code. The declaration table gives each key its default, scope and secrecy.
 */
#include "core/EmailSettings.h"

#include "core/SeamRegistry.h"

namespace {

const QString kHost = QStringLiteral("SMTP_HOST");
const QString kPorta = QStringLiteral("SMTP_PORTA");
const QString kAut = QStringLiteral("SMTP_AUT");
const QString kUsuario = QStringLiteral("SMTP_USUARIO");
const QString kSenha = QStringLiteral("SMTP_SENHA");
const QString kSsl = QStringLiteral("SMTP_SSL");
const QString kRemetente = QStringLiteral("SMTP_REMETENTE");
const QString kRemetenteNome = QStringLiteral("SMTP_REMETENTE_NOME");
const QString kPermitirSemSsl = QStringLiteral("SMTP_PERMITIR_LOGIN_SEM_SSL");
const QString kCaArquivo = QStringLiteral("SMTP_CA_ARQUIVO");

QString text(const TSettingsSource &settings, const QString &key)
{
    return settings(key).toString().trimmed();
}

// Settings arrive as the stored text ("True", "1", "S") or as a typed value.
bool flag(const TSettingsSource &settings, const QString &key)
{
    const QVariant value = settings(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString s = value.toString().trimmed().toLower();
    // Text outside these four forms counts as false, including empty text.
    return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("s")
           || s == QLatin1String("sim");
}

int port(const TSettingsSource &settings, const QString &key)
{
    bool ok = false;
    const int value = settings(key).toString().trimmed().toInt(&ok);
    // "465" gives 465; empty text, "abc", "0" and "70000" all give 587.
    return ok && value > 0 && value < 65536 ? value : 587;
}

} // namespace

static std::function<QString()> &fonteSenhaEmpresa()
{
    // Held inside a function so that it is constructed on first use, whatever the order in which
    // static objects are initialised.
    static std::function<QString()> fonte;
    return fonte;
}

// The session fills it after the login: the company's SMTP password comes from the server.
static const TSeamDeclaration seamFonteSenhaEmpresa(QStringLiteral("TEmailSettings::SetFonteSenhaEmpresa"),
                                                    [] { return bool(fonteSenhaEmpresa()); });

QString TSmtpConfig::url() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(tlsImplicito() ? QStringLiteral("smtps") : QStringLiteral("smtp"), host)
        .arg(porta);
}

void TEmailSettings::SetFonteSenhaEmpresa(std::function<QString()> fonte)
{
    fonteSenhaEmpresa() = std::move(fonte);
}

QString TEmailSettings::chaveUsuario(const QString &chave)
{
    // "SMTP_HOST" becomes "SMTP_HOST_USUARIO". Reads and declarations both build the name here, so
    // they cannot drift apart.
    return chave + QStringLiteral("_USUARIO");
}

// Reads the settings afresh at each call and keeps nothing between calls. A key with no value
// falls back or stays empty; a missing host is not an error here.
TSmtpConfig TEmailSettings::Configurar(const TSettingsSource &settings)
{
    const auto user = [](const QString &key) { return chaveUsuario(key); };
    TSmtpConfig config;
    config.host = text(settings, user(kHost));
    // The TLS choice follows whose host is used; port and login flag are replaced below when
    // the user has no host of their own.
    config.ssl = flag(settings, config.host.isEmpty() ? kSsl : user(kSsl));
    config.porta = port(settings, user(kPorta));
    config.autenticar = flag(settings, user(kAut));
    if (config.host.isEmpty()) {
        // Host, port and login flag are replaced together, so the company's server is not called
        // with a port the user had set for another one.
        config.host = text(settings, kHost);
        config.porta = port(settings, kPorta);
        config.autenticar = flag(settings, kAut);
    }
    // A user's own login overrides the company's even when the server is the company's.
    const QString userLogin = text(settings, user(kUsuario));
    // Login and password are taken as a pair from one side. A user login with an empty password
    // stays that way: the company's password is not put in its place.
    if (!userLogin.isEmpty()) {
        config.usuario = userLogin;
        // Passwords are not trimmed, unlike the other texts, since a blank can be part of one.
        config.senha = settings(user(kSenha)).toString();
    } else {
        config.usuario = text(settings, kUsuario);
        config.senha = settings(kSenha).toString();
        // The source is asked only when the password is missing and would be used: authentication
        // is on, a company login exists and a source has been set.
        if (config.senha.isEmpty() && config.autenticar && !config.usuario.isEmpty() && fonteSenhaEmpresa())
            config.senha = fonteSenhaEmpresa()();
    }
    // The login stands in for a missing sender address.
    for (const QString &key : {user(kRemetente), user(kUsuario), kRemetente, kUsuario}) {
        config.remetente = text(settings, key);
        if (!config.remetente.isEmpty())
            break;
    }
    config.remetenteNome = text(settings, user(kRemetenteNome));
    if (config.remetenteNome.isEmpty())
        config.remetenteNome = text(settings, kRemetenteNome);
    // Read from the company's key only, like the CA file below; a user has no setting that
    // overrides either.
    config.permitirLoginSemSsl = flag(settings, kPermitirSemSsl);
    config.caArquivo = text(settings, kCaArquivo);
    return config;
}

const QList<TSettingDeclaration> &TEmailSettings::declaracoes()
{
    using S = TSettingScope;
    // Built once, on the first call, and returned by reference afterwards. The two helpers differ
    // in key suffix and scope only.
    static const QList<TSettingDeclaration> table = [] {
        const auto company = [](const QString &key, const QVariant &def, bool secret = false) {
            return TSettingDeclaration{key, def, TSettingStorage::Remote, S::Company, secret};
        };
        const auto perUser = [](const QString &key, const QVariant &def, bool secret = false) {
            return TSettingDeclaration{chaveUsuario(key), def, TSettingStorage::Remote, S::UserCompany, secret};
        };
        QList<TSettingDeclaration> list = {
            company(kHost, QString()),
            company(kPorta, 587),
            company(kAut, false),
            company(kUsuario, QString()),
            // The password is a secret: enciphered at rest, sent only to an entitled session.
            company(kSenha, QString(), true),
            company(kSsl, false),
            company(kRemetente, QString()),
            company(kRemetenteNome, QString()),
            company(kPermitirSemSsl, false),
            company(kCaArquivo, QString()),
            perUser(kHost, QString()),
            perUser(kPorta, 587),
            perUser(kAut, false),
            perUser(kUsuario, QString()),
            perUser(kSenha, QString(), true),
            perUser(kRemetente, QString()),
            perUser(kRemetenteNome, QString()),
        };
        // The user's TLS flag belongs to the company set of the user, not to each user alone.
        list.append(TSettingDeclaration{chaveUsuario(kSsl), false, TSettingStorage::Remote, S::Company, false});
        list.append(TSettingDeclaration{QStringLiteral("AssinaturaEmail"), QString(), TSettingStorage::Remote,
                                        S::UserCompany, false});
        list.append(
            TSettingDeclaration{ChaveRelatorioErro, QString(), TSettingStorage::Remote, S::Installation, false});
        return list;
    }();
    return table;
}
