/*
 * Formats, filters and cleans texts, and swaps date tags for readable dates. Text arguments are
 * left untouched and the result is returned; the only things kept between calls are constants. The
 * masks and InserirCaracter share one insertion helper, SomenteAZ09 folds accents through
 * RemoverAcentos before it filters, and RemoverQuebrasLinha is SubstituirQuebrasLinha with nothing
 * put in.
 */
#include "StringUtils.h"

#include "base/Win1252Codec.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Inserts at a 1-based position; beyond the end appends, as the masks of short texts expect.
QString inserir(QString texto, int posicao, QStringView parte)
{
    // Position 6 in "12345678" is index 5, giving "12345-678"; in "123" it is clamped to 3, giving
    // "123-".
    texto.insert(std::clamp(posicao - 1, 0, static_cast<int>(texto.size())), parte);
    return texto;
}

// Narrower than QChar::isDigit, which also accepts the decimal digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString TStringUtils::FirstUpper(const QString &str)
{
    QString result = str.toLower();
    // Only a blank starts a word: "ANA-MARIA E" becomes "Ana-maria e".
    for (qsizetype i = 0; i + 1 < result.size(); ++i) {
        if (i == 0 || result[i - 1] == u' ')
            result[i] = result[i].toUpper();
    }
    return result;
}

QString TStringUtils::FormatarCEP(const QString &cep)
{
    // Without the test an empty text would come back as a lone "-".
    return cep.isEmpty() ? cep : inserir(cep, 6, u"-");
}

QString TStringUtils::FormatarCPF(const QString &cpf)
{
    if (cpf.isEmpty())
        return cpf;
    // Each position counts the separators already put in, so the order matters: 111.44477735, then
    // 111.444.77735, then 111.444.777-35.
    return inserir(inserir(inserir(cpf, 4, u"."), 8, u"."), 12, u"-");
}

QString TStringUtils::FormatarCNPJ(const QString &cnpj)
{
    if (cnpj.isEmpty())
        return cnpj;
    return inserir(inserir(inserir(inserir(cnpj, 3, u"."), 7, u"."), 11, u"/"), 16, u"-");
}

QString TStringUtils::FormatarCPFCNPJ(const QString &cpfCnpj)
{
    const QString texto = cpfCnpj.trimmed();
    // Any other length comes back trimmed but without a mask.
    if (texto.size() == 11)
        return FormatarCPF(texto);
    if (texto.size() == 14)
        return FormatarCNPJ(texto);
    return texto;
}

QString TStringUtils::FormatarDataComTag(TDateTime data)
{
    return QStringLiteral("#Date(%1)#").arg(data.days());
}

QString TStringUtils::SubstituirTagsData(const QString &texto)
{
    static const QString abertura = QStringLiteral("#Date(");
    static const QString fechamento = QStringLiteral(")#");
    // The days TDateTime can hold: 1 January 0001 to 31 December 9999.
    static const std::int64_t primeiroDia = dateTimeEpoch().daysTo(QDate(1, 1, 1));
    static const std::int64_t ultimoDia = dateTimeEpoch().daysTo(QDate(9999, 12, 31));

    QString result = texto;
    const QLocale locale;
    qsizetype pos = 0;
    while ((pos = result.indexOf(abertura, pos, Qt::CaseInsensitive)) >= 0) {
        const qsizetype inicio = pos + abertura.size();
        // In "#Date(x#Date(45351)#" the first opening takes "x#Date(45351" as its content and
        // fails; the step of one character then lets the inner tag be found.
        const qsizetype fim = result.indexOf(fechamento, inicio);
        const QString conteudo = fim < 0 ? result.mid(inicio) : result.mid(inicio, fim - inicio);
        bool ok = false;
        const std::int64_t serial = conteudo.toLongLong(&ok);
        // The range test comes before addDays, so only days with a four-digit year or less are
        // turned into a date.
        if (ok && fim >= 0 && serial >= primeiroDia && serial <= ultimoDia) {
            const QString data = locale.toString(dateTimeEpoch().addDays(serial), QLocale::ShortFormat);
            // Replaces every copy of this same tag at once, whatever the case of its letters.
            result.replace(abertura + conteudo + fechamento, data, Qt::CaseInsensitive);
        }
        // Move on in every case: a tag left as it is must not be found again.
        ++pos;
    }
    return result;
}

