#pragma once

// The administration module's main window ("Orbenta Admin"), on the module main-window base:
// menus "Cadastros" (Usuários, Grupos, Empresas, then the Sagax registers), "Consultas"
// (Logados, then the unused Sagax content), "Ferramentas" (Configuração, then the base's
// entries) and "Ajuda"; a tool bar with Usuários, Grupos, Logados and Configuração. Each action
// opens its screen in a new tab; the configuration is a modal dialog. The Sagax entries show
// only with a Sagax playout adapter whose screens are registered (TBaseMainForm::RegistrarTela).
//
//   auto w = std::make_unique<TFormPrincAdmin>(std::make_shared<TSessaoPrincipal>());
//   w->ActionUsuarios->trigger();

#include "ui/main/BaseMain.h"

class TFormPrincAdmin : public TBaseMainForm
{
    Q_OBJECT

public:
    explicit TFormPrincAdmin(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);

    QAction *ActionUsuarios = nullptr;
    QAction *ActionGrupos = nullptr;
    QAction *ActionEmpresas = nullptr;
    QAction *ActionConfig = nullptr;
    QAction *ActionLogados = nullptr;
    QAction *ActionSagaxTipo = nullptr;
    QAction *ActionSagaxProdutora = nullptr;
    QAction *ActionSagaxClasse = nullptr;
    QAction *ActionSagaxConteudoNaoUtilizado = nullptr;

    // Opens the screen of one of the administration's registered features: a new tab (returns
    // its form), or the modal dialog of a modal one (returns null).
    QWidget *AbrirModuloAdmin(const QString &moduloId);

protected:
    void ConfigurarAcoes() override;
    // The administration's own features have their actions here; other features (the note
    // window) join the menus as in every module.
    bool ModuloNoMenu(const TModule &module) const override;

private:
    QAction *acaoModulo(const QString &moduloId, const char *nome, const QString &caption, const QString &dica = {});
    QAction *acaoTela(const char *nome, const QString &caption, const QString &tela);
};

// True when the installation's playout adapter is one of the two Sagax adapters.
namespace TSagaxUtils {
bool SistemaAutomacaoUsaSagax();
}
