/*
 * Splits and joins the folder and name of an audio file, picks the folder it is read from, and
 * decides whether it may be played. DividirCaminho leaves the separator on the folder, so Juntar
 * restores the original text as long as the extension was kept. ArquivoReproduzivel supplies only
 * the audio test and the refusal texts, and leaves the path checks to MidiaComercial.
 */
#include "ItemProgramaArquivoRegras.h"

#include "MidiaComercial.h"

#include "data/Field.h"

#include "base/Exceptions.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString itemArquivoRecusa(const QString &arquivo, const QString &motivo)
{
    return QStringLiteral("Não foi possível reproduzir o arquivo %1.\n%2").arg(arquivo, motivo);
}

} // namespace

namespace TItemProgramaArquivoRegras {

TCaminhoArquivo DividirCaminho(const QString &texto, bool removerExtensao)
{
    // A missing separator gives -1, so a bare name yields corte + 1 = 0: an empty folder and the
    // whole text as name. "C:\sons\a.mp3" cuts at 7 into "C:\sons\" and "a.mp3".
    const int corte = std::max(texto.lastIndexOf(u'/'), texto.lastIndexOf(u'\\'));
    TCaminhoArquivo c{texto.left(corte + 1), texto.mid(corte + 1)};
    if (removerExtensao)
        c.nome = SemExtensao(c.nome);
    return c;
}

QString SemExtensao(const QString &nome)
{
    const int ponto = nome.lastIndexOf(u'.');
    // Only the last extension goes: "a.v2.mp3" becomes "a.v2", and a second call would cut that to
    // "a".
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
    // An empty name must be ruled out first, because the join would then be the folder itself,
    // which exists. The fallback folder is returned unchecked.
    if (!caminho.isEmpty() && !nome.isEmpty() && QFileInfo::exists(Juntar(caminho, nome)))
        return caminho;
    return caminhoItens;
}

bool ExtensaoDeAudio(const QString &nome)
{
    static const QSet<QString> extensoes = {QStringLiteral("mp3"),  QStringLiteral("mp2"), QStringLiteral("wav"),
                                            QStringLiteral("ogg"),  QStringLiteral("oga"), QStringLiteral("opus"),
                                            QStringLiteral("flac"), QStringLiteral("wma"), QStringLiteral("aac"),
                                            QStringLiteral("m4a"),  QStringLiteral("aif"), QStringLiteral("aiff"),
                                            QStringLiteral("ac3")};
    return extensoes.contains(QFileInfo(nome).suffix().toLower());
}

QString ArquivoReproduzivel(const QString &pastaPermitida, const QString &arquivo)
{
    // The callbacks keep the bare pointer and live in a static rule, so `motivo` has to be a
    // string literal.
    const auto recusa = [](const char *motivo) {
        return [motivo](const QString &a) { return itemArquivoRecusa(a, QString::fromUtf8(motivo)); };
    };
    static const MidiaComercial::TRegraReproducao regra{
        &ExtensaoDeAudio,
        [](const QString &, const QString &a) {
            return itemArquivoRecusa(
                a, QStringLiteral(
                       "A pasta dos itens de programa (\"CAMINHO_ITENS\") não está configurada ou não existe."));
        },
        recusa("O arquivo não está na pasta dos itens de programa."), recusa("Não é um arquivo comum."),
        recusa("Não é um arquivo de áudio.")};
    return MidiaComercial::ArquivoReproduzivel(regra, pastaPermitida, arquivo);
}

} // namespace TItemProgramaArquivoRegras
