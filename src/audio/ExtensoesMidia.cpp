/*
 * Decides which media files and stream addresses may be opened, and hands an accepted file to the
 * desktop's player. Files pass ValidarArquivoMidia, addresses ValidarURLStream, and a refusal
 * leaves as EValidationError. AbrirNoPlayerDoSistema checks the file, asks AplicativoDoTipo
 * whether a program opens its type, then passes on the absolute path. The hand-over and the
 * question can each be replaced by a function held in a static; while that is empty the desktop
 * itself serves.
 */
#include "ExtensoesMidia.h"

#include "base/Exceptions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Returned by reference because DefinirAbridor assigns through it and AbrirNoPlayerDoSistema reads
// the same slot.
std::function<bool(const QString &)> &midiaAbridor()
{
    static std::function<bool(const QString &)> abridor;
    return abridor;
}

TMidia::TConsultaAplicativo &midiaConsulta()
{
    static TMidia::TConsultaAplicativo consulta;
    return consulta;
}

std::optional<QString> midiaXdgMime(const QString &tipo)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (programa.isEmpty())
        return std::nullopt;
    QProcess xdg;
    xdg.start(programa, {QStringLiteral("query"), QStringLiteral("default"), tipo});
    // A program that fails to start, runs over five seconds or crashes gives no value, which must
    // stay apart from an empty answer: no value lets the hand-over go ahead, empty refuses it. The
    // calling thread is blocked meanwhile.
    if (!xdg.waitForFinished(5000) || xdg.exitStatus() != QProcess::NormalExit) {
        xdg.kill();
        xdg.waitForFinished(1000);
        return std::nullopt;
    }
    // An unknown type or no association answers empty (exit code 0 or 4 by version).
    return QString::fromLocal8Bit(xdg.readAllStandardOutput()).trimmed();
}

} // namespace

const QStringList &TMidia::ExtensoesAudio()
{
    static const QStringList lista{QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".wma"),
                                   QStringLiteral(".m4a"), QStringLiteral(".mp2"), QStringLiteral(".mpg")};
    return lista;
}

bool TMidia::ExtensaoMidia(const QString &caminho)
{
    // suffix() takes what follows the last dot, so "show.final.MP3" becomes "mp3" and matches
    // ".mp3"; a name without a dot is refused.
    const QString sufixo = QFileInfo(caminho).suffix().toLower();
    return !sufixo.isEmpty() && ExtensoesAudio().contains(QLatin1Char('.') + sufixo);
}

void TMidia::ValidarArquivoMidia(const QString &caminho)
{
    const QFileInfo info(caminho);
    // exists() follows links, so a link whose target is gone is refused here as not found.
    if (caminho.isEmpty() || !info.exists())
        throw EValidationError(QStringLiteral("Arquivo não encontrado: %1").arg(caminho));
    if (!info.isFile())
        throw EValidationError(QStringLiteral("Não é um arquivo comum: %1").arg(caminho));
    // The target's extension counts when the name is a link, so a link cannot pass another
    // kind of file off as audio.
    const QString alvo = info.isSymLink() ? info.canonicalFilePath() : caminho;
    if (!ExtensaoMidia(caminho) || !ExtensaoMidia(alvo))
        throw EValidationError(QStringLiteral("Não é um arquivo de áudio ou vídeo: %1").arg(caminho));
}

void TMidia::AbrirNoPlayerDoSistema(const QString &caminho)
{
    ValidarArquivoMidia(caminho);
    const QString absoluto = QFileInfo(caminho).absoluteFilePath();
    const auto &abridor = midiaAbridor();
    if (!abridor) {
        // The desktop takes any file and starts nothing when no program opens its type: ask first.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(absoluto, QMimeDatabase::MatchExtension);
        // An extension that maps to no known type gives the default type; the question is then
        // skipped and the file handed over unasked.
        const QString tipo = mime.isDefault() ? QString() : mime.name();
        const std::optional<QString> aplicativo = tipo.isEmpty() ? std::nullopt : AplicativoDoTipo(tipo);
        if (aplicativo && aplicativo->isEmpty())
            throw EValidationError(
                QStringLiteral("Nenhum player de áudio está configurado no sistema para arquivos %1 (%2). "
                               "Configure um programa padrão para este tipo de arquivo.")
                    .arg(u'.' + QFileInfo(caminho).suffix().toLower(), tipo));
    }
    const bool ok = abridor ? abridor(absoluto) : QDesktopServices::openUrl(QUrl::fromLocalFile(absoluto));
    if (!ok)
        throw EValidationError(QStringLiteral("O sistema não abriu o arquivo."));
}

void TMidia::DefinirAbridor(std::function<bool(const QString &)> abridor)
{
    midiaAbridor() = std::move(abridor);
}

void TMidia::DefinirConsultaAplicativo(TConsultaAplicativo consulta)
{
    midiaConsulta() = std::move(consulta);
}

std::optional<QString> TMidia::AplicativoDoTipo(const QString &tipo)
{
    const auto &consulta = midiaConsulta();
    return consulta ? consulta(tipo) : midiaXdgMime(tipo);
}

QUrl TMidia::ValidarURLStream(const QString &url)
{
    // StrictMode rejects malformed characters instead of repairing them; a bare path such as
    // "radio.mp3" parses but has no scheme and fails the next test.
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString esquema = u.scheme().toLower();
    if (!u.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || u.host().isEmpty())
        throw EValidationError(
            QStringLiteral("Endereço de stream inválido (use http ou https): %1").arg(TextoSemCredenciais(url)));
    return u;
}

QString TMidia::TextoSemCredenciais(const QString &url)
{
    const QUrl u(url.trimmed());
    if (!u.isValid() || u.userInfo().isEmpty())
        return url.trimmed();
    return u.toString(QUrl::RemoveUserInfo);
}
