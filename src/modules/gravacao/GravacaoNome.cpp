/*
 * Builds a recording's file name and checks a name with its prefix, both as plain functions that
 * keep no state.
 */
#include "GravacaoNome.h"

#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

namespace {

bool espacoOuControle(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c.unicode() < 0x20;
}

} // namespace

QString ComporNomeArquivo(const QString &prefixo, const QString &sufixo, const QString &extensao)
{
    QString nome = prefixo + sufixo;
    QString ext = extensao.trimmed();
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (ext.isEmpty())
        return nome;
    // The cut is made on the joined name: "CLI" + "spot.wav" with ".mp3" loses ".wav" and becomes
    // "CLIspot.mp3".
    const qsizetype ponto = nome.lastIndexOf(u'.');
    if (ponto >= 0)
        nome.truncate(ponto);
    return nome + u'.' + ext;
}

void ValidarNomeArquivo(const QString &prefixo, const QString &nome, int tamanho, QWidget *controlePrefixo)
{
    // The emptiness test comes first because front() and back() need at least one character.
    if (!prefixo.isEmpty() && (espacoOuControle(prefixo.front()) || espacoOuControle(prefixo.back())))
        throw EValidationError(QStringLiteral("Não é permitido espaço no prefixo!"), controlePrefixo);
    if (nome.trimmed().size() > tamanho)
        throw EValidationError(
            QStringLiteral("Prefixo muito grande. O nome completo do arquivo não pode ter mais que %1 caracteres.")
                .arg(tamanho));
    GetIntegracaoFactory().ValidarComercial(nome.trimmed());
}
