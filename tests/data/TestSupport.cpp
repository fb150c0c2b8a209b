/*
 * Installs the SQL Server dialect around the whole test run and builds the sample rows and the
 * in-memory provider used by the data-set tests. The sample store is filled by column index, so
 * its code depends on the field order set in sampleDefs. The provider first records what it was
 * called with, then answers from its public maps, which a test fills beforehand and inspects
 * afterwards.
 */
#include "TestSupport.h"

#include "data/SQLUtils.h"

#include <gtest/gtest.h>

namespace {

// Every test runs with the SQL Server dialect installed, as the program body does.
class TSQLUtilsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>()); }
    void TearDown() override { TSQLUtils::Uninstall(); }
};

// Registration happens during static initialisation, which is before RUN_ALL_TESTS as googletest
// requires. Googletest owns the object and deletes it, so nothing here may do so.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new TSQLUtilsEnvironment);

} // namespace

QString fixedGuid(int n)
{
    // Pads n with zeros to 12 decimal digits: 7 ends in 000000000007, which gives the 38
    // characters that the ID field is sized for.
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar(u'0'));
}

TFieldDefs sampleDefs()
{
    TFieldDefs defs;
    auto add = [&](const char *name, TFieldType type, int size = 0) {
        TFieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        defs.append(d);
    };
    add("ID", TFieldType::ftFixedChar, 38);
    add("NOME", TFieldType::ftString, 40);
    add("QTD", TFieldType::ftInteger);
    add("VALOR", TFieldType::ftCurrency);
    add("DATA", TFieldType::ftDateTime);
    add("ATIVO", TFieldType::ftBoolean);
    defs[0].inKey = true;
    return defs;
}

TColumnStore sampleStore()
{
    TColumnStore store(sampleDefs());
    const struct
    {
        const char16_t *nome;
        int qtd;
        const char *valor;
        int day;
    } rows[] = {
        {u"Rádio Central", 3, "10.50", 1},
        {u"Ana", 1, "2.25", 2},
        {u"Bruno", 3, "7.00", 3},
        {u"Carla", 2, "100.00", 4},
    };
    // Ids follow the order of the rows, so Rádio Central is fixedGuid(1) and Carla is
    // fixedGuid(4). QTD 3 occurs twice, which gives sorts and filters a tie.
    int n = 1;
    for (const auto &r : rows) {
        const std::uint32_t slot = store.appendRow();
        store.setValue(0, slot, TVariant(fixedGuid(n++)));
        store.setValue(1, slot, TVariant(QString::fromUtf16(r.nome)));
        store.setValue(2, slot, TVariant(std::int64_t(r.qtd)));
        store.setValue(3, slot, TVariant(TCurrency::parse(QString::fromLatin1(r.valor))));
        store.setValue(4, slot, TVariant(TDateTime::fromDate(QDate(2024, 2, r.day))));
        // ATIVO is derived from QTD, so Ana, with 1, is the only inactive row.
        store.setValue(5, slot, TVariant(r.qtd > 1));
    }
    return store;
}

QByteArray TFakeProvider::GetRecords(const QString &provider, const TParams &params, const QString &ownerData)
{
    // Counted and recorded before the lookup, so a call for an unknown provider still shows up in
    // the fields although it throws.
    ++getRecordsCalls;
    lastProvider = provider;
    lastParams = params;
    lastOwnerData = ownerData;
    const auto it = tables.find(provider);
    if (it == tables.end())
        throw EError(QStringLiteral("Provider não encontrado: ") + provider);
    return TDataPacket::encode(it->second);
}

std::vector<TProviderUpdateResult> TFakeProvider::ApplyDeltas(const std::vector<TProviderDelta> &deltas, int)
{
    ++applyCalls;
    lastDeltas = deltas;
    std::vector<TProviderUpdateResult> out;
    for (const TProviderDelta &d : deltas) {
        // Decoded only for its field definitions, which the answer packet needs for its encoding.
        const TDelta delta = TDelta::decode(d.delta);
        TReconcilePacket answer;
        if (auto e = errorsToReport.find(d.provider); e != errorsToReport.end()) {
            answer.errors = e->second;
            // Reported errors are used up by one apply, so a retry for the same provider succeeds.
            // The applied values below stay in their map and are sent only when there are no
            // errors.
            errorsToReport.erase(e);
        }
        if (answer.errors.empty())
            if (auto a = appliedToReport.find(d.provider); a != appliedToReport.end())
                answer.applied = a->second;
        out.push_back({answer.encode(delta.fields), d.provider, int(answer.errors.size()), d.ownerData});
    }
    return out;
}
