/*
 * Pins down how RPC packets become bytes and how a byte stream becomes packets again. A frame is a
 * 4-byte big-endian length followed by a CBOR array, which decode takes without the length. The
 * tests go from value round trips and refused payloads to the handling of large values, which are
 * kept or sent as bytes in place instead of being copied. After that come the reader that cuts a
 * stream into frames, with its size limit, and the registry that turns a fault's class name back
 * into an exception.
 */
#include "rpc/RpcCodec.h"
#include "rpc/RpcErrors.h"

#include <QCborArray>
#include <QCborMap>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Also checks the length field on the way: it counts the payload without its own four bytes, so a
// frame of 24 bytes announces 20.
TRpcPacket roundTrip(const TRpcPacket &p)
{
    const QByteArray frame = TRpcCodec::encodeFrame(p);
    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
    return TRpcCodec::decode(frame.mid(4));
}

} // namespace

TEST(RpcCodec, RequestKeepsNamesOrderAndTypedValues)
{
    QCborMap record;
    record.insert(QStringLiteral("CompanyID"), QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    TRpcParams in;
    // The values sit at the edges of their types. -1.25 is exact in binary and can be compared as
    // it is; INT64_MAX as raw currency would lose digits if it went through a double; the binary
    // holds a NUL and a byte that is not valid text, hence its explicit length.
    in.add(QStringLiteral("Texto"), RpcValue::fromString(QStringLiteral("Programação 日本 €")))
        .add(QStringLiteral("Min"), RpcValue::fromInteger(INT32_MIN))
        .add(QStringLiteral("Big"), RpcValue::fromInt64(INT64_MAX))
        .add(QStringLiteral("Flag"), RpcValue::fromBoolean(true))
        .add(QStringLiteral("Quando"), RpcValue::fromDateTime(TDateTime(-1.25)))
        .add(QStringLiteral("Valor"), RpcValue::fromCurrency(TCurrency::fromRaw(INT64_MAX)))
        .add(QStringLiteral("Dados"), RpcValue::fromBinary(QByteArray("\0\1\xff", 3)))
        .add(QStringLiteral("Registro"), QCborValue(record))
        .add(QStringLiteral("Nada"), QCborValue(QCborValue::Null));
    const TRpcPacket back = roundTrip(TRpcPacket::request(7, QStringLiteral("LibRO"), QStringLiteral("LoginService"),
                                                          QStringLiteral("Login3"), QStringLiteral("{C}"), in));
    EXPECT_EQ(back.kind, TRpcPacketKind::pkRequest);
    EXPECT_EQ(back.requestId, 7u);
    EXPECT_EQ(back.library, QStringLiteral("LibRO"));
    EXPECT_EQ(back.interfaceName, QStringLiteral("LoginService"));
    EXPECT_EQ(back.operation, QStringLiteral("Login3"));
    EXPECT_EQ(back.clientId, QStringLiteral("{C}"));
    // Parameters keep the order in which they were added; a map sorted by key would fail here.
    EXPECT_EQ(back.params.names(), in.names());
    EXPECT_EQ(back.params.asString(QStringLiteral("Texto")), QStringLiteral("Programação 日本 €"));
    EXPECT_EQ(back.params.asInteger(QStringLiteral("Min")), INT32_MIN);
    EXPECT_EQ(back.params.asInt64(QStringLiteral("Big")), INT64_MAX);
    EXPECT_TRUE(back.params.asBoolean(QStringLiteral("Flag")));
    EXPECT_EQ(back.params.asDateTime(QStringLiteral("Quando")).value(), -1.25);
    EXPECT_EQ(back.params.asCurrency(QStringLiteral("Valor")).raw(), INT64_MAX);
    EXPECT_EQ(back.params.asBinary(QStringLiteral("Dados")), QByteArray("\0\1\xff", 3));
    EXPECT_EQ(back.params.asRecord(QStringLiteral("Registro")), record);
    // A null value reads as an empty string and not as a type error.
    EXPECT_EQ(back.params.asString(QStringLiteral("Nada")), QString());
}

TEST(RpcCodec, AnswerFaultEventAndPingRoundTrip)
{
    TRpcParams out;
    out.add(QStringLiteral("Result"), RpcValue::fromBoolean(false))
        .add(QStringLiteral("MensagemErro"), RpcValue::fromString(QStringLiteral("Senha atual inválida")));
    TRpcPacket answer = roundTrip(TRpcPacket::answer(9, out));
    EXPECT_EQ(answer.kind, TRpcPacketKind::pkAnswer);
    // Compares the whole parameter list at once, names and values.
    EXPECT_EQ(answer.params, out);

    TRpcPacket fault =
        roundTrip(TRpcPacket::fault(10, QStringLiteral("ELoginError"), QStringLiteral("Usuário ou senha inválidos!")));
    EXPECT_EQ(fault.kind, TRpcPacketKind::pkFault);
    EXPECT_EQ(fault.requestId, 10u);
    EXPECT_EQ(fault.faultClass, QStringLiteral("ELoginError"));
    EXPECT_EQ(fault.faultMessage, QStringLiteral("Usuário ou senha inválidos!"));

    TRpcPacket event = roundTrip(
        TRpcPacket::event(QStringLiteral("LibRO"), QStringLiteral("Events"), QStringLiteral("RefreshDataTable"), out));
    EXPECT_EQ(event.kind, TRpcPacketKind::pkEvent);
    EXPECT_EQ(event.interfaceName, QStringLiteral("Events"));
    EXPECT_EQ(event.operation, QStringLiteral("RefreshDataTable"));

    EXPECT_EQ(roundTrip(TRpcPacket::ping(3)).kind, TRpcPacketKind::pkPing);
}

TEST(RpcCodec, WrongTypeOrMissingParameterIsRefusedByName)
{
    // Parameters are typed strictly. The text "12" is not converted to a number, and 2147483648,
    // one above INT32_MAX, is refused rather than wrapped to a negative value.
    TRpcParams p;
    p.add(QStringLiteral("N"), RpcValue::fromString(QStringLiteral("12")));
    p.add(QStringLiteral("Huge"), RpcValue::fromInt64(qint64(INT32_MAX) + 1));
    EXPECT_THROW(p.asInteger(QStringLiteral("N")), ERpcProtocolError);
    EXPECT_THROW(p.asInteger(QStringLiteral("Huge")), ERpcProtocolError);
    EXPECT_THROW(p.asDateTime(QStringLiteral("N")), ERpcProtocolError);
    try {
        p.value(QStringLiteral("Absent"));
        FAIL();
    } catch (const ERpcProtocolError &e) {
        // The error quotes the parameter's name, so the caller can tell which one was absent.
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"Absent\""))) << e.what();
    }
}

