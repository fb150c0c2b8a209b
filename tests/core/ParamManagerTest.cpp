/*
 * Exercises TParamManager through its stores: session memory, an ini file, a keyring and a remote
 * table. A parameter is registered with a name, default, scope and store, then read and written by
 * name; the current company and user choose which value a scoped parameter sees. The fixture
 * supplies a temporary folder, a fake keyring and a fake backend, whose contents the tests inspect
 * directly. Remote rows must be loaded on the main thread before a worker uses them, and a
 * worker's write reaches the backend only when the main thread processes events.
 */
#include "ParamTestSupport.h"

#include "core/Logging.h"

#include "base/DateTime.h"
#include "base/IniFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Two companies and two users, so a value kept for one can be shown not to leak to the other.
const QString EmpA = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");
const QString EmpB = QStringLiteral("{BBBBBBBB-0000-0000-0000-000000000002}");
const QString User1 = QStringLiteral("{11111111-0000-0000-0000-000000000001}");
const QString User2 = QStringLiteral("{22222222-0000-0000-0000-000000000002}");

struct ManagerFixture : ::testing::Test
{
    // Declared before the manager, so it is destroyed after it and the folder outlasts the
    // manager.
    QTemporaryDir dir;
    TParamManager manager;
    // Null until the factory below has run, so a test may use it only after a call that needs the
    // remote store.
    FakeBackend *backend = nullptr; // owned by the manager's remote store
    // Shared with the manager, so a test can look at the stored secrets or make the keyring
    // unavailable.
    std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();

    void SetUp() override
    {
        manager.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
        manager.SetAppDataCompanyFolder(QStringLiteral("Orbenta"));
        manager.SetSecretStore(keyring);
        // Runs when the remote store is first needed, not here. The raw pointer is taken before
        // ownership passes to the caller.
        manager.SetRemoteBackendFactory([this] {
            auto b = std::make_unique<FakeBackend>();
            backend = b.get();
            return b;
        });
        manager.SetCompanyID(EmpA);
        manager.SetUserID(User1);
    }
    // Built from the root, company folder and application name given in SetUp; it must change
    // together with them.
    QString paramsIni() const { return dir.filePath(QStringLiteral("Orbenta/orbenta/Params.ini")); }
    // Returns the message of the EError raised, or an empty string if nothing was raised, which
    // then fails the comparison with the expected text.
    QString errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EError &e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(ManagerFixture, RegistrationRules)
{
    const QString thirty(30, u'N');
    manager.RegisterParam(thirty, 1, ssGlobal, psSession);
    // 30 characters are accepted above; the 31st is refused.
    EXPECT_EQ(errorOf([&] { manager.RegisterParam(thirty + u'X', 1, ssGlobal, psSession); }),
              QString::fromUtf8("Nome de parâmetro não pode ser maior que 30 caracteres: ") + thirty + u'X');
    manager.RegisterParam(QStringLiteral("PlayerID"), QString(), ssCompany, psRemote);
    // Names ignore case, so "playerid" collides with "PlayerID", and HasParam below finds
    // "PLAYERID".
    EXPECT_THROW(manager.RegisterParam(QStringLiteral("playerid"), QString(), ssCompany, psRemote),
                 EParamAlreadyRegistered);
    EXPECT_EQ(errorOf([&] { manager.ParamByName(QStringLiteral("Nada")); }),
              QStringLiteral("Parameter 'Nada' not found."));
    EXPECT_THROW(manager.GetParamValue(QStringLiteral("Nada")), EParamNotFound);
    EXPECT_TRUE(manager.HasParam(QStringLiteral("PLAYERID")));
    // Holds although PlayerID is a remote parameter.
    EXPECT_EQ(backend, nullptr); // registering touches no store
}

TEST_F(ManagerFixture, SessionValuesAndDateTimes)
{
    manager.RegisterParam(QStringLiteral("EmpresaID"), QString(), ssGlobal, psSession);
    manager.RegisterParam(QStringLiteral("Quando"), 0.0, ssGlobal, psSession);
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("EmpresaID")).toString(), QString());
    manager.SetParamValue(QStringLiteral("EmpresaID"), EmpA);
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("EmpresaID")).toString(), EmpA);
    // An invalid QVariant clears the value, so the next read gives the registered default again.
    manager.SetParamValue(QStringLiteral("EmpresaID"), QVariant());
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("EmpresaID")).toString(), QString());

    const QDateTime when(QDate(2024, 2, 29), QTime(12, 0));
    manager.SetParamValue(QStringLiteral("Quando"), when);
    const QVariant back = manager.GetParamValue(QStringLiteral("Quando"));
    // A QDateTime does not come back as one: it is kept as a TDateTime number, a double like the
    // default of 0.0.
    EXPECT_EQ(back.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(back.toDouble(), TDateTime::fromDateTime(when).value());
}

