#pragma once

// The OpenWeather current-weather service: the temperature at a city's coordinates, and the
// look-up of a city's coordinates by its name. The service's address and its API key are
// settings of the installation ("OpenWeatherURL", "OpenWeatherAPIKey", the key a secret); the
// key never reaches the log nor a message: every URL shown is written with "appid=***".
//
//   int t = TOpenWeather::ConsultarTemperatura("lat=-22.90;lon=-47.06");   // 23, or -99
//   QString c = TOpenWeather::CoordenadasDaCidade("Campinas");             // "lat=-22.91;lon=-47.06"

#include "core/SettingDeclaration.h"

#include <QString>

#include <memory>

// The web access of the service: each takes the whole URL and answers the body.
class IOpenWeather
{
public:
    virtual ~IOpenWeather() = default;
    virtual QString ConsultarCidade(const QString &url) = 0;
    virtual QString ConsultarTemperatura(const QString &url) = 0;
};

// The program's web access, through TInternetUtils::ObterConteudoURL.
class TServidor : public IOpenWeather
{
public:
    QString ConsultarCidade(const QString &url) override;
    QString ConsultarTemperatura(const QString &url) override;
};

namespace TOpenWeather {

inline const QString ChaveURL = QStringLiteral("OpenWeatherURL");
inline const QString ChaveAPIKey = QStringLiteral("OpenWeatherAPIKey");
inline const QString URLPadrao = QStringLiteral("https://api.openweathermap.org/data/2.5/");

// The temperature (truncated toward zero) for a coordinates text of two query items separated by
// ";"; -99 when the answer has no "main". Raises EValidationError when the text is blank, and
// EExpectedError "Verifique a conexão com o OpenWeather [url] - classe: mensagem" when the
// service cannot be read.
int ConsultarTemperatura(const QString &coordenadas);
// The temperature of a current-weather answer: "temp" of "main" truncated toward zero, -99
// when there is no "main"; raises EExpectedError for anything that is not such an answer.
int LerResposta(const QString &corpo);
// The URL of the city search for a name (not fetched); EValidationError for a blank name.
QString ConsultarCidade(const QString &nome);
// The city search fetched: the coordinates text of the first city found, in the form the
// setting "URLTemperatura" takes ("lat=...;lon=..."). Raises EValidationError when the
// service finds no such city, EExpectedError when it cannot be read.
QString CoordenadasDaCidade(const QString &nome);

// The settings read (the program's: the parameter manager) and the web access (the program's:
// TServidor); tests hand over their own. Both give back the previous one.
TSettingsSource SetConfiguracao(TSettingsSource source);
std::shared_ptr<IOpenWeather> SetServidor(std::shared_ptr<IOpenWeather> servidor);

// The two installation settings, registered with the announcer module.
const QList<TSettingDeclaration> &Declaracoes();

} // namespace TOpenWeather