// payload is what follows the length field. It is a QByteArray because the bytes need not be text
// and may be empty.
struct MalformedCase
{
    const char *name;
    QByteArray payload;
};

class RpcCodecMalformed : public ::testing::TestWithParam<MalformedCase>
{};

TEST_P(RpcCodecMalformed, IsRefused)
{
    EXPECT_THROW(TRpcCodec::decode(GetParam().payload), ERpcProtocolError);
}

namespace {
QByteArray cbor(const QCborValue &v)
{
    return v.toCbor();
}
QByteArray truncatedRequest()
{
    QByteArray full = TRpcCodec::encode(
        TRpcPacket::request(1, "L", "I", "O", "C", TRpcParams().add("A", RpcValue::fromString("abc"))));
    // Ends the packet two bytes early, within the parameter list that closes it.
    return full.left(full.size() - 2);
}
// A request whose large array (kept as bytes, not decoded) ends early.
QByteArray truncatedLargeArray()
{
    // From i = 100 on an item takes 13 bytes, one for the head and twelve characters. The 20 bytes
    // cut off below are thus more than one item, so the array's announced count is not met.
    QCborArray large;
    for (int i = 0; i < 300; ++i)
        large.append(QStringLiteral("spot-%1.wav").arg(i));
    QByteArray full = TRpcCodec::encode(TRpcPacket::request(1, "L", "I", "O", "C", TRpcParams().add("A", large)));
    return full.left(full.size() - 20);
}
QByteArray truncatedLargeBinary()
{
    QByteArray full = TRpcCodec::encode(
        TRpcPacket::answer(1, TRpcParams().add("Result", RpcValue::fromBinary(QByteArray(40'000, 'b')))));
    // The cut falls inside the binary, whose announced length of 40000 then runs past the end of
    // the payload. This has to be noticed even when the bytes are not copied.
    return full.left(full.size() - 100);
}
} // namespace

// A request is an array of kind 0, id, library, interface, operation, client id and parameters; a
// parameter is a pair of name and value. The cases break one rule at a time: 0xFF cannot begin a
// CBOR item, 9 is no known kind, an id may not be negative, and a parameter with a name but no
// value is not a pair. An item too many is refused like one too few.
INSTANTIATE_TEST_SUITE_P(
    Payloads, RpcCodecMalformed,
    ::testing::Values(MalformedCase{"Empty", QByteArray()}, MalformedCase{"NotCbor", QByteArray("\xff\xff\xff", 3)},
                      MalformedCase{"NotArray", cbor(QCborValue(5))},
                      MalformedCase{"UnknownKind", cbor(QCborArray{9, 1})},
                      MalformedCase{"NegativeId", cbor(QCborArray{1, -1, QCborArray()})},
                      MalformedCase{"ShortRequest", cbor(QCborArray{0, 1, "L", "I"})},
                      MalformedCase{"NumberAsLibrary", cbor(QCborArray{0, 1, 5, "I", "O", "C", QCborArray()})},
                      MalformedCase{"ParamNotPair", cbor(QCborArray{1, 1, QCborArray{QCborArray{"A"}}})},
                      MalformedCase{"ParamsNotArray", cbor(QCborArray{1, 1, QCborMap()})},
                      MalformedCase{"Truncated", truncatedRequest()},
                      MalformedCase{"TruncatedLargeBinary", truncatedLargeBinary()},
                      MalformedCase{"TruncatedLargeArray", truncatedLargeArray()},
                      MalformedCase{"ExtraItem", cbor(QCborArray{4, 1, 0})}),
    [](const ::testing::TestParamInfo<MalformedCase> &row) { return std::string(row.param.name); });

TEST(RpcFrame, ABuiltFrameHoldsTheEncodedBytesAndLeavesLargeBinariesInPlace)
{
    const QByteArray large(70'000, 'L');
    QCborMap record;
    record.insert(QStringLiteral("Blob"), large); // inside a container: copied like the rest
    // refers tells whether the frame is expected to point at data outside its own buffer, which
    // shows as more than one piece.
    struct Case
    {
        const char *name;
        TRpcPacket packet;
        bool refers;
    };
    // Size alone does not decide: the 70000 bytes inside the record are copied, as they are part
    // of a container, while a large binary that is itself a parameter is referred to. The short
    // text between the two binaries checks that the pieces stay in order.
    const QList<Case> cases{
        {"Ping", TRpcPacket::ping(7), false},
        {"SmallBinary", TRpcPacket::answer(1, TRpcParams().add("Result", RpcValue::fromBinary("abc"))), false},
        {"Record", TRpcPacket::answer(2, TRpcParams().add("Result", record)), false},
        {"LargeBinaries",
         TRpcPacket::request(3, "L", "I", "O", "C",
                             TRpcParams()
                                 .add("A", RpcValue::fromBinary(large))
                                 .add("S", RpcValue::fromString(QStringLiteral("meio")))
                                 .add("B", RpcValue::fromBinary(QByteArray(20'000, 'B')))),
         true},
    };
    for (const Case &c : cases) {
        const TRpcFrame frame = TRpcCodec::buildFrame(c.packet);
        const QByteArray bytes = TRpcCodec::encodeFrame(c.packet);
        // Joined together, the pieces must give exactly what encodeFrame builds in one buffer,
        // length field included, so either way of sending looks the same on the wire.
        EXPECT_EQ(frame.joined(), bytes) << c.name;
        EXPECT_EQ(frame.size(), bytes.size()) << c.name;
        EXPECT_EQ(frame.pieces().size() > 1, c.refers) << c.name;
    }
}

// A value its sender encoded goes out as it stands; a reader gets the same value, the frame
// refers to a large one in place, and the other parameters keep their order.
TEST(RpcCodec, AnEncodedValueTravelsAsItStands)
{
    // Two items, against 3000 in the large array. The checks below use "more than 2" to tell the
    // two apart; it is not the limit at which the codec changes its behaviour.
    QCborArray small{QCborMap{{QStringLiteral("A"), 1}}, QCborValue(QCborValue::Null)};
    QCborArray large;
    for (int i = 0; i < 3000; ++i)
        large.append(QCborMap{{QStringLiteral("Arquivo"), QStringLiteral("spot-%1.wav").arg(i)}});
    for (const QCborArray &array : {small, large}) {
        // The encoded value stands between two ordinary ones. A wrong length for it would spoil
        // the parameter that follows.
        const TRpcPacket packet = TRpcPacket::request(9, "L", "I", "O", "C",
                                                      TRpcParams()
                                                          .add("Antes", RpcValue::fromString(QStringLiteral("á")))
                                                          .addEncoded("Registros", QCborValue(array).toCbor())
                                                          .add("Depois", RpcValue::fromInteger(-5)));
        const QByteArray bytes = TRpcCodec::encodeFrame(packet);
        const TRpcFrame frame = TRpcCodec::buildFrame(packet);
        EXPECT_EQ(frame.joined(), bytes);
        EXPECT_EQ(frame.pieces().size() > 1, array.size() > 2);
        const TRpcPacket back = TRpcCodec::decode(bytes.mid(TRpcCodec::FrameHeaderSize));
        EXPECT_EQ(back.params.names(), (QStringList{"Antes", "Registros", "Depois"}));
        // asArray gives the same array whether the parameter was decoded on arrival or is still
        // held as bytes.
        EXPECT_EQ(back.params.asArray("Registros"), array);
        // A request's large array stays as its bytes, for a handler that reads it item by item.
        EXPECT_EQ(back.params.param("Registros").encoded, array.size() > 2);
        // The type check must also work on a value that is still encoded, without mistaking an
        // array for a record.
        EXPECT_TRUE(back.params.param("Registros").conforms(TRpcType::rtArray));
        EXPECT_FALSE(back.params.param("Registros").conforms(TRpcType::rtRecord));
        EXPECT_EQ(back.params.asInteger("Depois"), -5);
        EXPECT_EQ(back.params.asString("Antes"), QStringLiteral("á"));
        // Any CBOR reader reads the same packet.
        const QCborArray generic = QCborValue::fromCbor(bytes.mid(TRpcCodec::FrameHeaderSize)).toArray();
        ASSERT_EQ(generic.size(), 7);
        EXPECT_EQ(generic.at(6).toArray().at(1).toArray().at(1).toArray(), array);
        EXPECT_TRUE(packet.params.param("Registros").conforms(TRpcType::rtArray));
    }
}

// A large array of every kind of item comes back as it was sent, and the parameters after it too.
TEST(RpcCodec, ALargeArrayOfEveryKindComesBackWhole)
{
    QCborArray large;
    // Each round adds ten items, 400 in all. Small numbers matter here: CBOR puts values below 24
    // into the head byte and gives larger ones extra bytes, so i from 0 to 39 meets both forms,
    // and -i - 1 does the same for negative numbers. The 300-byte binaries need a two-byte length,
    // and the map holds an array, so the walk has to go down into nested containers.
    for (int i = 0; i < 40; ++i)
        large << i << -i - 1 << qint64(1) << 40 << 3.25 << true << QCborValue(QCborValue::Null) << QByteArray(300, 'b')
              << QCborValue(QCborTag(27'001), 45000.5)
              << QCborMap{{QStringLiteral("A"), QCborArray{1, QStringLiteral("çã")}}};
    const QByteArray bytes = TRpcCodec::encode(TRpcPacket::request(
        1, "L", "I", "O", "C", TRpcParams().add("A", large).add("B", RpcValue::fromString(QStringLiteral("fim")))));
    const TRpcPacket back = TRpcCodec::decode(bytes);
    // The array stayed as bytes, so its end was found by walking over the items. A step of the
    // wrong size would make "B" unreadable.
    EXPECT_TRUE(back.params.param("A").encoded);
    EXPECT_EQ(back.params.asArray("A"), large);
    EXPECT_EQ(back.params.asString("B"), QStringLiteral("fim"));
}

// A large array is walked, not decoded, on arrival: a text in it that is not UTF-8 is refused
// when the array is read, never handed on as a damaged value.
TEST(RpcCodec, ALargeArrayWithABadTextIsRefusedWhenRead)
{
    QByteArray array;
    // Major type 4 is a CBOR array, here announced with 300 items.
    RpcValue::appendCborHead(array, 4, 300);
    // 0x63 announces a text of three bytes. Item 150 has the right length but contains 0xFF, which
    // never occurs in UTF-8, so lengths alone do not reveal it. The literals are split because a
    // hex escape would otherwise swallow the letters a and b as further digits.
    for (int i = 0; i < 300; ++i)
        array.append(i == 150 ? QByteArray("\x63"
                                           "a\xff"
                                           "b",
                                           4)
                              : QByteArray("\x63"
                                           "abc",
                                           4));
    const QByteArray bytes =
        TRpcCodec::encode(TRpcPacket::request(1, "L", "I", "O", "C", TRpcParams().addEncoded("A", array)));
    EXPECT_THROW(
        {
            const TRpcPacket back = TRpcCodec::decode(bytes);
            (void)back.params.value("A");
        },
        ERpcProtocolError);
}

TEST(RpcCodec, ALargeBinaryIsKeptInThePayloadItCameInUnlessThatIsBorrowed)
{
    QByteArray audio(100'000, Qt::Uninitialized);
    // The bytes begin 0, 7, 15, 23, so a binary taken from a wrong offset does not compare equal.
    for (qsizetype i = 0; i < audio.size(); ++i)
        audio[i] = char(i * 31 >> 2);
    TRpcParams in;
    in.add("Nome", RpcValue::fromString(QStringLiteral("vinheta.mp3")))
        .add("Audio", RpcValue::fromBinary(audio))
        .add("Capa", RpcValue::fromBinary(QByteArray(100, 'c')));
    const QByteArray payload = TRpcCodec::encode(TRpcPacket::request(5, "L", "I", "Upload", "C", in));

    // This payload owns its memory, so the decoder may keep the large binary as a part of it.
    const TRpcParams owned = TRpcCodec::decode(payload).params;
    const TRpcParam &kept = owned.param("Audio");
    EXPECT_TRUE(kept.heldAsBytes);
    // The address lies within the payload, which shows that the binary was not copied.
    EXPECT_TRUE(kept.bytes.constData() > payload.constData()
                && kept.bytes.constData() < payload.constData() + payload.size());
    // 100 bytes are held as an ordinary value.
    EXPECT_FALSE(owned.param("Capa").heldAsBytes);
    EXPECT_EQ(owned, in); // the same values, whichever way they are held
    EXPECT_TRUE(owned.value("Audio").isByteArray());
    EXPECT_TRUE(kept.conforms(TRpcType::rtBinary));
    EXPECT_FALSE(kept.conforms(TRpcType::rtWideString));
    // Held bytes keep their type: reading them as text is refused just as for a decoded binary.
    EXPECT_THROW(owned.asString("Audio"), ERpcProtocolError);

    // A payload that only points at a buffer to be reused: the binary is copied out of it.
    QByteArray reused = payload;
    // The copy shares its memory with payload until one of them changes. Without this call the
    // view below would point at the shared memory, fill() would move to a new buffer, and the
    // check would pass without testing anything.
    reused.detach();
    TRpcParams borrowed = TRpcCodec::decode(QByteArray::fromRawData(reused.constData(), reused.size())).params;
    // Overwrites the buffer after decoding. A binary still pointing into it would now read as
    // zeros.
    reused.fill('\0');
    EXPECT_EQ(borrowed.asBinary("Audio"), audio);
    EXPECT_EQ(borrowed.asString("Nome"), QStringLiteral("vinheta.mp3"));

    // Bytes kept that way go out again as they are: encoded alike, and referred to by a frame.
    TRpcParams again;
    again.addBinary("Audio", kept.bytes);
    const TRpcPacket echo = TRpcPacket::answer(6, again);
    // Bytes added directly and the same bytes added as a value must give identical packets, so a
    // receiver cannot tell which way was used.
    EXPECT_EQ(TRpcCodec::encode(echo),
              TRpcCodec::encode(TRpcPacket::answer(6, TRpcParams().add("Audio", RpcValue::fromBinary(audio)))));
    EXPECT_GT(TRpcCodec::buildFrame(echo).pieces().size(), 1);
}

TEST(RpcFrameReader, ALargeFrameTakesItsBufferAlongAndStaysValid)
{
    auto frameOf = [](quint64 id, char fill) {
        return TRpcCodec::encodeFrame(
            TRpcPacket::answer(id, TRpcParams().add("Result", RpcValue::fromBinary(QByteArray(200'000, fill)))));
    };
    const QByteArray small = TRpcCodec::encodeFrame(TRpcPacket::ping(3));
    // The limit is 4194304 bytes, far above these frames of about 200000, so none counts as
    // oversized.
    TRpcFrameReader reader(1 << 22);
    reader.append(frameOf(1, 'a') + frameOf(2, 'b') + small);
    auto first = reader.next();
    auto second = reader.next();
    auto third = reader.next();
    // The results are optional, so their presence is settled before the payloads are used.
    ASSERT_TRUE(first && second && third);
    // Appended after the first frames were taken but before they are decoded. If their payloads
    // pointed at memory the reader uses again, they would now show other contents.
    reader.append(frameOf(4, 'd')); // fills the reader's buffer again
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(TRpcCodec::decode(first->payload).params.asBinary("Result"), QByteArray(200'000, 'a'));
    EXPECT_EQ(TRpcCodec::decode(second->payload).params.asBinary("Result"), QByteArray(200'000, 'b'));
    EXPECT_EQ(reader.pendingBytes(), 0);
}

TEST(RpcFrameReader, CutsFramesWhateverTheChunks)
{
    const QByteArray a = TRpcCodec::encodeFrame(TRpcPacket::ping(1));
    const QByteArray b = TRpcCodec::encodeFrame(
        TRpcPacket::answer(2, TRpcParams().add("Result", RpcValue::fromBinary(QByteArray(5000, 'z')))));
    // The large frame stands between two small ones, so the borders before and after it are both
    // tested.
    const QByteArray stream = a + b + a;
    // Byte by byte, and all at once.
    for (int chunk : {1, int(stream.size())}) {
        TRpcFrameReader reader(1 << 20);
        QList<quint64> ids;
        for (qsizetype i = 0; i < stream.size(); i += chunk) {
            reader.append(stream.mid(i, chunk));
            // One append can complete several frames or none. With the whole stream as one chunk
            // this loop yields three; byte by byte most appends yield nothing.
            while (auto item = reader.next()) {
                ASSERT_FALSE(item->oversized);
                ids.append(TRpcCodec::decode(item->payload).requestId);
            }
        }
        EXPECT_EQ(ids, (QList<quint64>{1, 2, 1})) << chunk;
        // Nothing may be left over once the last frame is out.
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(RpcFrameReader, SkipsAnOversizedFrameAndKeepsItsRequestId)
{
    const QByteArray big = TRpcCodec::encodeFrame(
        TRpcPacket::answer(42, TRpcParams().add("Result", RpcValue::fromBinary(QByteArray(10'000, 'x')))));
    const QByteArray next = TRpcCodec::encodeFrame(TRpcPacket::ping(43));
    // The answer of more than 10000 bytes exceeds this limit of 1000, while the ping after it
    // fits.
    TRpcFrameReader reader(1000);
    const QByteArray stream = big + next;
    // Takes out of an item what is compared later, as the payload itself is not kept.
    struct Seen
    {
        bool oversized;
        quint64 size;
        std::optional<quint64> id;
    };
    QList<Seen> items;
    // Chunks of 700 bytes do not line up with the frames, so the end of the skipped one and the
    // start of the ping are found within a chunk.
    for (qsizetype i = 0; i < stream.size(); i += 700) {
        reader.append(stream.mid(i, 700));
        while (auto item = reader.next()) {
            // A payload points into the reader's buffer: it is read before the next call.
            items.append({item->oversized, item->declaredSize,
                          item->oversized ? TRpcCodec::peekRequestId(item->payload)
                                          : std::optional<quint64>(TRpcCodec::decode(item->payload).requestId)});
        }
        // 1400 is two chunks. The declared size is known from the first bytes, so the reader can
        // drop the rest of the frame as it arrives.
        EXPECT_LE(reader.pendingBytes(), 1400); // never buffers the big one
    }
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].oversized);
    // The declared size leaves out the four bytes of the length field.
    EXPECT_EQ(items[0].size, quint64(big.size() - 4));
    // The id is read from the beginning of the skipped frame. With it a channel can fail the one
    // call that was waiting for this answer and go on with the others.
    EXPECT_EQ(items[0].id, std::optional<quint64>(42));
    EXPECT_FALSE(items[1].oversized);
    EXPECT_EQ(items[1].id, std::optional<quint64>(43));
}

TEST(RpcFaultRegistry, RaisesTheRegisteredClassElseAGenericRemoteError)
{
    auto known =
        TRpcFaultRegistry::instance().create(QStringLiteral("EROSessionNotFound"), QStringLiteral("Session not found"));
    // create() only prepares the exception; raise() throws it with its real type, so callers can
    // catch the class by name.
    EXPECT_THROW(known->raise(), EROSessionNotFound);
    // No class is registered under this name. The fault then becomes an EROServerException, which
    // carries the remote class name as data so that it is not lost.
    auto unknown =
        TRpcFaultRegistry::instance().create(QStringLiteral("EDatabaseError"), QStringLiteral("UNQ_CONTRATO"));
    try {
        unknown->raise();
        FAIL();
    } catch (const EROServerException &e) {
        EXPECT_EQ(e.faultClass(), QStringLiteral("EDatabaseError"));
        EXPECT_EQ(e.message(), QStringLiteral("UNQ_CONTRATO"));
        // Passed on by a server, it keeps the original class.
        EXPECT_EQ(faultInfoOf(e).className, QStringLiteral("EDatabaseError"));
    }
}