TEST_F(ManagerFixture, LocalFileValues)
{
    manager.RegisterParam(QStringLiteral("LembrarUsuario"), QStringLiteral("ninguem"), ssUser, psLocal);
    manager.RegisterParam(QStringLiteral("Janelas"), 3, ssUser, psLocal);
    // Nothing has been written yet, so the default answers.
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("LembrarUsuario")).toString(), QStringLiteral("ninguem"));

    manager.SetParamValue(QStringLiteral("LembrarUsuario"), QString::fromUtf8("joão"));
    manager.SetParamValue(QStringLiteral("Janelas"), 5);
    // Opened apart from the manager, to prove the values are already on disk after SetParamValue.
    TIniFile ini(paramsIni());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(QStringLiteral("Params"), QStringLiteral("LembrarUsuario")), QString::fromUtf8("joão"));
    // Comes back as an int, not as the text in the file.
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Janelas")), QVariant(5));

    // An empty key reads the default.
    ini.writeString(QStringLiteral("Params"), QStringLiteral("LembrarUsuario"), QString());
    ini.save();
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("LembrarUsuario")).toString(), QStringLiteral("ninguem"));
}

TEST_F(ManagerFixture, LocalSecretsGoToTheKeyringOnly)
{
    // Local storage together with peEncryptionOn sends the value to the keyring instead of
    // Params.ini.
    manager.RegisterParam(QStringLiteral("LembrarSenha"), QString(), ssUser, psLocal, peEncryptionOn);
    manager.SetParamValue(QStringLiteral("LembrarSenha"), QStringLiteral("s3nha"));
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("LembrarSenha")).toString(), QStringLiteral("s3nha"));
    EXPECT_EQ(keyring->secrets.size(), 1);
    QFile ini(paramsIni());
    // The file may not exist at all, which is just as good as one without the password.
    EXPECT_TRUE(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("s3nha"));

    manager.SetParamValue(QStringLiteral("LembrarSenha"), QString()); // forgetting removes it
    EXPECT_TRUE(keyring->secrets.isEmpty());

    keyring->available = false; // no keyring: simply not remembered
    // Must not raise: the value is dropped, and the read below gives the empty default.
    manager.SetParamValue(QStringLiteral("LembrarSenha"), QStringLiteral("s3nha"));
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("LembrarSenha")).toString(), QString());
    // The log has to treat this parameter's name as secret as well.
    EXPECT_TRUE(TLog::Instance().Redactor().IsSecretName(QStringLiteral("LembrarSenha")));
}

TEST_F(ManagerFixture, CompanyValuesAndTheRestoredCompany)
{
    manager.RegisterParam(QStringLiteral("PlayerID"), QStringLiteral("nenhum"), ssCompany, psRemote);
    manager.SetParamValue(QStringLiteral("PlayerID"), QStringLiteral("DigiSpot"));
    manager.SetCompanyID(EmpB);
    TParamItem &p = manager.ParamByName(QStringLiteral("PlayerID"));
    // EmpB has no value of its own, so it gets the default and not the value of EmpA.
    EXPECT_EQ(p.Value().toString(), QStringLiteral("nenhum"));
    EXPECT_EQ(p.ValueByCompany(EmpA).toString(), QStringLiteral("DigiSpot"));

    p.SetValueByCompany(EmpA, QStringLiteral("Playlist"));
    // SetValueByCompany wrote for EmpA while EmpB stayed the current company.
    EXPECT_EQ(manager.CompanyID(), EmpB);
    EXPECT_EQ(p.ValueByCompany(EmpA).toString(), QStringLiteral("Playlist"));
    // Both writes for EmpA went to the same row, and reading the default for EmpB added none.
    ASSERT_EQ(backend->table.size(), 1u);
    EXPECT_EQ(backend->table[0].empresaId, EmpA);
    // A company-scoped row carries no user, even though one is set on the manager.
    EXPECT_TRUE(backend->table[0].usuarioId.isEmpty());

    // Makes the backend reject the next write, to check that the current company is right after an
    // exception too.
    backend->refuse = QStringLiteral("Record not found or changed by another user");
    EXPECT_THROW(p.SetValueByCompany(EmpA, QStringLiteral("X")), EExpectedError);
    EXPECT_EQ(manager.CompanyID(), EmpB);
    EXPECT_EQ(p.ValueByCompany(EmpA).toString(), QStringLiteral("Playlist")); // the refused write left no trace
}

