/*
 * Converts dropped addresses to native paths, writes text to temporary files, absorbs the file
 * errors of a reader and rewrites local paths as network paths. The routines are independent and
 * keep no state. A failed save raises EFOpenError, which TratarErroLeituraArquivo swallows, so a
 * save run inside that wrapper fails without notice.
 */
#include "core/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryFile>
#include <QUrl>

QStringList TFileUtils::ListarNomesArquivos(const QMimeData *dados)
{
    QStringList result;
    if (!dados)
        return result;
    for (const QUrl &url : dados->urls()) {
        if (url.isLocalFile())
            result.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    return result;
}

QString TFileUtils::SalvarArquivoTextoTemporario(const QString &conteudo, const QString &extensao,
                                                 const QString &prefixo)
{
    QString suffix = extensao;
    // The template below supplies the dot, so ".html" and "html" give the same file name.
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    // Name parts come from callers; separators in them would leave the temporary folder.
    const auto clean = [](QString s) { return s.remove(QLatin1Char('/')).remove(QLatin1Char('\\')); };
    QTemporaryFile file(QDir::tempPath() + QLatin1Char('/') + clean(prefixo) + QStringLiteral("XXXXXX.")
                        + clean(suffix));
    // The file must survive this object, since the caller receives its path; deleting it is then
    // up to the caller.
    file.setAutoRemove(false);
    if (!file.open())
        throw EFOpenError(QStringLiteral("Não foi possível criar o arquivo temporário: %1").arg(file.errorString()));
    const QByteArray bytes = conteudo.toUtf8();
    // Flushing here brings out a write error, such as a full disk, while it can still be raised.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw EFOpenError(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(file.fileName(), file.errorString()));
    return file.fileName();
}

void TFileUtils::TratarErroLeituraArquivo(const std::function<void()> &proc, const QString &arquivo)
{
    try {
        // When a handler below runs, the objects local to proc are already destroyed, so a QFile
        // it held is closed before the removal.
        proc();
    } catch (const EEncodingError &) {
        // A file in the wrong encoding would fail again on every read: it goes.
        QFile::remove(arquivo);
    } catch (const EFOpenError &) {
    }
}

QString TFileUtils::SubstituirCaminhoLocalPorRede(const QString &caminhoLocal, const QString &nomeServidor)
{
    const QString server = nomeServidor.trimmed();
    if (server.isEmpty())
        return caminhoLocal;
    // Only the colon is dropped, so the drive letter becomes the share name; the path works only
    // if the server shares the drive under that letter.
    return QStringLiteral("\\\\") + server + QLatin1Char('\\')
           + QString(caminhoLocal.trimmed()).remove(QLatin1Char(':'));
}
