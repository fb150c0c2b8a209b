// Data packets, parameters, deltas and reconcile packets: round trips and refusals.

#include "TestSupport.h"

#include "data/DataSet.h"
#include "data/Params.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks the CBOR packets that carry rows, parameters, changes and server answers: good ones must
// decode to the values that went in, and broken ones must raise EPacketError. A store with one
// column for each of thirteen field types feeds the round trips of rows. Broken input comes from
// reading a good packet into a generic map, spoiling one entry and encoding it again, or from
// altering raw bytes. The value checks keep apart Null and empty text in rows, and Unassigned and
// Null in deltas.
TColumnStore everyType()
{
    TFieldDefs defs;
    // The column numbers used below follow this order (0 string, 5 currency, 12 guid), so a type
    // added in the middle shifts the setValue calls after it.
    const TFieldType types[] = {TFieldType::ftString,   TFieldType::ftFixedChar, TFieldType::ftInteger,
                                TFieldType::ftLargeint, TFieldType::ftFloat,     TFieldType::ftCurrency,
                                TFieldType::ftBoolean,  TFieldType::ftDate,      TFieldType::ftTime,
                                TFieldType::ftDateTime, TFieldType::ftMemo,      TFieldType::ftBlob,
                                TFieldType::ftGuid};
    int i = 0;
    for (TFieldType t : types) {
        TFieldDef d;
        // i grows here, so the lines below see the next number: F0 gets required = 1 % 2, true,
        // and the label Rótulo 1. The flag alternates, which puts both of its values through the
        // round trip.
        d.name = QStringLiteral("F%1").arg(i++);
        d.type = t;
        // 38 is a guid written out: 32 digits, 4 hyphens and 2 braces.
        d.size = t == TFieldType::ftGuid ? 38 : 0;
        d.origin = QStringLiteral("T.") + d.name;
        d.required = i % 2;
        d.displayLabel = QStringLiteral("Rótulo %1").arg(i);
        defs.append(d);
    }
    TColumnStore store(defs);
    const std::uint32_t full = store.appendRow();
    store.setValue(0, full, TVariant(QStringLiteral("Ação \"citada\" ✓")));
    store.setValue(1, full, TVariant(QStringLiteral("1")));
    store.setValue(2, full, TVariant(std::int64_t(-2147483647)));
    // This is 2^53 + 1, the first whole number a double cannot hold. A trip through floating point
    // would change it.
    store.setValue(3, full, TVariant(std::int64_t(9007199254740993LL)));
    store.setValue(4, full, TVariant(0.1));
    store.setValue(5, full, TVariant(TCurrency::fromRaw(INT64_MAX)));
    store.setValue(6, full, TVariant(true));
    store.setValue(7, full, TVariant(TDateTime::fromDate(QDate(2024, 2, 29))));
    store.setValue(8, full, TVariant(TDateTime::fromTime(QTime(23, 59, 59, 999))));
    // Negative and with a fraction, so both the sign and the part of the day have to survive.
    store.setValue(9, full, TVariant(TDateTime(-1.25)));
    // More than 65535 characters, too long for a 16-bit length.
    store.setValue(10, full, TVariant(QString(70000, u'x')));
    // The explicit length is needed because the first byte is zero, where a C string would end.
    store.setValue(11, full, TVariant(QByteArray("\x00\xff\x01", 3)));
    store.setValue(12, full, TVariant(fixedGuid(7)));
    const std::uint32_t empty = store.appendRow(); // every cell Null
    (void)empty;
    const std::uint32_t blank = store.appendRow();
    store.setValue(0, blank, TVariant(QString())); // empty text, not Null
    return store;
}

} // namespace