TEST_F(ManagerFixture, UserValuesAreKeptApart)
{
    manager.RegisterParam(QStringLiteral("EmpresaInicial"), QString(), ssUser, psRemote);
    manager.SetParamValue(QStringLiteral("EmpresaInicial"), EmpA);
    manager.SetUserID(User2);
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("EmpresaInicial")).toString(), QString());
    manager.SetParamValue(QStringLiteral("EmpresaInicial"), EmpB);
    manager.SetUserID(User1);
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("EmpresaInicial")).toString(), EmpA);
    // One row for each user: the second write did not overwrite the first.
    EXPECT_EQ(backend->table.size(), 2u);
}

TEST_F(ManagerFixture, ValuesRoundTripInTheirTypes)
{
    manager.RegisterParam(QStringLiteral("Ups"), 1, ssCompany, psRemote);
    manager.RegisterParam(QStringLiteral("Flag"), false, ssCompany, psRemote);
    // No row exists yet; the default answers with its own type.
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Ups")), QVariant(1));
    manager.SetParamValue(QStringLiteral("Ups"), 30);
    manager.SetParamValue(QStringLiteral("Flag"), true);
    // Rows stand in the order of their first write, so index 0 is Ups and index 1 is Flag. A bool
    // is stored as the text "True" and turned back into a bool when read.
    EXPECT_EQ(*backend->table[1].valor, QStringLiteral("True"));
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Ups")), QVariant(30));
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Flag")), QVariant(true));
    EXPECT_EQ(manager.ParamByName(QStringLiteral("Ups")).AsInteger(), 30);
    manager.SetParamValue(QStringLiteral("Ups"), QVariant()); // NULL VALOR reads the default
    // The row itself stays, holding no value.
    EXPECT_FALSE(backend->table[0].valor.has_value());
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Ups")), QVariant(1));
}

TEST_F(ManagerFixture, ValueLengthLimitAndScopeChecks)
{
    manager.RegisterParam(QStringLiteral("Texto"), QString(), ssGlobal, psRemote);
    // 1000 characters is the longest value accepted; one more raises the assertion below.
    manager.SetParamValue(QStringLiteral("Texto"), QString(1000, u'x'));
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Texto")).toString().size(), 1000);
    try {
        manager.SetParamValue(QStringLiteral("Texto"), QString(1001, u'x'));
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O valor excede o tamanho permitido")));
    }

    manager.RegisterParam(QStringLiteral("PorEmpresa"), QString(), ssCompany, psRemote);
    manager.RegisterParam(QStringLiteral("PorUsuario"), QString(), ssUser, psRemote);
    manager.RegisterParam(QStringLiteral("PorAmbos"), QString(), ssUserCompany, psRemote);
    // Safe to use the pointer here, since the write of Texto has already created the backend.
    // Without a company field, company parameters cannot be read, and those scoped to user and
    // company fail with a message of their own.
    backend->companyField = false;
    EXPECT_EQ(errorOf([&] { manager.GetParamValue(QStringLiteral("PorEmpresa")); }),
              QStringLiteral("Company Field not set. You can't use company parameters."));
    EXPECT_EQ(errorOf([&] { manager.GetParamValue(QStringLiteral("PorAmbos")); }),
              QStringLiteral("User or Company not set."));
    // With the user field gone as well, a write by user scope is refused, so the check covers
    // writes and not only reads.
    backend->userField = false;
    EXPECT_THROW(manager.SetParamValue(QStringLiteral("PorUsuario"), QStringLiteral("x")), EUserCompanyNotSet);
}

