// libFuzzer target of the plain text broadcast-log reader: any bytes either give records or are
// refused with EValidationError naming the line; nothing else may happen. Build with clang:
// cmake -DORBENTA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++

#include "integracao/ImportaIrradiacao.h"

#include "base/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const auto registros = TImportaIrradiacaoTexto::Ler(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz.log"));
        for (const auto &[arquivo, quando] : registros)
            if (arquivo.isEmpty() || !quando.date().isValid() || !quando.time().isValid())
                __builtin_trap();
    } catch (const EValidationError &) {
    }
    return 0;
}
