// The day's music schedule on the server, through client data sets over the in-process channel:
// a day built from a model (headers, order, times on the day, AUTOMATICO), the joins of
// "dspMusical", deleting the generated songs only, a past day and another company's model
// refused, the right to write, the nearest executions around a day, ExisteProgMusical and
// CopiarModelo, and the change event naming day, company and user.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"

#include "musical/MusicalArea.h"
#include "musical/ProgMusicalArea.h"

#include "core/CustomDM.h"
#include "core/RemoteDataSetProvider.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "server/Database.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gmock/gmock.h>

namespace {

// Computed once when the test program starts, so a whole run works on the same day. It has to lie
// ahead, because creating a day in the past is refused.
const QDate progMusAmanha = QDate::currentDate().addDays(1);
const QString progMusModelo = QStringLiteral("{00000000-0000-0000-0000-00000000A001}");
const QString progMusPerfil = QStringLiteral("{00000000-0000-0000-0000-00000000A002}");
const QString progMusSong = QStringLiteral("{00000000-0000-0000-0000-00000000A003}");

} // namespace

// Each test talks to the server as the client would: a request row or a day's rows go through a
// data set, the remote provider and the in-process channel, under the session that SetUp logs in.
// sql() and scalar() go straight to the database instead, to plant rows or to check what a save
// left behind.
class ProgMusicalProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the server, its database and companyId are all used
        // below.
        ServerTest::SetUp();
        try {
            // Called only to find out whether SQL utilities are already installed; the EError it
            // throws otherwise leads to the install, so an instance left by an earlier test is
            // kept.
            GetSQLUtils();
        } catch (const EError &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        }
        // The user has to exist with the music right before testLogin can open a session for it.
        makeUser(QStringLiteral("mara"), QStringLiteral("m4ra"), companyId, {ProgMusicalServidor::DireitoMusical});
        channel = std::make_unique<TRpcLocalChannel>(server->rpc());
        provider = std::make_unique<TRemoteDataSetProvider>(message, *channel);
        testLogin(*channel, message, QStringLiteral("mara"), QStringLiteral("m4ra"), 1, clientVersion);
        // Selects the company for this session. The creation requests carry only a day and a
        // model, so the company they act on has to come from here.
        server->admin().trocarEmpresa(message.clientId(), companyId);
        TCustomDM::SetDefaultProvider(provider.get());
        sql(QStringLiteral("INSERT INTO MODELOS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, 'Semana')"),
            {progMusModelo, companyId});
        sql(QStringLiteral("INSERT INTO PERFIS_MUSICAIS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, 'Pop')"),
            {progMusPerfil, companyId});
        sql(QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, TEMPO, SEXO)"
                           " VALUES (?, ?, 'Ana', 'Sol', ?, 200, 'F')"),
            {progMusSong, companyId, QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
        // Hour 10: a break at 10:15, a slot, a fixed song; hour 9: a comment. Stored out of order.
        item(10, 3, "M", {}, progMusSong);
        // The insertion order of hour 10 is 3, 1, 2, and the lone item of hour 9 sits at position
        // 5. A built day must therefore sort by position and number again from 1: hour 9 comes out
        // as "9:1:C", not "9:5:C".
        item(10, 1, "B", QTime(10, 15));
        item(10, 2, "U");
        item(9, 5, "C");
    }
    void TearDown() override
    {
        // The default provider is a plain pointer to the object destroyed on the next line, so it
        // is cleared first. Teardown then runs against the order of construction: provider, the
        // channel it was built on, and last the server behind the channel.
        TCustomDM::SetDefaultProvider(nullptr);
        provider.reset();
        channel.reset();
        ServerTest::TearDown();
    }

    void sql(const QString &text, const QVariantList &values = {})
    {
        TSqlQuery::exec(server->database(), text, values);
    }
    QVariant scalar(const QString &text, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), text, values);
    }

    // Stores one model item. The song is null unless given, the profile is set only for "U", and a
    // time is stored on 1899-12-30, the zero date of Delphi date-times. A built day thus has to
    // replace the date part: 10:15 must come back as 10:15 on the day itself.
    void item(int hora, int posicao, const char *codigo, const QTime &horario = {}, const QString &musica = {})
    {
        sql(QStringLiteral("INSERT INTO ITENS_MODELO (ID, CODIGOMODELO, HORA, POSICAO, CODIGO, DESCRICAO, MUSICA_ID, "
                           "PERFIL_ID, HORARIO, TEMPO)"
                           " VALUES (?, ?, ?, ?, ?, 'texto', ?, ?, ?, 60)"),
            {Guid::create(), progMusModelo, hora, posicao, QString::fromLatin1(codigo),
             musica.isEmpty() ? QVariant() : QVariant(musica),
             QByteArray(codigo) == "U" ? QVariant(progMusPerfil) : QVariant(),
             horario.isValid() ? QVariant(QDateTime(QDate(1899, 12, 30), horario)) : QVariant()});
    }

    // Sends one request row to a request provider; the error text, empty when it was stored.
    QString pedir(const char *nome, const std::function<void(TQueryDataSet &)> &preencher)
    {
        TQueryDataSet ds;
        ds.SetProvider(provider.get());
        ds.SetProviderName(QString::fromLatin1(nome));
        // In memory, as the day's data module makes them.
        ds.AddField(QStringLiteral("DATA"), TFieldType::ftTimeStamp);
        // The creation request names a model, while any other provider name gets the fields of the
        // deletion request. The width 38 is that of a GUID in text form, 36 characters plus the
        // two braces.
        if (QByteArray(nome) == "dspCriarProgramacao") {
            ds.AddField(QStringLiteral("MODELO"), TFieldType::ftString, 38);
        } else {
            ds.AddField(QStringLiteral("AUTOMATICA"), TFieldType::ftBoolean);
            ds.AddField(QStringLiteral("HORA_INICIO"), TFieldType::ftInteger);
            ds.AddField(QStringLiteral("HORA_FIM"), TFieldType::ftInteger);
        }
        ds.CreateDataSet();
        ds.Append();
        preencher(ds);
        // Post only makes the row a pending insert in memory; ApplyUpdates below is what sends it
        // to the server.
        ds.Post();
        QString recusa;
        // A refusal can arrive in two ways, as a reconcile error on the row or as an exception
        // from the whole call. Both end up as the returned text, so a test can compare with
        // QString() for success or search the message.
        ds.OnReconcileError = [&](TDataSet &, const EReconcileError &e, TUpdateKind, TReconcileAction &) {
            recusa = e.message();
        };
        try {
            return ds.ApplyUpdates(0) == 0 ? QString() : recusa;
        } catch (const EError &e) {
            return e.message();
        }
    }
    QString criar(const QDate &dia, const QString &modelo = progMusModelo)
    {
        return pedir("dspCriarProgramacao", [&](TQueryDataSet &ds) {
            ds.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(dia));
            ds.FieldByName(QStringLiteral("MODELO")).SetAsString(modelo);
        });
    }
    // Opens a new data set on every call, so the rows are read from the server again and carry no
    // pending edits of an earlier one. The caller owns it, and it must not outlive the fixture's
    // provider.
    std::unique_ptr<TQueryDataSet> dia(const QDate &d)
    {
        auto ds = std::make_unique<TQueryDataSet>();
        ds->SetProvider(provider.get());
        ds->SetProviderName(QStringLiteral("dspMusical"));
        ds->Params()
            .CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
            .SetValue(TVariant(TDateTime::fromDate(d)));
        ds->Open();
        return ds;
    }
    // "hora:posição:código" of every row, in order.
    static QStringList linhas(TQueryDataSet &ds, int deHora, int ateHora)
    {
        QStringList out;
        // Rows are listed as the provider delivered them, with no sorting here, so a wrong order
        // shows up in the comparison. The loop leaves the cursor at the end; callers use Locate
        // before reading fields again.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int h = int(ds.FieldByName(QStringLiteral("HORA")).AsInteger());
            if (h >= deHora && h <= ateHora)
                out << QStringLiteral("%1:%2:%3")
                           .arg(h)
                           .arg(ds.FieldByName(QStringLiteral("POSICAO")).AsInteger())
                           .arg(ds.FieldByName(QStringLiteral("CODIGO")).AsString());
        }
        return out;
    }

    // Identifies the session: the provider and the CoMusicalService proxies are built with it and
    // so act as the logged-in user. A second user needs a message of its own but can share the
    // channel.
    TRpcMessage message;
    std::unique_ptr<TRpcLocalChannel> channel;
    std::unique_ptr<TRemoteDataSetProvider> provider;
};

