#pragma once

// The SMTP settings frame of the general configuration dialog: the company's mail server keys
// ("SMTP_HOST", "SMTP_PORTA", "SMTP_AUT", "SMTP_SSL", "SMTP_REMETENTE_NOME", "SMTP_REMETENTE",
// "SMTP_USUARIO", "SMTP_SENHA") and "Testar", which stores them and opens the compose dialog
// addressed to the current user, so the test sends with what was just stored.
//
//   frame->ConfigurarEmail("Orbenta - Teste de E-mail", texto, usuarioEmail, usuarioNome);

#include "ui/main/IntegracaoFactory.h"

#include "core/SettingDeclaration.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFormEnviarEmail;

class TFrameConfigEmail : public TFrameBaseConfig
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameConfigEmail(QWidget *owner = nullptr);
    ~TFrameConfigEmail() override;

    // Where the frame reads and stores the keys (the parameter manager by default).
    void SetSettings(TSettingsSource source, TSettingsSink sink);

    void LerParametros() override;
    void GravarParametros() override;
    void ActionTestarExecute();
    void ConfigurarEmail(const QString &assunto, const QString &texto, const QString &remetenteEmail,
                         const QString &remetenteNome);
    TFormEnviarEmail &Email() const { return *m_email; }

    QLineEdit *EditSMTP = nullptr;
    QCheckBox *cbAut = nullptr;
    QSpinBox *EditPorta = nullptr;
    QCheckBox *cbSSL = nullptr;
    QLineEdit *EditNomeEnvio = nullptr;
    QLineEdit *EditRemetente = nullptr;
    QLineEdit *EditUsuario = nullptr;
    QLineEdit *EditSenha = nullptr;
    QPushButton *ButtonTestar = nullptr;

private:
    std::unique_ptr<TFormEnviarEmail> m_email;
    TSettingsSource m_ler;
    TSettingsSink m_gravar;
};