TEST(DataPacket, EveryTypeRoundTripsWithNullDistinctFromEmpty)
{
    const TColumnStore store = everyType();
    const TColumnStore back = TDataPacket::decode(TDataPacket::encode(store));
    ASSERT_EQ(back.rowCount(), 3u);
    EXPECT_EQ(back.fieldDefs(), store.fieldDefs());
    for (std::uint32_t r = 0; r < 3; ++r)
        for (int c = 0; c < store.columnCount(); ++c)
            EXPECT_EQ(back.value(c, r), store.value(c, r)) << "row " << r << " col " << c;
    // The arguments are column, then row. Row 1 was never written and is Null, while row 2 holds
    // empty text in the same column.
    EXPECT_TRUE(back.isNull(0, 1));
    EXPECT_FALSE(back.isNull(0, 2));
    EXPECT_EQ(back.value(0, 2).toString(), QString());
    EXPECT_EQ(back.value(5, 0).toCurrency().raw(), INT64_MAX);
}

TEST(DataPacket, AnotherWritersFormsOfTheSamePacketReadTheSame)
{
    // The same packet with maps and arrays of indefinite length and the keys in another order,
    // as any CBOR writer may put it (the fields still before the rows).
    const TColumnStore store = everyType();
    // Read as generic CBOR, so that the entries can be written out again one by one in another
    // order.
    const QCborMap map = QCborValue::fromCbor(TDataPacket::encode(store)).toMap();
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    // Called without a count, startMap and startArray write open-ended containers, so each needs
    // its matching endMap or endArray.
    w.startMap();
    for (const char *key : {"fields", "rows", "rowCount", "version", "format"}) {
        w.append(QLatin1StringView(key));
        const QCborValue value = map.value(QLatin1StringView(key));
        // Only the rows are taken apart and rewritten. The other entries are copied as they stand.
        if (qstrcmp(key, "rows") != 0) {
            value.toCbor(w);
            continue;
        }
        w.startArray();
        for (const QCborValue &row : value.toArray()) {
            w.startArray();
            for (const QCborValue &cell : row.toArray())
                cell.toCbor(w);
            w.endArray();
        }
        w.endArray();
    }
    w.endMap();
    const TColumnStore back = TDataPacket::decode(bytes);
    ASSERT_EQ(back.rowCount(), store.rowCount());
    for (std::uint32_t r = 0; r < store.rowCount(); ++r)
        for (int c = 0; c < store.columnCount(); ++c)
            EXPECT_EQ(back.value(c, r), store.value(c, r)) << "row " << r << " col " << c;
    EXPECT_TRUE(back.isNull(0, 1));
    EXPECT_FALSE(back.isNull(0, 2));
}

TEST(DataPacket, EncodesOnlyTheGivenRowsInTheirOrder)
{
    const TColumnStore store = sampleStore();
    // The list both selects and orders: row 3, Carla, comes out first and row 0, Rádio Central,
    // second.
    const std::vector<std::uint32_t> order{3, 0};
    const TColumnStore back = TDataPacket::decode(TDataPacket::encode(store, &order));
    ASSERT_EQ(back.rowCount(), 2u);
    EXPECT_EQ(back.value(1, 0).toString(), QStringLiteral("Carla"));
    EXPECT_EQ(back.value(1, 1).toString(), QStringLiteral("Rádio Central"));
}

// One broken packet and a piece of the message its refusal must contain. bytes is a function and
// not a finished array, so the packet is built when the test runs and not while the list of cases
// is being set up.
struct MalformedCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    const char *messagePart;
};

// Test logs name the case, not its bytes.
[[maybe_unused]] void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.name;
}

class MalformedPacket : public ::testing::TestWithParam<MalformedCase>
{};

TEST_P(MalformedPacket, IsRefusedWithAClearMessage)
{
    try {
        TDataPacket::decode(GetParam().bytes());
        // FAIL records the failure and returns. It does not throw, so the catch below cannot take
        // it for a refusal.
        FAIL() << "accepted";
    } catch (const EPacketError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Pacote de dados inválido: "))) << e.what();
        // Read as UTF-8 because some expected parts hold accented letters.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart))) << e.what();
    }
}

