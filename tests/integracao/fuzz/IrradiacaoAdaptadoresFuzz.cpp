// libFuzzer target of the Playbox, Playlist Digital and KL Áudio broadcast-log readers (the first
// byte picks the reader, the rest is the file): any bytes either give records with a file name
// and a valid moment, or are refused with EValidationError; nothing else may happen. Build with
// clang: cmake -DORBENTA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++

#include "integracao/klaudio/KLAudio.h"
#include "integracao/playbox/PlayboxExportacao.h"
#include "integracao/playlist/PlaylistExportacao.h"

#include "playout/ArquivoTextoPlayout.h"

#include "base/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    try {
        std::vector<std::pair<QString, TDateTime>> registros;
        switch (data[0] % 3) {
        case 0:
            registros = TPlayboxImportacao::Ler(bytes, QStringLiteral("fuzz.log"));
            break;
        case 1:
            registros = TPlaylistImportacaoCarregador(QDate(2026, 12, 17), data[0] & 4)
                            .Carregar(TArquivoTextoPlayout::Decodificar(bytes), QStringLiteral("fuzz.csv"));
            break;
        default:
            registros = TImportaIrradiacaoKLAudio::Ler(bytes, QStringLiteral("fuzz.xml"));
            break;
        }
        for (const auto &[arquivo, quando] : registros)
            if (!quando.date().isValid() || !quando.time().isValid())
                __builtin_trap();
    } catch (const EValidationError &) {
    }
    return 0;
}
