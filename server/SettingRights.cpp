/*
 * Decides whether a session may write a setting or read a secret one. Sets of setting names map
 * each name to the right that guards it; mayWriteShared() looks that right up for the user and
 * company, and both the write check and the secret check build on it. checkWrite() returns quietly
 * when the write is allowed and otherwise ends in denySetting(), which logs the reason and raises
 * the refusal. Names are compared in upper case throughout, so the spelling's case never matters.
 */
#include "SettingRights.h"

#include "LogText.h"
#include "Providers.h"
#include "ServerFaults.h"
#include "Sessions.h"
#include "UserStore.h"

#include <QLoggingCategory>
#include <QHash>
#include <QSet>

Q_LOGGING_CATEGORY(lcSettingRights, "orbenta.server.settings")

namespace {

// The kRight values are the right numbers handed to TUserStore::hasRight(). None may be 0, which
// guardingRight() returns to mean that no right suffices.
constexpr int kRightMusical = 1;
constexpr int kRightComercial = 2;
constexpr int kRightJornalismo = 4;
constexpr int kRightLocutor = 5;
// Compared with the session's module, not with a right; that it equals kRightLocutor does not make
// the two interchangeable.
constexpr int kModuleLocutor = 5;
constexpr int kRightAdmin = 8;
constexpr int kRightOuvintesConfiguracao = 52;

// Stores the names in upper case, so a lookup must convert its key with toUpper() too or
// mixed-case names are missed. The names are read as Latin-1: keep them ASCII.
QSet<QString> upperSet(std::initializer_list<const char *> names)
{
    QSet<QString> set;
    for (const char *n : names)
        set.insert(QString::fromLatin1(n).toUpper());
    return set;
}

// The settings each module's configuration dialog edits.
const QSet<QString> &musicalSettings()
{
    // Built once, on the first call, which C++ makes thread-safe, and only read afterwards; the
    // other sets work the same way. Adding a name here moves it from the administration's right to
    // the musical one.
    static const QSet<QString> s = upperSet({"COR_MUSICA_GRAVADA",
                                             "COR_MUSICA_PROGRAMAVEL",
                                             "PrefixoArquivoLocucao",
                                             "InicioLista",
                                             "FimLista",
                                             "TIPO_CHOQUE_MUSICAL",
                                             "MUSICAL_INT_MUSICA",
                                             "MUSICAL_INT_INTERPRETE",
                                             "CHOQUEHORADIAANT",
                                             "EVITAR_CHOQUE_FEMININO",
                                             "MUSICAL_INT_MUSICA_LISTA",
                                             "MUSICAL_INT_INTERP_LISTA",
                                             "ModeloMusicalDomingo",
                                             "ModeloMusicalSegunda",
                                             "ModeloMusicalTerca",
                                             "ModeloMusicalQuarta",
                                             "ModeloMusicalQuinta",
                                             "ModeloMusicalSexta",
                                             "ModeloMusicalSabado",
                                             "CADASTRO_MUSICA_OUVINTES",
                                             "MusicasSeparadasOuvintes",
                                             "MusicaGravadaPedidoMusical",
                                             "ECAD_CODIGO_EMISSORA"});
    return s;
}

// The commercial configuration's rows and what the commercial screens keep as company settings
// (the weekdays' break lists, the vignette rebuild's options, the proof's signer).
const QSet<QString> &comercialSettings()
{
    static const QSet<QString> s = upperSet({"Comprovante_ImprimirLogo",
                                             "Comprovante_AlturaCabecalho",
                                             "Comprovante_MargemEsquerdaCab",
                                             "Comprovante_SolicitarPraca",
                                             "ChoqueComercialEspacoLocutor",
                                             "LayoutEtiqueta",
                                             "BREAKS_DOM",
                                             "BREAKS_SEG",
                                             "BREAKS_TER",
                                             "BREAKS_QUA",
                                             "BREAKS_QUI",
                                             "BREAKS_SEX",
                                             "BREAKS_SAB",
                                             "INS_VIN_ABRE",
                                             "INS_VIN_INTRA",
                                             "INS_VIN_FECHA",
                                             "IGNORAR_VIN_TEMPO",
                                             "InserirVinhetaBreakVazio",
                                             "INTERVALO_VIN",
                                             "Comprovante_Responsavel"});
    return s;
}

// The caption a screen shows for a setting, for the refusal; empty when none is known.
QString settingCaption(const QString &name)
{
    // The lambda fills the table once, on first use. Captions are read as UTF-8 because they carry
    // accents, while the setting names are plain ASCII.
    static const QHash<QString, QString> captions = [] {
        QHash<QString, QString> h;
        const auto add = [&h](const char *setting, const char *caption) {
            h.insert(QString::fromLatin1(setting).toUpper(), QString::fromUtf8(caption));
        };
        add("BREAKS_DOM", "Listas de Breaks / Domingo");
        add("BREAKS_SEG", "Listas de Breaks / Segunda");
        add("BREAKS_TER", "Listas de Breaks / Terça");
        add("BREAKS_QUA", "Listas de Breaks / Quarta");
        add("BREAKS_QUI", "Listas de Breaks / Quinta");
        add("BREAKS_SEX", "Listas de Breaks / Sexta");
        add("BREAKS_SAB", "Listas de Breaks / Sábado");
        add("Comprovante_ImprimirLogo", "Comprovante / Previsão / Imprimir Logo");
        add("Comprovante_AlturaCabecalho", "Comprovante / Previsão / Altura Cabeçalho (mm)");
        add("Comprovante_MargemEsquerdaCab", "Comprovante / Previsão / Margem Esquerda Cabeçalho (mm)");
        add("Comprovante_SolicitarPraca", "Comprovante / Previsão / Praça");
        add("ChoqueComercialEspacoLocutor", "Choques / Espaço para mesmo locutor");
        add("INS_VIN_ABRE", "Vinhetas / Inserir vinhetas Abre Break");
        add("INS_VIN_INTRA", "Vinhetas / Inserir vinheta Intra-break");
        add("INS_VIN_FECHA", "Vinhetas / Inserir vinheta Fecha Break");
        add("IGNORAR_VIN_TEMPO", "Vinhetas / Inserir vinhetas mesmo que o tempo do break não seja suficiente");
        add("InserirVinhetaBreakVazio", "Vinhetas / Inserir vinhetas em breaks vazios");
        add("INTERVALO_VIN", "Vinhetas / Inserções entre vinhetas Intra-break");
        add("Comprovante_Responsavel", "Responsável pelo documento");
        return h;
    }();
    // A name without an entry, such as LayoutEtiqueta, yields an empty string, which denySetting()
    // tests for.
    return captions.value(name.toUpper());
}

const QSet<QString> &ouvintesSettings()
{
    static const QSet<QString> s =
        upperSet({"RetiradaPremios", "OuvinteComCampoRGObrigatorio", "ATEND_PROMO_MUSICA",
                  "OuvintesExibirCaixaMensagem", "OuvintesSortearBloqueados", "PermitirBloqueadosManual"});
    return s;
}

const QSet<QString> &jornalismoSettings()
{
    static const QSet<QString> s = upperSet({"FonteJornalismoNome", "FonteJornalismoTamanho"});
    return s;
}

// The announcer's temperature dialog: the company's source, address and folders, and the
// installation's weather-service key.
const QSet<QString> &locutorSettings()
{
    // OpenWeatherAPIKey is also a secret: maySeeSharedSecret() has a rule of its own for reading
    // it.
    static const QSet<QString> s =
        upperSet({"TemperaturaProvider", "URLTemperatura", "TemperaturaSalvarEm", "OpenWeatherAPIKey"});
    return s;
}

// The installation's own settings, which no dialog of a plain user edits.
const QSet<QString> &installationSettings()
{
    // A name listed here is writable only with full access, since guardingRight() answers 0 for
    // it.
    static const QSet<QString> s =
        upperSet({"EmailRelatorioErro", "IntercomID", "IntercomAppID", "IntercomAccessToken", "IntercomUnificadoAppID",
                  "IntercomUnificadoAccessToken", "IntercomAPIURL", "IntercomIPInfoURL"});
    return s;
}

// The attribute holds only as long as ServerFaults::deny() throws; if it returned, the behaviour
// would be undefined.
[[noreturn]] void denySetting(const TRowContext &ctx, const QString &name, const QString &why)
{
    // The reason goes to the log alone; the user's message names just the setting. The name and
    // user name pass through logSafe() first, as noquote() turns off Qt's own quoting and
    // escaping.
    qCWarning(lcSettingRights).noquote() << "setting" << logSafe(name) << "not written for"
                                         << logSafe(ctx.session.userName) << ":" << why;
    const QString caption = settingCaption(name);
    // BREAKS_DOM is refused as "Listas de Breaks / Domingo" (BREAKS_DOM); a setting without a
    // caption is refused by its bare name.
    ServerFaults::deny(caption.isEmpty()
                           ? QStringLiteral("Você não tem permissão para alterar o parâmetro %1.").arg(name)
                           : QStringLiteral("Você não tem permissão para alterar \"%1\" (%2).").arg(caption, name));
}

} // namespace

