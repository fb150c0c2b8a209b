// Building a pivot of 100 000 sales rows (two row levels, one column level, an exact money sum
// with every sub total and grand total) against one SQLite GROUP BY of the same rows, in the
// same run. The last line is the ratio of the two: pivot_100k_vs_groupby_ratio <x>.

#include "pivot/PivotEngine.h"

#include "base/Currency.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include "common/BestOf.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Generates one set of sales rows from a fixed seed and feeds it both to the pivot engine and to
// an in-memory SQLite table. The two data sets are function-local statics, shared by the
// registered benchmarks and by the final measurement, and main builds them before anything is
// timed. The printed ratio comes from separate bestOf runs at the end, not from the benchmark
// library's own figures.
constexpr int RowCount = 100'000;

// A read-only model whose cells are stored as ready QVariants, so data() hands out a copy without
// converting anything.
class TSalesModel : public QAbstractTableModel
{
public:
    struct Row
    {
        QVariant regiao, cliente, mes, valor;
    };

    TSalesModel()
    {
        std::uint32_t seed = 12345;
        // Advances a linear congruential generator modulo 2^32 and returns its upper 24 bits,
        // since the low bits of such a generator repeat after short periods. The fixed seed gives
        // the same rows in each run.
        auto next = [&seed] { return seed = seed * 1'103'515'245u + 12'345u, (seed >> 8) & 0xFFFFFF; };
        m_rows.reserve(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            // 20 regions * 500 clients * 12 months make 120 000 possible groups for 100 000 rows.
            // That is less than one row per group on average, so grouping does little to shrink
            // the work on either side.
            const int region = int(next() % 20);
            const int client = int(next() % 500);
            const int month = int(next() % 12) + 1;
            // A 24-bit draw reaches 16 777 215, enough to cover the whole range up to 9 999 999.
            const std::int64_t raw = std::int64_t(next() % 10'000'000);
            m_rows.push_back({QStringLiteral("Região %1").arg(region), QStringLiteral("Cliente %1").arg(client), month,
                              QVariant::fromValue(TCurrency::fromRaw(raw))});
        }
    }

    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 4; }
    // The role is ignored, so a caller gets the raw value whichever role it asks for. The row is
    // not range-checked and must come from a valid index.
    QVariant data(const QModelIndex &index, int) const override
    {
        const Row &r = m_rows[index.row()];
        switch (index.column()) {
        case 0: return r.regiao;
        case 1: return r.cliente;
        case 2: return r.mes;
        default: return r.valor;
        }
    }
    QVariant headerData(int section, Qt::Orientation, int) const override
    {
        // These names match the second string of the fields added in buildPivot, and their order
        // matches the columns in data().
        static const char *names[] = {"REGIAO", "CLIENTE", "MES", "VALOR"};
        return QString::fromLatin1(names[section]);
    }
    const std::vector<Row> &rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
};

const TSalesModel &salesModel()
{
    // Built on the first call and kept until the program ends, so the pointer given to each engine
    // stays valid.
    static const TSalesModel model;
    return model;
}

void buildPivot()
{
    // The engine is new in each run, so setting up the fields is measured along with the
    // calculation and no earlier result can be reused.
    TPivotEngine engine;
    engine.setSource(&salesModel());
    engine.addField({QStringLiteral("Regiao"), QStringLiteral("REGIAO"), paRow});
    engine.addField({QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), paRow});
    engine.addField({QStringLiteral("Mes"), QStringLiteral("MES"), paColumn});
    engine.addField({QStringLiteral("Valor"), QStringLiteral("VALOR"), paData});
    engine.calculate();
    // Reading one cell into DoNotOptimize keeps the compiler from treating the result as unused.
    benchmark::DoNotOptimize(engine.cellValue(0, 0, 0));
}

class TSqliteSales
{
public:
    TSqliteSales()
    {
        sqlite3_open(":memory:", &m_db);
        // valor holds the currency's raw integer, so SUM adds exact integers, just as the pivot
        // sums exact money.
        exec("CREATE TABLE vendas (regiao TEXT, cliente TEXT, mes INTEGER, valor INTEGER)");
        exec("BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO vendas VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
        for (const auto &r : salesModel().rows()) {
            const QByteArray regiao = r.regiao.toString().toUtf8();
            const QByteArray cliente = r.cliente.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, because the byte arrays are destroyed
            // at the end of this iteration while the binding outlives it.
            sqlite3_bind_text(insert, 1, regiao.constData(), int(regiao.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, cliente.constData(), int(cliente.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, r.mes.toInt());
            sqlite3_bind_int64(insert, 4, r.valor.value<TCurrency>().raw());
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }
    // sqlite3_close refuses to close while statements are open; the constructor and groupBy both
    // finalize theirs.
    ~TSqliteSales() { sqlite3_close(m_db); }

    // One GROUP BY over the same dimensions, every result row read.
    void groupBy()
    {
        // The statement is prepared anew in each call, so compiling the SQL is part of the
        // measured time.
        sqlite3_stmt *query = nullptr;
        sqlite3_prepare_v2(m_db,
                           "SELECT regiao, cliente, mes, SUM(valor), COUNT(*) FROM vendas "
                           "GROUP BY regiao, cliente, mes",
                           -1, &query, nullptr);
        std::int64_t total = 0;
        // Columns count from 0, so 3 is SUM(valor). Stepping to the end makes SQLite deliver all
        // the groups, and the running total gives the loop a visible result.
        while (sqlite3_step(query) == SQLITE_ROW)
            total += sqlite3_column_int64(query, 3);
        sqlite3_finalize(query);
        benchmark::DoNotOptimize(total);
    }

private:
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
    }

    sqlite3 *m_db = nullptr;
};

TSqliteSales &sqliteSales()
{
    static TSqliteSales sales;
    return sales;
}

void BM_Pivot100k(benchmark::State &state)
{
    for (auto _ : state)
        buildPivot();
    // Lets the library report source rows per second, here and in the SQLite benchmark, so the two
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_SqliteGroupBy100k(benchmark::State &state)
{
    for (auto _ : state)
        sqliteSales().groupBy();
    state.SetItemsProcessed(state.iterations() * RowCount);
}

BENCHMARK(BM_Pivot100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGroupBy100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Building both sets here keeps their cost out of the first measured iteration. The SQLite
    // table is filled from the model's rows.
    salesModel();
    sqliteSales();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double pivot = bestOf(7, buildPivot);
    const double groupBy = bestOf(7, [] { sqliteSales().groupBy(); });
    std::printf("pivot_100k_ms %.2f\ngroupby_100k_ms %.2f\n", pivot * 1000, groupBy * 1000);
    // Both are the best of seven runs in seconds; 150 ms against 50 ms would print 3.00.
    std::printf("pivot_100k_vs_groupby_ratio %.2f\n", pivot / groupBy);
    return 0;
}
