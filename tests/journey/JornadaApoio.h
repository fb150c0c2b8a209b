#pragma once

// What every journey through the program's own start-up shares: orbenta-server run as its own
// process on a loopback port, the client's connection file that points at it, an empty desktop
// keyring, and the person at the keyboard who types the credentials and answers the program's
// questions. A journey only types and clicks: nothing here registers or prepares what the
// program does not do itself.
//
//   jornada::TServidorJornada servidor;
//   ASSERT_TRUE(servidor.iniciar(saida)) << saida.toStdString();
//   const QString ini = jornada::criarIniCliente(config, servidor.porta);
//   jornada::TOperador operador;
//   TPrograma programa(*app);
//   jornada::prepararPrograma(programa, ini);
//   operador.novoInicio(QStringLiteral("admin"), jornada::SenhaAdmin, QStringLiteral("admin@radio.com.br"));
//   ASSERT_TRUE(programa.Iniciar(jornada::modulo("-comercial")));

#include "core/ParamStores.h"

#include <QWidget>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QApplication;
class QComboBox;
class QLineEdit;
class QMessageBox;
class TBaseMainForm;
class TFormPrincAdmin;
class TPrograma;
struct TModulo;

namespace jornada {

// The administrator's password given to `orbenta-server init`.
extern const QString SenhaAdmin;

// orbenta-server as the README runs it: init with the administrator's password file, then
// serve on a free loopback port. Stopped with SIGTERM when destroyed.
class TServidorJornada
{
public:
    QTemporaryDir dir;
    QProcess serve;
    quint16 porta = 0;

    bool iniciar(QString &saida);
    ~TServidorJornada();
};

// The desktop keyring of the test machine: an empty one that answers.
struct TChaveiroJornada : ISecretStore
{
    QMap<QString, QString> segredos;
    std::optional<QString> ReadSecret(const QString &key) override;
    bool WriteSecret(const QString &key, const QString &value) override;
    void DeleteSecret(const QString &key) override;
};

// ClientConnection.ini in `pasta` pointing at the server's port; the user's settings folder of
// this machine is set to `pasta` too. Returns the file's path.
QString criarIniCliente(const QTemporaryDir &pasta, quint16 porta);

// The program as main starts it on this machine: its connection file and the keyring.
void prepararPrograma(TPrograma &programa, const QString &ini);

// The module switch of the command line ("-admin", "-comercial", "-musical" ...).
TModulo modulo(const char *chave);

// Runs the event loop until `condicao` holds (15 s at most).
bool processarAte(const std::function<bool()> &condicao);

// Screenshots go to <build>/screenshots/<pasta>/NN-name.png, numbered per folder.
void definirPastaTelas(const QString &pasta);
void salvarTela(QWidget &w, const QString &nome);

// Types `texto` into an editor as a user would (focus, text, edited, finished).
void digitar(QLineEdit *edit, const QString &texto);
// The edit forms' "Descartar" answer of their question before a changed record is dropped.
QAbstractButton *BotaoDescartar(const QMessageBox &box);

// The person at the keyboard: types the credentials into the login form (once per start; a
// form shown again after a refusal is closed), answers the first-start questions (her e-mail,
// the offered password change, declined) and reads every message box.
struct TOperador
{
    QString usuario, senha, email;
    int loginsPreenchidos = 0;
    int trocasSenhaRecusadas = 0;
    // The edit forms' question before a changed record is dropped, answered "Descartar".
    int descartesPerguntados = 0;
    // Questions answered "Sim", by the start of their text (every other box is closed, which a
    // question takes as "Não"); the questions so answered, in order.
    QStringList respostasSim;
    QStringList perguntasRespondidasSim;
    QStringList mensagens;
    QString telaLogin;
    QTimer timer;

    TOperador();
    void novoInicio(const QString &u, const QString &s, const QString &e = {});
    void agir();
};

// What every journey starts from: the server up, the client's connection file pointing at it,
// the program's application object and the person at the keyboard.
struct TEstacaoJornada
{
    TServidorJornada servidor;
    QTemporaryDir config;
    QString ini;
    QApplication *app = nullptr;
    TOperador operador;
    QString saida;

    // False when the server did not start (its output in `saida`).
    bool iniciar();
};

// The administrator module started by the administrator in `programa` (her e-mail for the first
// start) once she declined the password change it offers: its main window, or nullptr after a
// failure (reported).
TFormPrincAdmin *iniciarAdmin(TEstacaoJornada &estacao, TPrograma &programa, const QString &email = {});

// Opens a modal window with `abrir` and works it with `agir` once it shows and the program
// waits for input (never from inside the program's handling of an event, such as a form's
// after-show step); `agir` must close it (a window it left open is cancelled, so a failed step
// cannot hold the test).
void comModal(const std::function<void()> &abrir, const std::function<void(QWidget *)> &agir);

// The screen docked in the main window's current tab.
QWidget *abaAtual(TBaseMainForm &janela);
template <class T> T *telaAtual(TBaseMainForm &janela)
{
    QWidget *aba = abaAtual(janela);
    return aba ? aba->findChild<T *>() : nullptr;
}

QStringList nomesEmpresas(const TBaseMainForm &janela);
int indiceDe(QComboBox *combo, const QString &texto);

// What the server answers when the session reads a provider (empty when it is allowed).
QString leituraRecusada(const QString &provider);

} // namespace jornada
