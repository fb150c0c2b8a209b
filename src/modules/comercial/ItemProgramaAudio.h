#pragma once

// The player of a program item's audio file: the system's player of the audio layer, which
// hands that one checked file to the desktop (never a shell command line). In one place, so a
// screen may play in-process instead.
//
//   ItemProgramaAudio::Reproduzir(TItemProgramaArquivoRegras::ArquivoReproduzivel(pasta, arquivo));

#include <QString>

#include <functional>

namespace ItemProgramaAudio {

// Plays a file already checked; raises EValidationError when it cannot.
void Reproduzir(const QString &arquivoVerificado);

// The player, replaced by tests; returns the previous one.
using TReprodutor = std::function<void(const QString &arquivoVerificado)>;
TReprodutor SetReprodutor(TReprodutor reprodutor);

} // namespace ItemProgramaAudio
