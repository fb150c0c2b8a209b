#pragma once

// The four kinds of message boxes every screen shows. Each is modal to the active window, so
// it stays on top of the screen that raised it.
//
//   if (Confirmar(QStringLiteral("Excluir o contrato %1?"), numero))
//       excluir();

#include <QString>

#include <utility>

class QWidget;

// The active window, else the main window of the application (null when none is shown).
QWidget *ObterJanelaAtiva();

// A message's title and body: a text holding " |" shows the part before it as the title and the
// rest as the body; without one, the whole text is the title.
std::pair<QString, QString> DividirTituloMensagem(const QString &texto);
// Beeps and shows the error, captioned with the application's display name.
void MostrarErro(const QString &texto);
// The warning box, caption "Alerta".
void MostrarAlerta(const QString &texto);
// The information box, caption "Informação".
void MostrarInformacao(const QString &texto);
// A Yes/No question, caption "Atenção"; true on Yes.
bool Confirmar(const QString &texto);

// Confirmar with the text built from "%1", "%2" ... placeholders.
template <typename... Args> bool Confirmar(const QString &formato, Args &&...args)
{
    return Confirmar(formato.arg(std::forward<Args>(args)...));
}