TEST_F(ManagerFixture, RemoteSecretsAreMarkedForTheServerAndHaveNoBlob)
{
    manager.RegisterParam(QStringLiteral("SMTP_SENHA_USUARIO"), QString(), ssUserCompany, psRemote, peEncryptionOn);
    manager.SetParamValue(QStringLiteral("SMTP_SENHA_USUARIO"), QStringLiteral("pw"));
    ASSERT_EQ(backend->table.size(), 1u);
    // The row is flagged as secret, and with ssUserCompany it carries both the company and the
    // user.
    EXPECT_TRUE(backend->table[0].secret);
    EXPECT_EQ(backend->table[0].nome, QStringLiteral("SMTP_SENHA_USUARIO"));
    EXPECT_EQ(backend->table[0].empresaId, EmpA);
    EXPECT_EQ(backend->table[0].usuarioId, User1);
    // An encrypted parameter refuses blob access, even for reading.
    EXPECT_THROW(manager.ParamByName(QStringLiteral("SMTP_SENHA_USUARIO")).BlobAsString(), EAssertionFailed);
}

TEST_F(ManagerFixture, BlobsAndStreams)
{
    manager.RegisterParam(QStringLiteral("LayoutContrato"), QString(), ssCompany, psRemote);
    TParamItem &p = manager.ParamByName(QStringLiteral("LayoutContrato"));
    // With no row yet, a blob reads as empty text, and saving it to a stream writes nothing
    // instead of failing.
    EXPECT_EQ(p.BlobAsString(), QString());
    QBuffer empty;
    empty.open(QIODevice::WriteOnly);
    p.SaveToStream(empty);
    EXPECT_TRUE(empty.data().isEmpty());

    p.SetBlobAsString(QString::fromUtf8("<relatório/>"));
    // EmpA is the current company, so the plain setter wrote its blob there; EmpB below still has
    // none.
    EXPECT_EQ(p.BlobAsStringByCompany(EmpA), QString::fromUtf8("<relatório/>"));
    EXPECT_EQ(p.BlobAsStringByCompany(EmpB), QString());
    QBuffer in;
    // Has to come before open, because QBuffer ignores setData while it is open.
    in.setData("bytes");
    in.open(QIODevice::ReadOnly);
    p.LoadFromStream(in);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    p.SaveToStream(out);
    EXPECT_EQ(out.data(), QByteArray("bytes"));
    p.SetBlobNull();
    // SetBlobNull empties the blob but keeps the row.
    EXPECT_FALSE(backend->table[0].dados.has_value());
}

TEST_F(ManagerFixture, RefreshWaitsForPendingWorkerWrites)
{
    manager.RegisterParam(QStringLiteral("Contador"), 0, ssGlobal, psRemote);
    // Loads the rows on the main thread, without which the worker below could not read them.
    manager.OpenRemote();
    EXPECT_EQ(backend->loads, 1);
    // Put straight into the backend, so the manager learns of it only through Refresh.
    backend->table.push_back({QStringLiteral("Contador"), {}, {}, QStringLiteral("4"), {}, false});
    manager.Refresh();
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Contador")), QVariant(4));

    // A worker reads the loaded rows and hands its write to the main thread.
    QVariant seenByWorker;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        manager.SetParamValue(QStringLiteral("Contador"), 9);
        seenByWorker = manager.GetParamValue(QStringLiteral("Contador"));
    }));
    worker->start();
    // The main thread blocks here and processes no events, so the worker's write cannot have
    // reached the backend yet.
    ASSERT_TRUE(worker->wait(5000));
    // The worker sees its own write at once, although the backend still holds 4.
    EXPECT_EQ(seenByWorker, QVariant(9));
    EXPECT_EQ(manager.RemoteStore().PendingCount(), 1);
    const int loads = backend->loads;
    // Loading now would bring back the old 4 and hide the 9 still waiting to be written, so the
    // load count must not change.
    manager.Refresh(); // pending: the loaded rows stay
    EXPECT_EQ(backend->loads, loads);
    EXPECT_EQ(*backend->table[0].valor, QStringLiteral("4"));

    QElapsedTimer t;
    t.start();
    // The pending write is carried out only while events are processed here. The limit of two
    // seconds keeps a lost write from hanging the test.
    while (manager.RemoteStore().PendingCount() > 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(*backend->table[0].valor, QStringLiteral("9"));
    manager.Refresh();
    // With nothing pending any more, Refresh loads again, exactly once.
    EXPECT_EQ(backend->loads, loads + 1);
}

