/*
 * Turns free text into file names and decides whether a material's file may be played. NomeSeguro
 * does the cleaning, and MontarPrefixo applies it to each inserted value and again to the whole
 * result. ArquivoReproduzivel supplies the extension test and the error texts, and leaves the
 * checking of folder and file to MidiaComercial.
 */
#include "MaterialArquivo.h"

#include "MidiaComercial.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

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
    // Each run of two or more dots becomes one space, so "a..b" gives "a b" while "a.b" keeps its
    // dot.
    static const QRegularExpression pontos(QStringLiteral("\\.{2,}"));
    out.replace(pontos, QStringLiteral(" "));
    out = out.simplified();
    // Dots and spaces are stripped in the same loop because removing one can expose the other: ".
    // . x." ends as "x".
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
    // The setting's own text is cleaned here too: "{cliente} - {DESCRICAO}" with "Sol/Mar" and an
    // empty description becomes "Sol Mar - " and ends as "Sol Mar -".
    return NomeSeguro(out);
}

bool ExtensaoDeMidia(const QString &nome)
{
    static const QStringList extensoes = {
        QStringLiteral("wav"), QStringLiteral("mp3"),  QStringLiteral("mp2"), QStringLiteral("ogg"),
        QStringLiteral("oga"), QStringLiteral("flac"), QStringLiteral("wma"), QStringLiteral("aac"),
        QStringLiteral("m4a"), QStringLiteral("opus"), QStringLiteral("aif"), QStringLiteral("aiff"),
        QStringLiteral("mp4"), QStringLiteral("avi"),  QStringLiteral("mkv"), QStringLiteral("mov"),
        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("wmv")};
    // Only the part after the last dot is compared, in lower case: "a.b.MP3" passes, and a name
    // with no extension does not.
    return extensoes.contains(QFileInfo(nome).suffix().toLower());
}

QString ArquivoReproduzivel(const QString &pastaPermitida, const QString &arquivo)
{
    static const MidiaComercial::TRegraReproducao regra{
        &ExtensaoDeMidia,
        [](const QString &pasta, const QString &) {
            return QStringLiteral("Pasta dos materiais não encontrada: %1").arg(pasta);
        },
        [](const QString &a) { return QStringLiteral("O arquivo %1 está fora da pasta dos materiais.").arg(a); },
        [](const QString &a) { return QStringLiteral("O arquivo %1 não é um arquivo comum.").arg(a); },
        [](const QString &a) { return QStringLiteral("O arquivo %1 não é de áudio ou vídeo.").arg(a); }};
    return MidiaComercial::ArquivoReproduzivel(regra, pastaPermitida, arquivo);
}

} // namespace MaterialArquivo
