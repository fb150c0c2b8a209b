#pragma once

// The three temperature sources: a Teracom monitor's XML status page ("Temperature1" of
// "Monitor", in Celsius), a Sensatronics monitor's text page (the value between the first two
// "|", in Fahrenheit) and the OpenWeather service for the coordinates in the address. Each reads
// once and gives -99 on any failure, which it logs. The IDs are the ones stored in the company's
// "TemperaturaProvider" (Teracom's ends with two closing braces, as stations have it stored).
//
//   TTemperaturaSensatronics("http://10.0.0.9/temp").Temperatura();   // 22 for 72.9 °F

#include "TemperaturaProvider.h"

namespace ProvedoresTemperatura {
inline const QString IdTeracom = QStringLiteral("{BA04DAE5-6170-4AC0-9631-F55C26A26C71}}");
inline const QString IdSensatronics = QStringLiteral("{6BA7CEAA-4E1D-40AB-9D64-8EB33EBF8529}");
inline const QString IdOpenWeather = QStringLiteral("{79F96BC3-29D6-4EE1-8F32-C78008D262DB}");
} // namespace ProvedoresTemperatura

class TTemperaturaTeracom : public TTemperaturaProvider
{
public:
    using TTemperaturaProvider::TTemperaturaProvider;
    int Temperatura() override;
    // The whole degrees of "Temperature1" in a status document; raises on anything else.
    static int LerDocumento(const QString &xml);
};

class TTemperaturaSensatronics : public TTemperaturaProvider
{
public:
    using TTemperaturaProvider::TTemperaturaProvider;
    int Temperatura() override;
    // The page's value in Celsius; raises when it holds none.
    static int LerPagina(const QString &pagina);
};

class TTemperaturaOpenWeather : public TTemperaturaProvider
{
public:
    using TTemperaturaProvider::TTemperaturaProvider;
    int Temperatura() override;
};

// Registers the three, in the order the settings dialog lists them; `pesquisaCidade` is
// OpenWeather's city search (the dialog's "Consultar Cidade").
void RegistrarProvedoresTemperatura(std::function<QString()> pesquisaCidade);