namespace {

// A good packet in editable form: the sample store is encoded and read back as plain CBOR. Each
// call builds a new map, so a case can spoil its own without touching another's.
QCborMap validMap()
{
    return QCborValue::fromCbor(TDataPacket::encode(sampleStore())).toMap();
}

// Not QCborArray{row}: braces around one array copy it instead of nesting it.
QCborArray oneRow(const QCborArray &row)
{
    QCborArray rows;
    rows.append(row);
    return rows;
}

// Swaps in the given rows and sets rowCount to match, so that a packet is refused for what its row
// holds and not for the count. The two cases about the count overwrite it afterwards.
QByteArray withRows(const QCborArray &rows)
{
    QCborMap m = validMap();
    m.insert(u"rows"_qs, rows);
    m.insert(u"rowCount"_qs, rows.size());
    return m.toCborValue().toCbor();
}

// Six values in field order: ID, NOME, QTD, VALOR, DATA, ATIVO. Cases shorten it or spoil index 2,
// which is QTD, and a refusal of that value must name the field.
QCborArray goodRow()
{
    return QCborArray{fixedGuid(1), u"x"_qs, 1, 10000, 45351.0, true};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPacket,
    ::testing::Values(MalformedCase{"Empty", [] { return QByteArray(); }, "mapa"},
                      MalformedCase{"NotAMap", [] { return QCborValue(42).toCbor(); }, "mapa"},
                      MalformedCase{"Truncated", [] { return TDataPacket::encode(sampleStore()).left(150); }, ""},
                      MalformedCase{"WrongFormat",
                                    [] {
                                        QCborMap m = validMap();
                                        m.insert(u"format"_qs, u"outro"_qs);
                                        return m.toCborValue().toCbor();
                                    },
                                    "formato"},
                      MalformedCase{"UnknownType",
                                    [] {
                                        QCborMap m = validMap();
                                        QCborArray fields = m.value(u"fields"_qs).toArray();
                                        QCborMap f = fields.at(2).toMap();
                                        f.insert(u"type"_qs, u"decimal128"_qs);
                                        // at and toMap hand out copies, so the changed field must
                                        // go back into the array and the array back into the map.
                                        // Otherwise the packet would stay good and be accepted.
                                        fields[2] = f;
                                        m.insert(u"fields"_qs, fields);
                                        return m.toCborValue().toCbor();
                                    },
                                    "tipo desconhecido"},
                      MalformedCase{"ShortRow",
                                    [] {
                                        QCborArray row = goodRow();
                                        // Five values for six fields, with a correct rowCount of
                                        // 1, so the length of the row is the only thing to refuse.
                                        row.removeLast();
                                        return withRows(oneRow(row));
                                    },
                                    "não tem 6 valores"},
                      MalformedCase{"TextInIntegerColumn",
                                    [] {
                                        QCborArray row = goodRow();
                                        // Text that looks like a number is not converted when a
                                        // packet is read, unlike SetAsString on a field.
                                        row[2] = u"12"_qs;
                                        return withRows(oneRow(row));
                                    },
                                    "campo \"QTD\""},
                      MalformedCase{"IntegerOutOfRange",
                                    [] {
                                        QCborArray row = goodRow();
                                        // 2^40 fits a CBOR integer but not the 32 bits of an
                                        // integer field. It must be refused, not cut down.
                                        row[2] = qint64(1) << 40;
                                        return withRows(oneRow(row));
                                    },
                                    "campo \"QTD\""},
                      MalformedCase{"CountMismatch",
                                    [] {
                                        QCborMap m = QCborValue::fromCbor(withRows(oneRow(goodRow()))).toMap();
                                        // One row is present and five are announced.
                                        m.insert(u"rowCount"_qs, 5);
                                        return m.toCborValue().toCbor();
                                    },
                                    "5 linhas anunciadas"},
                      MalformedCase{"HugeAnnouncedCount",
                                    [] {
                                        QCborMap m = QCborValue::fromCbor(withRows(oneRow(goodRow()))).toMap();
                                        // 2^31 is one more than a signed 32-bit count can hold,
                                        // while the packet has a single row.
                                        m.insert(u"rowCount"_qs, qint64(1) << 31);
                                        return m.toCborValue().toCbor();
                                    },
                                    "linhas anunciadas"},
                      MalformedCase{"DuplicateField",
                                    [] {
                                        QCborMap m = validMap();
                                        QCborArray fields = m.value(u"fields"_qs).toArray();
                                        // Repeats the name ID. The rows still have six values for
                                        // what are now seven fields, so the expected message also
                                        // shows that the definitions are checked before the rows.
                                        fields.append(fields.at(0));
                                        m.insert(u"fields"_qs, fields);
                                        return m.toCborValue().toCbor();
                                    },
                                    "repetido"}),
    [](const ::testing::TestParamInfo<MalformedCase> &row) { return std::string(row.param.name); });

TEST(DataPacket, EveryTruncationIsRefusedNeverCrashes)
{
    const QByteArray bytes = TDataPacket::encode(sampleStore());
    // Tries each shorter length, from no bytes to one byte missing, so cuts inside a value and
    // between two values are both covered. The full length is left out because that packet is
    // good.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(TDataPacket::decode(bytes.left(n)), EPacketError) << "length " << n;
}

// Corrupted bytes anywhere give a clear refusal or a packet that reads; never a crash.
TEST(DataPacket, CorruptedBytesNeverCrashTheDecoders)
{
    TDataSet withChange;
    withChange.LoadFromStore(sampleStore());
    withChange.Open();
    withChange.FieldByName(u"ID"_qs).SetInKey(true);
    withChange.Edit();
    withChange.FieldByName(u"NOME"_qs).SetAsString(u"x"_qs);
    withChange.Post();
    const QByteArray packet = TDataPacket::encode(sampleStore());
    const QByteArray delta = withChange.Delta().encode();
    // The masks flip the lowest bit, four bits and all eight bits of a byte.
    for (const quint8 mask : {0x01, 0x5a, 0xff}) {
        for (const QByteArray *original : {&packet, &delta}) {
            QByteArray bytes = *original;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                // One byte is wrong at a time: it is restored from the original after the decode,
                // so damage does not add up.
                bytes[i] = char(quint8(bytes[i]) ^ mask);
                // Only EPacketError is caught. Any other exception would leave the loop and fail
                // the test.
                try {
                    if (original == &packet)
                        TDataPacket::decode(bytes);
                    else
                        TDelta::decode(bytes);
                } catch (const EPacketError &) {
                }
                bytes[i] = (*original)[i];
            }
        }
    }
}

