// The cursor: states, navigation, bookmarks, locate, indexes, filters, ranges, clones,
// aggregates, calculated and lookup fields, controls.

#include "TestSupport.h"

#include "data/DataSet.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks the cursor of an in-memory data set: how it moves, changes state, orders and filters
// records and computes values. The fixture loads four records, in the order Rádio Central, Ana,
// Bruno, Carla, and leaves ds browsing on the first. Tests drive ds through calls such as Edit,
// Append, Post and Delete, then compare what the view shows. ValueAt reads by row from 0 without
// moving the cursor, while RecNo counts from 1. The filter expressions run as a table of cases,
// each on a data set of its own.
class DataSetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.setObjectName(QStringLiteral("cdsTeste"));
        ds.LoadFromStore(sampleStore());
        ds.Open();
    }
    // Lists NOME in view order, so the effect of an index or a range shows in the result. It reads
    // by row because walking with Next would move the cursor and post a pending edit.
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out.append(ds.ValueAt(r, ds.FieldByName(u"NOME"_qs)).toString());
        return out;
    }
    TDataSet ds;
};

} // namespace

TEST_F(DataSetFixture, OpensFromStoreWithFieldsFromTheDefinitions)
{
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.FieldCount(), 6);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1);
    // Field names are found whatever their case.
    EXPECT_EQ(ds.FieldByName(u"nome"_qs).AsString(), QStringLiteral("Rádio Central"));
    EXPECT_EQ(ds.FieldByName(u"VALOR"_qs).AsCurrency(), TCurrency::parse(u"10.50"_qs));
    try {
        // This must throw; FAIL catches the case where it returns. The message opens with the
        // object name set in SetUp.
        ds.FieldByName(u"XPTO"_qs);
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("cdsTeste: Campo 'XPTO' não encontrado."));
    }
}

TEST_F(DataSetFixture, StateMachineOfAppendInsertEditPostCancelDelete)
{
    // One reference serves the whole test, because the field object stays the same and reads
    // whichever record is current.
    TField &nome = ds.FieldByName(u"NOME"_qs);
    EXPECT_THROW(nome.SetAsString(u"x"_qs), EError); // browse: not editable

    ds.Last();
    ds.Append();
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(nome.IsNull());
    nome.SetAsString(u"Daniel"_qs);
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.RecNo(), 5);

    ds.First();
    // Insert puts the new record before the current one, where Append puts it at the end. From the
    // first record it becomes the front row.
    ds.Insert();
    nome.SetAsString(u"Antes"_qs);
    ds.Post();
    EXPECT_EQ(names().front(), QStringLiteral("Antes"));

    ds.Edit();
    nome.SetAsString(u"Mudado"_qs);
    ds.Cancel();
    EXPECT_EQ(nome.AsString(), QStringLiteral("Antes"));

    ds.Edit();
    nome.SetAsString(u"Mudado"_qs);
    ds.Next(); // navigation posts a modified record
    EXPECT_EQ(ds.ValueAt(0, nome).toString(), QStringLiteral("Mudado"));

    ds.First();
    ds.Delete();
    // There were six records, the four loaded plus Daniel and Antes. After the delete the cursor
    // stands on the record that followed.
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(nome.AsString(), QStringLiteral("Rádio Central"));

    ds.Append();
    ds.Delete(); // deleting a record being inserted cancels it
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
}

// A grid or an editor that reads the data set when the post's new state is told sees the new
// record once, sorted or not.
TEST_F(DataSetFixture, ObserverReadingOnThePostsStateChangeSeesTheNewRecordOnce)
{
    QStringList vistos;
    // Takes the names at the very moment the state turns to browse, before Post has returned.
    QObject::connect(&ds, &TDataSet::stateChanged, [&] {
        if (ds.State() == TDataSetState::dsBrowse)
            vistos = names();
    });
    // The first pass runs without an index and the second sorted by NOME, where the new record
    // must take its sorted place and not appear at the end as well.
    for (const QString &indice : {QString(), u"NOME"_qs}) {
        ds.SetIndexFieldNames(indice);
        // The record from the first pass is still there in the second, so the count is taken
        // afresh.
        const int antes = ds.RecordCount();
        ds.Append();
        ds.FieldByName(u"NOME"_qs).SetAsString(u"Nova "_qs + indice);
        ds.Post();
        EXPECT_EQ(ds.RecordCount(), antes + 1) << qPrintable(indice);
        EXPECT_EQ(names().count(u"Nova "_qs + indice), 1) << qPrintable(indice);
        // Equal lists mean the rows were already in their final order when the signal went out.
        EXPECT_EQ(vistos, names()) << qPrintable(indice);
    }
}

