#pragma once

// The users register and the current user: cdsUsuarios on provider "DSPUsuarios". The current
// user is the parameter manager's UserID, set by the login; his name, e-mail and contact are
// read from his row. The password never travels here (the server leaves it out; it changes
// through the password change only).
//
//   GetDmUsuario().UsuarioNome();                // "Maria da Silva"

#include "CustomDM.h"

class TDmUsuario : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmUsuario(QObject *owner = nullptr);

    TQueryDataSet *cdsUsuarios = nullptr;

    QString UsuarioID() const;
    QString UsuarioNome();
    QString UsuarioEmail();
    QString UsuarioContato();
    // Reopens the register with the active users only.
    void CarregarUsuarioAtivo();

private:
    QString valorDoUsuario(const char *field);
};

// The program's users module, made on first use; every call opens cdsUsuarios when closed.
TDmUsuario &GetDmUsuario();
// Frees the module (end of the session); the next GetDmUsuario makes a new one.
void LiberarDmUsuario();
// Reads the users again when the module was made and is open (a user's row changed elsewhere,
// as his e-mail given at login).
void AtualizarDmUsuario();
