/*
 * Reads the temperature from three kinds of source and registers them. Each Temperatura override
 * fetches its text or value and passes the work to lerOuNenhuma, which turns an exception into a
 * log entry and the "no value" number. The parsers LerDocumento and LerPagina therefore simply
 * raise on bad input, and can be called without a network.
 */
#include "TemperaturaProviders.h"

#include "OpenWeather.h"

#include "core/InternetUtils.h"
#include "core/Logging.h"

#include "base/Exceptions.h"

#include <QXmlStreamReader>

#include <type_traits>

namespace {

// The whole part of a decimal text written with "." ("23.5" gives 23, "-1.5" gives -1); a text
// that is no number (a comma as separator among them) raises.
int parteInteira(const QString &texto)
{
    // Cuts at the point before converting, so the fraction is dropped and not rounded: "23.9"
    // gives 23. "23,5" has no point, goes whole to toInt and raises, as does ".5", whose whole
    // part is empty.
    const qsizetype ponto = texto.indexOf(u'.');
    const QString inteiro = (ponto < 0 ? texto : texto.left(ponto)).trimmed();
    bool ok = false;
    const int valor = inteiro.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(inteiro));
    return valor;
}

// Runs the reading and maps failures to TemperaturaNenhuma. EError is logged as it is; other
// standard exceptions are wrapped in one first, because the log call takes an EError.
template <class F> int lerOuNenhuma(const QString &metodo, F &&ler)
{
    try {
        return ler();
    } catch (const EError &e) {
        TLog::Instance().LogException(metodo, e);
    } catch (const std::exception &e) {
        TLog::Instance().LogException(metodo, EError(QString::fromLocal8Bit(e.what())));
    }
    return TemperaturaNenhuma;
}

} // namespace

int TTemperaturaTeracom::LerDocumento(const QString &xml)
{
    // Qt's stream reader resolves no external entity and loads no DTD.
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != u"Monitor")
        throw EExpectedError(QStringLiteral("Documento do monitor sem o elemento \"Monitor\"."));
    while (r.readNextStartElement()) {
        if (r.name() == u"Temperature1")
            return parteInteira(r.readElementText());
        // Skipping the whole element keeps the loop on direct children of "Monitor"; a
        // "Temperature1" nested deeper is not taken.
        r.skipCurrentElement();
    }
    // The loop ends both at the closing tag and at broken XML, so the error state tells the two
    // apart.
    if (r.hasError())
        throw EExpectedError(QStringLiteral("Documento do monitor inválido: %1").arg(r.errorString()));
    throw EExpectedError(QStringLiteral("Documento do monitor sem o elemento \"Temperature1\"."));
}

int TTemperaturaTeracom::Temperatura()
{
    TLogMethod trace(QStringLiteral("TTemperaturaTeracom"), QStringLiteral("Temperatura"));
    return lerOuNenhuma(QStringLiteral("TTemperaturaTeracom.Temperatura"),
                        [this] { return LerDocumento(TInternetUtils::ObterConteudoURL(FURL)); });
}

int TTemperaturaSensatronics::LerPagina(const QString &pagina)
{
    // For "T|72.9|F" the bars are at 1 and 6, the value is "72.9", its whole part 72, and the
    // result 22. With fewer than two bars the value is empty and parteInteira raises.
    const qsizetype inicio = pagina.indexOf(u'|');
    const qsizetype fim = inicio < 0 ? -1 : pagina.indexOf(u'|', inicio + 1);
    const QString valor = fim < 0 ? QString() : pagina.mid(inicio + 1, fim - inicio - 1);
    return FahrenheitParaCelsius(parteInteira(valor));
}

int TTemperaturaSensatronics::Temperatura()
{
    TLogMethod trace(QStringLiteral("TTemperaturaSensatronics"), QStringLiteral("Temperatura"));
    return lerOuNenhuma(QStringLiteral("TTemperaturaSensatronics.Temperatura"), [this] {
        const QString pagina = TInternetUtils::ObterConteudoURL(FURL);
        // An empty page gives no value directly, without an exception.
        return pagina.isEmpty() ? TemperaturaNenhuma : LerPagina(pagina);
    });
}

int TTemperaturaOpenWeather::Temperatura()
{
    TLogMethod trace(QStringLiteral("TTemperaturaOpenWeather"), QStringLiteral("Temperatura"));
    return lerOuNenhuma(QStringLiteral("TTemperaturaOpenWeather.Temperatura"),
                        [this] { return TOpenWeather::ConsultarTemperatura(FURL); });
}

void RegistrarProvedoresTemperatura(std::function<QString()> pesquisaCidade)
{
    using namespace ProvedoresTemperatura;
    TTemperaturaManager &m = TTemperaturaManager::Instance();
    // Makes an entry from a type alone: std::type_identity carries the type without building a
    // provider, and the inner function creates one per call with the address given. The city
    // search is off until set.
    const auto classe = [](auto tipo) {
        using T = typename decltype(tipo)::type;
        return TClasseProvider{[](const QString &url) { return std::make_unique<T>(url); }, false, {}};
    };
    m.RegistrarProvider(classe(std::type_identity<TTemperaturaTeracom>{}), IdTeracom, QStringLiteral("Teracom"));
    m.RegistrarProvider(classe(std::type_identity<TTemperaturaSensatronics>{}), IdSensatronics,
                        QStringLiteral("Sensatronics"));
    TClasseProvider openWeather = classe(std::type_identity<TTemperaturaOpenWeather>{});
    openWeather.PesquisarCidade = true;
    openWeather.OnPesquisaCidade = std::move(pesquisaCidade);
    m.RegistrarProvider(std::move(openWeather), IdOpenWeather, QStringLiteral("OpenWeather"));
}