TEST_F(ManagerFixture, RefusedWorkerWriteIsReportedAndTheRowsReloaded)
{
    manager.RegisterParam(QStringLiteral("Contador"), 0, ssGlobal, psRemote);
    manager.OpenRemote();
    // Set after OpenRemote, so the load succeeds and only the worker's write is refused.
    backend->refuse = QStringLiteral("ValidationError: recusado");
    QString failedName;
    // The signal is how the failure gets back: the worker has finished before the main thread
    // tries the write, so no exception can reach it.
    QObject::connect(&manager, &TParamManager::remoteWriteFailed,
                     [&](const QString &name, const QString &) { failedName = name; });
    std::unique_ptr<QThread> worker(QThread::create([&] { manager.SetParamValue(QStringLiteral("Contador"), 9); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    QElapsedTimer t;
    t.start();
    while (failedName.isEmpty() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(failedName, QStringLiteral("Contador"));
    // After the refusal the 9 is gone and the default of 0 reads again, as the backend has no row
    // for it.
    EXPECT_EQ(manager.GetParamValue(QStringLiteral("Contador")), QVariant(0));
}

TEST_F(ManagerFixture, WorkerCannotBeFirstToLoadTheServerTable)
{
    manager.RegisterParam(QStringLiteral("Contador"), 0, ssGlobal, psRemote);
    bool refused = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Caught inside the thread, because an exception that leaves a thread function ends the
        // program. OpenRemote was not called, so the worker would have to do the first load
        // itself.
        try {
            manager.GetParamValue(QStringLiteral("Contador"));
        } catch (const EAssertionFailed &) {
            refused = true;
        }
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    // The flag can be read without a lock because wait has seen the thread finish.
    EXPECT_TRUE(refused);
}

TEST_F(ManagerFixture, UserOverrideOfACompanyValue)
{
    manager.RegisterParam(QStringLiteral("SMTP_HOST"), QString(), ssCompany, psRemote);
    // Pairs with SMTP_HOST by the suffix _USUARIO. GetUserOrCompanyValue prefers this value and
    // falls back to the company's when it is empty.
    manager.RegisterParam(QStringLiteral("SMTP_HOST_USUARIO"), QString(), ssUserCompany, psRemote);
    manager.SetParamValue(QStringLiteral("SMTP_HOST"), QStringLiteral("smtp.empresa"));
    EXPECT_EQ(manager.GetUserOrCompanyValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.empresa"));
    manager.SetParamValue(QStringLiteral("SMTP_HOST_USUARIO"), QStringLiteral("smtp.meu"));
    EXPECT_EQ(manager.GetUserOrCompanyValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.meu"));
    // The second user has no value of their own and gets the company's again.
    manager.SetUserID(User2);
    EXPECT_EQ(manager.GetUserOrCompanyValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.empresa"));
}

TEST(ParamText, FixedTextForms)
{
    EXPECT_EQ(ParamText::FromValue(true), QStringLiteral("True"));
    // 17 significant digits are enough for a double to read back exactly, hence the long form of
    // 0.1.
    EXPECT_EQ(ParamText::FromValue(0.1), QStringLiteral("0.10000000000000001"));
    EXPECT_EQ(ParamText::FromValue(QVariant()), QString());
    // The second argument is the default, and its type decides how the text is read: a bool here,
    // an int below.
    EXPECT_EQ(ParamText::ToValue(QStringLiteral("False"), true), QVariant(false));
    EXPECT_EQ(ParamText::ToValue(QStringLiteral("12"), 1), QVariant(12));
    // Text that does not fit the default's type comes back as it is, without an error and without
    // falling back to the default.
    EXPECT_EQ(ParamText::ToValue(QStringLiteral("abc"), 1), QVariant(QStringLiteral("abc")));
    EXPECT_DOUBLE_EQ(ParamText::ToValue(ParamText::FromValue(45351.5), 0.0).toDouble(), 45351.5);
}
