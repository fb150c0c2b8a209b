// libFuzzer target of the bank return reader: any bytes either give records or are refused
// with ECNAB naming the file and, past the first line, the line; nothing else may happen.
// Build with clang: cmake -DORBENTA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++

#include "cobranca/Retorno.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        TRetorno retorno;
        retorno.LerConteudo(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                            QStringLiteral("fuzz.ret"));
        for (int i = 0; i < retorno.RegistrosCount(); ++i)
            if (retorno.GetRegistros(i).Linha < 2)
                __builtin_trap();
    } catch (const ECNAB &) {
    }
    return 0;
}
