/*
 * Runs the real server and plays the user for the journey tests. A station first initialises a
 * database, starts the server on a free port and writes that port into the client's connection
 * file; each program is then given that file and a new keyring. Modal windows block the code that
 * opens them, so two timers work them from inside their event loops: the operator's answers logins
 * and questions, and comModal's hands the window a test asked for to the test's own steps. The two
 * divide the windows by type, and the operator leaves unknown ones alone.
 */
#include "JornadaApoio.h"

#include "../common/TelaTeste.h"

#include "app/LoginForms.h"
#include "app/Programa.h"
#include "app/SessionDialogs.h"
#include "app/Startup.h"

#include "admin/PrincAdmin.h"

#include "core/CustomDM.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "ui/mail/EmailUsuario.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <array>
#include <csignal>

namespace jornada {

const QString SenhaAdmin = QStringLiteral("pr1meiro-dia");

// Runs init to its end, then leaves serve running and reads its output until the port appears. A
// false result leaves porta at 0 on a first call, and saida holds whatever output was gathered.
bool TServidorJornada::iniciar(QString &saida)
{
    const QString exe = QStringLiteral(ORBENTA_SERVER_EXE);
    const QString banco = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("orbenta.db"));
    const QString arquivoSenha = dir.filePath(QStringLiteral("senha"));
    QFile f(arquivoSenha);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(SenhaAdmin.toUtf8() + '\n');
    // Closed before init starts, so the password is flushed to disk when the other process reads
    // it.
    f.close();
    QProcess init;
    init.start(exe, {QStringLiteral("init"), QStringLiteral("--database"), banco,
                     QStringLiteral("--admin-password-file"), arquivoSenha});
    if (!init.waitForFinished(60'000) || init.exitCode() != 0) {
        saida = QString::fromUtf8(init.readAllStandardError());
        return false;
    }
    // Joins both output channels, so the port line is found whichever one the server writes it to.
    serve.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port, so the real number has to be read from the server's
    // output below.
    serve.start(exe, {QStringLiteral("serve"), QStringLiteral("--database"), banco, QStringLiteral("--listen"),
                      QStringLiteral("127.0.0.1:0")});
    if (!serve.waitForStarted())
        return false;
    static const QRegularExpression linhaPorta(QStringLiteral("on 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch m;
    // At most 150 waits of up to 200 ms, about 30 seconds. The output accumulates in saida, which
    // a failed start can then show.
    for (int i = 0; i < 150 && !(m = linhaPorta.match(saida)).hasMatch(); ++i) {
        serve.waitForReadyRead(200);
        saida += QString::fromUtf8(serve.readAll());
    }
    porta = m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    return porta != 0;
}

TServidorJornada::~TServidorJornada()
{
    // This body runs before the members are destroyed, so the server is asked to stop while its
    // database folder still exists. It gets 10 seconds before it is killed.
    if (serve.state() != QProcess::NotRunning) {
        ::kill(pid_t(serve.processId()), SIGTERM);
        if (!serve.waitForFinished(10'000))
            serve.kill();
    }
}

std::optional<QString> TChaveiroJornada::ReadSecret(const QString &key)
{
    // Tells a missing key (nullopt) from a key stored with an empty value.
    return segredos.contains(key) ? std::optional<QString>(segredos.value(key)) : std::nullopt;
}

bool TChaveiroJornada::WriteSecret(const QString &key, const QString &value)
{
    segredos.insert(key, value);
    return true;
}

void TChaveiroJornada::DeleteSecret(const QString &key)
{
    segredos.remove(key);
}

TFormPrincAdmin *iniciarAdmin(TEstacaoJornada &estacao, TPrograma &programa, const QString &email)
{
    TOperador &operador = estacao.operador;
    prepararPrograma(programa, estacao.ini);
    // The count is never reset, so it is noted before the start; exactly one more refusal must
    // follow. With 1 noted, the wait below ends at 2.
    const int recusadas = operador.trocasSenhaRecusadas;
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, email);
    if (!programa.Iniciar(modulo("-admin"))) {
        ADD_FAILURE() << "the administrator module did not start: " << operador.mensagens.join(u'|').toStdString();
        return nullptr;
    }
    auto *janela = qobject_cast<TFormPrincAdmin *>(programa.Startup().MainWindow());
    if (!janela) {
        ADD_FAILURE() << "the administrator module shows no main window";
        return nullptr;
    }
    if (!processarAte([&] { return operador.trocasSenhaRecusadas == recusadas + 1; })) {
        ADD_FAILURE() << "the password change was not offered";
        return nullptr;
    }
    return janela;
}

// The server comes first because the connection file needs the port it was given.
bool TEstacaoJornada::iniciar()
{
    if (!servidor.iniciar(saida))
        return false;
    ini = criarIniCliente(config, servidor.porta);
    app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        saida = QStringLiteral("no QApplication");
    return app != nullptr;
}

QString criarIniCliente(const QTemporaryDir &pasta, quint16 porta)
{
    const QString ini = pasta.filePath(QStringLiteral("ClientConnection.ini"));
    QFile f(ini);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("[Servidor0]\r\nEndereco=127.0.0.1\r\nPortaTCP=%1\r\n").arg(porta).toUtf8());
    // Keeps the user's settings inside the temporary folder rather than in the real profile of
    // whoever runs the tests.
    GetParamManager().SetAppDataRoot(pasta.path(), QStringLiteral("orbenta"));
    return ini;
}

void prepararPrograma(TPrograma &programa, const QString &ini)
{
    programa.Startup().SetIniPath(ini);
    // Each prepared program gets a new, empty keyring, so a secret written in one start is not
    // found in the next.
    programa.Startup().SetSecretStore(std::make_shared<TChaveiroJornada>());
}

TModulo modulo(const char *chave)
{
    // chave must be a switch that names a module, because the result is dereferenced without a
    // check. The temporary array lives until the end of this expression, long enough for the call.
    return *TStartup::ModuloDosArgumentos(
        2, std::array<char *, 2>{const_cast<char *>("orbenta"), const_cast<char *>(chave)}.data());
}

bool processarAte(const std::function<bool()> &condicao)
{
    return telaTeste::processarAte(condicao, 15'000);
}

namespace {
QString pastaTelas = QStringLiteral("journey");
QMap<QString, int> passosPorPasta;
} // namespace

void definirPastaTelas(const QString &pasta)
{
    pastaTelas = pasta;
}

void salvarTela(QWidget &w, const QString &nome)
{
    // Raised before use, so each folder starts at 01 and keeps counting when tests switch folders
    // within one process. In a run of the playout journey alone, the login is 01-login-admin.png
    // and the folder dialog 02-pastas.png.
    const int passo = ++passosPorPasta[pastaTelas];
    telaTeste::salvarTela(w, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1/%2-%3.png")
                                 .arg(pastaTelas)
                                 .arg(passo, 2, 10, QChar(u'0'))
                                 .arg(nome));
}

QAbstractButton *BotaoDescartar(const QMessageBox &box)
{
    // Searched by label; agir relies on the nullptr to tell ordinary boxes from the discard
    // question.
    for (QAbstractButton *b : box.buttons())
        if (b->text() == QLatin1String("Descartar"))
            return b;
    return nullptr;
}

void digitar(QLineEdit *edit, const QString &texto)
{
    edit->setFocus();
    edit->setText(texto);
    // setText emits neither textEdited nor editingFinished, so both are sent by hand to reach the
    // handlers that wait for a user's typing.
    emit edit->textEdited(texto);
    emit edit->editingFinished();
}

TOperador::TOperador()
{
    // A timer still fires inside the event loop of a modal window, where the test's own code is
    // blocked.
    QObject::connect(&timer, &QTimer::timeout, [this] { agir(); });
    timer.start(10);
}

void TOperador::novoInicio(const QString &u, const QString &s, const QString &e)
{
    usuario = u;
    senha = s;
    email = e;
    // Lets the next login form be filled in again. The refusal count and telaLogin stay, so one
    // operator photographs the login just once.
    loginsPreenchidos = 0;
    mensagens.clear();
}

void TOperador::agir()
{
    QWidget *modal = QApplication::activeModalWidget();
    // The property marks a window already dealt with, so later ticks do not click it again while
    // it closes. Windows of other types are not marked and are left to comModal.
    if (!modal || !modal->isVisible() || modal->property("jornadaVisto").toBool())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        modal->setProperty("jornadaVisto", true);
        // A person who cancels a changed form means to drop it.
        if (QAbstractButton *descartar = BotaoDescartar(*box)) {
            ++descartesPerguntados;
            descartar->click();
            return;
        }
        // Tried after the discard button and before the plain reading. A box without a Yes button,
        // or whose text starts with none of the listed beginnings, falls through and is recorded
        // in mensagens.
        if (QAbstractButton *sim = box->button(QMessageBox::Yes))
            for (const QString &inicio : std::as_const(respostasSim))
                if (box->text().startsWith(inicio)) {
                    perguntasRespondidasSim << box->text();
                    sim->click();
                    return;
                }
        mensagens << box->text();
        box->accept();
    } else if (auto *login = qobject_cast<TFormLogin *>(modal)) {
        modal->setProperty("jornadaVisto", true);
        // The first form of a start sees 0 and is filled in. A second one means the login was
        // refused; it is cancelled, so wrong credentials cannot loop forever.
        if (loginsPreenchidos++ > 0) {
            login->reject();
            return;
        }
        login->EditUsuario->setText(usuario);
        login->EditSenha->setText(senha);
        if (telaLogin.isEmpty()) {
            telaLogin = QStringLiteral("login-") + usuario;
            salvarTela(*login, telaLogin);
        }
        login->ButtonOK->click();
    } else if (auto *prompt = qobject_cast<TFormInputEmailUsuario *>(modal)) {
        modal->setProperty("jornadaVisto", true);
        prompt->Edit->setText(email);
        prompt->ButtonOK->click();
    } else if (auto *troca = qobject_cast<TFormTrocarSenha *>(modal)) {
        modal->setProperty("jornadaVisto", true);
        ++trocasSenhaRecusadas;
        troca->ButtonCancelar->click();
    }
}

void comModal(const std::function<void()> &abrir, const std::function<void(QWidget *)> &agir)
{
    // A person acts on a window once it is up and the program waits for input, never in the
    // middle of the program's own handling of an event. It matters because a step of the
    // journey blocks while it waits (processarAte): run from inside a form's after-show step,
    // which processes the pending events before it opens the form's data, it would hold that
    // step back and the data it waits for would never come. So the window, once seen, is
    // worked on a later tick only when the event loop has gone to wait for input since
    // (aboutToBlock) and no handler processed events from inside itself after that (awake):
    // by then what the window posted when it showed was handled.
    QWidget *anterior = QApplication::activeModalWidget();
    bool feito = false;
    bool ocioso = false;
    // Becomes null if the window is destroyed, so another window created at the same address is
    // not mistaken for it.
    QPointer<QWidget> visto;
    QDeadlineTimer prazo;
    QAbstractEventDispatcher *laco = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection aoBloquear =
        QObject::connect(laco, &QAbstractEventDispatcher::aboutToBlock, [&] { ocioso = true; });
    const QMetaObject::Connection aoAcordar =
        QObject::connect(laco, &QAbstractEventDispatcher::awake, [&] { ocioso = false; });
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (feito || !w || w == anterior || !w->isVisible())
            return;
        // First sight of a window starts its 15 seconds and discards any earlier idle mark. The
        // window is therefore worked on a later tick at the soonest, after the loop has gone idle
        // with it open.
        if (visto != w) {
            visto = w;
            prazo.setRemainingTime(15'000);
            ocioso = false;
            return;
        }
        if (!ocioso && !prazo.hasExpired())
            return;
        // Set, with the timer and connections off, before agir runs. agir may run event loops of
        // its own, and a tick in there would otherwise work the window a second time.
        feito = true;
        espera.stop();
        QObject::disconnect(aoBloquear);
        QObject::disconnect(aoAcordar);
        // Without the idle mark the deadline has passed: the steps are skipped, the failure is
        // reported and the window is cancelled, so abrir can return.
        if (ocioso)
            agir(w);
        else
            ADD_FAILURE() << w->metaObject()->className() << " never waited for input";
        if (w->isVisible())
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
    });
    espera.start(10);
    // Must block until the window closes, as a modal exec does, because the work happens on ticks
    // inside it. If it returned earlier, feito would still be false and the check below would
    // fail.
    abrir();
    // Needed when no window was worked, since the handlers write to the local ocioso. After a
    // normal run the connections are already gone and this does nothing.
    QObject::disconnect(aoBloquear);
    QObject::disconnect(aoAcordar);
    EXPECT_TRUE(feito) << "the window did not open";
}

QWidget *abaAtual(TBaseMainForm &janela)
{
    return janela.PageControl->currentWidget();
}

QStringList nomesEmpresas(const TBaseMainForm &janela)
{
    QStringList nomes;
    for (QAction *a : janela.AcoesEmpresas())
        nomes << a->text();
    return nomes;
}

int indiceDe(QComboBox *combo, const QString &texto)
{
    // Matches the whole label or the whole item data, so a caller may pass either. The first match
    // wins.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == texto || combo->itemData(i).toString() == texto)
            return i;
    return -1;
}

QString leituraRecusada(const QString &provider)
{
    TQueryDataSet ds;
    ds.SetProviderName(provider);
    ds.SetProvider(TCustomDM::DefaultProvider());
    // Only EError becomes the returned text; an exception of an unrelated type goes on to the
    // caller.
    try {
        ds.Open();
    } catch (const EError &e) {
        return e.message();
    }
    return {};
}

} // namespace jornada