TEST(DataPacket, InvalidUtf8IsRefused)
{
    // A text string whose bytes are not UTF-8, written by hand: 0x62 = text of 2 bytes.
    QByteArray row = QCborValue(QCborArray{fixedGuid(1), u"ab"_qs, 1, 1, 1.0, true}).toCbor();
    // Found and overwritten in the encoded bytes, so the length of 2 in front of the text stays
    // right and only its content is wrong.
    const qsizetype at = row.indexOf("ab");
    // 0xC3 opens a two-byte sequence and must be followed by a byte from 0x80 to 0xBF, which 0x28
    // is not.
    row[at] = char(0xC3);
    row[at + 1] = char(0x28);
    QCborMap m = validMap();
    m.remove(u"rows"_qs);
    m.insert(u"rowCount"_qs, 1);
    // A map with fewer than 24 entries keeps the count in the low bits of its first byte. Adding
    // one to that byte announces one more entry, whose key and value must then follow at the end.
    QByteArray bytes = m.toCborValue().toCbor();
    // Re-open the map with one more entry: "rows": [row].
    bytes[0] = char(quint8(bytes[0]) + 1);
    bytes += QCborValue(u"rows"_qs).toCbor();
    // 0x81 opens an array of one item, the row.
    bytes += char(0x81);
    bytes += row;
    EXPECT_THROW(TDataPacket::decode(bytes), EPacketError);
}

