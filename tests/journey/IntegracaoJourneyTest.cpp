// The playout settings through the program's own start-up: with no playout system chosen, the
// administrator sets the audio and export folders of the station on the "Sistema" part of
// "Configuração" (the export folders through their "Pastas" dialog), and the program shows
// them again from the server after a restart.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/ConfigGeral.h"
#include "admin/PrincAdmin.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/FrameIntegracaoConfig.h"
#include "ui/main/IntegracaoFactory.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace jornada;

// Gives nullptr when the dialog shows no page or one of an unrelated class. qobject_cast accepts
// derived classes too, so a page that extends TFrameIntegracaoConfig also passes.
TFrameIntegracaoConfig *paginaSistema(TFormConfigGeral &dialogo)
{
    return qobject_cast<TFrameIntegracaoConfig *>(dialogo.FrameSistema());
}

} // namespace

TEST(IntegracaoJourney, AdministratorSetsTheStationFoldersWithoutAPlayoutSystem)
{
    definirPastaTelas(QStringLiteral("integracao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    // These are references into estacao, which outlives both program blocks, so the two starts use
    // the same connection file and the same operator.
    const QString &ini = estacao.ini;
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    QTemporaryDir &config = estacao.config;
    // A path inside the temporary folder, used here as text to type and compare; the test does not
    // create the folder.
    const QString musicas = config.filePath(QStringLiteral("Musicas"));

    {
        TPrograma programa(*app);
        prepararPrograma(programa, ini);
        // The credentials must be in place before Iniciar, because the operator's timer fills in
        // the login form while Iniciar is still running.
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
        ASSERT_TRUE(programa.Iniciar(modulo("-admin"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TFormPrincAdmin *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // Waited for before the menu action, since comModal takes the first new modal window for
        // the one it opened. The password window has to be gone by then.
        ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     // Every playout system of this build and "no system"; M3U keeps the default page.
                     EXPECT_EQ(dialogo->ComboSistema->count(), GetIntegracaoManager().FactoryCount() + 1);
                     EXPECT_GE(indiceDe(dialogo->ComboSistema, QStringLiteral("Orbenta Automação")), 0);
                     // The position is looked up because it depends on which systems the combo
                     // lists. A result of -1 stops at the next check instead of clearing the
                     // combo's selection.
                     const int m3u = indiceDe(dialogo->ComboSistema, QStringLiteral("M3U"));
                     ASSERT_GE(m3u, 0);
                     dialogo->ComboSistema->setCurrentIndex(m3u);
                     QCoreApplication::processEvents();
                     TFrameIntegracaoConfig *pagina = paginaSistema(*dialogo);
                     ASSERT_NE(pagina, nullptr);
                     EXPECT_TRUE(pagina->isVisible());
                     // The defaults: both schedules are exported.
                     EXPECT_TRUE(pagina->CheckExportarComercial->isChecked());
                     EXPECT_TRUE(pagina->CheckExportarMusical->isChecked());
                     // click() toggles the box from checked to unchecked and emits the signals of
                     // a user's click, which setChecked would not do in full. The music schedule
                     // now differs from its default, so the second start can tell a stored value
                     // from a default one.
                     pagina->CheckExportarMusical->click();
                     digitar(pagina->EditCaminhoMusicas->Edit(), musicas);
                     digitar(pagina->EditCaminhoComerciais->Edit(), QStringLiteral("\\\\servidor\\comerciais"));
                     EXPECT_TRUE(pagina->EditCaminhoExportacao->Edit()->isReadOnly());
                     // comModal is nested here. The inner call records the configuration dialog as
                     // the window already open, so the "Pastas" dialog counts as the new one. The
                     // outer call has stopped its own timer before running this lambda, so the two
                     // do not compete.
                     comModal([&] { pagina->EditCaminhoExportacao->Botao()->click(); },
                              [&](QWidget *p) {
                                  auto *pastas = qobject_cast<TFolderListForm *>(p);
                                  ASSERT_NE(pastas, nullptr);
                                  EXPECT_EQ(pastas->windowTitle(), QStringLiteral("Pastas"));
                                  digitar(pastas->EditPasta, QStringLiteral("\\\\ar\\Playlists"));
                                  // Each folder is typed and added separately; the second digitar
                                  // replaces the text left in the same editor.
                                  pastas->ButtonAdicionar->click();
                                  digitar(pastas->EditPasta, QStringLiteral("/mnt/ar/Playlists"));
                                  pastas->ButtonAdicionar->click();
                                  salvarTela(*pastas, QStringLiteral("pastas"));
                                  pastas->ButtonOK->click();
                              });
                     // The folders come back in the order they were added, joined by a comma with
                     // no space: \\ar\Playlists first, then /mnt/ar/Playlists.
                     EXPECT_EQ(pagina->EditCaminhoExportacao->Path(),
                               QStringLiteral("\\\\ar\\Playlists,/mnt/ar/Playlists"));
                     salvarTela(*dialogo, QStringLiteral("configuracao-sistema"));
                     // Closes the outer dialog and so lets the trigger() call that opened it
                     // return.
                     dialogo->ButtonOK->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }

    // The next start shows what the server keeps.
    {
        TPrograma programa(*app);
        prepararPrograma(programa, ini);
        // Clears the messages and the login count of the first start. No e-mail is passed, so the
        // operator's e-mail becomes empty. The count of declined password changes is kept, which
        // is why this start waits for 2.
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin);
        ASSERT_TRUE(programa.Iniciar(modulo("-admin"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TFormPrincAdmin *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // The password change is offered again, and declined again.
        ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 2; }));
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     TFrameIntegracaoConfig *pagina = paginaSistema(*dialogo);
                     ASSERT_NE(pagina, nullptr);
                     // The unchecked music box is the telling check, as a page filled from
                     // defaults would show it checked. The commercial box was left alone and must
                     // still be on.
                     EXPECT_FALSE(pagina->CheckExportarMusical->isChecked());
                     EXPECT_TRUE(pagina->CheckExportarComercial->isChecked());
                     EXPECT_EQ(pagina->EditCaminhoMusicas->Path(), musicas);
                     EXPECT_EQ(pagina->EditCaminhoComerciais->Path(), QStringLiteral("\\\\servidor\\comerciais"));
                     EXPECT_EQ(pagina->EditCaminhoExportacao->Path(),
                               QStringLiteral("\\\\ar\\Playlists,/mnt/ar/Playlists"));
                     // Cancels, so this visit reads the settings without saving them again.
                     dialogo->ButtonCancelar->click();
                 });
    }
}
