#pragma once

// The skins of the main windows: "Nenhum" is the platform's native style, "Black" a dark Fusion
// palette. The chosen name is the user's setting "Tema" (server, per user); the main-window base
// sets the default skin ("Black") before building its menu.
//
//   TTemaDX::SetSkinPadrao(QStringLiteral("Black"));
//   TTemaDX::CriarMenuTemas(menuExibir);

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class TParamManager;

class TTemaDX
{
public:
    static void RegisterSettings(TParamManager &manager);
    static QStringList Skins(); // the skins compiled in, in menu order
    static QString SkinPadrao();
    static void SetSkinPadrao(const QString &name);
    // "Tema", else the default skin, else "Nenhum".
    static QString SkinAtual();
    // Applies a skin and stores its name in "Tema"; "Skin não encontrado." for an unknown one.
    static void Aplicar(const QString &name);
    // Appends "&Temas" with "Nenhum" and one checkable entry per skin, and applies the current.
    static void CriarMenuTemas(QMenu *menu);

    // Reading and writing "Tema"; tests replace them.
    static std::function<QString()> &LerTema();
    static std::function<void(const QString &)> &GravarTema();
};
