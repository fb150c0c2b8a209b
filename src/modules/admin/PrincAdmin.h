#pragma once

// The administration module's main window ("Orbenta Admin"): menus Cadastros, Consultas,
// Ferramentas and Ajuda, a tool bar, and a tabbed work area where each action opens its screen
// in a new tab (the configuration is modal). It is a plain QMainWindow here; it takes the
// module main-window base as its parent class once that base is part of the program.
//
//   auto *w = new TFormPrincAdmin;
//   w->ActionUsuarios->trigger();

#include <QMainWindow>

class QTabWidget;

class TFormPrincAdmin : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormPrincAdmin(QWidget *parent = nullptr);

    QAction *ActionUsuarios = nullptr;
    QAction *ActionGrupos = nullptr;
    QAction *ActionEmpresas = nullptr;
    QAction *ActionLogados = nullptr;
    QAction *ActionConfig = nullptr;
    QTabWidget *Abas = nullptr;

    // Opens the screen of a registered module: a new tab, or a modal dialog for a modal one.
    QWidget *AbrirModulo(const QString &moduloId);

private:
    QAction *acao(const QString &moduloId, const QString &nome, const QString &dica = {});
};
