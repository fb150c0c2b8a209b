/*
 * Turns an audio file name into a list of problems in Portuguese. The extension is cut off and the
 * rest upper-cased before the length and character rules run, so letter case never decides the
 * outcome of a forbidden character.
 */
#include "ValidadorArquivo.h"

#include "core/Logging.h"

QString TValidadorArquivo::NomeSemExtensao(const QString &nomeArquivo)
{
    // A missing separator or dot counts as -1. In "a.b/c" the dot (1) lies before the slash (3),
    // so it belongs to the folder and nothing is cut; "x.mp3" (1 against -1) gives "x".
    const qsizetype barra =
        std::max(nomeArquivo.lastIndexOf(QLatin1Char('/')), nomeArquivo.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = nomeArquivo.lastIndexOf(QLatin1Char('.'));
    if (ponto > barra)
        return nomeArquivo.left(ponto);
    return nomeArquivo;
}

bool TValidadorArquivo::ValidarNomeArquivo(const QString &nomeArquivo, QStringList &resultado) const
{
    resultado.clear();
    const QString nome = NomeSemExtensao(nomeArquivo).toUpper();
    if (TamanhoMinimoNome > 0 && nome.size() < TamanhoMinimoNome)
        resultado.append(QStringLiteral("Deve ter no mínimo %1 caracteres.").arg(TamanhoMinimoNome));
    if (nome.size() > TamanhoMaximoNome)
        resultado.append(QStringLiteral("Não pode ter mais de %1 caracteres.").arg(TamanhoMaximoNome));
    for (const QChar c : CaracteresNaoPermitidos) {
        if (nome.contains(c.toUpper()))
            resultado.append(QStringLiteral("Não pode conter o caractere '%1'").arg(c));
    }
    if (!CaracteresPermitidos.isEmpty()) {
        for (const QChar c : nome) {
            // Compared without folding, unlike the forbidden set: with "AB" allowed, "a--b" is
            // reported twice, once per dash.
            if (!CaracteresPermitidos.contains(c))
                resultado.append(QStringLiteral("Não pode conter o caractere '%1'").arg(c));
        }
    }
    TLog::Instance().LogDebug(QStringLiteral("Validador de Arquivo: ") + nomeArquivo + QStringLiteral(" ")
                              + resultado.join(QLatin1Char(',')));
    return resultado.isEmpty();
}
