// AudioVAULT chosen through the program's own start-up: the administrator picks "AudioVAULT
// (Scheduler)" in "Configuração", sets the file-name format, the history folder and the
// catalogue's connection string (composed once through the field's editor, then typed with a
// password: a secret setting), and after a restart the
// program answers as AudioVAULT, the merge option is offered and the page shows what the server
// keeps.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/ConfigGeral.h"
#include "admin/PrincAdmin.h"
#include "integracao/ConexaoAccessForm.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/audiovault/AudioVaultConfig.h"
#include "ui/main/IntegracaoFactory.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Covers a system with text fields, a composed connection string and an option that depends on the
// variant chosen. The first program object fills the page and confirms; the second, built after
// the first is destroyed, checks the factory and then reopens the page. The connection string is
// written twice in the first block, and only the second text is meant to be stored.
TEST(AudioVaultJourney, AdministratorChoosesTheSchedulerAndItsCatalogue)
{
    using namespace jornada;
    definirPastaTelas(QStringLiteral("integracao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    // Kept in one constant because the reopened page must give back exactly the same text,
    // password included.
    const QString conexao = QStringLiteral("Provider=SQLOLEDB;Server=av;User ID=av;Password=s3gr3d0;Database=AVAir");
    const auto pagina = [](TFormConfigGeral &d) { return qobject_cast<TFrameAudioVaultConfig *>(d.FrameSistema()); };
    // Finds a text field of the page by its setting name. The result is null if the control is not
    // a line edit.
    const auto texto = [](TFrameAudioVaultConfig &p, const char *nome) {
        return qobject_cast<QLineEdit *>(p.Controle(QString::fromLatin1(nome)));
    };

    {
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa, QStringLiteral("admin@radio.com.br"));
        ASSERT_NE(janela, nullptr);
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     // The other variant only has to be offered. The Scheduler entry chosen next
                     // is the one the rest of the test relies on.
                     EXPECT_GE(indiceDe(dialogo->ComboSistema, QStringLiteral("AudioVAULT (EVR)")), 0);
                     const int av = indiceDe(dialogo->ComboSistema, QStringLiteral("AudioVAULT (Scheduler)"));
                     ASSERT_GE(av, 0);
                     dialogo->ComboSistema->setCurrentIndex(av);
                     QCoreApplication::processEvents();
                     TFrameAudioVaultConfig *p = pagina(*dialogo);
                     ASSERT_NE(p, nullptr);
                     digitar(texto(*p, "AVS_FORMATO"), QStringLiteral("yyyymmdd.LOG"));
                     // The field's button composes an Access catalogue's string from its file and password.
                     auto *editar = p->findChild<QAction *>(QStringLiteral("ActionEditarConexao"));
                     // The editor is reached through a named action inside the page, so this
                     // lookup fails if the action is renamed or moved out of the page.
                     ASSERT_NE(editar, nullptr);
                     // The editor opens as a second modal window over the settings dialog, and its
                     // handler ends before the outer one goes on.
                     comModal([&] { editar->trigger(); },
                              [&](QWidget *e) {
                                  auto *editor = qobject_cast<TFormConexaoAccess *>(e);
                                  ASSERT_NE(editor, nullptr);
                                  digitar(editor->EditArquivo, QStringLiteral("/srv/av/AVAir.mdb"));
                                  digitar(editor->EditSenha, QStringLiteral("s3gr3d0"));
                                  salvarTela(*editor, QStringLiteral("configuracao-audiovault-conexao"));
                                  editor->ButtonOK->click();
                              });
                     // Shows how the editor joins its two inputs: the password follows "Database
                     // Password=" and the file follows "Data Source=". The two adjacent literals
                     // form one string.
                     EXPECT_EQ(texto(*p, "AV_AVAirMDB")->text(),
                               QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=s3gr3d0;"
                                              "Data Source=/srv/av/AVAir.mdb"));
                     // Overwrites the composed Access string, so the value saved with OK is the
                     // SQL Server one and the second block must not find the Access text.
                     digitar(texto(*p, "AV_AVAirMDB"), conexao);
                     digitar(texto(*p, "AV_ServidorAudio"), QStringLiteral("AVSRV"));
                     // This is a folder control, so the text goes into its inner editor. The
                     // literal stands for \\av\lidos.
                     digitar(qobject_cast<TcxDirectoryEdit *>(p->Controle(QStringLiteral("AVPASTAMOVERLOG")))->Edit(),
                             QStringLiteral("\\\\av\\lidos"));
                     salvarTela(*dialogo, QStringLiteral("configuracao-audiovault"));
                     dialogo->ButtonOK->click();
                 });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }

    {
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa);
        ASSERT_NE(janela, nullptr);
        // Both factory answers are taken before the dialog opens, so they reflect what the
        // start-up loaded.
        EXPECT_EQ(GetIntegracaoFactory().NomeSistema(), QStringLiteral("AudioVAULT (Scheduler)"));
        EXPECT_TRUE(GetIntegracaoFactory().RealizarMergeDuranteExportacao());
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     TFrameAudioVaultConfig *p = pagina(*dialogo);
                     ASSERT_NE(p, nullptr);
                     // Visibility is tested as well as existence, since a control can be present
                     // on the page and still be hidden.
                     EXPECT_TRUE(p->Controle(QStringLiteral("AV_PermitirMerge"))->isVisible());
                     EXPECT_EQ(texto(*p, "AVS_FORMATO")->text(), QStringLiteral("yyyymmdd.LOG"));
                     EXPECT_EQ(texto(*p, "AV_AVAirMDB")->text(), conexao);
                     // In this echo mode the characters show only while they are being edited.
                     // text() still returns the real content, so the comparison above works on the
                     // full string.
                     EXPECT_EQ(texto(*p, "AV_AVAirMDB")->echoMode(), QLineEdit::PasswordEchoOnEdit);
                     EXPECT_EQ(texto(*p, "AV_ServidorAudio")->text(), QStringLiteral("AVSRV"));
                     salvarTela(*dialogo, QStringLiteral("configuracao-audiovault-reaberta"));
                     // The reopened page is only inspected, so it is left without saving.
                     dialogo->ButtonCancelar->click();
                 });
    }
}
