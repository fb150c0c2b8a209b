// The finance main window: its menus, the rights table (an action shows while the user holds
// its right in the current company, and again after a switch), the actions whose screens this
// program lacks kept out of the menu, and the registers opening.

#include "financeiro/FinanceiroModulos.h"
#include "financeiro/PrincFinanceiro.h"

#include "core/ModuleManager.h"
#include "ui/main/SessaoPrincipal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QSet>
#include <QTabWidget>

namespace {

struct TSessaoFalsa : ISessaoPrincipal
{
    QSet<int> direitos;
    QString UsuarioNome() const override { return QStringLiteral("Ana"); }
    QString UsuarioEmail() const override { return QStringLiteral("ana@radio.example"); }
    void GravarUsuarioEmail(const QString &) override {}
    bool PrecisaTrocarSenha() override { return false; }
    QString EmpresaID() const override { return QStringLiteral("{E1}"); }
    QString EmpresaNome() const override { return QStringLiteral("Rádio Um"); }
    QList<TEmpresaMenu> Empresas() const override { return {}; }
    bool VerificarAutorizacao(int codigo) const override { return direitos.contains(codigo); }
    void TrocarEmpresa(const QString &) override {}
    void Logout() override {}
};

// The window's ConfigurarAcoes, run as the base runs it on show and after a switch.
class TPrincFinanceiroTeste : public TFormPrincFinanceiro
{
public:
    using TFormPrincFinanceiro::TFormPrincFinanceiro;
    void Configurar() { ConfigurarAcoes(); }
};

} // namespace

TEST(PrincFinanceiroTest, TheRightsTableShowsOnlyWhatTheUserMayOpen)
{
    RegistrarModulosFinanceiro();
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormLancamentosCon"), [](TBaseMainForm &) {});
    auto sessao = std::make_shared<TSessaoFalsa>();
    TPrincFinanceiroTeste w(sessao);
    w.Configurar();
    EXPECT_FALSE(w.ActionLancamentos->isVisible()) << "right 82 missing";
    EXPECT_TRUE(w.ActionContas->isVisible()) << "no right needed";
    EXPECT_TRUE(w.ActionCentroCusto->isVisible());
    EXPECT_TRUE(w.ActionCategoria->isVisible());
    EXPECT_TRUE(w.ActionFormaDePagamento->isVisible());
    EXPECT_FALSE(w.Acao(QStringLiteral("ActionCheques"))->isVisible()) << "its screen is not in this program";
    EXPECT_FALSE(w.Acao(QStringLiteral("ActionPainelFinanceiro"))->isVisible());
    sessao->direitos = {82};
    w.Configurar();
    EXPECT_TRUE(w.ActionLancamentos->isVisible()) << "the switch to a company where the right is held";
    EXPECT_TRUE(w.dxBarManagerToolbar->actions().contains(w.ActionLancamentos));
    sessao->direitos = {};
    w.Configurar();
    EXPECT_FALSE(w.ActionLancamentos->isVisible());
    EXPECT_FALSE(w.ActionLancamentos->isEnabled());

    // The menu groups in order, before the base's.
    QStringList menus;
    for (QAction *a : w.MenuPrincipal->actions())
        if (a->menu() && a->isVisible())
            menus << a->text().remove(u'&');
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(menus.first(), QStringLiteral("Cadastros"));
    EXPECT_TRUE(menus.contains(QStringLiteral("Ferramentas")));
    EXPECT_FALSE(menus.contains(QStringLiteral("Faturamento"))) << "a group whose screens are all missing stays out";

    // "Contas" opens its consult in a tab, a second click a second one.
    w.ActionContas->trigger();
    w.ActionContas->trigger();
    EXPECT_EQ(w.PageControl->count(), 2);
    TBaseMainForm::RemoverTelas();
}
