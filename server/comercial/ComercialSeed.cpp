/*
 * Builds the INSERT statements that fill the city and client kind tables, with the values written
 * into the SQL text. The cities are read from a tab-separated resource, checked, and then written
 * out twice: as one PostgreSQL statement over arrays and as batches of SQLite rows, each marked
 * with its database in braces. The client kinds come from a table in the code and share one form.
 * Row ids are derived from the public codes, so repeated runs give the same ids.
 */
#include "ComercialSeed.h"

#include "base/Exceptions.h"

#include <QFile>

#include <vector>

namespace ComercialSeed {

// Doubles the apostrophes, so D'Oeste becomes 'D''Oeste'. Backslashes stay as they are, which
// suits SQLite and PostgreSQL's standard strings.
static QString comercialSeedLiteral(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

// The last group of the id is five zeros and the code, so a code of exactly 7 characters is needed
// to reach 12. 3550308 gives {00000000-0000-0000-0000-000003550308}.
QString codigoDaCidade(const QString &codigoIbge)
{
    return QStringLiteral("{00000000-0000-0000-0000-00000%1}").arg(codigoIbge);
}

namespace {

struct TComercialSeedCidade
{
    QString codigo, cidade, uf, ibge;
};

std::vector<TComercialSeedCidade> comercialSeedLerCidades()
{
    QFile file(QStringLiteral(":/comercial/municipios-ibge.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QStringLiteral("the municipalities seed is missing from the server"));
    // Blank lines are dropped before counting, so the line number in the error below counts the
    // filled lines, with the header as 1. The loop starts at index 1 to skip that header.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    std::vector<TComercialSeedCidade> rows;
    rows.reserve(std::size_t(lines.size()));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].trimmed().split(u'\t');
        // Checked before the fields are used: the indexes up to 3 must exist, and the id needs the
        // 7 characters.
        if (f.size() != 4 || f[0].size() != 7)
            throw EError(QStringLiteral("the municipalities seed has a malformed line %1").arg(i + 1));
        rows.push_back({codigoDaCidade(f[0]), f[3], f[1], f[0]});
    }
    return rows;
}

// A PostgreSQL text[] literal as SQL text: each element double-quoted with \ and " escaped,
// the whole quoted as a string constant.
QString comercialSeedArray(const std::vector<TComercialSeedCidade> &rows, QString TComercialSeedCidade::*column)
{
    QString out = QStringLiteral("{");
    for (const TComercialSeedCidade &row : rows) {
        QString element = row.*column;
        // Backslashes go first; done after the quotes, this step would double the backslashes just
        // added for them.
        element.replace(u'\\', QStringLiteral("\\\\"));
        element.replace(u'"', QStringLiteral("\\\""));
        // A size above 1 means that an element already follows the opening brace.
        if (out.size() > 1)
            out += u',';
        out += u'"' + element + u'"';
    }
    out += u'}';
    return QStringLiteral("CAST(%1 AS text[])").arg(comercialSeedLiteral(out));
}

} // namespace

// The four arrays are built from the same rows in the same order, because unnest pairs their
// elements by position. For SQLite, 1200 rows with porComando 500 give statements of 500, 500 and
// 200 rows; zero or less gives one row per statement.
QStringList cidades(int porComando)
{
    const std::vector<TComercialSeedCidade> rows = comercialSeedLerCidades();
    QStringList statements;
    // PostgreSQL plans and checks one statement over four arrays much faster than thousands of
    // VALUES rows.
    statements << QStringLiteral("{POSTGRESQL}INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS, CODIGO_IBGE)"
                                 " SELECT c, n, u, 'Brasil', i FROM unnest(%1, %2, %3, %4) AS t(c, n, u, i)")
                      .arg(comercialSeedArray(rows, &TComercialSeedCidade::codigo),
                           comercialSeedArray(rows, &TComercialSeedCidade::cidade),
                           comercialSeedArray(rows, &TComercialSeedCidade::uf),
                           comercialSeedArray(rows, &TComercialSeedCidade::ibge));
    QStringList values;
    const auto flush = [&] {
        // After a last batch that was exactly full nothing is left, and without this test the
        // final flush would add an INSERT with no rows.
        if (values.isEmpty())
            return;
        statements << QStringLiteral("{SQLITE}INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS, CODIGO_IBGE) VALUES ")
                          + values.join(QStringLiteral(", "));
        values.clear();
    };
    for (const TComercialSeedCidade &row : rows) {
        // All four values go into one arg call, which replaces them in a single pass, so a percent
        // sign inside a value is not taken for a placeholder.
        values << QStringLiteral("(%1, %2, %3, 'Brasil', %4)")
                      .arg(comercialSeedLiteral(row.codigo), comercialSeedLiteral(row.cidade),
                           comercialSeedLiteral(row.uf), comercialSeedLiteral(row.ibge));
        if (values.size() >= porComando)
            flush();
    }
    flush();
    return statements;
}

QStringList tiposCliente()
{
    // The kinds of subscriber of the telecommunication invoice files, with their codes.
    static const char *const kinds[][2] = {
        {"1", "Comercial"},
        {"2", "Industrial"},
        {"3", "Residencial/Pessoa Física"},
        {"4", "Produtor Rural"},
        {"5",
         "Órgão da administração pública estadual direta e suas fundações e autarquias, quando mantidas pelo poder "
         "público estadual e regidas por normas de direito público, nos termos definidos em convênio"},
        {"6", "Prestador de serviço de telecomunicação responsável pelo recolhimento do imposto incidente sobre a "
              "cessão dos meios de rede do prestador do serviço ao usuário final, nos termos definidos em convênio"},
        {"7",
         "Missões Diplomáticas, Repartições Consulares e Organismos Internacionais, nos termos definidos em convênio"},
        {"8", "Igrejas e Templos de qualquer natureza"},
        {"99", "Outros não especificados anteriormente"},
    };
    QStringList statements;
    for (const auto &k : kinds) {
        const QString code = QString::fromLatin1(k[0]);
        // The code is padded to two digits, so "1" ends the id in 01 and "99" in 99; the 0001
        // group keeps these ids apart from the cities' pattern. The text is cut after decoding, so
        // the 200 of the column are counted in characters and not in bytes.
        statements << QStringLiteral(
                          "INSERT INTO TIPO_CLIENTE (TIPO_CLIENTE_ID, DESCRICAO, INTEGRACAO) VALUES (%1, %2, %3)")
                          .arg(comercialSeedLiteral(
                                   QStringLiteral("{00000000-0000-0000-0001-0000000000%1}").arg(code, 2, u'0')),
                               comercialSeedLiteral(QString::fromUtf8(k[1]).left(200)), comercialSeedLiteral(code));
    }
    return statements;
}

} // namespace ComercialSeed