TEST_F(ProgMusicalProvidersTest, ADayIsBuiltFromItsModelWithHeadersTimesOnTheDayAndTheJoinedSong)
{
    auto musical = CoMusicalService::Create(message, *channel);
    EXPECT_FALSE(musical->ExisteProgMusical(TDateTime::fromDate(progMusAmanha), companyId));
    ASSERT_EQ(criar(progMusAmanha), QString());
    // Asked this time without a company id, and the new day is still found.
    EXPECT_TRUE(musical->ExisteProgMusical(TDateTime::fromDate(progMusAmanha), QString()));

    auto ds = dia(progMusAmanha);
    // One header for each of the 24 hours plus the four model items.
    EXPECT_EQ(ds->RecordCount(), 24 + 4);
    // Hour 11 has no items in the model and still gets its header, always at position 0.
    EXPECT_THAT(linhas(*ds, 9, 11),
                ::testing::ElementsAre("9:0:H", "9:1:C", "10:0:H", "10:1:B", "10:2:U", "10:3:M", "11:0:H"));
    // Locate by CODIGO alone is enough because B, U, M and C each occur once in the model.
    ASSERT_TRUE(ds->Locate(QStringLiteral("CODIGO"), TVariant("B")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("HORARIO")).AsDateTime(),
              TDateTime::compose(progMusAmanha, QTime(10, 15)));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("AUTOMATICO")).AsString(), QStringLiteral("1"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("CODIGO"), TVariant("M")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("MUSICA_INTERPRETE_PROGRAMA_NOME")).AsString(), QStringLiteral("Ana"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("MUSICA_SEXO")).AsString(), QStringLiteral("F"));
    // 200 is the TEMPO of the song in MUSICAS; the model item itself was stored with 60, so this
    // value can only come from the join.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ARQUIVO_TEMPO")).AsInteger(), 200);
    // A fixed song of the model counts as placed by hand.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("AUTOMATICO")).AsString(), QStringLiteral("0"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("CODIGO"), TVariant("U")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PERFIL_DESCRICAO")).AsString(), QStringLiteral("Pop"));

    // A second creation of the same day is refused and writes nothing.
    EXPECT_THAT(criar(progMusAmanha).toStdString(), ::testing::HasSubstr("Já existe programação"));
    // Still 28 rows: a second build that had been stored would have added to them.
    EXPECT_EQ(dia(progMusAmanha)->RecordCount(), 28);
}

