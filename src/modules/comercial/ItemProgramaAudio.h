#pragma once

// The player and the measure of a program item's audio file, in one place so the audio layer
// can take them over. Until it does, a checked file opens with the desktop's handler for that
// one file (never a shell command line) and no duration is known.
//
//   ItemProgramaAudio::Reproduzir(TItemProgramaArquivoRegras::ArquivoReproduzivel(pasta, arquivo));

#include <QString>

#include <cstdint>
#include <functional>

namespace ItemProgramaAudio {

// Plays a file already checked; raises EValidationError when it cannot.
void Reproduzir(const QString &arquivoVerificado);
// The file's duration in frames of the frame clock; 0 when it cannot be measured.
std::int64_t DuracaoEmFrames(const QString &arquivo);

// The player, replaced by tests; returns the previous one.
using TReprodutor = std::function<void(const QString &arquivoVerificado)>;
TReprodutor SetReprodutor(TReprodutor reprodutor);

} // namespace ItemProgramaAudio
