// The data road on the client: a packet of 200 000 rows x 10 mixed columns is decoded into a
// data set, walked, sorted by two fields, filtered, and 10 000 edits become a delta. Decoding is
// compared in the same run with reading the same rows from an in-memory SQLite table into the
// same column store. The last three lines are the figures the project tracks:
//   packet_load_rows_per_s <n>   bytes_per_cell <n>   packet_vs_sqlite_ratio <x>

#include "common/SqliteRows.h"

#include "data/DataPacket.h"
#include "data/DataSet.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

namespace {

constexpr std::uint32_t Rows = 200'000;

// The order of these columns is a contract: makeRows fills them by index, and the SQLite table in
// TSqliteSource declares its columns in the same order. A column added here has to be added in
// both, and in the cell count of printFigures.
TFieldDefs benchDefs()
{
    const std::pair<const char *, TFieldType> cols[] = {
        {"ID", TFieldType::ftFixedChar}, {"NOME", TFieldType::ftString},    {"CIDADE", TFieldType::ftString},
        {"QTD", TFieldType::ftInteger},  {"TOTAL", TFieldType::ftLargeint}, {"VALOR", TFieldType::ftCurrency},
        {"PRECO", TFieldType::ftFloat},  {"DATA", TFieldType::ftDateTime},  {"ATIVO", TFieldType::ftBoolean},
        {"OBS", TFieldType::ftMemo}};
    TFieldDefs defs;
    for (const auto &[name, type] : cols) {
        TFieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        // An id in braces is 38 characters long; the types other than the two text ones with a
        // limit get size 0.
        d.size = type == TFieldType::ftFixedChar ? 38 : (type == TFieldType::ftString ? 60 : 0);
        defs.append(d);
    }
    return defs;
}

TColumnStore makeRows()
{
    static const char16_t *cidades[] = {u"São Paulo", u"Curitiba", u"Recife", u"Salvador", u"Belém",
                                        u"Santos",    u"Manaus",   u"Natal",  u"Goiânia",  u"Porto Alegre"};
    static const char16_t *nomes[] = {u"Rádio", u"Comercial", u"Agência", u"Cliente", u"Anúncio", u"Produção"};
    // The fixed seed makes one build produce the same rows on every run, so figures from different
    // runs can be compared.
    std::mt19937 rng(42);
    TColumnStore store(benchDefs());
    store.reserve(Rows);
    for (std::uint32_t i = 0; i < Rows; ++i) {
        const std::uint32_t s = store.appendRow();
        // The row number in hexadecimal makes each id unique: row 255 gives
        // {000000FF-0000-4000-8000-000000000000}.
        store.setValue(
            0, s, TVariant(QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QChar(u'0')).toUpper()));
        store.setValue(1, s,
                       TVariant(QString::fromUtf16(nomes[rng() % 6]) + u' ' + QString::fromUtf16(nomes[rng() % 6])
                                + u' ' + QString::number(rng() % 1000)));
        store.setValue(2, s, TVariant(QString::fromUtf16(cidades[rng() % 10])));
        store.setValue(3, s, TVariant(std::int64_t(rng() % 100)));
        // The cast comes before the multiplication, which would otherwise wrap in 32 bits on
        // platforms where the generator's result type is that narrow; products reach about 4.3
        // trillion.
        store.setValue(4, s, TVariant(std::int64_t(rng()) * 1000));
        store.setValue(5, s, TVariant(TCurrency::fromRaw(std::int64_t(rng() % 100000000))));
        store.setValue(6, s, TVariant(double(rng() % 100000) / 7.0));
        // The fraction is a time of day in whole milliseconds, so 43,200,000 becomes 0.5, or noon;
        // the last term adds 0 to 364 whole days.
        store.setValue(7, s, TVariant(TDateTime(45000.0 + double(rng() % 86400000) / 86400000.0 + rng() % 365)));
        store.setValue(8, s, TVariant(bool(rng() & 1)));
        // Rows 0, 3, 6 and so on keep the null that appendRow leaves, so a third of the OBS cells
        // take the null path in both decoders.
        if (i % 3)
            store.setValue(9, s, TVariant(QStringLiteral("observação %1").arg(i)));
    }
    return store;
}

