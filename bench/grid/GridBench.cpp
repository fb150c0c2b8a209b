// Opening a grid consult over 10 000 rows (the request, the grid's rows in their default order,
// and the first paint of the window offscreen) against fetching the same rows into a data set
// alone, in the same run. The last line is grid_open_10k_ms_ratio <x>.

#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "ui/consulta/BaseConsultaGrid.h"

#include <QApplication>
#include <QDate>
#include <QPixmap>

#include "common/BestOf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int RowCount = 10'000;

// Column order matters here: the provider fills its store by position, 0 for ID to 6 for ATIVO,
// and the two index assignments at the end rely on it too. Inserting or moving a column means
// renumbering all of them.
TFieldDefs defs()
{
    TFieldDefs d;
    auto add = [&](const char *name, TFieldType type, int size, bool visible = true) {
        TFieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        f.visible = visible;
        d.append(f);
    };
    add("ID", TFieldType::ftFixedChar, 38, false);
    add("CODIGO", TFieldType::ftInteger, 0);
    add("NOME", TFieldType::ftString, 60);
    add("CIDADE", TFieldType::ftString, 40);
    add("DATA", TFieldType::ftDateTime, 0);
    add("VALOR", TFieldType::ftCurrency, 0);
    add("ATIVO", TFieldType::ftFixedChar, 1);
    d[0].inKey = true;
    d[6].tag = 10;
    return d;
}

// The provider of the run: the packet made once, served as the server would send it.
class TPacketProvider : public IDataSetProvider
{
public:
    TPacketProvider()
    {
        const char16_t *nomes[] = {u"Álvaro", u"ana", u"Bruno", u"Célia", u"Zé", u"árvore", u"Édson", u"Carla"};
        const char16_t *cidades[] = {u"Santos", u"São Paulo", u"Campinas", u"Sorocaba", u"Jundiaí"};
        // The store takes the same definitions that dataSet() adds as fields, so the packet and
        // the data set that reads it agree on columns and types.
        TColumnStore store(defs());
        for (int i = 0; i < RowCount; ++i) {
            const std::uint32_t s = store.appendRow();
            // Padding the row number to 12 digits gives a braced id of exactly 38 characters, the
            // declared size of ID. Row 42 ends in 000000000042, so every key is distinct.
            store.setValue(0, s, TVariant(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QChar(u'0'))));
            store.setValue(1, s, TVariant(std::int64_t(i + 1)));
            // The eight names repeat, so the row number is appended to tell them apart: row 9
            // takes index 1 and becomes "ana da Silva 9".
            store.setValue(2, s, TVariant(QString::fromUtf16(nomes[i % 8]) + QStringLiteral(" da Silva %1").arg(i)));
            store.setValue(3, s, TVariant(QString::fromUtf16(cidades[i % 5])));
            // 2024 is a leap year, so the remainder by 366 runs from 1 January to 31 December and
            // then starts over.
            store.setValue(4, s, TVariant(TDateTime::fromDate(QDate(2024, 1, 1).addDays(i % 366))));
            store.setValue(5, s, TVariant(TCurrency::fromRaw(std::int64_t(i) * 1234)));
            store.setValue(6, s, TVariant(i % 3 ? QStringLiteral("1") : QStringLiteral("0")));
        }
        m_packet = TDataPacket::encode(store);
    }
    // The arguments are ignored, so whatever a search asks for, the full 10 000 rows come back.
    // QByteArray shares its data, so returning it copies no bytes.
    QByteArray GetRecords(const QString &, const TParams &, const QString &) override { return m_packet; }
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &, int) override { return {}; }

private:
    QByteArray m_packet;
};

TPacketProvider &provider()
{
    // Built on the first call and kept until the program exits, so the data sets can hold its
    // address.
    static TPacketProvider p;
    return p;
}

std::unique_ptr<TQueryDataSet> dataSet()
{
    auto ds = std::make_unique<TQueryDataSet>();
    ds->SetProvider(&provider());
    ds->SetProviderName(QStringLiteral("dspCliente"));
    for (const TFieldDef &d : defs())
        ds->AddField(d);
    ds->SetPKField(QStringLiteral("ID"));
    return ds;
}

void fetchOnly()
{
    auto ds = dataSet();
    ds->Open();
    benchmark::DoNotOptimize(ds->RecordCount());
}

class TFormBench : public TFormBaseConsultaGrid
{
public:
    explicit TFormBench(TQueryDataSet *ds)
    {
        setObjectName(QStringLiteral("TFormBench"));
        StoreGrid = false;
        FiltroPadraoOnShow = false;
        SetDataSet(ds);
    }
};

// The consult made, shown, searched (request, grid rows in the default order), and painted.
void openConsult()
{
    // Declared before the form, so it is destroyed after it and the form's pointer stays valid
    // throughout.
    auto ds = dataSet();
    TFormBench form(ds.get());
    form.resize(1200, 800);
    form.show();
    form.Pesquisar();
    // Rendering into a pixmap forces the paint at once, with no event loop running, so its cost
    // falls inside the measured time.
    const QPixmap shot = form.grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    // A consult with missing rows would look faster than it is, so a wrong count ends the run
    // before any ratio is printed.
    if (form.Grid->RowCount() != RowCount)
        std::abort();
}

void BM_FetchOnly10k(benchmark::State &state)
{
    for (auto _ : state)
        fetchOnly();
}

void BM_OpenConsult10k(benchmark::State &state)
{
    for (auto _ : state)
        openConsult();
}

BENCHMARK(BM_FetchOnly10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenConsult10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    benchmark::Initialize(&argc, argv);
    // Encodes the packet now, so that no timed run pays for building it.
    provider();
    openConsult(); // warm up fonts and styles once
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio comes from these separate timings, not from the benchmark library's results, so it
    // is printed whatever benchmarks the command line selects. Fetching in 0.020 s and opening in
    // 0.030 s gives 1.50.
    const double fetch = bestOf(9, fetchOnly);
    const double open = bestOf(9, openConsult);
    std::printf("grid_fetch_10k_ms %.2f\ngrid_open_10k_ms %.2f\n", fetch * 1000, open * 1000);
    std::printf("grid_open_10k_ms_ratio %.2f\n", open / fetch);
    return 0;
}
