// The municipalities a new database starts with: every line of the IBGE file, stored alike on
// SQLite and PostgreSQL (names with quotes and accents intact, ids made from the IBGE code).

#include "ServerTestSupport.h"

#include "server/Database.h"

#include <QFile>

#include <map>

class ComercialSeedTest : public ServerTest
{};

TEST_F(ComercialSeedTest, CitiesMatchTheIbgeFileRowForRow)
{
    QFile file(QStringLiteral(":/comercial/municipios-ibge.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    std::map<QString, QStringList> expected;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].trimmed().split(u'\t');
        ASSERT_EQ(f.size(), 4) << i;
        expected[f[0]] = {QStringLiteral("{00000000-0000-0000-0000-00000") + f[0] + u'}', f[3], f[1],
                          QStringLiteral("Brasil")};
    }
    ASSERT_EQ(expected.size(), 5570u);

    std::map<QString, QStringList> stored;
    TSqlQuery q(server->database(),
                QStringLiteral("SELECT CODIGO_IBGE, CODIGO, CIDADE, UF, PAIS, CODIGO_SIAFI FROM TBL_CIDADE"));
    while (q.next()) {
        EXPECT_TRUE(q.value(5).isNull());
        stored[q.value(0).toString()] = {q.value(1).toString().trimmed(), q.value(2).toString(), q.value(3).toString(),
                                         q.value(4).toString()};
    }
    EXPECT_EQ(stored.size(), expected.size());
    for (const auto &[ibge, row] : expected)
        EXPECT_EQ(stored[ibge], row) << ibge.toStdString();
}
