#include "ItemProgramaAudio.h"

#include "core/Logging.h"

#include "base/Exceptions.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

void itemAudioAbrirNoDesktop(const QString &arquivo)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)))
        throw EValidationError(QStringLiteral("Não foi possível reproduzir o arquivo %1.\n%2")
                                   .arg(arquivo, QStringLiteral("Nenhum programa do sistema abriu o arquivo.")));
}

ItemProgramaAudio::TReprodutor &itemAudioReprodutor()
{
    static ItemProgramaAudio::TReprodutor reprodutor = itemAudioAbrirNoDesktop;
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
    itemAudioReprodutor() = reprodutor ? std::move(reprodutor) : TReprodutor(itemAudioAbrirNoDesktop);
    return anterior;
}

} // namespace ItemProgramaAudio
