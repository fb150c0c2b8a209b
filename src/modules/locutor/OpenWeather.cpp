/*
 * Reads the current weather over the web and turns the JSON answers into a whole temperature or a
 * "lat=...;lon=..." text. Both look-ups take the same path: check the argument, get the settings
 * and the web access from lerConfig, build the URL with montar, then fetch and parse inside
 * consultar, which logs a failure and rewords it. The settings source and the web access are
 * replaceable statics behind one mutex, and a request works on its own copies of them. Text that
 * may hold the key goes through semChave before it is logged here or put in consultar's message.
 */
#include "OpenWeather.h"

#include "TemperaturaProvider.h"

#include "core/InternetUtils.h"
#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QUrl>

#include <cmath>
#include <utility>

namespace {

// Guards the two statics returned by configuracao() and servidor(); take it before touching either
// reference.
QMutex g_mutexOpenWeather;

TSettingsSource &configuracao()
{
    static TSettingsSource source = [](const QString &key) { return GetParamManager().GetParamValue(key); };
    return source;
}

std::shared_ptr<IOpenWeather> &servidor()
{
    static std::shared_ptr<IOpenWeather> s = std::make_shared<TServidor>();
    return s;
}

struct TConfig
{
    QString base;
    QString chave;
    std::shared_ptr<IOpenWeather> servidor;
};

// Gathers what one request needs, or raises EExpectedError when the address or the key cannot be
// used, so montar may rely on both. The lock covers only the copying: the settings source is
// called after it is released, so a slow read does not hold up SetConfiguracao or SetServidor.
TConfig lerConfig()
{
    TSettingsSource source;
    TConfig c;
    {
        QMutexLocker lock(&g_mutexOpenWeather);
        source = configuracao();
        c.servidor = servidor();
    }
    c.base = source(TOpenWeather::ChaveURL).toString().trimmed();
    if (c.base.isEmpty())
        c.base = TOpenWeather::URLPadrao;
    // montar appends "weather?..." directly to the base, so ".../data/2.5" has to become
    // ".../data/2.5/" first.
    if (!c.base.endsWith(u'/'))
        c.base += u'/';
    c.chave = source(TOpenWeather::ChaveAPIKey).toString().trimmed();
    // The key travels in the query: never over a plain connection, but to this machine.
    const QUrl url(c.base);
    // QUrl::host() gives an IPv6 address without its brackets, hence the bare "::1".
    const bool local = url.host() == u"127.0.0.1" || url.host() == u"localhost" || url.host() == u"::1";
    if (url.scheme() != u"https" && !(url.scheme() == u"http" && local))
        throw EExpectedError(QStringLiteral("O endereço do OpenWeather deve ser seguro (https): %1").arg(c.base));
    if (c.chave.isEmpty())
        throw EExpectedError(QStringLiteral("A chave da API do OpenWeather não foi configurada."));
    return c;
}

// A text with the key taken out, for the log and for messages.
QString semChave(QString texto, const QString &chave)
{
    // Replacing an empty text would insert the mask between all the characters, so an empty key
    // leaves the text as it is.
    if (chave.isEmpty())
        return texto;
    // The encoded form goes first because that is how the key stands in the URL: a key "a+b"
    // travels as "a%2Bb", which a search for the plain key would miss. The plain form is then
    // masked for bodies and messages.
    texto.replace(QString::fromLatin1(QUrl::toPercentEncoding(chave)), TLogRedactor::Mask);
    return texto.replace(chave, TLogRedactor::Mask);
}

QString montar(const TConfig &c, const QString &consulta)
{
    // The key as one query value, whatever was typed into the setting.
    return c.base + consulta + QStringLiteral("&appid=") + QString::fromLatin1(QUrl::toPercentEncoding(c.chave));
}

QJsonObject objeto(const QString &corpo)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(corpo.toUtf8(), &erro);
    // A JSON array parses without an error, so the object check is needed besides the error code.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw EExpectedError(QStringLiteral("Resposta inválida do OpenWeather: %1").arg(erro.errorString()));
    return doc.object();
}

double numero(const QJsonObject &o, const char *membro)
{
    const QJsonValue v = o.value(QLatin1String(membro));
    if (!v.isDouble())
        throw EExpectedError(QStringLiteral("Resposta do OpenWeather sem \"%1\".").arg(QLatin1String(membro)));
    return v.toDouble();
}

// Runs a request and its reading; a failure is logged and raised again with the URL (key left
// out), the error's class and its message.
template <class F> auto consultar(const QString &url, const QString &chave, F &&f) -> decltype(f())
{
    // A validation error, such as a city that was not found, is the user's to correct and passes
    // through unchanged. Other EError failures become the "Verifique a conexão" message, with the
    // key masked in the URL and in the inner message alike.
    try {
        return f();
    } catch (const EValidationError &) {
        throw;
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("OpenWeather"), e);
        throw EExpectedError(QStringLiteral("Verifique a conexão com o OpenWeather [%1] - %2: %3")
                                 .arg(semChave(url, chave), e.className(), semChave(e.message(), chave)));
    }
}

} // namespace

QString TServidor::ConsultarCidade(const QString &url)
{
    return TInternetUtils::ObterConteudoURL(url);
}

QString TServidor::ConsultarTemperatura(const QString &url)
{
    return TInternetUtils::ObterConteudoURL(url);
}

