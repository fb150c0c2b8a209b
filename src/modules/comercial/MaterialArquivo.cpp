#include "MaterialArquivo.h"

#include "audio/ExtensoesMidia.h"
#include "core/Logging.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

MaterialArquivo::TReprodutor &materialReprodutor()
{
    static MaterialArquivo::TReprodutor reprodutor = &TMidia::AbrirNoPlayerDoSistema;
    return reprodutor;
}

bool materialCaractereProibido(QChar c)
{
    // Separators and the characters Windows and the playout systems refuse in names.
    static const QString reservados = QStringLiteral("/\\:*?\"<>|");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || reservados.contains(c)
           || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

namespace MaterialArquivo {

QString NomeSeguro(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto)
        out.append(materialCaractereProibido(c) ? QChar(u' ') : c);
    static const QRegularExpression pontos(QStringLiteral("\\.{2,}"));
    out.replace(pontos, QStringLiteral(" "));
    out = out.simplified();
    while (!out.isEmpty() && (out.front() == u'.' || out.front() == u' '))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == u'.' || out.back() == u' '))
        out.chop(1);
    return out;
}

QString MontarPrefixo(const QString &prefixo, const QString &cliente, const QString &descricao)
{
    QString out = prefixo;
    out.replace(QStringLiteral("{CLIENTE}"), NomeSeguro(cliente), Qt::CaseInsensitive);
    out.replace(QStringLiteral("{DESCRICAO}"), NomeSeguro(descricao), Qt::CaseInsensitive);
    return NomeSeguro(out);
}

bool ExtensaoDeMidia(const QString &nome)
{
    static const QStringList extensoes = {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("mp2"),
                                          QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("flac"),
                                          QStringLiteral("wma"), QStringLiteral("aac"), QStringLiteral("m4a"),
                                          QStringLiteral("opus"), QStringLiteral("aif"), QStringLiteral("aiff"),
                                          QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("mkv"),
                                          QStringLiteral("mov"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                          QStringLiteral("wmv")};
    return extensoes.contains(QFileInfo(nome).suffix().toLower());
}

QString ArquivoReproduzivel(const QString &pastaPermitida, const QString &arquivo)
{
    if (arquivo.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    const QString pasta = QFileInfo(pastaPermitida).canonicalFilePath();
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        throw EValidationError(QStringLiteral("Pasta dos materiais não encontrada: %1").arg(pastaPermitida));
    const QString caminho = QDir::isAbsolutePath(arquivo) ? arquivo : QDir(pasta).filePath(arquivo);
    const QFileInfo info(caminho);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    if (!real.startsWith(pasta + u'/'))
        throw EValidationError(QStringLiteral("O arquivo %1 está fora da pasta dos materiais.").arg(arquivo));
    if (!QFileInfo(real).isFile())
        throw EValidationError(QStringLiteral("O arquivo %1 não é um arquivo comum.").arg(arquivo));
    if (!ExtensaoDeMidia(real))
        throw EValidationError(QStringLiteral("O arquivo %1 não é de áudio ou vídeo.").arg(arquivo));
    return real;
}

void Reproduzir(const QString &arquivoVerificado)
{
    TLog::Instance().LogMessage(QStringLiteral("Reproduzindo arquivo %1").arg(arquivoVerificado));
    materialReprodutor()(arquivoVerificado);
}

TReprodutor SetReprodutor(TReprodutor reprodutor)
{
    TReprodutor anterior = std::move(materialReprodutor());
    materialReprodutor() = reprodutor ? std::move(reprodutor) : TReprodutor(&TMidia::AbrirNoPlayerDoSistema);
    return anterior;
}

} // namespace MaterialArquivo
