// The commercial main window with the screens the program itself registers at start-up: every
// schedule, register and consult action it shows opens a real screen ("Imprimir..." the print
// dialog, "Verificar Irradiação..." and each consult a tab of its class); only the finance
// screens that this build has not got stay hidden.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "ComercialTelasFixture.h"

#include "comercial/ComercialArea.h"
#include "comercial/ComercialModulos.h"
#include "comercial/ContratosModulo.h"

#include "core/ModuleManager.h"
#include "ui/main/FormTabSheet.h"
#include "ui/main/BaseMain.h"
#include "ui/main/PrincModulos.h"
#include "ui/main/SessaoPrincipal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>

namespace {

struct TSessaoComercial : ISessaoPrincipal
{
    QString empresa;
    QString UsuarioNome() const override { return QStringLiteral("Administrador"); }
    QString UsuarioEmail() const override { return QStringLiteral("admin@radio.com.br"); }
    void GravarUsuarioEmail(const QString &) override {}
    bool PrecisaTrocarSenha() override { return false; }
    QString EmpresaID() const override { return empresa; }
    QString EmpresaNome() const override { return QStringLiteral("Rádio"); }
    QList<TEmpresaMenu> Empresas() const override { return {}; }
    bool VerificarAutorizacao(int) const override { return true; }
    void TrocarEmpresa(const QString &) override {}
    void Logout() override {}
};

struct TJanelaComercial : TFormPrincipal
{
    using TFormPrincipal::ConfigurarAcoes;
    using TFormPrincipal::TFormPrincipal;
};

QString classeDaAba(TBaseMainForm &janela)
{
    auto *aba = qobject_cast<TFormTabSheet *>(janela.PageControl->currentWidget());
    return aba && aba->Form() ? QString::fromLatin1(aba->Form()->metaObject()->className()) : QString();
}

} // namespace

TEST(PrincipalComercial, EveryActionShownOpensTheScreenTheProgramRegisteredForIt)
{
    registerComercialArea();
    TServidorDeTeste servidor;
    servidor.Entrar();
    TCustomDM::SetDefaultProvider(&servidor.Provider());
    ComercialRegistrarParametros(servidor);
    RegistrarCadastrosComercial();
    RegistrarTelasComercial();
    auto sessao = std::make_shared<TSessaoComercial>();
    sessao->empresa = servidor.Empresa;
    {
        TJanelaComercial janela(sessao);
        janela.ConfigurarAcoes();
        // The finance screens come with the finance module; nothing else stays hidden.
        const QStringList financeiras{QStringLiteral("TFormVendasResumida"), QStringLiteral("TFormVendasDetalhada"),
                                      QStringLiteral("TFormComissaoDetalhada"),
                                      QStringLiteral("TFormClientesMaiorValor"),
                                      QStringLiteral("TFormPainelFinanceiro")};
        for (QAction *a : janela.AcoesConsultas) {
            const QString tela = a->property("tela").toString();
            EXPECT_EQ(a->isVisible(), !financeiras.contains(tela)) << tela.toStdString();
        }
        EXPECT_EQ(janela.AcoesConsultas.value(0), janela.ActionTitulosProgramados);
        for (QAction *a : {janela.ActionImprimir, janela.ActionConferir, janela.ActionCidades, janela.ActionLocutores,
                           janela.ActionRamos, janela.ActionListasBreak, janela.ActionVinheta, janela.ActionCalhaus})
            EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
        EXPECT_EQ(janela.ActionImprimir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        EXPECT_EQ(janela.ActionConferir->shortcut(), QKeySequence(Qt::Key_F9));
        // The features behind the consults are not listed a second time.
        EXPECT_EQ(janela.AcaoModulo(ContratoTelasIDs::ImprimirProgCom), nullptr);

        // Each consult and the verification open a tab of their own class.
        QList<QAction *> abrir = janela.AcoesConsultas;
        abrir << janela.ActionConferir << janela.ActionLocutores;
        for (QAction *a : std::as_const(abrir)) {
            if (!a->isVisible())
                continue;
            const int antes = janela.PageControl->count();
            a->trigger();
            EXPECT_EQ(janela.PageControl->count(), antes + 1) << a->text().toStdString();
            EXPECT_EQ(classeDaAba(janela), a->property("tela").toString()) << a->text().toStdString();
        }
        // Ctrl+P: the print dialog, cancelled.
        QString titulo;
        ComModal([&] { janela.ActionImprimir->trigger(); },
                 [&](QWidget *w) {
                     titulo = w->windowTitle();
                     if (auto *d = qobject_cast<QDialog *>(w))
                         d->reject();
                 });
        EXPECT_EQ(titulo, QStringLiteral("Imprimir Programação"));
        janela.FecharPaginas();
    }
    TBaseMainForm::RemoverTelas();
    GetModuleManager().Clear();
    ComercialLiberarParametros();
    TCustomDM::SetDefaultProvider(nullptr);
}
