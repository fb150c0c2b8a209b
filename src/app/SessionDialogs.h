#pragma once

// The about box and the password change of the session, opened from the module's main window.

#include "ui/forms/BaseDialog.h"

#include <QList>
#include <QPair>

class QLabel;
class QLineEdit;
class QTreeWidget;
class TNevraClientConnection;
class TParamManager;

class TFormSobre : public TFormBaseDialog
{
    Q_OBJECT

public:
    // Each row a caption and its value; shown sorted by caption.
    explicit TFormSobre(const QList<QPair<QString, QString>> &linhas, QWidget *parent = nullptr);
    // The rows of the current connection: host, the name of the station's playout adapter,
    // server and database clocks, frame units.
    static QList<QPair<QString, QString>> LinhasDaConexao(TNevraClientConnection &connection, TParamManager &params);

    QTreeWidget *ListView = nullptr;
    // The maker's site; a click opens it in the browser.
    QLabel *LabelSite = nullptr;
};

class TFormTrocarSenha : public TFormBaseDialog
{
    Q_OBJECT

public:
    TFormTrocarSenha(TNevraClientConnection &connection, TParamManager &params, QWidget *parent = nullptr);

    // "Senha nova não pode ser em branco!" / "As senhas não conferem!" (EValidationError).
    static void Validar(const QString &nova, const QString &confirma);
    // The base's step, then validates, asks the server, and on success keeps the new password
    // for re-login and in the remembered credentials when they are remembered. Raises with the
    // server's message; the dialog then stays open.
    void Confirmar() override;

    QLineEdit *EditAtual = nullptr;
    QLineEdit *EditNova = nullptr;
    QLineEdit *EditConfirma = nullptr;

private:
    void ok();

    TNevraClientConnection &m_connection;
    TParamManager &m_params;
};
