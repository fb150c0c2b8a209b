#include "ItemProgramaArquivoRegras.h"

#include "data/Field.h"

#include "base/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void itemArquivoRecusar(const QString &arquivo, const QString &motivo)
{
    throw EValidationError(QStringLiteral("Não foi possível reproduzir o arquivo %1.\n%2").arg(arquivo, motivo));
}

} // namespace

std::int64_t ComercialTempoDigitado(const TField &campo, const QString &texto, std::int64_t (*ler)(const QString &))
{
    try {
        return ler(texto.trimmed());
    } catch (const EConvertError &) {
        throw EValidationError(QStringLiteral("\"%1\" não é um valor válido para \"%2\".").arg(texto.trimmed(), campo.DisplayLabel()));
    }
}

namespace TItemProgramaArquivoRegras {

TCaminhoArquivo DividirCaminho(const QString &texto, bool removerExtensao)
{
    const int corte = std::max(texto.lastIndexOf(u'/'), texto.lastIndexOf(u'\\'));
    TCaminhoArquivo c{texto.left(corte + 1), texto.mid(corte + 1)};
    if (removerExtensao)
        c.nome = SemExtensao(c.nome);
    return c;
}

QString SemExtensao(const QString &nome)
{
    const int ponto = nome.lastIndexOf(u'.');
    return ponto > 0 ? nome.left(ponto) : nome;
}

QString Juntar(const QString &pasta, const QString &nome)
{
    if (pasta.isEmpty())
        return nome;
    if (pasta.endsWith(u'/') || pasta.endsWith(u'\\'))
        return pasta + nome;
    return pasta + u'/' + nome;
}

QString PastaDoArquivo(const QString &caminho, const QString &nome, const QString &caminhoItens)
{
    if (!caminho.isEmpty() && !nome.isEmpty() && QFileInfo::exists(Juntar(caminho, nome)))
        return caminho;
    return caminhoItens;
}

bool ExtensaoDeAudio(const QString &nome)
{
    static const QSet<QString> extensoes = {QStringLiteral("mp3"), QStringLiteral("mp2"),  QStringLiteral("wav"),
                                            QStringLiteral("ogg"), QStringLiteral("oga"),  QStringLiteral("opus"),
                                            QStringLiteral("flac"), QStringLiteral("wma"), QStringLiteral("aac"),
                                            QStringLiteral("m4a"), QStringLiteral("aif"),  QStringLiteral("aiff"),
                                            QStringLiteral("ac3")};
    return extensoes.contains(QFileInfo(nome).suffix().toLower());
}

QString ArquivoReproduzivel(const QString &pastaPermitida, const QString &arquivo)
{
    if (arquivo.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    const QString pasta = pastaPermitida.trimmed().isEmpty() ? QString() : QFileInfo(pastaPermitida).canonicalFilePath();
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        itemArquivoRecusar(arquivo, QStringLiteral("A pasta dos itens de programa (\"CAMINHO_ITENS\") não está configurada ou não existe."));
    // Links and ".." resolved: what would really be opened.
    const QString real = QFileInfo(arquivo).canonicalFilePath();
    if (real.isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    const QString prefixo = pasta.endsWith(u'/') ? pasta : pasta + u'/';
    if (!real.startsWith(prefixo))
        itemArquivoRecusar(arquivo, QStringLiteral("O arquivo não está na pasta dos itens de programa."));
    std::error_code erro;
    if (!std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(real).toStdString()), erro))
        itemArquivoRecusar(arquivo, QStringLiteral("Não é um arquivo comum."));
    if (!ExtensaoDeAudio(real))
        itemArquivoRecusar(arquivo, QStringLiteral("Não é um arquivo de áudio."));
    return real;
}

} // namespace TItemProgramaArquivoRegras