TEST_F(DataSetFixture, UntouchedNewRecordIsDroppedAndNewRecordDefaultsAreNotModifications)
{
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(u"QTD"_qs).SetAsInteger(1); };
    ds.Append();
    EXPECT_EQ(ds.FieldByName(u"QTD"_qs).AsInteger(), 1);
    // Values set in OnNewRecord are defaults, so the record counts as untouched and
    // CheckBrowseMode drops it instead of posting it.
    EXPECT_FALSE(ds.Modified());
    ds.CheckBrowseMode();
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(DataSetFixture, ANewRecordItsPreparationRefusesLeavesTheDataSetBrowsing)
{
    ds.OnNewRecord = [](TDataSet &d) {
        // Written before the throw to expose leftovers: no sample record has a QTD of 7, so
        // reading 7 later would mean the half-prepared record survived.
        d.FieldByName(u"QTD"_qs).SetAsInteger(7);
        throw EValidationError(u"Você não tem permissão para executar esta tarefa."_qs);
    };
    EXPECT_THROW(ds.Append(), EValidationError);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_NE(ds.FieldByName(u"QTD"_qs).AsInteger(), 7);
    // With the refusing handler gone, the next append must work, which shows the failed one left
    // nothing behind.
    ds.OnNewRecord = {};
    ds.Append();
    ds.FieldByName(u"NOME"_qs).SetAsString(u"Depois"_qs);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST_F(DataSetFixture, RequiredFieldRaisesTypedErrorNamingTheField)
{
    TDataSet t;
    t.AddField(u"NOME"_qs, TFieldType::ftString, 10).SetRequired(true).SetDisplayLabel(u"Nome do cliente"_qs);
    t.CreateDataSet();
    t.Append();
    try {
        t.Post();
        FAIL();
    } catch (const ERequiredFieldError &e) {
        // The message uses the display label, not the field name, and the error also carries the
        // field object itself, compared by address.
        EXPECT_EQ(e.message(), QStringLiteral("\"Nome do cliente\" é obrigatório."));
        EXPECT_EQ(e.field(), &t.FieldByName(u"NOME"_qs));
    }
    EXPECT_EQ(t.State(), TDataSetState::dsInsert); // nothing lost: still editing
    // What this handler throws reaches the caller of Post in place of the original error.
    t.OnPostError = [](TDataSet &, const EError &e) {
        if (e.message().contains(u"obrigatório"_qs))
            throw EValidationError(QStringLiteral("Informe o nome."));
    };
    try {
        t.Post();
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe o nome."));
    }
    // 17 characters for a field of 10. The excess raises no error, and with a value present the
    // required check passes.
    t.FieldByName(u"NOME"_qs).SetAsString(u"Nome longo demais"_qs);
    t.Post();
    EXPECT_EQ(t.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Nome longo")); // cut at Size
}

TEST_F(DataSetFixture, ValuesConvertOrRefuse)
{
    ds.Edit();
    ds.FieldByName(u"QTD"_qs).SetAsString(u"42"_qs);
    EXPECT_EQ(ds.FieldByName(u"QTD"_qs).AsInteger(), 42);
    // A text that does not convert throws before the field changes, so the 42 stays.
    EXPECT_THROW(ds.FieldByName(u"QTD"_qs).SetAsString(u"quarenta"_qs), EConvertError);
    EXPECT_EQ(ds.FieldByName(u"QTD"_qs).AsInteger(), 42);
    ds.FieldByName(u"VALOR"_qs).SetAsString(u"1,005"_qs);
    // The comma is read as the decimal separator, and raw counts ten-thousandths: 1.005 x 10000 =
    // 10050.
    EXPECT_EQ(ds.FieldByName(u"VALOR"_qs).AsCurrency().raw(), 10050);
    ds.FieldByName(u"ID"_qs).SetReadOnly(true);
    // Read-only holds even though the record is in edit state.
    EXPECT_THROW(ds.FieldByName(u"ID"_qs).SetAsString(u"x"_qs), EError);
    ds.Cancel();
}

TEST_F(DataSetFixture, NavigationBofEofBookmarksAndRecNo)
{
    EXPECT_TRUE(ds.Bof());
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    int seen = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        ++seen;
    EXPECT_EQ(seen, 4);
    // Next on the last record sets Eof but does not move past it, so the cursor still stands on
    // record 4.
    EXPECT_EQ(ds.RecNo(), 4);
    ds.SetRecNo(2);
    const TBookmark b = ds.GetBookmark();
    ds.Last();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Ana"));
    ds.Delete();
    // A bookmark belongs to the record, not to its position. Once the record is deleted, going
    // there throws instead of landing on a neighbour.
    EXPECT_FALSE(ds.BookmarkValid(b));
    EXPECT_THROW(ds.GotoBookmark(b), EError);
    int scrolls = 0;
    // Set only now, so the earlier moves are not counted. The delete left the cursor on Bruno, and
    // MoveBy returns the distance covered, 1, not the 10 asked for.
    ds.AfterScroll = [&](TDataSet &) { ++scrolls; };
    EXPECT_EQ(ds.MoveBy(10), 1); // only one record left after the current one
    EXPECT_EQ(scrolls, 1);
}

TEST_F(DataSetFixture, LocateAndLookup)
{
    EXPECT_TRUE(ds.Locate(u"NOME"_qs, TVariant(u"carla"_qs), loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 4);
    // Without loCaseInsensitive the case must match. A failed search leaves the cursor where it
    // was.
    EXPECT_FALSE(ds.Locate(u"NOME"_qs, TVariant(u"carla"_qs)));
    EXPECT_EQ(ds.RecNo(), 4);
    // loPartialKey accepts the start of a text, so Br finds Bruno.
    EXPECT_TRUE(ds.Locate(u"NOME"_qs, TVariant(u"Br"_qs), loPartialKey));
    EXPECT_EQ(ds.RecNo(), 3);
    // Several key fields are separated by semicolons and take their values in the same order. The
    // text 3 matches the integer QTD, so a key value need not have the field's own type.
    EXPECT_TRUE(ds.Locate(u"QTD;ATIVO"_qs, {TVariant(u"3"_qs), TVariant(true)}));
    EXPECT_EQ(ds.RecNo(), 1);
    // Lookup reads from the matching record without moving the cursor, and gives Null when nothing
    // matches.
    EXPECT_EQ(ds.Lookup(u"ID"_qs, {TVariant(fixedGuid(4))}, u"NOME"_qs).toString(), QStringLiteral("Carla"));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Lookup(u"ID"_qs, {TVariant(fixedGuid(99))}, u"NOME"_qs).isNull());
}

TEST_F(DataSetFixture, IndexesSortByFieldListDescendingAndKeepOrderAfterPost)
{
    ds.SetIndexFieldNames(u"QTD;NOME"_qs);
    // Bruno and Rádio Central both have a QTD of 3, so NOME decides between them.
    EXPECT_EQ(names(), (QStringList{u"Ana"_qs, u"Carla"_qs, u"Bruno"_qs, u"Rádio Central"_qs}));
    ds.AddIndex(u"idxValorDesc"_qs, u"VALOR"_qs, ixDescending);
    ds.SetIndexName(u"idxValorDesc"_qs);
    EXPECT_EQ(names(), (QStringList{u"Carla"_qs, u"Rádio Central"_qs, u"Bruno"_qs, u"Ana"_qs}));
    ds.Last(); // Ana
    ds.Edit();
    // The four amounts add up to 119.75, so 1000 is the largest, and in descending order Ana moves
    // from last to first on Post.
    ds.FieldByName(u"VALOR"_qs).SetAsCurrency(TCurrency::fromInt(1000));
    ds.Post();
    EXPECT_EQ(names().front(), QStringLiteral("Ana"));
    EXPECT_EQ(ds.RecNo(), 1); // the cursor follows the record
    ds.Append();
    ds.FieldByName(u"NOME"_qs).SetAsString(u"Zé"_qs);
    ds.FieldByName(u"VALOR"_qs).SetAsCurrency(TCurrency::fromInt(50));
    ds.Post();
    // 50 lies below Carla's amount and above Rádio Central's 10.50, which gives the third place.
    EXPECT_EQ(names()[2], QStringLiteral("Zé"));
    EXPECT_THROW(ds.SetIndexName(u"naoExiste"_qs), EError);
    ds.SetIndexFieldNames(u"QTD;NOME"_qs);
    EXPECT_TRUE(ds.FindKey({TVariant(3), TVariant(u"Bruno"_qs)}));
    // Zé never got a QTD, and Null sorts ahead of the numbers: Zé, Ana, Carla, Bruno, Rádio
    // Central. Bruno is therefore the fourth.
    EXPECT_EQ(ds.RecNo(), 4);
    // The key may cover just the first fields of the index. No record has a QTD of 4.
    EXPECT_FALSE(ds.FindKey({TVariant(4)}));
}

// One filter text and the names it should let through, in store order. name becomes part of the
// generated test name, so it has to be unique in the suite and made of plain letters and digits.
struct FilterCase
{
    const char *name;
    const char16_t *filter;
    QStringList expected;
};

// Test logs name the case, not its bytes.
[[maybe_unused]] void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class DataSetFilter : public ::testing::TestWithParam<FilterCase>
{};

TEST_P(DataSetFilter, SelectsTheExpectedRecords)
{
    TDataSet ds;
    ds.LoadFromStore(sampleStore());
    ds.Open();
    ds.SetFilter(QString::fromUtf16(GetParam().filter));
    // The text is parsed and applied when filtering is switched on, so SetFilter comes first.
    ds.SetFiltered(true);
    QStringList got;
    // With no record selected, Eof is true right after First and got stays empty.
    for (ds.First(); !ds.Eof(); ds.Next())
        got.append(ds.FieldByName(u"NOME"_qs).AsString());
    EXPECT_EQ(got, GetParam().expected);
}

// In LIKE, % stands for any run of characters and _ for exactly one, so '_na' finds Ana and NOT
// leaves the other three. The bound in VALOR >= 10.5 is included, which keeps Rádio Central with
// 10.50, while DATA > '02/02/2024' leaves out Ana, whose date is that very day. Brackets around a
// field name, as in [QTD], are accepted.
INSTANTIATE_TEST_SUITE_P(
    Expressions, DataSetFilter,
    ::testing::Values(
        FilterCase{"Equality", u"QTD = 3", {u"Rádio Central"_qs, u"Bruno"_qs}},
        FilterCase{"AndOrParentheses", u"(QTD = 3 OR QTD = 1) AND NOME <> 'Bruno'", {u"Rádio Central"_qs, u"Ana"_qs}},
        FilterCase{"Like", u"NOME LIKE '%a'", {u"Ana"_qs, u"Carla"_qs}},
        FilterCase{"NotLikeUnderscore", u"NOT NOME LIKE '_na'", {u"Rádio Central"_qs, u"Bruno"_qs, u"Carla"_qs}},
        FilterCase{"QuotedGuidKey", u"ID='{00000000-0000-0000-0000-000000000002}'", {u"Ana"_qs}},
        FilterCase{"Nothing", u"1 = 0", {}},
        FilterCase{"MoneyAsText", u"VALOR >= 10.5", {u"Rádio Central"_qs, u"Carla"_qs}},
        FilterCase{"DateInUserFormat", u"DATA > '02/02/2024'", {u"Bruno"_qs, u"Carla"_qs}},
        FilterCase{"InList", u"QTD IN (1, 2)", {u"Ana"_qs, u"Carla"_qs}}, FilterCase{"IsNull", u"NOME IS NULL", {}},
        FilterCase{"Boolean", u"ATIVO = TRUE AND [QTD] < 3", {u"Carla"_qs}}),
    [](const ::testing::TestParamInfo<FilterCase> &row) { return std::string(row.param.name); });

TEST_F(DataSetFixture, MalformedFilterIsRefusedAndLeavesTheDataSetUsable)
{
    // Accepted for now, because the data set is not filtered. The error comes from SetFiltered,
    // which then leaves Filtered false and all four records in view.
    ds.SetFilter(u"QTD = = 3"_qs);
    EXPECT_THROW(ds.SetFiltered(true), EFilterError);
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 4);
    // The syntax is right this time but the field is unknown, and the message must name it.
    ds.SetFilter(u"NAOEXISTE = 1"_qs);
    try {
        ds.SetFiltered(true);
        FAIL();
    } catch (const EFilterError &e) {
        EXPECT_TRUE(e.message().contains(u"NAOEXISTE"_qs));
    }
}

TEST_F(DataSetFixture, FilterCallbackAndPostedRecordsOutsideTheFilterLeaveTheView)
{
    ds.OnFilterRecord = [](TDataSet &d) { return d.FieldByName(u"QTD"_qs).AsInteger() >= 2; };
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Edit();
    ds.FieldByName(u"QTD"_qs).SetAsInteger(0);
    // With a QTD of 0 the posted record fails the callback and leaves the view, 3 to 2. It is
    // hidden, not deleted, and returns once filtering is off.
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(DataSetFixture, RangeOnTheCurrentIndex)
{
    ds.SetIndexFieldNames(u"QTD"_qs);
    // A range works on the current index, so the index is set first. Both bounds are included;
    // Ana's 1 falls outside. Rádio Central and Bruno tie on 3 and keep their store order.
    ds.SetRange({TVariant(std::int64_t(2))}, {TVariant(std::int64_t(3))});
    EXPECT_EQ(names(), (QStringList{u"Carla"_qs, u"Rádio Central"_qs, u"Bruno"_qs}));
    ds.CancelRange();
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(DataSetFixture, CloneCursorSharesRecordsButKeepsItsOwnPositionAndOrder)
{
    TDataSet clone;
    clone.CloneCursor(ds, true);
    clone.SetIndexFieldNames(u"NOME"_qs);
    EXPECT_EQ(clone.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Rádio Central")); // stays on its record
    clone.First();
    EXPECT_EQ(clone.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Ana"));
    EXPECT_EQ(ds.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Rádio Central"));

    clone.Edit();
    clone.FieldByName(u"NOME"_qs).SetAsString(u"Zuleica"_qs);
    clone.Post();
    // The edit made through the clone is visible in ds at Ana's old row, and it counts in the
    // change log of ds too.
    EXPECT_EQ(ds.ValueAt(1, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Zuleica"));
    EXPECT_EQ(ds.ChangeCount(), 1);

    ds.Append();
    ds.FieldByName(u"NOME"_qs).SetAsString(u"Aaron"_qs);
    ds.Post();
    // A record appended through ds reaches the clone, which sorts it by its own index: Aaron comes
    // first there.
    EXPECT_EQ(clone.RecordCount(), 5);
    clone.First();
    EXPECT_EQ(clone.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Aaron"));
    ds.Close();
    EXPECT_EQ(clone.RecordCount(), 5); // the clone keeps the shared records alive
}

TEST_F(DataSetFixture, AggregatesOverTheVisibleRecords)
{
    // 3 + 1 + 3 + 2 = 9.
    EXPECT_EQ(ds.Aggregate(ds.FieldByName(u"QTD"_qs), TSummaryKind::skSum).toInt(), 9);
    EXPECT_EQ(ds.Aggregate(ds.FieldByName(u"VALOR"_qs), TSummaryKind::skSum).toCurrency(),
              TCurrency::parse(u"119.75"_qs));
    // 119.75 / 4 = 29.9375, which needs all four decimals of the currency type.
    EXPECT_EQ(ds.Aggregate(ds.FieldByName(u"VALOR"_qs), TSummaryKind::skAverage).toCurrency(),
              TCurrency::parse(u"29.9375"_qs));
    EXPECT_EQ(ds.Aggregate(ds.FieldByName(u"NOME"_qs), TSummaryKind::skMin).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(ds.Aggregate(ds.FieldByName(u"DATA"_qs), TSummaryKind::skMax).toDateTime(),
              TDateTime::fromDate(QDate(2024, 2, 4)));
    ds.SetFilter(u"QTD = 3"_qs);
    ds.SetFiltered(true);
    // Aggregates follow the filter: only Rádio Central and Bruno have a QTD of 3.
    EXPECT_EQ(ds.Aggregate(ds.FieldByName(u"QTD"_qs), TSummaryKind::skCount).toInt(), 2);
    ds.SetFilter(u"1 = 0"_qs);
    // With no record in view the maximum is Null, not 0.
    EXPECT_TRUE(ds.Aggregate(ds.FieldByName(u"QTD"_qs), TSummaryKind::skMax).isNull());
}

TEST(DataSetFields, CalculatedAndLookupFields)
{
    // Declared before pedidos and so destroyed after it, because the lookup field there holds a
    // plain pointer to this data set.
    TDataSet clientes;
    clientes.AddField(u"CLIENTE_ID"_qs, TFieldType::ftInteger);
    clientes.AddField(u"NOME"_qs, TFieldType::ftString, 20);
    clientes.CreateDataSet();
    for (int i = 1; i <= 2; ++i) {
        clientes.Append();
        clientes.FieldByName(u"CLIENTE_ID"_qs).SetAsInteger(i);
        clientes.FieldByName(u"NOME"_qs).SetAsString(i == 1 ? u"Ana"_qs : u"Bia"_qs);
        clientes.Post();
    }
    TDataSet pedidos;
    pedidos.AddField(u"CLIENTE_ID"_qs, TFieldType::ftInteger);
    pedidos.AddField(u"QTD"_qs, TFieldType::ftInteger);
    pedidos.AddField(u"DOBRO"_qs, TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    TField &nome = pedidos.AddField(u"CLIENTE"_qs, TFieldType::ftString, 20, TFieldKind::fkLookup);
    nome.LookupDataSet = &clientes;
    // KeyFields is read from the current record of pedidos, LookupKeyFields is searched for that
    // value in clientes, and LookupResultField is the field returned.
    nome.KeyFields = u"CLIENTE_ID"_qs;
    nome.LookupKeyFields = u"CLIENTE_ID"_qs;
    nome.LookupResultField = u"NOME"_qs;
    pedidos.OnCalcFields = [](TDataSet &d) {
        d.FieldByName(u"DOBRO"_qs).SetAsInteger(d.FieldByName(u"QTD"_qs).AsInteger() * 2);
    };
    pedidos.CreateDataSet();
    pedidos.Append();
    pedidos.FieldByName(u"CLIENTE_ID"_qs).SetAsInteger(2);
    pedidos.FieldByName(u"QTD"_qs).SetAsInteger(21);
    EXPECT_EQ(pedidos.FieldByName(u"DOBRO"_qs).AsInteger(), 42); // while editing, too
    pedidos.Post();
    // Puts clientes on Ana, so reading Bia below proves that the lookup searches by key and does
    // not just take the current record.
    clientes.First();
    EXPECT_EQ(pedidos.FieldByName(u"CLIENTE"_qs).AsString(), QStringLiteral("Bia"));
    EXPECT_EQ(clientes.RecNo(), 1); // the lookup leaves the lookup data set where it was
    // Calculated and lookup fields can be filtered on like stored ones: 21 x 2 = 42.
    pedidos.SetFilter(u"DOBRO = 42 AND CLIENTE = 'Bia'"_qs);
    pedidos.SetFiltered(true);
    EXPECT_EQ(pedidos.RecordCount(), 1);
    // The same assignment OnCalcFields makes is refused outside that handler.
    EXPECT_THROW(pedidos.FieldByName(u"DOBRO"_qs).SetAsInteger(1), EAssertionFailed);
}

TEST_F(DataSetFixture, DisabledControlsHoldNotificationsUntilEnabled)
{
    int changed = 0, scrolled = 0;
    QObject::connect(&ds, &TDataSet::dataSetChanged, [&] { ++changed; });
    QObject::connect(&ds, &TDataSet::scrolled, [&] { ++scrolled; });
    // The calls nest: after two of them, the first EnableControls still sends nothing.
    ds.DisableControls();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName(u"QTD"_qs).SetAsInteger(0);
        ds.Post();
    }
    ds.Append();
    ds.FieldByName(u"NOME"_qs).SetAsString(u"x"_qs);
    ds.Post();
    ds.EnableControls();
    EXPECT_EQ(changed, 0);
    ds.EnableControls();
    // The four edits and the append arrive as one dataSetChanged, and the scrolls held back are
    // not sent afterwards.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(scrolled, 0);
}

TEST_F(DataSetFixture, DataPacketOfTheCursorIncludesPendingChanges)
{
    // Ana becomes the current record after this delete, so the edit below renames her.
    ds.Delete();
    ds.Edit();
    ds.FieldByName(u"NOME"_qs).SetAsString(u"Ana Paula"_qs);
    ds.Post();
    TDataSet copy;
    copy.SetData(ds.Data());
    EXPECT_EQ(copy.RecordCount(), 3);
    EXPECT_EQ(copy.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Ana Paula"));
    // The packet holds the records as they stand now. In the copy they are plain loaded data, with
    // nothing pending.
    EXPECT_EQ(copy.ChangeCount(), 0);
    EXPECT_THROW(copy.SetData("nonsense"), EPacketError);
}
