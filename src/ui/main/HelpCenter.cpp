/*
 * Checks whether the help centre can be used, builds its addresses and opens them, and names the
 * user's browser data folder. Both public address builders go through one helper and differ only
 * in whether a token is handed to it. Opening an address and probing the network run through
 * replaceable functions kept in function-local statics; each setter returns the function it
 * replaced, so a caller can put it back.
 */
#include "HelpCenter.h"

#include "base/Exceptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

// Returns a reference so that SetAbrirUrl can assign over the stored function; the default is set
// up on first use.
THelpCenter::TAbrirUrl &abridor()
{
    static THelpCenter::TAbrirUrl f = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return f;
}

// An interface that is up, running and not the loopback counts as a connection; the original
// asked the operating system the same question.
THelpCenter::TTemConexao &sonda()
{
    static THelpCenter::TTemConexao f = [] {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &i : interfaces) {
            const auto flags = i.flags();
            if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
                && !flags.testFlag(QNetworkInterface::IsLoopBack))
                return true;
        }
        return false;
    };
    return f;
}

} // namespace

bool THelpCenter::Validar(const TSettingsSource &settings)
{
    const QUrl base(settings(QStringLiteral("PalistoAPIURL")).toString().trimmed());
    const bool enderecoValido = base.isValid()
                                && (base.scheme() == QLatin1String("https") || base.scheme() == QLatin1String("http"))
                                && !base.host().isEmpty();
    const bool token = !settings(QStringLiteral("PalistoAPIKey")).toString().trimmed().isEmpty();
    // The probe stands last, so the interfaces are listed only when both settings are good.
    return enderecoValido && token && sonda()();
}

namespace {

QUrl helpCenterEndereco(const QString &baseAddress, const std::optional<QString> &token,
                        const THelpCenterUsuario &usuario)
{
    QUrl url(baseAddress.trimmed());
    QString path = url.path();
    // Keeps the join to one slash: a base path "/api//" becomes "/api" and then
    // "/api/help_center/user_session", while "/" shrinks to an empty path first.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/help_center/user_session"));
    // Every value fully encoded: "&", "=", "+", "#" and blanks in a name cannot change the query
    // (a blank becomes "%20").
    const auto par = [](const char *nome, const QString &v) {
        return QString::fromLatin1(nome) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(v));
    };
    QStringList itens;
    // Presence decides, not content: an empty token still writes "access_token=", and only nullopt
    // leaves the item out.
    if (token)
        itens << par("access_token", *token);
    itens << par("user_email", usuario.email) << par("user_name", usuario.nomeCompleto)
          << par("station_id", usuario.estacaoId);
    // The string is already encoded, so it is parsed strictly, without repairs; a name "A&B"
    // stands in it as "A%26B".
    url.setQuery(itens.join(u'&'), QUrl::StrictMode);
    return url;
}

} // namespace

QUrl THelpCenter::URL(const QString &baseAddress, const THelpCenterUsuario &usuario)
{
    return helpCenterEndereco(baseAddress, std::nullopt, usuario);
}

QUrl THelpCenter::URLSessao(const QString &baseAddress, const QString &accessToken, const THelpCenterUsuario &usuario)
{
    return helpCenterEndereco(baseAddress, accessToken.trimmed(), usuario);
}

QString THelpCenter::PastaArquivosUsuario(const QString &appDataFolder, const QString &empresaId,
                                          const QString &usuarioId)
{
    // The ids are braced GUIDs; anything else in them is kept out of the path.
    const auto limpo = [](QString s) {
        // Dots and slashes go too, so an id cannot add or climb a folder level: "../{ab-1}"
        // becomes "{ab-1}".
        s.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9{}_-]")));
        return s;
    };
    QString pasta = appDataFolder;
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta + QStringLiteral("Browser/") + limpo(empresaId) + u'/' + limpo(usuarioId) + u'/';
}

void THelpCenter::Abrir(const QUrl &url)
{
    // With the default opener, true means the desktop accepted the request, not that the page
    // loaded.
    if (!abridor()(url))
        throw EValidationError(QStringLiteral("Não foi possível abrir o Help Center."));
}

THelpCenter::TAbrirUrl THelpCenter::SetAbrirUrl(TAbrirUrl abrir)
{
    // Copied before the assignment below overwrites it. The new function must not be empty, since
    // Abrir calls it without a check.
    TAbrirUrl anterior = abridor();
    abridor() = std::move(abrir);
    return anterior;
}

THelpCenter::TTemConexao THelpCenter::SetTemConexao(TTemConexao probe)
{
    TTemConexao anterior = sonda();
    sonda() = std::move(probe);
    return anterior;
}
