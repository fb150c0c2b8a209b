#include "ui/ShellUtils.h"

#include "base/Exceptions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// "https://...", "mailto:..." stay addresses; anything else is a path (a drive letter such as
// "C:" is not a scheme).
QUrl urlFor(const QString &arquivo)
{
    const QUrl url(arquivo, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath());
}

} // namespace

void TShellUtils::Executar(const QString &arquivo, const QString &parametros)
{
    bool ok = false;
    if (parametros.trimmed().isEmpty())
        ok = !arquivo.trimmed().isEmpty() && QDesktopServices::openUrl(urlFor(arquivo));
    else
        ok = QProcess::startDetached(arquivo, QProcess::splitCommand(parametros));
    if (!ok)
        throw EValidationError(QStringLiteral("Não foi possível executar o arquivo %1.").arg(arquivo));
}