QString TStringUtils::InserirCaracter(QChar caracter, const QString &texto, const QList<int> &posicoes)
{
    QString result = texto;
    // Goes from the last position to the first, so an insertion does not shift those still to
    // come; the list must be ascending. "abcdef" with 2 and 4 becomes "abcd-ef", then "ab-cd-ef".
    for (auto it = posicoes.crbegin(); it != posicoes.crend(); ++it)
        result = inserir(result, std::max(*it, 0) + 1, QStringView(&caracter, 1));
    return result;
}

QString TStringUtils::AddQuoted(const QStringList &values, const QString &separator)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (QString value : values)
        quoted << u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\'';
    return quoted.join(separator);
}

QString TStringUtils::LimparNomeArquivo(const QString &nome, QChar substituirInvalidosPor)
{
    static const QString invalidos = QStringLiteral("\\/:*?\"<>|");
    QString result = nome;
    for (QChar &c : result) {
        if (invalidos.contains(c))
            c = substituirInvalidosPor;
    }
    return result;
}

QString TStringUtils::LimparTexto(const QString &texto)
{
    QString result = texto;
    for (QChar &c : result) {
        // One blank per character, so the length stays the same and a CR LF pair gives two blanks.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return result;
}

QString TStringUtils::PrimeiroUltimoNome(const QString &nome)
{
    const qsizetype primeiro = nome.indexOf(u' ');
    if (primeiro < 0)
        return nome;
    // The second part brings its own blank: "Ana Maria Souza" gives "Ana" and " Souza".
    return nome.left(primeiro) + nome.mid(nome.lastIndexOf(u' '));
}

QString TStringUtils::RemoverAcentos(const QString &texto)
{
    static const QString acentuados = QStringLiteral("áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙäëïöüÄËÏÖÜãõÃÕâêîôûÂÊÎÔÛçÇñÑ");
    // Paired with the table above by index, so both must keep the same length and order. A letter
    // followed by a separate combining mark is not matched.
    static const QString simples = QStringLiteral("aeiouAEIOUaeiouAEIOUaeiouAEIOUaoAOaeiouAEIOUcCnN");
    QString result = texto;
    for (QChar &c : result) {
        const qsizetype i = acentuados.indexOf(c);
        if (i >= 0)
            c = simples[i];
    }
    return result;
}

QString TStringUtils::RemoverCaracteres(const QString &texto, const QString &caracteres)
{
    QString result;
    result.reserve(texto.size());
    for (QChar c : texto) {
        if (!caracteres.contains(c))
            result += c;
    }
    return result;
}

QString TStringUtils::SubstituirQuebrasLinha(const QString &texto, const QString &substituirPor)
{
    QString result = texto;
    // The pair goes first, so that CR LF yields one replacement and not two.
    result.replace(QStringLiteral("\r\n"), substituirPor);
    result.replace(u'\n', substituirPor);
    result.replace(u'\r', substituirPor);
    return result;
}

QString TStringUtils::RemoverQuebrasLinha(const QString &texto)
{
    return SubstituirQuebrasLinha(texto, QString());
}

QString TStringUtils::SomenteNumeros(const QString &str)
{
    QString result;
    for (QChar c : str) {
        if (isAsciiDigit(c))
            result += c;
    }
    return result;
}

QString TStringUtils::SomenteAZ09(const QString &str)
{
    QString result;
    // Folding first keeps the base letters: "ção" gives "cao", where the filter alone would leave
    // "o".
    for (QChar c : RemoverAcentos(str)) {
        if (isAsciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            result += c;
    }
    return result;
}

QString TStringUtils::RTFParaTexto(const QString &texto)
{
    if (texto.isEmpty())
        return texto;
    // The order of the alternatives matters: an innermost group that opens with a control word
    // goes whole, so "{\f0 Nome;}" leaves nothing, while stripping its braces first would leave
    // "Nome;". A control word takes its number and one blank along: "\fs20 Oi" gives "Oi".
    static const QRegularExpression controle(QStringLiteral(R"(\{\*?\\[^{}]+}|[{}]|\\\n?[A-Za-z]+\n?(?:-?\d+)?[ ]?)"));
    QString result = texto;
    return result.remove(controle);
}

QString TStringUtils::StreamToString(QIODevice &stream)
{
    // readAll has no way to report an error, so a failed read looks like the end of the data.
    return TWin1252Codec::decode(stream.readAll());
}
