/*
 * Asks for the user's credentials and edits the server address the client connects to. TFormLogin
 * only collects: Executar fills the fields from its arguments, runs the dialog and hands the typed
 * values back, without checking them or storing the password. Its logo leads to
 * TFormConfigurarServidor, which reads address and port from an ini file when built and writes
 * them back when closed with mrOk. ConfiguracaoExiste opens that same form when the file is not
 * there yet.
 */
#include "LoginForms.h"

#include "core/AppInfo.h"
#include "core/ClientConnectionConfig.h"
#include "core/NevraClientConnection.h"
#include "core/ParamManager.h"
#include "core/ParamStores.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellUtils.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFormLogin::TFormLogin(QWidget *parent) : TFormBaseDialog(parent)
{
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("Controle de Acesso"));
    setStyleSheet(QStringLiteral("TFormLogin, QWidget#TabDetalhes { background: white; }"));

    Logo = new QLabel(QStringLiteral("<b>Orbenta</b>"), this);
    Logo->setObjectName(QStringLiteral("Logo"));
    Logo->setAlignment(Qt::AlignCenter);
    // The logo and the site label are plain labels without a click signal, so eventFilter watches
    // their mouse events instead.
    Logo->installEventFilter(this);
    // Makes the label's own actions its context menu, so the action added below appears on a right
    // click.
    Logo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *configurar = new QAction(QStringLiteral("Configurar Servidor..."), this);
    configurar->setObjectName(QStringLiteral("ActionConfigurarServidor"));
    connect(configurar, &QAction::triggered, this, &TFormLogin::configurarServidor);
    Logo->addAction(configurar);

    EditUsuario = new QLineEdit(this);
    EditUsuario->setObjectName(QStringLiteral("EditUsuario"));
    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    EditSenha->setEchoMode(QLineEdit::Password);
    cbLembrarSenha = new QCheckBox(QStringLiteral("&Não solicitar senha nos próximos acessos"), this);
    cbLembrarSenha->setObjectName(QStringLiteral("cbLembrarSenha"));
    LabelSemChaveiro = new QLabel(TextoSemChaveiro, this);
    LabelSemChaveiro->setObjectName(QStringLiteral("LabelSemChaveiro"));
    LabelSemChaveiro->setWordWrap(true);
    LabelSemChaveiro->hide();
    ButtonOK->setText(QStringLiteral("Entrar"));
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancelar->hide();
    LabelSite = new QLabel(this);
    LabelSite->setObjectName(QStringLiteral("LabelSite"));
    LabelSite->setCursor(Qt::PointingHandCursor);
    LabelSite->installEventFilter(this);

    auto *lUsuario = new QLabel(QStringLiteral("&Usuário:"), this);
    lUsuario->setBuddy(EditUsuario);
    auto *lSenha = new QLabel(QStringLiteral("&Senha:"), this);
    lSenha->setBuddy(EditSenha);
    LayoutDetalhes->addRow(Logo);
    LayoutDetalhes->addRow(lUsuario, EditUsuario);
    LayoutDetalhes->addRow(lSenha, EditSenha);
    LayoutDetalhes->addRow(cbLembrarSenha);
    LayoutDetalhes->addRow(LabelSemChaveiro);
    LayoutDetalhes->addRow(LabelSite);
}

void TFormLogin::FormShow()
{
    TFormBaseDialog::FormShow();
    // SiteURL is virtual, so the label is filled once the derived class is complete.
    const QString url = SiteURL();
    const int at = url.indexOf(QStringLiteral("https://"));
    // Skips the 8 characters of the scheme: found at position 0, the shown text starts at 8. An
    // address without that scheme leaves the label blank.
    LabelSite->setText(at >= 0 ? url.mid(at + 8) : QString());
}

const QString TFormLogin::TextoSemChaveiro =
    QStringLiteral("Nenhum chaveiro de senhas da área de trabalho respondeu: a senha não pode ser lembrada.");

// Both arguments go in and out: they prefill the fields and are overwritten only when the form
// ends with mrOk. After a cancel they keep the caller's values and the result is false.
bool TFormLogin::Executar(QString &usuario, QString &senha)
{
    setWindowTitle(AppInfo::title() + QStringLiteral(" - ") + VersaoCliente());
    EditUsuario->setText(usuario);
    EditSenha->setText(senha);
    // The form may be run again, so an earlier tick must not carry over to the next login.
    cbLembrarSenha->setChecked(false);
    // The password is remembered in the desktop keyring only; without one the box cannot work.
    const bool chaveiro = GetParamManager().SecretStore().Disponivel();
    cbLembrarSenha->setEnabled(chaveiro);
    LabelSemChaveiro->setVisible(!chaveiro);
    // Typing starts in "Usuário" (the first button took the focus before).
    EditUsuario->setFocus(Qt::OtherFocusReason);
    EditUsuario->selectAll();
    if (exec() != mrOk)
        return false;
    usuario = EditUsuario->text();
    senha = EditSenha->text();
    return true;
}