TEST_F(ProgMusicalProvidersTest, RequestsAreRefusedForThePastAnotherCompanysModelAndWithoutTheRight)
{
    // The model is valid here, so the date alone causes the refusal; the next request turns this
    // round, with a good date and a model of another company.
    EXPECT_THAT(criar(QDate::currentDate().addDays(-1)).toStdString(), ::testing::HasSubstr("programação no passado"));
    const QString outra = users().createCompany(QStringLiteral("Outra FM"));
    const QString alheio = Guid::create();
    sql(QStringLiteral("INSERT INTO MODELOS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, 'Alheio')"), {alheio, outra});
    EXPECT_THAT(criar(progMusAmanha, alheio).toStdString(), ::testing::HasSubstr("Modelo não encontrado"));
    // Counts the whole table, whatever the company or day, to show that neither refused request
    // left a row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL")).toInt(), 0);

    // A user of the company without the music right reads the day but writes nothing.
    ASSERT_EQ(criar(progMusAmanha), QString());
    makeUser(QStringLiteral("leo"), QStringLiteral("l3o-l3o"), companyId, {2});
    TRpcMessage outro;
    testLogin(*channel, outro, QStringLiteral("leo"), QStringLiteral("l3o-l3o"), 2, clientVersion);
    server->admin().trocarEmpresa(outro.clientId(), companyId);
    TRemoteDataSetProvider semDireito(outro, *channel);
    // Built by hand because dia() is tied to the provider of the user who holds the right.
    TQueryDataSet ds;
    ds.SetProvider(&semDireito);
    ds.SetProviderName(QStringLiteral("dspMusical"));
    ds.Params()
        .CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDate(progMusAmanha)));
    ds.Open();
    ASSERT_TRUE(ds.Locate(QStringLiteral("CODIGO"), TVariant("C")));
    // Removes the row only in the client's copy. Opening and locating have already succeeded, so
    // what is tested is the save that follows.
    ds.Delete();
    // The refusal may come back as an error count or as an exception, and either one makes this
    // greater than zero.
    int erros = 0;
    try {
        erros = ds.ApplyUpdates(0);
    } catch (const EError &) {
        erros = 1;
    }
    EXPECT_GT(erros, 0);
    // Read again through the first user's provider, since the other data set has already dropped
    // the row locally.
    EXPECT_EQ(dia(progMusAmanha)->RecordCount(), 28);
}

