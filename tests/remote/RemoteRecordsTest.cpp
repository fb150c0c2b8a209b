/*
 * Checks what the proxies are built on: the record classes, the arrays that own them, and the
 * delivery of server events. Records are turned into CBOR maps or bytes and read back, while the
 * array tests watch live instances, capacity, encoded bytes and error texts. The event tests first
 * hand a packet straight to TEvents_Invoker, then send events from TEvents_Writer over real TCP
 * connections to handlers registered on two client channels. Those handlers run while waitUntil
 * turns the event loop, so a test has to wait through it before looking at a sink.
 */
#include "RemoteTestServer.h"

#include "remote/LibROEvents.h"
#include "remote/NevraLibraryProxies.h"

#include "rpc/RpcTcpChannel.h"
#include "rpc/RpcTcpListener.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Lists the keys in the order the map holds them, without sorting, since that order is what the
// tests compare.
QStringList keysOf(const QCborMap &map)
{
    QStringList keys;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        keys << it.key().toString();
    return keys;
}

TEST(RemoteRecords, FieldsTravelInAlphabeticalOrder)
{
    const TUsuario user = sampleUser();
    // ContatoID belongs only to TUsuario, yet it stands between CompanyName and Email. The fields
    // of base and derived record are merged into one alphabetical sequence, not written one group
    // after the other.
    EXPECT_EQ(keysOf(user.toCbor()),
              (QStringList{"AvailableCompanies", "CompanyID", "CompanyName", "ContatoID", "Email", "FullAccess",
                           "FullName", "Privileges", "SessionID", "UserID"}));
    TUserInfo base;
    base.Assign(user);
    const QStringList baseKeys = keysOf(base.toCbor());
    EXPECT_EQ(baseKeys.first(), QStringLiteral("AvailableCompanies"));
    EXPECT_EQ(baseKeys.last(), QStringLiteral("UserID"));
    EXPECT_EQ(keysOf(TDeltaToApply().toCbor()), (QStringList{"Delta", "OwnerData", "Provider"}));
    EXPECT_EQ(keysOf(TUpdateResult().toCbor()), (QStringList{"Data", "ErrorCount", "OwnerData", "ProviderName"}));
    EXPECT_EQ(keysOf(TPrivileges().toCbor()), (QStringList{"CompanyID", "PrivilegeID"}));
}

TEST(RemoteRecords, RoundTripKeepsNestedArraysAndUnicode)
{
    const TUsuario user = sampleUser();
    // Goes through real bytes and not only through a map, so the encoded form is covered as well.
    const QByteArray bytes = QCborValue(user.toCbor()).toCbor();
    TUsuario back;
    back.fromCbor(QCborValue::fromCbor(bytes).toMap());
    EXPECT_EQ(back.toCbor(), user.toCbor());
    EXPECT_EQ(back.CompanyName, QStringLiteral("Rádio Ação"));
    ASSERT_EQ(back.Privileges.Count(), 1);
    EXPECT_EQ(back.Privileges[0]->PrivilegeID, QStringLiteral("{P}"));

    QCborMap bad = user.toCbor();
    // Text in a boolean field has to be refused, not converted.
    bad.insert(QStringLiteral("FullAccess"), QStringLiteral("sim"));
    EXPECT_THROW(back.fromCbor(bad), ERpcProtocolError);
}

TEST(RemoteRecords, AssignClonesTheArraysAndOnlyAUsuarioCopiesContatoID)
{
    TUsuario source = sampleUser();
    TUsuario copy;
    copy.Assign(source);
    // Changed after the copy was made: a copy that shared its records with the source would show
    // the new ID.
    source.Privileges[0]->PrivilegeID = QStringLiteral("{changed}");
    EXPECT_EQ(copy.Privileges[0]->PrivilegeID, QStringLiteral("{P}"));
    EXPECT_EQ(copy.ContatoID, QStringLiteral("{C}"));

    TUserInfo plain;
    plain.FullName = QStringLiteral("Outro");
    // A TUserInfo source has no ContatoID to give, so the shared fields are replaced while the
    // copy keeps the "{C}" it had.
    copy.Assign(plain);
    EXPECT_EQ(copy.FullName, QStringLiteral("Outro"));
    EXPECT_EQ(copy.Privileges.Count(), 0); // a source without rights clears them
    EXPECT_EQ(copy.ContatoID, QStringLiteral("{C}"));
}

// Counts live instances, to see what an array frees.
struct TCounted : TPrivileges
{
    // Shared by all instances, so the tests rely on it being 0 whenever no array is alive.
    static inline int alive = 0;
    TCounted() { ++alive; }
    // Clones are made through the copy constructor. Without the count here the destructor would
    // still subtract for them, and the total would drop below the real number.
    TCounted(const TCounted &other) : TPrivileges(other) { ++alive; }
    ~TCounted() override { --alive; }
};

