#pragma once

// The e-mail address check every register with an e-mail field uses, and the splitting of an
// address list typed by the user ("a@x.com; b@y.com, c@z.com").
//
//   ValidarEmail(edtEmail->text());   // raises "Endereço de e-mail inválido."

#include <QString>
#include <QStringList>

// One address against the pattern ^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9-.]+$.
bool EmailValido(const QString &email);
// True when the text holds at least one address and every address is valid.
bool EmailsValidos(const QString &texto);
// Raises EValidationError "Endereço de e-mail inválido." when EmailsValidos is false.
void ValidarEmail(const QString &texto);
// The trimmed, non-empty items of a list separated by "," or ";", in order.
QStringList DividirEnderecos(const QString &texto);