TEST(Params, RoundTripKeepsTypesAndNull)
{
    TParams p;
    p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA")).SetValue(TVariant(fixedGuid(3)));
    p.CreateParam(TFieldType::ftDateTime, QStringLiteral("PDATA")).SetValue(TVariant(TDateTime(45351.5)));
    // Never given a value, so it has to come back as Null and still be counted.
    p.CreateParam(TFieldType::ftInteger, QStringLiteral("PVAZIO"));
    const TParams back = TParams::decode(p.encode());
    ASSERT_EQ(back.Count(), 3);
    // Stored as PEMPRESA and found in lower case: parameter names are matched without regard to
    // case.
    EXPECT_EQ(back.FindParam(QStringLiteral("pempresa"))->AsString(), fixedGuid(3));
    EXPECT_EQ(back.FindParam(QStringLiteral("PDATA"))->Value().toDateTime(), TDateTime(45351.5));
    EXPECT_TRUE(back.FindParam(QStringLiteral("PVAZIO"))->IsNull());
    // 0xa1 announces a map with one entry, and the data ends there.
    EXPECT_THROW(TParams::decode(QByteArray("\xa1", 1)), EPacketError);
}

// A filter keeps the parameter it found and then creates the next one (the ECAD period reads its
// end day, creates its bound and writes it): adding parameters must leave the held ones in place.
TEST(Params, HeldParameterSurvivesParametersAddedAfterIt)
{
    TParams p;
    p.CreateParam(TFieldType::ftDateTime, QStringLiteral("DATA_FIM")).SetValue(TVariant(TDateTime(45351.0)));
    // The pointer and the reference are obtained by two different calls and held while 64 more
    // parameters are created.
    TParam *fim = p.FindParam(QStringLiteral("DATA_FIM"));
    TParam &primeiro = p.ParamByName(QStringLiteral("DATA_FIM"));
    for (int i = 0; i < 64; ++i)
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("P%1").arg(i)).SetValue(TVariant(i));
    EXPECT_EQ(fim->Value().toDateTime(), TDateTime(45351.0));
    // Written through the pointer and read through the reference: both must still mean the one
    // live parameter and not a copy or released storage.
    fim->SetValue(TVariant(TDateTime(45352.0)));
    EXPECT_EQ(primeiro.Value().toDateTime(), TDateTime(45352.0));
    EXPECT_EQ(p[0].Name(), QStringLiteral("DATA_FIM"));
    // DATA_FIM holds index 0, so P0 is at 1 and P63 at 64.
    EXPECT_EQ(p[64].AsString(), QStringLiteral("63"));
    // Re-creating a parameter by name resets it where it stands.
    TParam &de = p.CreateParam(TFieldType::ftString, QStringLiteral("p3"));
    // p3 finds P3 despite the case, at index 4. The equal address shows it was reset in place, and
    // its old value of 3 is gone.
    EXPECT_EQ(&de, &p[4]);
    EXPECT_TRUE(de.IsNull());
}

TEST(Delta, RoundTripKeepsUnassignedApartFromNull)
{
    TDelta d;
    d.fields = sampleDefs();
    d.keyFields = {QStringLiteral("ID")};
    TDeltaChange mod;
    mod.kind = TUpdateKind::ukModify;
    mod.id = 4;
    mod.key = {TVariant(fixedGuid(1))};
    mod.oldValues = {TVariant(fixedGuid(1)),          TVariant(u"Ana"_qs),          TVariant(std::int64_t(1)),
                     TVariant(TCurrency::fromInt(2)), TVariant(TDateTime(45000.0)), TVariant(true)};
    // Three states side by side: NOME is set to Null, VALOR gets 3.5 and the other four fields are
    // Unassigned.
    mod.newValues = {TVariant(), TVariant::null(), TVariant(), TVariant(TCurrency::parse(u"3.5"_qs)),
                     TVariant(), TVariant()};
    TDeltaChange ins;
    ins.kind = TUpdateKind::ukInsert;
    ins.id = 9;
    ins.key = {TVariant(fixedGuid(2))};
    // An insert leaves oldValues empty and a delete leaves newValues empty. Decoding must give
    // empty lists back, not lists filled with Unassigned.
    ins.newValues = {TVariant(fixedGuid(2)), TVariant(u""_qs), TVariant(), TVariant(), TVariant(), TVariant()};
    TDeltaChange del;
    del.kind = TUpdateKind::ukDelete;
    del.id = 2;
    del.key = {TVariant(fixedGuid(3))};
    del.oldValues = mod.oldValues;
    d.changes = {mod, ins, del};

    const TDelta back = TDelta::decode(d.encode());
    ASSERT_EQ(back.changes.size(), 3u);
    EXPECT_EQ(back.keyFields, d.keyFields);
    // Changes come back in the order they were put in, so they are taken by position.
    const TDeltaChange &m = back.changes[0];
    EXPECT_EQ(m.kind, TUpdateKind::ukModify);
    EXPECT_EQ(m.id, 4);
    EXPECT_TRUE(m.newValues[0].isUnassigned());
    EXPECT_TRUE(m.newValues[1].isNull());
    EXPECT_EQ(m.newValues[3].toCurrency(), TCurrency::parse(u"3.5"_qs));
    EXPECT_EQ(m.oldValues[1].toString(), QStringLiteral("Ana"));
    EXPECT_EQ(back.changes[1].newValues[1].kind(), TVariant::Kind::String);
    EXPECT_TRUE(back.changes[1].oldValues.empty());
    EXPECT_TRUE(back.changes[2].newValues.empty());
    EXPECT_EQ(back.changes[2].key[0].toString(), fixedGuid(3));
}