TEST_F(ProgMusicalProvidersTest, DeletingTheGeneratedSongsGivesTheirSlotsBackAndAnnouncesTheDay)
{
    TRecordingPusher pusher;
    // The context is handed the address of a local object, so it is reset to null at the end of
    // the test, before the pusher goes out of scope.
    server->context().setEventPusher(&pusher);
    ASSERT_EQ(criar(progMusAmanha), QString());
    // The generator fills the slot of hour 10.
    sql(QStringLiteral(
            "UPDATE PROGRAMACAO_MUSICAL SET CODIGO = 'M', MUSICA_ID = ?, AUTOMATICO = '1' WHERE CODIGO = 'U'"),
        {progMusSong});
    // Hours 0 to 23 cover the whole day, so only the AUTOMATICA flag limits what is deleted.
    const QString excluir = pedir("dspExcluirProgramacao", [](TQueryDataSet &ds) {
        ds.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(progMusAmanha));
        ds.FieldByName(QStringLiteral("AUTOMATICA")).SetAsBoolean(true);
        ds.FieldByName(QStringLiteral("HORA_INICIO")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("HORA_FIM")).SetAsInteger(23);
    });
    ASSERT_EQ(excluir, QString());
    auto ds = dia(progMusAmanha);
    // The generated song at position 2 turns back into a "U" slot instead of vanishing. The fixed
    // song at 3 stays because its AUTOMATICO is '0', and the break at 1 stays although its own is
    // '1': only generated songs are touched.
    EXPECT_THAT(linhas(*ds, 10, 10), ::testing::ElementsAre("10:0:H", "10:1:B", "10:2:U", "10:3:M"));

    // The whole of hours 9..10 goes, headers aside, and the rest keeps its numbering.
    ASSERT_EQ(pedir("dspExcluirProgramacao",
                    [](TQueryDataSet &d) {
                        d.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(progMusAmanha));
                        d.FieldByName(QStringLiteral("AUTOMATICA")).SetAsBoolean(false);
                        d.FieldByName(QStringLiteral("HORA_INICIO")).SetAsInteger(9);
                        d.FieldByName(QStringLiteral("HORA_FIM")).SetAsInteger(10);
                    }),
              QString());
    ds = dia(progMusAmanha);
    // Both ends of the range are included: the comment of hour 9 and the three items of hour 10
    // are gone.
    EXPECT_THAT(linhas(*ds, 9, 10), ::testing::ElementsAre("9:0:H", "10:0:H"));
    const QString evento =
        ProgMusicalServidor::TextoEvento(companyId, progMusAmanha, users().findByName(QStringLiteral("mara"))->codigo);
    EXPECT_THAT(evento.toStdString(), ::testing::HasSubstr(",Provider=ProgMusical,Data="));
    EXPECT_THAT(evento.toStdString(),
                ::testing::EndsWith(
                    (QStringLiteral(",Usuario=") + users().findByName(QStringLiteral("mara"))->codigo).toStdString()));
    // The event need not have arrived when the save returns, so the list is polled. The lock is
    // taken anew on each poll, which lets the pusher add entries in between, and value(1) gives an
    // empty string for an entry that is too short.
    EXPECT_TRUE(waitUntil([&] {
        QMutexLocker lock(&pusher.mutex);
        for (const QStringList &e : pusher.events)
            if (e.value(1) == evento)
                return true;
        return false;
    }));
    server->context().setEventPusher(nullptr);
}

TEST_F(ProgMusicalProvidersTest, NearestExecutionsAroundADayCarryTheirHours)
{
    // Writes executions straight into the table, since the creation request would refuse days in
    // the past. The day is stored at midnight with the hour in its own column, and the provider
    // has to join the two again.
    const auto tocar = [&](const QDate &d, int hora) {
        sql(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID) "
                           "VALUES (?, ?, ?, ?, 1, 'M', ?)"),
            {Guid::create(), companyId, QDateTime(d, QTime(0, 0)), hora, progMusSong});
    };
    // Gives the song an interval of its own, which bounds how far from the day executions are
    // searched.
    sql(QStringLiteral("UPDATE MUSICAS SET INTERVALO = 30"));
    const QDate d(2026, 3, 10);
    tocar(d.addDays(-1), 8);
    tocar(d.addDays(-1), 22);
    tocar(d, 12); // the day itself is not read
    tocar(d.addDays(1), 3);
    tocar(d.addDays(1), 20);
    tocar(d.addDays(-9), 1); // past the longest own interval
    TQueryDataSet ds;
    ds.SetProvider(provider.get());
    ds.SetProviderName(QStringLiteral("dspIntervaloMusica"));
    ds.Params()
        .CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDate(d)));
    ds.Open();
    // Of the four executions within reach, one per side remains: 22:00 rather than 8:00 on the day
    // before, and 3:00 rather than 20:00 on the day after. The earlier side comes as the first
    // row, in ANTERIOR, the later one as the second, in POSTERIOR.
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ANTERIOR")).AsDateTime(), TDateTime::compose(d.addDays(-1), QTime(22, 0)));
    ds.Next();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("POSTERIOR")).AsDateTime(), TDateTime::compose(d.addDays(1), QTime(3, 0)));
}

