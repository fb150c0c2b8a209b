// A text-file playout system chosen through the program's own start-up: the administrator picks
// "Enco DAD" on the "Sistema" part of "Configuração", its own page appears, the export flags
// and the log folders are set, and after a restart the program answers as Enco DAD with the
// page showing what the server keeps.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/ConfigGeral.h"
#include "admin/PrincAdmin.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/encodad/EncoDADConfig.h"
#include "ui/main/IntegracaoFactory.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Makes two starts of the administrator program on one station, each in its own block so that the
// first program is gone before the second is built. The first block chooses the system and fills
// its page, the second checks the integration factory and then the same page. Both blocks reach
// the page and its folder fields through the two small lambdas, which cast to the expected types.
TEST(AdaptadoresTextoJourney, AdministratorChoosesEncoDADAndItsLogFolders)
{
    using namespace jornada;
    definirPastaTelas(QStringLiteral("integracao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    const QString origem = estacao.config.filePath(QStringLiteral("PLY"));
    // With the escapes resolved this is \\dad\importados. It is only stored and compared as text
    // here.
    const QString destino = QStringLiteral("\\\\dad\\importados");
    // Gives null while another system's page is in place, which the ASSERT after each call turns
    // into a failure.
    const auto pagina = [](TFormConfigGeral &d) { return qobject_cast<TFrameEncoDADConfig *>(d.FrameSistema()); };
    const auto pasta = [](TFrameEncoDADConfig &p, const char *nome) {
        return qobject_cast<TcxDirectoryEdit *>(p.Controle(QString::fromLatin1(nome)));
    };

    {
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa, QStringLiteral("admin@radio.com.br"));
        ASSERT_NE(janela, nullptr);
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     // EXPECT instead of ASSERT lets the loop go on, so one run names each system
                     // absent from the list.
                     for (const char *sistema :
                          {"Millenium", "Floripa SpotWare", "TV.PLAY (TV+)", "Winkochan", "YoungArts - Sysrad"})
                         EXPECT_GE(indiceDe(dialogo->ComboSistema, QString::fromLatin1(sistema)), 0) << sistema;
                     const int enco = indiceDe(dialogo->ComboSistema, QStringLiteral("Enco DAD"));
                     ASSERT_GE(enco, 0);
                     dialogo->ComboSistema->setCurrentIndex(enco);
                     // The page is looked up only after pending events have run, so a page change
                     // that was queued is already done.
                     QCoreApplication::processEvents();
                     TFrameEncoDADConfig *p = pagina(*dialogo);
                     ASSERT_NE(p, nullptr);
                     EXPECT_TRUE(p->isVisible());
                     // Its own flags start off.
                     auto *musical = qobject_cast<QCheckBox *>(p->Controle(QStringLiteral("EncoDAD_ExportarMusical")));
                     ASSERT_NE(musical, nullptr);
                     EXPECT_FALSE(musical->isChecked());
                     // A click toggles the box, so the unchecked state tested just above is what
                     // makes the saved value true.
                     musical->click();
                     // The origin is set through the folder list window, which opens on top of the
                     // settings dialog. This inner handler runs while the outer one is still at
                     // work.
                     comModal([&] { pasta(*p, "EncoDAD_PastaIrradiacaoOrigem")->Botao()->click(); },
                              [&](QWidget *f) {
                                  auto *pastas = qobject_cast<TFolderListForm *>(f);
                                  ASSERT_NE(pastas, nullptr);
                                  digitar(pastas->EditPasta, origem);
                                  // The typed folder has to be added to the list before OK is
                                  // clicked.
                                  pastas->ButtonAdicionar->click();
                                  pastas->ButtonOK->click();
                              });
                     // The destination is typed straight into the field, so the page is exercised
                     // with both ways of entering a folder.
                     digitar(pasta(*p, "EncoDAD_PastaIrradiacaoDestino")->Edit(), destino);
                     salvarTela(*dialogo, QStringLiteral("configuracao-encodad"));
                     dialogo->ButtonOK->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }

    {
        // A new program on the same station: only the stored settings link it to the block above.
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa);
        ASSERT_NE(janela, nullptr);
        // The factory is asked before the dialog is opened, so the answer comes from the start-up
        // and not from the settings page.
        EXPECT_EQ(GetIntegracaoFactory().NomeSistema(), QStringLiteral("Enco DAD"));
        EXPECT_TRUE(GetIntegracaoFactory().SincronismoRelogioExato());
        comModal(
            [&] { janela->ActionConfig->trigger(); },
            [&](QWidget *w) {
                auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                ASSERT_NE(dialogo, nullptr);
                TFrameEncoDADConfig *p = pagina(*dialogo);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(
                    qobject_cast<QCheckBox *>(p->Controle(QStringLiteral("EncoDAD_ExportarMusical")))->isChecked());
                // A list with a single folder must read back as exactly that path, with nothing
                // added around it.
                EXPECT_EQ(pasta(*p, "EncoDAD_PastaIrradiacaoOrigem")->Path(), origem);
                EXPECT_EQ(pasta(*p, "EncoDAD_PastaIrradiacaoDestino")->Path(), destino);
                dialogo->ButtonCancelar->click();
            });
    }
}
