// The password change and the about box against the in-process server, the remote-requests
// messages that follow the channel, and the server address dialog.

#include "app/LoginForms.h"
#include "app/SessionDialogs.h"

#include "core/AppRegistry.h"
#include "core/ClientConnectionLink.h"
#include "core/CoreSettings.h"
#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "core/NotificationService.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcServer.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Gives each test a client already logged in as admin to a server running in the test process,
// reached over TCP on 127.0.0.1. Each test gets its own folder, server, parameters and connection,
// so a changed password does not carry over.
class LoggedInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        params.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
        params.SetSecretStore(std::make_shared<FakeKeyring>());
        RegisterSessionSettings(params);
        // This manager is shared by the process and is not the fixture's params, so a company set
        // by an earlier test is cleared before the login.
        GetParamManager().SetCompanyID(QString());
        const QString ini = dir.filePath(QStringLiteral("ClientConnection.ini"));
        writeIni(ini, QStringLiteral("127.0.0.1"), server.port());
        connection.CarregarConfiguracao(ini);
        // Moves to the first host of the list just loaded, so it has to come after
        // CarregarConfiguracao and before Login. If it fails, the assertion leaves SetUp and the
        // test body is not run.
        ASSERT_TRUE(connection.TrySetNextHost());
        connection.Login(QStringLiteral("admin"), AdminPassword);
    }

    // Members are destroyed in reverse order: the connection goes first, while the server it talks
    // to still exists, and the folder goes last.
    QTemporaryDir dir;
    TTestServer server;
    TParamManager params;
    TNevraClientConnection connection;
};

void fill(TFormTrocarSenha &form, const QString &atual, const QString &nova, const QString &confirma)
{
    form.EditAtual->setText(atual);
    form.EditNova->setText(nova);
    form.EditConfirma->setText(confirma);
}

// Fills the address dialog once it is shown and closes it with OK or Cancelar.
void whenAddressDialogShows(const QString &endereco, const QString &porta, bool ok, QStringList *shown = nullptr)
{
    // The timer fires once an event loop runs, here the dialog's own modal loop, so this helper is
    // called before the call that opens the dialog. The lambda runs after the helper has returned
    // and therefore copies its arguments; the list behind shown must still exist then.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<TFormConfigurarServidor *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before the fields are overwritten, so the caller gets what the dialog itself had
        // filled in.
        if (shown)
            *shown = {dialog->EditEndereco->text(), dialog->EditPorta->text()};
        dialog->EditEndereco->setText(endereco);
        dialog->EditPorta->setText(porta);
        (ok ? dialog->ButtonOK : dialog->ButtonCancelar)->click();
    });
}

} // namespace

TEST(ConfigurarServidor, MissingFileShowsTheDialogAndOnlyOkWritesAddressAndPort)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config/ClientConnection.ini"));

    // The values typed here are valid, so only the cancel can explain why no file is written.
    whenAddressDialogShows(QStringLiteral("srv1"), QStringLiteral("9000"), false);
    EXPECT_FALSE(TFormConfigurarServidor::ConfiguracaoExiste(ini));
    EXPECT_FALSE(QFile::exists(ini));

    // A port that is no number is written as 8095; the folder is made.
    whenAddressDialogShows(QStringLiteral("srv1,127.0.0.1"), QStringLiteral("porta"), true);
    EXPECT_TRUE(TFormConfigurarServidor::ConfiguracaoExiste(ini));
    EXPECT_EQ(readEndereco(ini), QStringLiteral("srv1,127.0.0.1"));

    // Shown again, it starts from the file.
    QStringList shown;
    whenAddressDialogShows(QStringLiteral("srv2"), QStringLiteral("9001"), true, &shown);
    // The file exists by now, and the dialog still has to open: the new values come from the
    // timer's answer.
    EXPECT_TRUE(TFormConfigurarServidor::Executar(ini));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("srv1,127.0.0.1"), QStringLiteral("8095")}));
    // A separate reader checks what reached the disk. The default of 0 for the port means a
    // missing key cannot pass for 9001.
    TIniFile file(ini);
    file.load();
    EXPECT_EQ(file.readString(QStringLiteral("Servidor0"), QStringLiteral("Endereco")), QStringLiteral("srv2"));
    EXPECT_EQ(file.readInteger(QStringLiteral("Servidor0"), QStringLiteral("PortaTCP"), 0), 9001);
}

TEST(TrocarSenha, NewPasswordMustNotBeBlankAndMustMatchItsConfirmation)
{
    // In the first two cases both texts are equal, so only the blank rule can refuse them, and
    // three spaces count as blank. The third is not blank and differs only in its last character.
    const struct
    {
        QString nova, confirma, message;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("   "), QStringLiteral("Senha nova não pode ser em branco!")},
        {QString(), QString(), QStringLiteral("Senha nova não pode ser em branco!")},
        {QStringLiteral("nova1"), QStringLiteral("nova2"), QStringLiteral("As senhas não conferem!")},
    };
    for (const auto &c : cases) {
        try {
            TFormTrocarSenha::Validar(c.nova, c.confirma);
            // Reached only when Validar returned without throwing. It records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "accepted " << c.nova.toStdString();
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_NO_THROW(TFormTrocarSenha::Validar(QStringLiteral("nova"), QStringLiteral("nova")));
}

TEST_F(LoggedInTest, PasswordChangeUpdatesTheKeptAndTheRememberedPasswordAndReLoginUsesIt)
{
    params.SetParamValue(QStringLiteral("LembrarUsuario"), QStringLiteral("admin"));
    params.SetParamValue(QStringLiteral("LembrarSenha"), AdminPassword);
    TFormTrocarSenha form(connection, params);

    // The new password and its confirmation are valid and equal, so the refusal can only come from
    // the current password.
    fill(form, QStringLiteral("errada"), QStringLiteral("Nova senha 1"), QStringLiteral("Nova senha 1"));
    try {
        form.Confirmar();
        ADD_FAILURE() << "wrong current password accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Senha atual não confere!"));
    }
    EXPECT_EQ(connection.Password(), AdminPassword);

    fill(form, AdminPassword, QStringLiteral("Nova senha 1"), QStringLiteral("Nova senha 1"));
    form.Confirmar();
    EXPECT_EQ(connection.Password(), QStringLiteral("Nova senha 1"));
    EXPECT_EQ(params.GetParamValue(QStringLiteral("LembrarSenha")).toString(), QStringLiteral("Nova senha 1"));

    // The server lost the session (a restart): the automatic re-login uses the new password.
    server.server->login().logout(connection.ClientID());
    // The server already has the new password, so a re-login with the old one would be refused and
    // Ping would throw.
    EXPECT_NO_THROW(connection.AdminService()->Ping());
}