// Field one of statm is the total size and field two the resident pages, so the first is read only
// to get past it. With 4096-byte pages, 25,000 resident pages give 102,400,000 bytes. If the file
// cannot be read, the result is 0.
std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same rows read from SQLite into the same column store, as fast as its C API allows.
class TSqliteSource
{
public:
    // Copies the store cell by cell in its storage form: a currency goes in as its raw integer and
    // a date as a real. readSqliteRows can then put the values back without converting anything
    // but text.
    explicit TSqliteSource(const TColumnStore &rows)
    {
        sqlite3_open(":memory:", &m_db);
        sqlite3_exec(m_db,
                     "CREATE TABLE t (ID TEXT, NOME TEXT, CIDADE TEXT, QTD INTEGER, TOTAL INTEGER, VALOR INTEGER, "
                     "PRECO REAL, DATA REAL, ATIVO INTEGER, OBS TEXT)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
        for (std::uint32_t r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                if (rows.isNull(c, r)) {
                    // Bindings survive sqlite3_reset, so a null has to be bound explicitly.
                    // Without this, the OBS of row 3 would repeat the text of row 2. Parameters
                    // count from 1 and columns from 0, hence c + 1.
                    sqlite3_bind_null(ins, c + 1);
                    continue;
                }
                switch (storageKindOf(rows.fieldDefs()[c].type)) {
                case TStorageKind::Text: {
                    const QByteArray utf8 = rows.text(c, r).toUtf8();
                    // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is gone by the time
                    // the statement is stepped.
                    sqlite3_bind_text(ins, c + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                    break;
                }
                case TStorageKind::Double: sqlite3_bind_double(ins, c + 1, rows.real(c, r)); break;
                default: sqlite3_bind_int64(ins, c + 1, rows.integer(c, r));
                }
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses while a statement is still open, so the constructor and read each
    // finalize theirs.
    ~TSqliteSource() { sqlite3_close(m_db); }

    // Prepares the statement anew on each call, so a timed read includes that small cost. SELECT *
    // relies on the table's columns matching benchDefs in order.
    TColumnStore read() const
    {
        TColumnStore store(benchDefs());
        sqlite3_stmt *sel = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT * FROM t", -1, &sel, nullptr);
        readSqliteRows(sel, store);
        sqlite3_finalize(sel);
        return store;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The rows are made and encoded on the first call and kept until the program ends, so the
// benchmarks and printFigures work on the same bytes.
const QByteArray &packet()
{
    static const QByteArray bytes = TDataPacket::encode(makeRows());
    return bytes;
}

void BM_DecodePacket(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TDataPacket::decode(packet()));
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_WalkTwoFields(benchmark::State &state)
{
    TDataSet ds;
    ds.SetData(packet());
    // The field references are looked up once and follow the data set's current record, so the
    // loop measures moving and reading, not finding fields by name.
    TField &nome = ds.FieldByName(QStringLiteral("NOME"));
    TField &valor = ds.FieldByName(QStringLiteral("VALOR"));
    for (auto _ : state) {
        TCurrency total;
        qsizetype chars = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            chars += nome.AsString().size();
            total += valor.AsCurrency();
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_SortByTwoFields(benchmark::State &state)
{
    TDataSet ds;
    ds.SetData(packet());
    for (auto _ : state) {
        ds.SetIndexFieldNames(QStringLiteral("CIDADE;VALOR"));
        // Clearing the index makes the next iteration sort from the unsorted order again; the cost
        // of clearing is part of the measured time.
        ds.SetIndexFieldNames(QString());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_Filter(benchmark::State &state)
{
    TDataSet ds;
    ds.SetData(packet());
    // QTD passes for 51 to 99 and three of the ten cities start with S, so about 0.49 x 0.3, or 15
    // percent of the rows, remain. Only switching the filter and counting are timed, not setting
    // its text.
    ds.SetFilter(QStringLiteral("QTD > 50 AND CIDADE LIKE 'S%'"));
    for (auto _ : state) {
        ds.SetFiltered(true);
        benchmark::DoNotOptimize(ds.RecordCount());
        ds.SetFiltered(false);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_DeltaOf10000Edits(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration needs a data set without earlier changes, and loading it is kept out of
        // the time. ID is marked as the key before the first edit, so the delta is built with a
        // key field known.
        state.PauseTiming();
        TDataSet ds;
        ds.SetData(packet());
        ds.FieldByName(QStringLiteral("ID")).SetInKey(true);
        state.ResumeTiming();
        TField &nome = ds.FieldByName(QStringLiteral("NOME"));
        TField &valor = ds.FieldByName(QStringLiteral("VALOR"));
        ds.DisableControls();
        for (int i = 0; i < 10'000; ++i) {
            // Record numbers start at 1, and the step of 20 spreads the edits over the whole set:
            // 1, 21, up to 199,981. Rows must not fall below that last number.
            ds.SetRecNo(i * 20 + 1);
            ds.Edit();
            nome.SetAsString(QStringLiteral("Editado %1").arg(i));
            // Adding one to the present value makes sure that VALOR really changes in every edited
            // row.
            valor.SetAsCurrency(valor.AsCurrency() + TCurrency::fromInt(1));
            ds.Post();
        }
        ds.EnableControls();
        benchmark::DoNotOptimize(ds.Delta().encode());
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}

BENCHMARK(BM_DecodePacket)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkTwoFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByTwoFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeltaOf10000Edits)->Unit(benchmark::kMillisecond)->Iterations(2);

// The tracked figures: best of five for both decoders, and the resident memory the loaded data
// set adds, over its cells, without the UTF-16 text it holds.
void printFigures()
{
    const QByteArray &bytes = packet();
    // The SQLite source is filled from the decoded packet itself, so both sides read identical
    // rows. This store also lives on through the memory measurement, counted in both readings.
    const TColumnStore rows = TDataPacket::decode(bytes);
    const TSqliteSource sqlite(rows);
    double packetBest = 1e9, sqliteBest = 1e9;
    for (int i = 0; i < 5; ++i) {
        packetBest = std::min(packetBest, secondsOf([&] { benchmark::DoNotOptimize(TDataPacket::decode(bytes)); }));
        sqliteBest = std::min(sqliteBest, secondsOf([&] { benchmark::DoNotOptimize(sqlite.read()); }));
    }

    // Returns freed heap memory to the system first. Otherwise the data set could settle in pages
    // that are already resident, and the difference would come out too small.
    malloc_trim(0);
    const std::size_t before = residentBytes();
    auto ds = std::make_unique<TDataSet>();
    ds->SetData(bytes);
    const std::size_t after = residentBytes();
    // Ten is the number of columns in benchDefs, which gives 2,000,000 cells.
    const double cells = double(Rows) * 10;
    const double text = double(rows.textBytes());
    // If the resident memory grew by 60 MB and the text took 40 MB, the remaining 20 MB over
    // 2,000,000 cells would be 10 bytes each.
    const double perCell = (double(after) - double(before) - text) / cells;

    std::printf("packet_bytes %lld\n", static_cast<long long>(bytes.size()));
    std::printf("packet_decode_s %.4f\n", packetBest);
    std::printf("sqlite_read_s %.4f\n", sqliteBest);
    std::printf("text_bytes_per_cell %.2f\n", text / cells);
    std::printf("packet_load_rows_per_s %.0f\n", double(Rows) / packetBest);
    std::printf("bytes_per_cell %.2f\n", perCell);
    // Below 1 the packet decodes faster than SQLite reads the same rows.
    std::printf("packet_vs_sqlite_ratio %.3f\n", packetBest / sqliteBest);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own options out of argc and argv. A filter given there limits the
    // benchmarks only; printFigures runs whichever were chosen.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    printFigures();
    return 0;
}
