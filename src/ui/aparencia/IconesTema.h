#pragma once

// Icons of tool bars, menus and tabs come from the desktop's icon theme by their freedesktop
// names ("document-new", "edit-delete" ...). Where the desktop names no theme (or one without
// the icon), the installed Breeze theme answers, and Adwaita after it. Actions get their icon
// from the table of action names (then of captions) when the form is shown; an action that
// already has one keeps it.
//
//   TIconesTema::Iniciar();                      // once, at start-up
//   action->setIcon(TIconesTema::Icone("document-save"));

#include <QString>

class QAction;
class QIcon;
class QObject;

namespace TIconesTema {

inline constexpr const char *TemaReserva = "breeze";

void Iniciar();
QIcon Icone(const QString &nome);
// The freedesktop name for an action (by object name, else by caption); empty: none known.
QString NomeIcone(const QString &nomeAcao, const QString &caption);
// Gives every action under `raiz` without an icon the one its name calls for.
void AplicarIcones(QObject *raiz);

} // namespace TIconesTema
