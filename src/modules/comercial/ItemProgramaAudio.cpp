/*
 * Hands a checked file to one replaceable player function, shared by the whole process and set to
 * the system's player until SetReprodutor changes it.
 */
#include "ItemProgramaAudio.h"

#include "audio/ExtensoesMidia.h"
#include "core/Logging.h"

namespace {

ItemProgramaAudio::TReprodutor &itemAudioReprodutor()
{
    static ItemProgramaAudio::TReprodutor reprodutor = &TMidia::AbrirNoPlayerDoSistema;
    return reprodutor;
}

} // namespace

namespace ItemProgramaAudio {

void Reproduzir(const QString &arquivoVerificado)
{
    TLog::Instance().LogMessage(QStringLiteral("Reproduzindo arquivo %1").arg(arquivoVerificado));
    itemAudioReprodutor()(arquivoVerificado);
}

TReprodutor SetReprodutor(TReprodutor reprodutor)
{
    TReprodutor anterior = std::move(itemAudioReprodutor());
    // An empty function brings the system's player back, because calling an empty std::function
    // would throw.
    itemAudioReprodutor() = reprodutor ? std::move(reprodutor) : TReprodutor(&TMidia::AbrirNoPlayerDoSistema);
    return anterior;
}

} // namespace ItemProgramaAudio
