// libFuzzer target of the temperature sources' readers (the Teracom monitor's XML page, the
// Sensatronics monitor's text page and the OpenWeather answer): any bytes either give a value or
// are refused with one of the system's errors; nothing else may happen. Build with clang:
// cmake -DORBENTA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++

#include "locutor/OpenWeather.h"
#include "locutor/TemperaturaProviders.h"

#include "base/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int (*ler)(const QString &) :
         {&TTemperaturaTeracom::LerDocumento, &TTemperaturaSensatronics::LerPagina, &TOpenWeather::LerResposta}) {
        try {
            ler(texto);
        } catch (const EError &) {
        }
    }
    return 0;
}
