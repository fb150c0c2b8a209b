#include "ExtensoesMidia.h"

#include "base/Exceptions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

std::function<bool(const QString &)> &midiaAbridor()
{
    static std::function<bool(const QString &)> abridor;
    return abridor;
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
    const QString sufixo = QFileInfo(caminho).suffix().toLower();
    return !sufixo.isEmpty() && ExtensoesAudio().contains(QLatin1Char('.') + sufixo);
}

void TMidia::ValidarArquivoMidia(const QString &caminho)
{
    const QFileInfo info(caminho);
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
    const bool ok = abridor ? abridor(absoluto) : QDesktopServices::openUrl(QUrl::fromLocalFile(absoluto));
    if (!ok)
        throw EValidationError(QStringLiteral("O sistema não abriu o arquivo."));
}

void TMidia::DefinirAbridor(std::function<bool(const QString &)> abridor)
{
    midiaAbridor() = std::move(abridor);
}

QUrl TMidia::ValidarURLStream(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString esquema = u.scheme().toLower();
    if (!u.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || u.host().isEmpty())
        throw EValidationError(QStringLiteral("Endereço de stream inválido (use http ou https): %1").arg(TextoSemCredenciais(url)));
    return u;
}

QString TMidia::TextoSemCredenciais(const QString &url)
{
    const QUrl u(url.trimmed());
    if (!u.isValid() || u.userInfo().isEmpty())
        return url.trimmed();
    return u.toString(QUrl::RemoveUserInfo);
}
