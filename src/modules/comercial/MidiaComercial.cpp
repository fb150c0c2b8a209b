/*
 * Turns the name of a commercial media file into one canonical path and hands that path to a
 * replaceable player. ArquivoReproduzivel either returns the resolved path or throws
 * EValidationError, and Reproduzir plays whatever it is given without checking again, so the first
 * must run before the second. The player sits in one static shared by Reproduzir and
 * SetReprodutor.
 */
#include "MidiaComercial.h"

#include "audio/ExtensoesMidia.h"
#include "core/Logging.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

MidiaComercial::TReprodutor &midiaComercialReprodutor()
{
    static MidiaComercial::TReprodutor reprodutor = &TMidia::AbrirNoPlayerDoSistema;
    return reprodutor;
}

} // namespace

namespace MidiaComercial {

QString ArquivoReproduzivel(const TRegraReproducao &regra, const QString &pastaPermitida, const QString &arquivo)
{
    if (arquivo.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    const QString pasta =
        pastaPermitida.trimmed().isEmpty() ? QString() : QFileInfo(pastaPermitida).canonicalFilePath();
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        throw EValidationError(regra.pastaInvalida(pastaPermitida, arquivo));
    // Links and ".." resolved: what would really be opened.
    const QString caminho = QDir::isAbsolutePath(arquivo) ? arquivo : QDir(pasta).filePath(arquivo);
    const QString real = QFileInfo(caminho).canonicalFilePath();
    if (real.isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    // The closing slash makes the match end at a folder boundary: for /midia/spots, the file
    // /midia/spots2/a.mp3 does not pass. The root folder already ends in a slash.
    const QString prefixo = pasta.endsWith(u'/') ? pasta : pasta + u'/';
    if (!real.startsWith(prefixo))
        throw EValidationError(regra.foraDaPasta(arquivo));
    // A fifo or a device named like audio would block or stream forever in a player.
    std::error_code erro;
    // With the error_code overload a failed status query returns false instead of throwing, so it
    // ends in the same refusal.
    if (!std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(real).toStdString()), erro))
        throw EValidationError(regra.naoRegular(arquivo));
    // Tested on the resolved name, so a link is judged by its target's extension.
    if (!regra.extensaoPermitida(real))
        throw EValidationError(regra.extensaoRecusada(arquivo));
    return real;
}

void Reproduzir(const QString &arquivoVerificado)
{
    TLog::Instance().LogMessage(QStringLiteral("Reproduzindo arquivo %1").arg(arquivoVerificado));
    midiaComercialReprodutor()(arquivoVerificado);
}

TReprodutor SetReprodutor(TReprodutor reprodutor)
{
    TReprodutor anterior = std::move(midiaComercialReprodutor());
    // An empty function puts the system player back.
    midiaComercialReprodutor() = reprodutor ? std::move(reprodutor) : TReprodutor(&TMidia::AbrirNoPlayerDoSistema);
    return anterior;
}

} // namespace MidiaComercial
