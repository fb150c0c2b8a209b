// The KL Áudio playout system through the program's own start-up: the administrator chooses it
// on "Configuração", its own page replaces the general one, its settings reach the server, and
// the next start shows them again.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/ConfigGeral.h"
#include "admin/PrincAdmin.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/klaudio/FrameConfigKLAudio.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/ParamManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Runs the administrator program twice against one station, so what the second pass reads must
// have outlived the first program object. The first pass picks the system, changes one flag and
// one folder and confirms; the second reads them back and cancels. The station and its operator
// live outside the loop and carry the ini file and the running counters from pass to pass.
TEST(AdaptadoresJourney, AdministratorChoosesKLAudioAndSetsItsLogFolders)
{
    using namespace jornada;
    definirPastaTelas(QStringLiteral("adaptadores"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    const QString origem = estacao.config.filePath(QStringLiteral("KL"));
    for (int vez = 0; vez < 2; ++vez) {
        // Built inside the loop, so it is destroyed at the end of each pass and the next start
        // cannot reuse its state.
        TPrograma programa(*estacao.app);
        prepararPrograma(programa, estacao.ini);
        if (vez == 0)
            operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
        else
            operador.novoInicio(QStringLiteral("admin"), SenhaAdmin);
        ASSERT_TRUE(programa.Iniciar(modulo("-admin"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TFormPrincAdmin *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // The counter runs on across both starts: it must reach 1 in the first pass and 2 in the
        // second.
        ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == vez + 1; }));
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     if (vez == 0) {
                         const int kl = indiceDe(dialogo->ComboSistema, QStringLiteral("KL Áudio"));
                         ASSERT_GE(kl, 0);
                         EXPECT_GE(indiceDe(dialogo->ComboSistema, QStringLiteral("Playbox")), 0);
                         EXPECT_GE(indiceDe(dialogo->ComboSistema, QStringLiteral("Playlist Digital")), 0);
                         dialogo->ComboSistema->setCurrentIndex(kl);
                         // Lets queued events run before the page that belongs to the new choice
                         // is read below.
                         QCoreApplication::processEvents();
                     }
                     // The cast gives null if another system's page is showing. A failed ASSERT in
                     // this handler leaves only the handler, not the test body.
                     auto *pagina = qobject_cast<TFrameConfigKLAudio *>(dialogo->FrameSistema());
                     ASSERT_NE(pagina, nullptr);
                     EXPECT_TRUE(pagina->isVisible());
                     auto *sat = qobject_cast<QCheckBox *>(pagina->Controle(QStringLiteral("KL_SAT")));
                     auto *importar =
                         qobject_cast<TcxDirectoryEdit *>(pagina->Controle(QStringLiteral("KLImportacao")));
                     ASSERT_TRUE(sat && importar);
                     if (vez == 0) {
                         EXPECT_FALSE(sat->isChecked());
                         sat->click();
                         digitar(importar->Edit(), origem);
                         salvarTela(*dialogo, QStringLiteral("configuracao-klaudio"));
                         dialogo->ButtonOK->click();
                     } else {
                         EXPECT_TRUE(sat->isChecked());
                         EXPECT_EQ(importar->Path(), origem);
                         // Checked only in the second pass, when the choice has gone through a
                         // complete new start.
                         EXPECT_EQ(GetIntegracaoFactory().NomeSistema(), QStringLiteral("KL Áudio"));
                         // Cancel, so that this pass only reads the settings.
                         dialogo->ButtonCancelar->click();
                     }
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }
}
