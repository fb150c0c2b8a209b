// Orbenta Automação through the program's own start-up: the administrator chooses the system in
// "Configuração", lists two on-air servers (one holding the audio library) with their logins
// and the playlist settings, and finds them again after a restart, the password still masked.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/ConfigGeral.h"
#include "admin/PrincAdmin.h"
#include "integracao/automacao/FrameOrbentaAutomacaoConfig.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace jornada;

// Starts the administration program twice on the same station: the first run fills in and saves
// the configuration page, the second reads it back. Each run has its own program object in its own
// block, so the first is destroyed before the second starts, while the server and the application
// object go on. What the second run finds must therefore have been stored by the first.
TEST(OrbentaAutomacaoJourney, AdministratorListsTheOnAirServers)
{
    definirPastaTelas(QStringLiteral("orbenta-automacao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    // Gives the page of the system now chosen in the dialog, or null when that page belongs to
    // another system.
    const auto pagina = [](TFormConfigGeral &d) {
        return qobject_cast<TFrameOrbentaAutomacaoConfig *>(d.FrameSistema());
    };
    {
        TPrograma programa(*app);
        auto *janela = iniciarAdmin(estacao, programa, QStringLiteral("admin@radio.com.br"));
        ASSERT_NE(janela, nullptr);
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     const int sistema = indiceDe(dialogo->ComboSistema, QStringLiteral("Orbenta Automação"));
                     ASSERT_GE(sistema, 0);
                     dialogo->ComboSistema->setCurrentIndex(sistema);
                     // Lets the dialog handle the new choice before its page is asked for, as the
                     // page depends on the chosen system.
                     QCoreApplication::processEvents();
                     TFrameOrbentaAutomacaoConfig *p = pagina(*dialogo);
                     ASSERT_NE(p, nullptr);
                     EXPECT_TRUE(p->isVisible());
                     // No server yet: the fields wait for "Adicionar".
                     EXPECT_FALSE(p->EditEndereco->isEnabled());
                     p->CheckExportarComercial->click();
                     p->ButtonAdicionar->click();
                     digitar(p->EditEndereco, QStringLiteral("ar1/3051"));
                     digitar(p->EditUsuario, QStringLiteral("sysdba"));
                     digitar(p->EditSenha, QStringLiteral("s3nh@ar1"));
                     // A second "Adicionar" starts the next server, so the typing below goes to
                     // that one and the first must keep what was typed for it.
                     p->ButtonAdicionar->click();
                     digitar(p->EditEndereco, QStringLiteral("ar2"));
                     p->CheckBiblioteca->click();
                     digitar(p->EditUsuario, QStringLiteral("operador"));
                     digitar(p->EditSenha, QStringLiteral("outra"));
                     EXPECT_EQ(p->ListaServidores->count(), 2);
                     // The list shows the address with a suffix for the server marked as library;
                     // the mark was set after the address was typed, so the text has to follow
                     // later changes.
                     EXPECT_EQ(p->ListaServidores->item(1)->text(), QStringLiteral("ar2 (Biblioteca de Áudio)"));
                     p->ButtonGerarToken->click();
                     EXPECT_EQ(p->EditToken->text().size(), 32);
                     salvarTela(*dialogo, QStringLiteral("configuracao-orbenta-automacao"));
                     dialogo->ButtonOK->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }
    {
        TPrograma programa(*app);
        auto *janela = iniciarAdmin(estacao, programa);
        ASSERT_NE(janela, nullptr);
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     // No system is chosen in this run: a page that is not null already proves
                     // that the choice was stored.
                     TFrameOrbentaAutomacaoConfig *p = pagina(*dialogo);
                     ASSERT_NE(p, nullptr);
                     EXPECT_TRUE(p->CheckExportarComercial->isChecked());
                     ASSERT_EQ(p->ListaServidores->count(), 2);
                     // The first server's fields are shown on opening, before a row is selected.
                     EXPECT_EQ(p->EditEndereco->text(), QStringLiteral("ar1/3051"));
                     EXPECT_EQ(p->EditSenha->text(), QStringLiteral("s3nh@ar1"));
                     // Password mode changes what the field displays and not what text() returns,
                     // so the value and the mask are checked separately.
                     EXPECT_EQ(p->EditSenha->echoMode(), QLineEdit::Password);
                     p->ListaServidores->setCurrentRow(1);
                     // Shows the second server's data in the fields, which are then compared with
                     // what was typed for it.
                     p->Selecionar(1);
                     EXPECT_TRUE(p->CheckBiblioteca->isChecked());
                     EXPECT_EQ(p->EditUsuario->text(), QStringLiteral("operador"));
                     salvarTela(*dialogo, QStringLiteral("configuracao-orbenta-automacao-reaberta"));
                     // Leaves with Cancel, since this run just reads the configuration.
                     dialogo->ButtonCancelar->click();
                 });
    }
}
