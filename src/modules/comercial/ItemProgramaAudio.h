#pragma once

// The player of a program item's audio file, in one place so the audio layer can take it over.
// Until it does, a checked file opens with the desktop's handler for that one file (never a
// shell command line).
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