// Meant to be asked after Executar, which clears the tick at its start; the form itself only
// reports the wish.
bool TFormLogin::LembrarSenha() const
{
    return cbLembrarSenha->isChecked();
}

// Returning true ends the event here, so the label does not handle it as well; everything else
// goes on to the base class.
bool TFormLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Logo && event->type() == QEvent::MouseButtonDblClick) {
        configurarServidor();
        return true;
    }
    // Without a site address the click is left to the base class, as there is nothing to open.
    if (watched == LabelSite && event->type() == QEvent::MouseButtonRelease && !SiteURL().isEmpty()) {
        TShellUtils::Executar(SiteURL());
        return true;
    }
    return TFormBaseDialog::eventFilter(watched, event);
}

void TFormLogin::configurarServidor()
{
    TFormConfigurarServidor::Executar(TClientConnectionConfig::ClientConnectionIniFileName(), this);
}

// The ini file is loaded before the fields are made because they take their first text from it. A
// missing port shows as DefaultPort.
TFormConfigurarServidor::TFormConfigurarServidor(const QString &iniPath, QWidget *parent)
    : TFormOvbExecOkCancel(parent), m_ini(std::make_unique<TIniFile>(iniPath))
{
    setObjectName(QStringLiteral("FormConfigurarServidor"));
    setWindowTitle(QStringLiteral("Configurar Servidor"));
    m_ini->load();
    EditEndereco = new QLineEdit(m_ini->readString(QStringLiteral("Servidor0"), QStringLiteral("Endereco")), this);
    EditEndereco->setObjectName(QStringLiteral("EditEndereco"));
    EditPorta =
        new QLineEdit(QString::number(m_ini->readInteger(QStringLiteral("Servidor0"), QStringLiteral("PortaTCP"),
                                                         TClientConnectionConfig::DefaultPort)),
                      this);
    EditPorta->setObjectName(QStringLiteral("EditPorta"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Endereço:"), EditEndereco);
    form->addRow(QStringLiteral("Porta:"), EditPorta);
    // Above the base's footer.
    qobject_cast<QVBoxLayout *>(layout())->insertLayout(0, form);
    ButtonOK->setDefault(true);
}

TFormConfigurarServidor::~TFormConfigurarServidor() = default;

bool TFormConfigurarServidor::Executar(const QString &iniPath, QWidget *owner)
{
    // The form frees itself once closed, possibly before exec() returns: the result is taken
    // as it closes, and a form still there is freed here.
    QPointer<TFormConfigurarServidor> dialog = new TFormConfigurarServidor(iniPath, owner);
    int result = mrCancel;
    // The slot writes to a local variable by reference, which holds because exec does not return
    // to this function's end before the form closes.
    connect(dialog, &QDialog::finished, dialog, [&result](int r) { result = r; });
    dialog->exec();
    // The QPointer turns null when the form has already freed itself, and deleting null does
    // nothing.
    delete dialog.data();
    return result == mrOk;
}

// QDialog's accept and reject both end here, which makes it the one place to save. Any result
// other than mrOk closes the form without touching the file.
void TFormConfigurarServidor::done(int result)
{
    if (result != mrOk) {
        TFormOvbExecOkCancel::done(result);
        return;
    }
    bool ok = false;
    int porta = EditPorta->text().trimmed().toInt(&ok);
    // Text that is no number, or one outside 1 to 65535, is replaced by the default port without a
    // message: "abc" and "70000" both become DefaultPort, while " 8080 " is trimmed and kept.
    if (!ok || porta <= 0 || porta > 65535)
        porta = TClientConnectionConfig::DefaultPort;
    try {
        // The folder may not exist before the first configuration, and the file cannot be created
        // without it.
        QDir().mkpath(QFileInfo(m_ini->path()).absolutePath());
        m_ini->writeString(QStringLiteral("Servidor0"), QStringLiteral("Endereco"), EditEndereco->text());
        m_ini->writeInteger(QStringLiteral("Servidor0"), QStringLiteral("PortaTCP"), porta);
        m_ini->save();
    } catch (const EError &e) {
        // An EError ends in a message, and the form then closes all the same.
        MostrarErro(QStringLiteral("Erro ao salvar configuração: \r\r") + e.message());
    }
    TFormOvbExecOkCancel::done(result);
}

// The form opens only when the file is missing, since the first test already settles the result
// otherwise. False therefore means there was no file and the user cancelled.
bool TFormConfigurarServidor::ConfiguracaoExiste(const QString &iniPath)
{
    return QFileInfo::exists(iniPath) || Executar(iniPath);
}