TEST_F(ProgMusicalProvidersTest, CopiarModeloCopiesTheItemsUnderTheNewName)
{
    auto musical = CoMusicalService::Create(message, *channel);
    musical->CopiarModelo(progMusModelo, QStringLiteral("Fim de semana"));
    // The copy's code is looked up by its new description; a missing row would give an empty
    // string and stop the test at the assertion below.
    const QString novo =
        scalar(QStringLiteral("SELECT CODIGO FROM MODELOS WHERE DESCRICAO = 'Fim de semana'")).toString();
    ASSERT_FALSE(novo.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITENS_MODELO WHERE CODIGOMODELO = ?"), {novo}).toInt(), 4);
    // An unknown model and a name made only of spaces are both refused, and the server's error
    // reaches the caller as EError.
    EXPECT_THROW(musical->CopiarModelo(Guid::create(), QStringLiteral("Nada")), EError);
    EXPECT_THROW(musical->CopiarModelo(progMusModelo, QStringLiteral("  ")), EError);
}

TEST_F(ProgMusicalProvidersTest, RowsThatExchangeTheirPlacesInOneSaveAreStoredAndARepeatedPlaceIsRefused)
{
    ASSERT_EQ(criar(progMusAmanha), QString());
    // Hour 10 holds B, U, M at 1, 2, 3: the last goes to the top, the others one down, in one
    // save, and a deleted row's place is taken by the one after it.
    auto ds = dia(progMusAmanha);
    // Finds the row by its code, because positions are ambiguous halfway through a swap. ds is
    // captured by reference, so the helper keeps working on whichever data set was opened last.
    const auto mover = [&](const char *codigo, int posicao) {
        ASSERT_TRUE(ds->Locate(QStringLiteral("CODIGO"), TVariant(codigo)));
        ds->Edit();
        ds->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(posicao);
        ds->Post();
    };
    // After this first move M and B both stand at position 1 in the client's copy. That is allowed
    // until the save, by which time the places are 1, 2 and 3 again.
    mover("M", 1);
    mover("B", 2);
    mover("U", 3);
    // Written one by one in this order, M would meet B still stored at position 1. The save has to
    // succeed because the final places are distinct, whatever the steps between.
    ASSERT_EQ(ds->ApplyUpdates(0), 0);
    ds = dia(progMusAmanha);
    EXPECT_THAT(linhas(*ds, 10, 10), ::testing::ElementsAre("10:0:H", "10:1:M", "10:2:B", "10:3:U"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("CODIGO"), TVariant("B")));
    ds->Delete();
    // U takes position 2 while the deletion of B, which still holds it in the table, is pending in
    // the same save.
    mover("U", 2);
    ASSERT_EQ(ds->ApplyUpdates(0), 0);
    ds = dia(progMusAmanha);
    EXPECT_THAT(linhas(*ds, 10, 10), ::testing::ElementsAre("10:0:H", "10:1:M", "10:2:U"));

    // Two rows on one place never reach the table, and nothing of that save does.
    mover("U", 1);
    QString recusa;
    // Set only now because the handler belongs to the data set object, and ds has just been
    // replaced by a new one.
    ds->OnReconcileError = [&](TDataSet &, const EReconcileError &e, TUpdateKind, TReconcileAction &) {
        recusa = e.message();
    };
    EXPECT_GT(ds->ApplyUpdates(0), 0);
    EXPECT_THAT(recusa.toStdString(), ::testing::HasSubstr("UQ_PROGRAMACAO_MUSICAL_POSICAO"));
    // Checked on a newly opened day, as ds itself still holds the refused move of U to position 1.
    EXPECT_THAT(linhas(*dia(progMusAmanha), 10, 10), ::testing::ElementsAre("10:0:H", "10:1:M", "10:2:U"));
}
