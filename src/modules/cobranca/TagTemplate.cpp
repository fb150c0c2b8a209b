/*
 * Fills a template's tags and then filters the result by line. Preencher marks an empty value with
 * Remover, and the two line functions drop whole lines that hold the mark, so they have to run
 * after it.
 */
#include "TagTemplate.h"

#include <QRegularExpression>

namespace TTagTemplate {

QString Aparar(const QString &texto)
{
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString Preencher(const QString &modelo, const TTags &tags, TVazio vazio)
{
    QString texto = modelo;
    for (const auto &[tag, valor] : tags) {
        const bool semValor = vazio == tvAposAparar ? Aparar(valor).isEmpty() : valor.isEmpty();
        // The mark takes the rest of its line with it: "PI: {PI}" with no value disappears
        // entirely.
        texto.replace(tag, semValor ? Remover : valor, Qt::CaseSensitive);
    }
    return texto;
}

QStringList Linhas(const QString &texto)
{
    // CR LF is tried before a lone CR, so the pair counts as one break.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    QStringList linhas = texto.split(quebra);
    // A final line break ends the last line; it opens no empty one.
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    return linhas;
}

QStringList LinhasDoItem(const QString &texto)
{
    QStringList itens;
    for (const QString &linha : Linhas(texto))
        if (!linha.contains(Remover) && !Aparar(linha).isEmpty())
            itens << linha;
    return itens;
}

QString TextoSemRemovidas(const QString &texto)
{
    QStringList restantes;
    for (const QString &linha : Linhas(texto))
        if (!linha.contains(Remover))
            restantes << linha;
    return restantes.join(QStringLiteral("\r\n"));
}

} // namespace TTagTemplate