namespace SettingRights {

// Returns the right of the first set that holds the name: "breaks_dom" becomes BREAKS_DOM, is
// found among the commercial settings and gives 2. A name in no set falls to the administration's
// right, so a new setting stays restricted until it is listed. Keep the sets disjoint, or the
// order of the tests decides.
int guardingRight(const QString &name)
{
    const QString key = name.toUpper();
    if (installationSettings().contains(key))
        return 0;
    if (musicalSettings().contains(key))
        return kRightMusical;
    if (comercialSettings().contains(key))
        return kRightComercial;
    if (ouvintesSettings().contains(key))
        return kRightOuvintesConfiguracao;
    if (jornalismoSettings().contains(key))
        return kRightJornalismo;
    if (locutorSettings().contains(key))
        return kRightLocutor;
    return kRightAdmin;
}

bool mayWriteShared(const TRowContext &ctx, const QString &name, const QString &companyId)
{
    // Comes before the lookup of the right, so full access covers the installation's settings as
    // well.
    if (ctx.fullAccess)
        return true;
    const int right = guardingRight(name);
    if (right == 0)
        return false;
    TUserStore users(ctx.db);
    // The administration's general configuration also edits every module's settings.
    return users.hasRight(ctx.session.userId, companyId, right)
           || (right != kRightAdmin && users.hasRight(ctx.session.userId, companyId, kRightAdmin));
}

bool maySeeSharedSecret(const TRowContext &ctx, const QString &name, const QString &companyId)
{
    static const QSet<QString> everySession =
        upperSet({"PalistoAPIKey", "IntercomAccessToken", "IntercomUnificadoAccessToken",
                  // The on-air servers' logins: every music session's log import and audio player use them.
                  "Quorvel_Servidores",
                  // AudioVAULT's catalogue connection: every session's audio player looks files up with it.
                  "AV_AVAirMDB",
                  // InfoAudio's library logins: every session's audio player looks codes up with them.
                  "InfoAudioSenha", "InfoAudio9Banco"});
    // Whoever may write a setting may also see it. The set is tested first, which spares its names
    // the queries of mayWriteShared().
    if (everySession.contains(name.toUpper()) || mayWriteShared(ctx, name, companyId))
        return true;
    // The weather-service key: the announcer module reads the temperature with it.
    if (name.compare(QLatin1String("OpenWeatherAPIKey"), Qt::CaseInsensitive) == 0)
        return ctx.session.module == kModuleLocutor;
    // The company's invoice certificate password: the sessions that print (and so send) the
    // company's NFCom invoices sign with it.
    constexpr int kRightNotasFiscais = 81;
    // Without a company the answer is no, whatever rights the user holds. The name is compared
    // first, so other settings cost no query here.
    return name.compare(QLatin1String("NFCOM_CERTIFICADO_SENHA"), Qt::CaseInsensitive) == 0 && !companyId.isEmpty()
           && TUserStore(ctx.db).hasRight(ctx.session.userId, companyId, kRightNotasFiscais);
}

void checkWrite(const TRowContext &ctx, const QString &name, const QString &companyId, const QString &userId)
{
    // A row with a user id is personal: only its owner passes, and full access makes no
    // difference. Rows without one are shared, and mayWriteShared() decides for them, an empty
    // company id meaning the global row.
    if (!userId.isEmpty()) {
        if (userId != ctx.session.userId)
            denySetting(ctx, name, QStringLiteral("another user's row"));
    } else if (!mayWriteShared(ctx, name, companyId)) {
        denySetting(ctx, name,
                    companyId.isEmpty() ? QStringLiteral("a global row without the right")
                                        : QStringLiteral("a company row without the right"));
    }
}

} // namespace SettingRights
