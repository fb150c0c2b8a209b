#pragma once

// The login form and the server address dialog. The program's login form is the most derived
// class registered for TFormLogin (TFormLoginOrbenta), which only adds the maker's site.
// The address dialog is an exec form: it frees itself on close, so it is made with new and
// shown through ConfiguracaoExiste or Executar.

#include "core/SessionInit.h"

#include "ui/forms/BaseDialog.h"
#include "ui/forms/OvbExecForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TIniFile;

// "Entrar" is the dialog's OK button; its Cancelar is hidden, so the user cancels by closing.
class TFormLogin : public TFormBaseDialog, public ILoginPrompt
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLogin(QWidget *parent = nullptr);

    bool Executar(QString &usuario, QString &senha) override;
    bool LembrarSenha() const override;

    virtual QString SiteURL() const { return {}; }

    QLineEdit *EditUsuario = nullptr;
    QLineEdit *EditSenha = nullptr;
    QCheckBox *cbLembrarSenha = nullptr;
    // Shown, with the box disabled, when no desktop keyring answers.
    QLabel *LabelSemChaveiro = nullptr;
    static const QString TextoSemChaveiro;
    QLabel *LabelSite = nullptr;
    QLabel *Logo = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormShow() override;

private:
    void configurarServidor();
};

// The maker's site, linked from the login form and the about box.
inline QString SiteFabricante()
{
    return QStringLiteral("https://www.orbenta.com.br");
}

class TFormLoginOrbenta : public TFormLogin
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLoginOrbenta(QWidget *parent = nullptr) : TFormLogin(parent) {}
    QString SiteURL() const override { return SiteFabricante(); }
};

class TFormConfigurarServidor : public TFormOvbExecOkCancel
{
    Q_OBJECT

public:
    explicit TFormConfigurarServidor(const QString &iniPath, QWidget *parent = nullptr);
    ~TFormConfigurarServidor() override;

    // True when the file exists; otherwise the dialog is shown and true when it closed with OK.
    static bool ConfiguracaoExiste(const QString &iniPath);
    // Shows the dialog modally over the owner; true when it closed with OK.
    static bool Executar(const QString &iniPath, QWidget *owner = nullptr);

    // Closing with OK writes the address and the port to the file.
    void done(int result) override;

    QLineEdit *EditEndereco = nullptr;
    QLineEdit *EditPorta = nullptr;

private:
    std::unique_ptr<TIniFile> m_ini;
};
