// The program as a person uses it: orbenta-server runs as its own process on a loopback port,
// the login form is filled in offscreen, and the module's main window opens.

#include "app/FiltroExcecoes.h"
#include "app/LoginForms.h"
#include "app/Startup.h"

#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "core/ParamManager.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>

namespace {

// Keeps the database folder and the serving process together for one test. The destructor body
// stops the process before the members are destroyed, so the folder in `dir` goes away after the
// server has been told to end.
class ServerProcess
{
public:
    QTemporaryDir dir;
    QProcess serve;
    quint16 port = 0;

    // Runs the program twice: `init` creates the database and takes the administrator's password
    // from a file, then `serve` is left running. `output` receives the error text of a failed
    // `init`, or what `serve` printed, for the test's failure message.
    bool start(QString &output)
    {
        const QString exe = QStringLiteral(ORBENTA_SERVER_EXE);
        const QString database = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("orbenta.db"));
        const QString passwordFile = dir.filePath(QStringLiteral("senha"));
        QFile f(passwordFile);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(AdminPassword.toUtf8() + '\n');
        f.close();
        QProcess init;
        init.start(exe, {QStringLiteral("init"), QStringLiteral("--database"), database,
                         QStringLiteral("--admin-password-file"), passwordFile});
        if (!init.waitForFinished(60'000) || init.exitCode() != 0) {
            output = QString::fromUtf8(init.readAllStandardError());
            return false;
        }
        // Both streams are merged so that the line with the port is found whichever one the server
        // writes it to.
        serve.setProcessChannelMode(QProcess::MergedChannels);
        serve.start(exe, {QStringLiteral("serve"), QStringLiteral("--database"), database, QStringLiteral("--listen"),
                          QStringLiteral("127.0.0.1:0")});
        if (!serve.waitForStarted())
            return false;
        static const QRegularExpression portLine(QStringLiteral("on 127\\.0\\.0\\.1:(\\d+)"));
        QRegularExpressionMatch match;
        // Listening on port 0 lets the system choose, so the real port is known from the server's
        // own output. That may arrive in pieces, hence the search over the whole text gathered so
        // far; 150 waits of up to 200 ms give it about 30 seconds.
        for (int i = 0; i < 150 && !(match = portLine.match(output)).hasMatch(); ++i) {
            serve.waitForReadyRead(200);
            output += QString::fromUtf8(serve.readAll());
        }
        port = match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
        return port != 0;
    }
    ~ServerProcess()
    {
        // SIGTERM gives the server 10 seconds to end by itself before it is killed outright.
        if (serve.state() != QProcess::NotRunning) {
            ::kill(pid_t(serve.processId()), SIGTERM);
            if (!serve.waitForFinished(10'000))
                serve.kill();
        }
    }
};

} // namespace

TEST(StartupWidget, LogsInThroughTheLoginFormAndOpensTheModulesMainWindow)
{
    ServerProcess server;
    QString output;
    ASSERT_TRUE(server.start(output)) << output.toStdString();

    QTemporaryDir config;
    const QString ini = config.filePath(QStringLiteral("ClientConnection.ini"));
    writeIni(ini, QStringLiteral("127.0.0.1"), server.port);
    GetParamManager().SetAppDataRoot(config.path(), QStringLiteral("orbenta"));
    GetParamManager().SetCompanyID(QString()); // a fresh program has chosen no company yet

    QStringList boxes;
    int formsFilled = 0;
    QTimer driver;
    // Iniciar() does not return while a modal dialog is open, so the test cannot answer one after
    // the call. This timer fires inside the dialogs' own event loops and deals with whichever is
    // active.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->text();
            box->reject();
        } else if (auto *form = qobject_cast<TFormLogin *>(modal)) {
            if (form->property("filled").toBool())
                return;
            // Marked before the click, because a message box opened by the click handler runs a
            // loop in which the timer fires again. The mark sits on the form object, so a newly
            // created form is filled once more.
            form->setProperty("filled", true);
            ++formsFilled;
            form->EditUsuario->setText(QStringLiteral("admin"));
            form->EditSenha->setText(formsFilled == 1 ? QStringLiteral("errada") : AdminPassword);
            form->ButtonOK->click();
        }
    });
    driver.start(20);

    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    TStartup startup;
    startup.SetIniPath(ini);
    startup.SetSecretStore(std::make_shared<FakeKeyring>());
    // The list is shaped like a real command line, program name first and then the module switch.
    // The result is dereferenced at once, so the switch must name a known module.
    const bool started =
        startup.Iniciar(*app, *EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-COMERCIAL")}));
    driver.stop();

    ASSERT_TRUE(started) << boxes.join(u'|').toStdString();
    // The wrong password first: the server's message, then the form again.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Usuário ou senha inválidos!")});
    EXPECT_EQ(formsFilled, 2);
    ASSERT_NE(startup.MainWindow(), nullptr);
    EXPECT_TRUE(startup.MainWindow()->isVisible());
    EXPECT_TRUE(startup.MainWindow()->windowTitle().startsWith(QStringLiteral("Orbenta Comercial")));
    // The company was cleared before the start, so a value here was set on the way to the main
    // window.
    EXPECT_FALSE(GetParamManager().CompanyID().isEmpty());
    EXPECT_EQ(ModuloAtual(), 2);
    // The mail settings are declared, so the mail screens read and write them.
    for (const char *key : {"SMTP_HOST", "SMTP_HOST_USUARIO", "SMTP_SSL_USUARIO", "AssinaturaEmail"})
        EXPECT_TRUE(GetParamManager().HasParam(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    startup.Finalizar();
}

// Without a desktop keyring the password cannot be remembered: the form says so and its box
// cannot be ticked; with one, nothing is said.
TEST(StartupWidget, LoginFormSaysWhenNoKeyringAnswers)
{
    struct SemChaveiro : FakeKeyring
    {
        bool Disponivel() override { return false; }
    };
    for (bool disponivel : {false, true}) {
        GetParamManager().SetSecretStore(disponivel ? std::make_shared<FakeKeyring>()
                                                    : std::make_shared<SemChaveiro>());
        TFormLoginOrbenta form;
        bool visto = false;
        // The zero delay fires once Executar() runs its event loop, when the form is already shown
        // and isVisible() means something. reject() then ends that loop and makes Executar()
        // return false. `visto` proves that the checks inside ran at all.
        QTimer::singleShot(0, &form, [&] {
            visto = true;
            EXPECT_EQ(form.LabelSemChaveiro->isVisible(), !disponivel);
            EXPECT_EQ(form.cbLembrarSenha->isEnabled(), disponivel);
            EXPECT_EQ(form.LabelSemChaveiro->text(), TFormLogin::TextoSemChaveiro);
            form.reject();
        });
        QString usuario, senha;
        EXPECT_FALSE(form.Executar(usuario, senha));
        EXPECT_TRUE(visto);
    }
    // The parameter manager outlives this test, so it is left with a keyring that answers.
    GetParamManager().SetSecretStore(std::make_shared<FakeKeyring>());
}