// The aired records written straight to bytes are the bytes the generic record array writes.
TEST(RemoteArrays, AiredRecordsEncodeAsTheGenericArray)
{
    TRegistroIrradicaoArray registros;
    // The lengths reach the different sizes of a CBOR text header. 5 bytes fit in the first byte,
    // 30 need one length byte, 300 letters of two UTF-8 bytes each make 600 and need two, and
    // 70,000 need four. The null string covers zero length.
    const QStringList nomes{QString(),
                            QStringLiteral("a.wav"),
                            QStringLiteral("Vinheta ção ♪.mp3"),
                            QString(30, QLatin1Char('x')),
                            QString(300, QChar(0x00e9)),
                            QString(70'000, QLatin1Char('y'))};
    // Needs one entry for each name, because the loop uses the same index for both lists. Zero,
    // negative, very small, large and whole values must come out byte for byte as the generic
    // writer puts them.
    const QList<double> momentos{0.0, 46'000.5, -1.25, 2'958'465.999988426, 1e-9, 45'000.0};
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        TRegistroIrradiacao *r = registros.Add();
        r->Arquivo = nomes[i];
        r->DataHora = TDateTime(momentos[i]);
    }
    registros.Resize(registros.Count() + 1, false); // an empty slot travels as null
    EXPECT_EQ(registros.encoded(), QCborValue(registros.toCbor()).toCbor());
    EXPECT_EQ(TRegistroIrradicaoArray().encoded(), QCborValue(QCborArray()).toCbor());
}

// The array deletes a record when its slot is replaced, deleted or cleared and when the array
// itself goes away. Copying makes new records, so no two arrays own the same one.
TEST(RemoteArrays, OwnTheirRecords)
{
    {
        TROArray<TCounted> a;
        TCounted *first = a.Add();
        a.Add();
        EXPECT_EQ(TCounted::alive, 2);
        // Setting a slot to the pointer it already holds must not free the old record first, or
        // the slot would be left pointing at a deleted object.
        a.SetItems(0, first); // the same object: kept
        EXPECT_EQ(TCounted::alive, 2);
        a.SetItems(0, new TCounted());
        EXPECT_EQ(TCounted::alive, 2); // the replaced one is freed
        a.Delete(0);
        EXPECT_EQ(TCounted::alive, 1);
        TROArray<TCounted> b(a);
        EXPECT_EQ(TCounted::alive, 2); // copied as clones
        // One record is left after the Delete, so slots 1 and 2 are new. With false they stay null
        // instead of receiving records.
        a.Resize(3, false);
        EXPECT_EQ(a.Items(2), nullptr);
        // b gives up its own clone and takes a clone of the only record in a. Clearing b
        // afterwards therefore leaves exactly one instance alive.
        b.Assign(a);
        EXPECT_EQ(b.Count(), 3);
        EXPECT_EQ(b.Items(1), nullptr); // an empty slot stays empty
        b.Clear();
        EXPECT_EQ(TCounted::alive, 1);
    }
    // Stands outside the inner block so that the destructors of both arrays have already run.
    EXPECT_EQ(TCounted::alive, 0);
}

TEST(RemoteArrays, IndexErrorsCarryTheirMessages)
{
    TCompanyArray a;
    a.Add();
    a.Add();
    // Gives the message of the EError thrown by f, or an empty string when nothing was thrown,
    // which matches none of the expected texts.
    auto messageOf = [](auto &&f) {
        try {
            f();
        } catch (const EError &e) {
            return e.message();
        }
        return QString();
    };
    // With two records the valid indexes are 0 and 1, so 2 is the first one past the end. Items
    // and SetItems share one wording, and Delete has another.
    EXPECT_EQ(messageOf([&] { a.Items(2); }), QStringLiteral("Array index out of bounds (2)."));
    EXPECT_EQ(messageOf([&] { a.SetItems(-1, nullptr); }), QStringLiteral("Array index out of bounds (-1)."));
    EXPECT_EQ(messageOf([&] { a.Delete(2); }), QStringLiteral("Invalid index 2"));
    EXPECT_EQ(messageOf([&] { a.Delete(-1); }), QStringLiteral("Invalid index -1"));
    // None of the refused calls may have changed the array.
    EXPECT_EQ(a.Count(), 2);
}

TEST(RemoteArrays, CapacityGrowsByTheRule)
{
    // Full at 8: by 4; at 64: by 16; at 100: by a quarter.
    for (const auto &[count, after] : {std::pair{8, 12}, std::pair{64, 80}, std::pair{100, 125}}) {
        TCompanyArray a;
        a.Resize(count);
        // Resize leaves no spare room, so the single Add below is forced to grow the array.
        ASSERT_EQ(a.Capacity(), count);
        a.Add();
        EXPECT_EQ(a.Capacity(), after) << count;
    }
    TCompanyArray grown;
    QList<qsizetype> seen;
    for (int i = 0; i < 130; ++i) {
        grown.Add();
        if (seen.isEmpty() || seen.last() != grown.Capacity())
            seen << grown.Capacity();
    }
    // Up to 8 the steps are 4, then 16 from 12 to 76. From there a quarter is added, rounded down:
    // 76 + 19 = 95, 95 + 23 = 118, 118 + 29 = 147. The 130 additions are enough to pass 118 and
    // reach the last value.
    EXPECT_EQ(seen, (QList<qsizetype>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
}

// MoveNext has to be called before the first Current, and it keeps returning false after the end.
TEST(RemoteArrays, EnumeratorStartsBeforeTheFirstRecord)
{
    TCompanyArray a;
    for (const char *name : {"A", "B"})
        a.Add()->CompanyName = QString::fromLatin1(name);
    auto e = a.GetEnumerator();
    EXPECT_EQ(e.Index(), -1);
    QStringList names;
    while (e.MoveNext())
        names << e.Current()->CompanyName;
    EXPECT_EQ(names, (QStringList{"A", "B"}));
    EXPECT_FALSE(e.MoveNext());
}

// --- events ---

struct TConnectionSink : IEvents
{
    // One "ProviderName/SenderID" text for each event, in order of arrival.
    QStringList calls;
    // The thread on which each event was delivered, parallel to calls.
    QList<QThread *> threads;
    void RefreshDataTable(const QString &ProviderName, const QString &SenderID) override
    {
        calls << ProviderName + QLatin1Char('/') + SenderID;
        threads << QThread::currentThread();
    }
};

// A valid event sink for the RPC layer that does not implement IEvents, used to make the invoker's
// interface check fail.
struct TNotASink : IRpcEventSink
{};

// Keeps processing events while it waits, because the handlers run on the application's thread; a
// plain sleep would hold back the very calls being waited for. Gives up after 5 seconds and
// returns false.
template <class F> bool waitUntil(F condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(RemoteEvents, TheInvokerRefusesAHandlerWithoutIEvents)
{
    TEvents_Invoker invoker;
    TNotASink other;
    TRpcParams params;
    params.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspParam")))
        .add(QStringLiteral("SenderID"), RpcValue::fromString(QStringLiteral("{X}")));
    const auto event = TRpcPacket::event(QStringLiteral("LibRO"), QStringLiteral("Events"),
                                         QStringLiteral("RefreshDataTable"), params);
    try {
        invoker.invoke(event, &other);
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Critical error in TEvents_Invoker.Invoke_RefreshDataTable: "
                                              "__Target does not support IEvents interface"));
    }
    TConnectionSink sink;
    invoker.invoke(event, &sink);
    EXPECT_EQ(sink.calls, QStringList{QStringLiteral("dspParam/{X}")});
}

TEST(RemoteEvents, TheWriterReachesTheSessionsItNamesOverTcp)
{
    LibRO::registerLibrary();
    TRemoteTestServer remote;
    TRpcTcpListener listener(remote.server);
    // Port 0 lets the system choose a free port, so serverPort can only be read after listening
    // has begun.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = listener.serverPort();

    TRpcTcpChannel channelA(settings), channelB(settings);
    TRpcMessage a, b;
    TConnectionSink sinkA, sinkB;
    channelA.events().registerHandler(QStringLiteral("Events"), &sinkA);
    channelB.events().registerHandler(QStringLiteral("Events"), &sinkB);
    TAdminService_Proxy(a, channelA).Ping(); // the server learns who is on which connection
    TAdminService_Proxy(b, channelB).Ping();

    TEvents_Writer writer(remote.server);
    // With no session list set, the event goes to every connected session, including the one named
    // as its sender.
    writer.RefreshDataTable(QStringLiteral("dspCliente"), a.clientId()); // everybody
    ASSERT_TRUE(waitUntil([&] { return sinkA.calls.size() == 1 && sinkB.calls.size() == 1; }));
    EXPECT_EQ(sinkB.calls.first(), QStringLiteral("dspCliente/") + a.clientId());
    EXPECT_EQ(sinkA.threads.first(), QCoreApplication::instance()->thread());

    // The same list is used in two ways. While excluding, the event reaches only B; once that is
    // switched off, the next event reaches only A.
    writer.setSessionList({a.clientId()});
    writer.setExcludeSessionList(true); // everybody but the one who changed it
    writer.RefreshDataTable(QStringLiteral("dspContrato"), a.clientId());
    writer.setExcludeSessionList(false); // only that one
    writer.RefreshDataTable(QStringLiteral("dspParam"), QString());
    // Each sink ends with exactly two events. A's second one is dspParam, which shows that
    // dspContrato did not reach it.
    ASSERT_TRUE(waitUntil([&] { return sinkA.calls.size() == 2 && sinkB.calls.size() == 2; }));
    EXPECT_EQ(sinkA.calls.last(), QStringLiteral("dspParam/"));
    EXPECT_EQ(sinkB.calls.last(), QStringLiteral("dspContrato/") + a.clientId());
    // The sinks are declared after the channels and so are destroyed before them. Unregistering
    // keeps the channels from holding pointers to sinks that are gone.
    channelA.events().unregisterHandler(QStringLiteral("Events"), &sinkA);
    channelB.events().unregisterHandler(QStringLiteral("Events"), &sinkB);
}

} // namespace
