#pragma once

// The finance module's main window ("Orbenta Financeiro"), on the main-window base: menus
// "Cadastros", "Faturamento" and "Consultas" before the base's "Ferramentas" and "Ajuda", a tool
// bar, one action per finance screen, and the rights table: an action with a right shows (in
// the menu and the tool bar alike) only while the user holds it in the current company, checked
// again after every company switch. An action whose screen this program does not carry stays
// out of the menu; the screens of later parts join through TBaseMainForm::RegistrarTela under
// the class names of the table in TFormPrincFinanceiro::Acoes().
//
//   auto w = std::make_unique<TFormPrincFinanceiro>(std::make_shared<TSessaoPrincipal>());
//   w->ActionContas->trigger();

#include "ui/main/BaseMain.h"

#include <vector>

class TFormPrincFinanceiro : public TBaseMainForm
{
    Q_OBJECT

public:
    explicit TFormPrincFinanceiro(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);

    // One row of the window's table: the action, the screen it opens (a registered screen's
    // class name, or a registered feature's id) and its right (0: none).
    struct TAcao
    {
        QAction *acao = nullptr;
        QString tela;
        QString modulo;
        int direito = 0;
        bool modal = false;
    };
    const std::vector<TAcao> &Acoes() const { return m_acoes; }
    QAction *Acao(const QString &nome) const;

    QAction *ActionLancamentos = nullptr;
    QAction *ActionCategoria = nullptr;
    QAction *ActionCentroCusto = nullptr;
    QAction *ActionFormaDePagamento = nullptr;
    QAction *ActionContas = nullptr;
    QAction *ActionCLiente = nullptr;
    QAction *ActionContatos = nullptr;
    QAction *ActionContratos = nullptr;
    QAction *ActionConfig = nullptr;

    // Whether the screen behind an action is carried by this program.
    bool TelaDisponivel(const TAcao &acao) const;

protected:
    void ConfigurarAcoes() override;
    bool ModuloNoMenu(const TModule &module) const override;

private:
    QAction *acao(const char *nome, const QString &caption, const QString &tela, int direito,
                  const QString &modulo = {}, const QString &dica = {}, bool modal = false);
    void abrir(const TAcao &a);
    std::vector<TAcao> m_acoes;
};