TEST(Delta, MalformedDeltasAreRefused)
{
    TDelta d;
    d.fields = sampleDefs();
    d.keyFields = {QStringLiteral("ID")};
    QCborMap m = QCborValue::fromCbor(d.encode()).toMap();
    // Each case starts again from the good map, so it is refused for its own fault alone.
    QCborMap bad = m;
    // A key field must be one of the delta's own fields.
    bad.insert(u"keyFields"_qs, QCborArray{u"NAO_EXISTE"_qs});
    EXPECT_THROW(TDelta::decode(bad.toCborValue().toCbor()), EPacketError);
    bad = m;
    bad.insert(u"changes"_qs, QCborArray{QCborMap{{u"kind"_qs, u"upsert"_qs}, {u"id"_qs, 1}}});
    EXPECT_THROW(TDelta::decode(bad.toCborValue().toCbor()), EPacketError);
    bad = m;
    // Kind, id and key are well formed here. The old values are wrong: two integers where there
    // are six fields.
    bad.insert(u"changes"_qs, QCborArray{QCborMap{{u"kind"_qs, u"delete"_qs},
                                                  {u"id"_qs, 1},
                                                  {u"key"_qs, QCborArray{fixedGuid(1)}},
                                                  {u"old"_qs, QCborArray{1, 2}}}});
    EXPECT_THROW(TDelta::decode(bad.toCborValue().toCbor()), EPacketError);
    EXPECT_THROW(TDelta::decode("garbage"), EPacketError);
}

TEST(ReconcilePacket, RoundTripOfErrorsAndServerValues)
{
    TReconcilePacket p;
    p.errors.push_back({7, TUpdateKind::ukInsert, QStringLiteral("Violation of UNIQUE KEY constraint 'UNQ_X'"), 2627});
    // Only NOME comes back from the server. The other slots must stay Unassigned through the trip,
    // because Reconcile leaves such fields as they are.
    p.applied.push_back({3, {TVariant(), TVariant(u"Servidor"_qs), TVariant(), TVariant(), TVariant(), TVariant()}});
    // Encoding and decoding are given the same definitions, and the values are matched to them by
    // position.
    const TReconcilePacket back = TReconcilePacket::decode(p.encode(sampleDefs()), sampleDefs());
    ASSERT_EQ(back.errors.size(), 1u);
    EXPECT_EQ(back.errors[0].id, 7);
    EXPECT_EQ(back.errors[0].kind, TUpdateKind::ukInsert);
    EXPECT_EQ(back.errors[0].errorCode, 2627);
    ASSERT_EQ(back.applied.size(), 1u);
    EXPECT_TRUE(back.applied[0].values[0].isUnassigned());
    EXPECT_EQ(back.applied[0].values[1].toString(), QStringLiteral("Servidor"));
    // No bytes at all reads as an answer without errors, whereas an empty data packet is refused.
    EXPECT_TRUE(TReconcilePacket::decode(QByteArray(), sampleDefs()).errors.empty());
}
