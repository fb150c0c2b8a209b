// libFuzzer target of the Enco DAD, Floripa SpotWare, Playbox, Playlist Digital and KL Áudio log
// readers: the first byte picks the reader, the rest is the log (for Enco DAD, its first six
// bytes also the name). Any bytes
// either give records with a file and a valid moment or are refused with EValidationError
// naming the file; nothing else may happen. Build with clang:
// cmake -DORBENTA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++

#include "integracao/encodad/EncoDADExportacao.h"
#include "integracao/floripa/FloripaSpotWareExportacao.h"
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
        switch (data[0] % 5) {
        case 1: {
            const QString nome = QString::fromLatin1(bytes.left(6)) + QStringLiteral(".PLY");
            const QDate dia = TEncoDADImportacaoCarregador::DataArquivo(nome);
            registros = TEncoDADImportacaoCarregador::Carregar(dia.isValid() ? dia : QDate(2025, 3, 15), bytes, nome);
            break;
        }
        case 2: registros = TPlayboxImportacao::Ler(bytes, QStringLiteral("fuzz.log")); break;
        case 3:
            registros = TPlaylistImportacaoCarregador(QDate(2026, 12, 17), data[0] & 8)
                            .Carregar(TArquivoTextoPlayout::Decodificar(bytes), QStringLiteral("fuzz.csv"));
            break;
        case 4: registros = TImportaIrradiacaoKLAudio::Ler(bytes, QStringLiteral("fuzz.xml")); break;
        default: {
            QStringList avisos;
            registros = TFloripaSpotWareImportaIrradiacao::Ler(bytes, QStringLiteral("fuzz.txt"), &avisos);
            break;
        }
        }
        for (const auto &[arquivo, quando] : registros)
            if (arquivo.isEmpty() || !quando.date().isValid() || !quando.time().isValid())
                __builtin_trap();
    } catch (const EValidationError &) {
    }
    return 0;
}