int TOpenWeather::ConsultarTemperatura(const QString &coordenadas)
{
    if (coordenadas.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Coordenadas da Cidade não foram informadas. Não é possível consultar a "
                                              "temperatura no site OpenWeather"));
    // Splits at the first ";": "lat=-22.90;lon=-47.06" gives "lat=-22.90" and "lon=-47.06".
    // Without a ";" the whole text is the first item and the second stays empty.
    const qsizetype sep = coordenadas.indexOf(u';');
    const QString primeiro = (sep < 0 ? coordenadas : coordenadas.left(sep)).trimmed();
    const QString segundo = sep < 0 ? QString() : coordenadas.mid(sep + 1).trimmed();
    const TConfig c = lerConfig();
    // The two items go in as they are: they are whole query items (lat=..., lon=...).
    const QString url = montar(c, QStringLiteral("weather?lang=pt_br&units=metric&%1&%2").arg(primeiro, segundo));
    // The parsing runs inside consultar too, so an unreadable answer is logged and reworded just
    // like a failed connection.
    return consultar(url, c.chave, [&] {
        TLog::Instance().LogDebug(QStringLiteral("OpenWeather: ") + semChave(url, c.chave));
        const QString corpo = c.servidor->ConsultarTemperatura(url);
        TLog::Instance().LogDebug(QStringLiteral("OpenWeather: ") + semChave(corpo, c.chave));
        return LerResposta(corpo);
    });
}

int TOpenWeather::LerResposta(const QString &corpo)
{
    const QJsonObject o = objeto(corpo);
    // An answer without "main" is "no temperature", not an error. If "main" is there but is not an
    // object, toObject() gives an empty one and numero raises for "temp".
    if (!o.contains(QLatin1String("main")))
        return TemperaturaNenhuma;
    const double temp = numero(o.value(QLatin1String("main")).toObject(), "temp");
    // An int holds any temperature on Earth; a hostile answer gets no undefined conversion.
    if (!(std::abs(temp) < 1000))
        throw EExpectedError(QStringLiteral("Temperatura fora da faixa na resposta do OpenWeather."));
    // Truncated, not rounded: 23.9 gives 23, -5.7 gives -5 and -0.5 gives 0.
    return int(std::trunc(temp));
}

QString TOpenWeather::ConsultarCidade(const QString &nome)
{
    if (nome.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Nome da Cidade não informado. Não é possível consultar as coordenadas "
                                              "(lat e log) no site OpenWeather."));
    const TConfig c = lerConfig();
    // toPercentEncoding works on the UTF-8 bytes and returns plain ASCII: "São Paulo" becomes
    // "S%C3%A3o%20Paulo%2Cbrazil". Encoding keeps a "&" in the name from starting another query
    // item.
    const QString cidade = QString::fromLatin1(QUrl::toPercentEncoding(nome.trimmed() + QStringLiteral(",brazil")));
    const QString url = montar(c, QStringLiteral("weather?lang=pt_br&units=metric&q=") + cidade);
    TLog::Instance().LogDebug(QStringLiteral("OpenWeather: ") + semChave(url, c.chave));
    return url;
}

QString TOpenWeather::CoordenadasDaCidade(const QString &nome)
{
    // Called outside consultar, so a blank name or a bad setting raises its own message, without
    // the connection wording.
    const QString url = ConsultarCidade(nome);
    const TConfig c = lerConfig();
    return consultar(url, c.chave, [&] {
        const QString corpo = c.servidor->ConsultarCidade(url);
        TLog::Instance().LogDebug(QStringLiteral("OpenWeather: ") + semChave(corpo, c.chave));
        const QJsonObject o = objeto(corpo);
        if (!o.contains(QLatin1String("coord")))
            throw EValidationError(
                QStringLiteral("Cidade \"%1\" não encontrada no site OpenWeather.").arg(nome.trimmed()));
        const QJsonObject coord = o.value(QLatin1String("coord")).toObject();
        // QString::number writes a decimal point whatever the locale, as the query needs: -22.9056
        // becomes "-22.91".
        return QStringLiteral("lat=%1;lon=%2")
            .arg(QString::number(numero(coord, "lat"), 'f', 2), QString::number(numero(coord, "lon"), 'f', 2));
    });
}

TSettingsSource TOpenWeather::SetConfiguracao(TSettingsSource source)
{
    QMutexLocker lock(&g_mutexOpenWeather);
    // The previous source goes back to the caller, who can restore it later. A request that has
    // already copied its settings is not affected.
    return std::exchange(configuracao(), std::move(source));
}

std::shared_ptr<IOpenWeather> TOpenWeather::SetServidor(std::shared_ptr<IOpenWeather> s)
{
    QMutexLocker lock(&g_mutexOpenWeather);
    return std::exchange(servidor(), std::move(s));
}

const QList<TSettingDeclaration> &TOpenWeather::Declaracoes()
{
    // The address has a default and the key has none; lerConfig refuses to go on while the key is
    // blank.
    static const QList<TSettingDeclaration> lista = {
        {ChaveURL, URLPadrao, TSettingStorage::Remote, TSettingScope::Installation, false},
        {ChaveAPIKey, QString(), TSettingStorage::Remote, TSettingScope::Installation, true},
    };
    return lista;
}
