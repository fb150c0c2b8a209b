// InfoAudio chosen through the program's own start-up: the administrator picks "InfoAudio" in
// "Configuração", sees the library's built-in login (the password masked), changes the password
// and the log folder, and after a restart the program answers as InfoAudio, with codes for file
// names, and the page shows what the server keeps, the password still masked.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/ConfigGeral.h"
#include "admin/PrincAdmin.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/infoaudio/InfoAudioConfig.h"
#include "ui/main/IntegracaoFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TEST(InfoAudioJourney, AdministratorChoosesInfoAudioAndItsLibraryLogin)
{
    using namespace jornada;
    // Set before the start, because the operator saves the login screen while the program is
    // starting.
    definirPastaTelas(QStringLiteral("integracao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    // Looks the page up afresh on each call. A page of another class gives nullptr, so the checks
    // on the result also prove that the choice in the combo brought the InfoAudio page.
    const auto pagina = [](TFormConfigGeral &d) { return qobject_cast<TFrameInfoAudioConfig *>(d.FrameSistema()); };

    {
        // The block destroys this program before the next one is built, while the server, its
        // database and the connection file in estacao live on. That is the restart.
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa, QStringLiteral("admin@radio.com.br"));
        ASSERT_NE(janela, nullptr);
        comModal(
            [&] { janela->ActionConfig->trigger(); },
            [&](QWidget *w) {
                auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                // A failed ASSERT in here leaves just this lambda. comModal then rejects the open
                // dialog, and the test resumes after the call.
                ASSERT_NE(dialogo, nullptr);
                EXPECT_GE(indiceDe(dialogo->ComboSistema, QStringLiteral("InfoAudio 9")), 0);
                // indiceDe compares whole texts, so the entry "InfoAudio 9" cannot be taken for
                // "InfoAudio".
                const int ia = indiceDe(dialogo->ComboSistema, QStringLiteral("InfoAudio"));
                ASSERT_GE(ia, 0);
                dialogo->ComboSistema->setCurrentIndex(ia);
                // Gives events posted by the change of system their turn before the page is read.
                QCoreApplication::processEvents();
                TFrameInfoAudioConfig *p = pagina(*dialogo);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->EditUsuario->text(), QStringLiteral("sysdba"));
                EXPECT_EQ(p->EditSenha->echoMode(), QLineEdit::PasswordEchoOnEdit);
                digitar(p->EditBanco, QStringLiteral("srvia:D:\\InfoAudio\\InfoAudio.fdb"));
                digitar(p->EditSenha, QStringLiteral("n0v4-s3nh4"));
                // This editor is reached through its key, and its inner line edit is typed into.
                // Unescaped, the text is \\srvia\logs.
                digitar(qobject_cast<TcxDirectoryEdit *>(p->Controle(QStringLiteral("InfoAudioLogIrradiacao")))->Edit(),
                        QStringLiteral("\\\\srvia\\logs"));
                salvarTela(*dialogo, QStringLiteral("configuracao-infoaudio"));
                dialogo->ButtonOK->click();
            });
        // novoInicio emptied the list at this start, so an empty list covers the start as well as
        // the saving.
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }

    {
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa);
        ASSERT_NE(janela, nullptr);
        // Checked before the dialog is opened, so the page cannot be what selected the system in
        // this start.
        EXPECT_EQ(GetIntegracaoFactory().NomeSistema(), QStringLiteral("InfoAudio"));
        EXPECT_EQ(GetIntegracaoFactory().DisplayLabelCampoArquivo(), QStringLiteral("Código"));
        EXPECT_FALSE(GetIntegracaoFactory().ArmazenarCaminhoArquivos());
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     TFrameInfoAudioConfig *p = pagina(*dialogo);
                     ASSERT_NE(p, nullptr);
                     EXPECT_EQ(p->EditBanco->text(), QStringLiteral("srvia:D:\\InfoAudio\\InfoAudio.fdb"));
                     // text() returns the real content whatever the echo mode, so the value and
                     // the masking are checked separately.
                     EXPECT_EQ(p->EditSenha->text(), QStringLiteral("n0v4-s3nh4"));
                     EXPECT_EQ(p->EditSenha->echoMode(), QLineEdit::PasswordEchoOnEdit);
                     salvarTela(*dialogo, QStringLiteral("configuracao-infoaudio-reaberta"));
                     dialogo->ButtonCancelar->click();
                 });
    }
}
