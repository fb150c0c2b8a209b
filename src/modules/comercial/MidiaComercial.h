#pragma once

// The one check and the one player behind every commercial file that is played (materials,
// program items): after resolving ".." and links the file must be a regular file inside the
// register's folder (a folder that is only a prefix of the path does not count), with an
// extension the register plays; a relative name is taken inside that folder. Each register
// tells its refusals in its own words (TRegraReproducao). Playing is one replaceable function,
// by default the audio layer's system player (TMidia::AbrirNoPlayerDoSistema), which hands that
// one file to the desktop, never to a shell.
//
//   MidiaComercial::Reproduzir(MidiaComercial::ArquivoReproduzivel(regra, pasta, "spot01.mp3"));

#include <QString>

#include <functional>

namespace MidiaComercial {

struct TRegraReproducao
{
    bool (*extensaoPermitida)(const QString &nome) = nullptr;
    // The refusal texts, with the folder as configured and the file as the caller named it.
    std::function<QString(const QString &pasta, const QString &arquivo)> pastaInvalida;
    std::function<QString(const QString &arquivo)> foraDaPasta;
    std::function<QString(const QString &arquivo)> naoRegular;
    std::function<QString(const QString &arquivo)> extensaoRecusada;
};

// The resolved path of a file that may be played; raises EValidationError with the rule's text
// ("Arquivo de mídia não encontrado." when there is no such file).
QString ArquivoReproduzivel(const TRegraReproducao &regra, const QString &pastaPermitida, const QString &arquivo);

// Plays a checked file; raises EValidationError when it cannot.
void Reproduzir(const QString &arquivoVerificado);
using TReprodutor = std::function<void(const QString &arquivoVerificado)>;
// Replaces the player (tests, an in-process player); returns the previous one.
TReprodutor SetReprodutor(TReprodutor reprodutor);

} // namespace MidiaComercial