TEST_F(LoggedInTest, AboutBoxShowsItsRowsSortedByCaption)
{
    // Given in the reverse of the expected order, so a box that kept the order of the list would
    // fail.
    QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Unidades por Segundo"), QStringLiteral("30")},
        {QStringLiteral("Horário Servidor"), QStringLiteral("x")},
        {QStringLiteral("Endereço Servidor"), connection.GetHost()},
    };
    TFormSobre box(rows);
    ASSERT_EQ(box.ListView->topLevelItemCount(), 3);
    EXPECT_EQ(box.ListView->topLevelItem(0)->text(0), QStringLiteral("Endereço Servidor"));
    // The value has to move with its caption when the rows are sorted.
    EXPECT_EQ(box.ListView->topLevelItem(0)->text(1), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(box.ListView->topLevelItem(2)->text(0), QStringLiteral("Unidades por Segundo"));
    // The maker's site, as a link the browser opens.
    EXPECT_TRUE(box.LabelSite->text().contains(QStringLiteral("href=\"https://www.orbenta.com.br\"")));
    EXPECT_TRUE(box.LabelSite->text().contains(QStringLiteral(">www.orbenta.com.br<")));
    box.show();
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    box.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormSobre.png"));
}

TEST(ConnectionEvents, OnlyAReconnectSendsTheRemoteRequestsOnMessage)
{
    struct Counter : QObject
    {
        int on = 0, off = 0;
        void On(QObject *) { ++on; }
        void Off(QObject *) { ++off; }
    } counter;
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, &counter, &Counter::On);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, &counter, &Counter::Off);
    // No host is set and nobody logs in; the test emits the channel's signals by hand, so no
    // network is involved.
    TNevraClientConnection connection;

    emit connection.Channel().connected(); // the first connection of the process
    EXPECT_EQ(counter.on, 0);
    emit connection.Channel().disconnected();
    EXPECT_EQ(counter.off, 1);
    EXPECT_FALSE(connection.RequisicoesRemotasAtivadas());
    // A second drop without a connection in between is no change of state, so the count stays at
    // 1.
    emit connection.Channel().disconnected();
    EXPECT_EQ(counter.off, 1);
    emit connection.Channel().connected();
    EXPECT_EQ(counter.on, 1);
    EXPECT_TRUE(connection.RequisicoesRemotasAtivadas());
    // The service outlives this test while counter is a local, so its subscriptions are removed
    // before it goes out of scope.
    TNotificationService::Instance().UnSubscribeAll(&counter);
}

TEST(LocalChannel, NeedsARegisteredServerAndThenCarriesTheLogin)
{
    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-admin")}));
    GetParamManager().SetCompanyID(QString());
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("t.db")), AdminPassword);
    TNevraClientConnection connection; // the server must outlive the connection's channel
    try {
        connection.SetChannel(ctLocal);
        ADD_FAILURE() << "local channel without a server";
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Servidor local não suportado!"));
    }

    // This entry is what makes the same SetChannel call succeed that was refused above.
    TAppRegistry::Instance().Add(TRpcServer::staticMetaObject, &server->rpc());
    connection.SetChannel(ctLocal);
    connection.Login(QStringLiteral("admin"), AdminPassword);
    EXPECT_TRUE(connection.LoggedUser().FullAccess);
    EXPECT_EQ(connection.Channel().targetUrl(), QStringLiteral("local://"));

    // A worker copies the in-process channel: a connection of its own, which joins the session
    // with the login's secret when the server asks, and stays in that one session.
    IRemoteLink *link = TAppRegistry::Instance().Get<IRemoteLink>();
    ASSERT_TRUE(link->Channel()->IsLocal());
    const std::unique_ptr<IRemoteChannel> copy = link->Channel()->Clone();
    std::unique_ptr<IRemoteMessage> message = link->Message()->Clone();
    // The proxy is built on the cloned message and channel, not on the connection's own, so Ping
    // travels as a worker's call would.
    EXPECT_NO_THROW(CoAdminService::Create(static_cast<TRpcRemoteMessage &>(*message).Message(),
                                           static_cast<TRpcRemoteChannel &>(*copy).Channel())
                        ->Ping());
    EXPECT_EQ(server->context().sessions().count(), 1);
    // The two peers are the channel that logged in and its clone, both under the one ClientID.
    EXPECT_EQ(server->context().sessions().peersOf(connection.ClientID()).size(), 2);

    connection.LogOut();
    // The registry is shared by the process and the server ends with this test, so the entry is
    // taken out after the logout, while the server still exists.
    TAppRegistry::Instance().Remove(&server->rpc());
}
