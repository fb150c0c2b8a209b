// The announcer module through the program's own start-up: the administrator gives an announcer
// the module's right; she starts "orbenta -locutor", points the temperature at the studio's
// Teracom monitor (a page of the test's own on this machine) and a folder of the playout system,
// sees the temperature in her window and in "Temperatura.txt", and finds it there again at her
// next start, read from the company's settings on the server.

#include "JornadaApoio.h"

#include "../mail/FakeHttpServer.h"

#include "app/Programa.h"
#include "admin/GrupoUsuarioMan.h"
#include "admin/PrincAdmin.h"
#include "admin/UsuarioMan.h"
#include "locutor/PrincLocutor.h"
#include "locutor/TemperaturaConfig.h"
#include "ui/consulta/BaseConsultaCadastro.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>

namespace {

using namespace jornada;

// Typed when the user is registered and again at both of her logins, so the three uses must share
// one value.
const QString SenhaLia = QStringLiteral("l1a-locutora");

// Builds the monitor's XML page with only Temperature1 varying. The first piece is a raw literal
// because the XML declaration contains quotes; the adjacent literals are joined before the
// std::string is made, so `+` works on the temperature.
std::string paginaTeracom(const char *temperatura)
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><Monitor><Device>TCW122B-CM</Device>)"
                       "<ID>00:04:A3:0B:00:01</ID><Hostname>ESTUDIO</Hostname><FW>v1.3</FW>"
                       "<Sensor1Description>Estudio</Sensor1Description><Temperature1>")
           + temperatura + "</Temperature1><TempAlarm1>0</TempAlarm1><pulseWidth>1</pulseWidth></Monitor>";
}

// Takes the result of telaAtual directly, so the null check is made once here. A failed ASSERT
// leaves just this helper or the lambda it is in, not the test. Each `preencher` has to close its
// dialog itself, which the callers do by clicking ButtonOk.
void locutorNovo(TFormBaseConsultaCadastro *consulta, const std::function<void(QWidget *)> &preencher)
{
    ASSERT_NE(consulta, nullptr);
    comModal([&] { consulta->ActionNovo->trigger(); }, preencher);
}

// A file that cannot be opened yields "(missing)", which keeps it apart from an empty one in a
// failure message. It is opened without the Text flag, so "\r\n" reaches the comparison unchanged.
QByteArray locutorArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

// Three program starts share one server, one monitor page and one playout folder. Each start has
// its own block, so its TPrograma is destroyed before the next is created, and the third can only
// show a temperature if the settings made in the second were kept.
TEST(LocutorJourney, TheAnnouncerPointsTheTemperatureAtTheStudioMonitorAndSeesIt)
{
    definirPastaTelas(QStringLiteral("locutor"));
    // A switch for the page's content, not a counter: 0 serves "23.5", anything else "-1.5". It is
    // atomic because the HTTP server answers on another thread, and it is declared before the
    // server because the handler holds a reference to it.
    std::atomic<int> leitura{0};
    FakeHttpServer monitor;
    monitor.server.Get("/status.xml", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(paginaTeracom(leitura.load() == 0 ? "23.5" : "-1.5"), "text/xml");
    });
    monitor.start();
    // Deleted with its contents when the test ends; it is declared outside the blocks so that the
    // file from the second start is still there in the third.
    QTemporaryDir playout;
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;

    // 1. The administrator registers the announcer and gives her group the module's right (5).
    {
        TPrograma programa(*estacao.app);
        TFormPrincAdmin *janela = iniciarAdmin(estacao, programa, QStringLiteral("admin@radio.com.br"));
        ASSERT_NE(janela, nullptr);
        janela->ActionUsuarios->trigger();
        locutorNovo(telaAtual<TFormBaseConsultaCadastro>(*janela), [&](QWidget *w) {
            auto *form = qobject_cast<TFormUsuarioMan *>(w);
            ASSERT_NE(form, nullptr);
            digitar(form->EditNomeCompleto, QStringLiteral("Lia Souza"));
            digitar(form->EditEmail, QStringLiteral("lia@radio.com.br"));
            digitar(form->EditUsuario, QStringLiteral("lia"));
            form->EditSenha->setText(SenhaLia);
            form->EditConfirmarSenha->setText(SenhaLia);
            form->ButtonOk->click();
        });
        janela->ActionGrupos->trigger();
        locutorNovo(telaAtual<TFormBaseConsultaCadastro>(*janela), [&](QWidget *w) {
            auto *form = qobject_cast<TFormGrupoUsuarioMan *>(w);
            ASSERT_NE(form, nullptr);
            digitar(form->EditNome, QStringLiteral("Locutores"));
            // Chosen by position, so this depends on the order of the combo's entries.
            form->ComboEmpresa->setCurrentIndex(1);
            // Rights are matched by the code in each item's UserRole, not by row or label, so
            // reordering the catalogue does not affect this.
            for (int i = 0; i < form->ListaDireitos->count(); ++i)
                if (form->ListaDireitos->item(i)->data(Qt::UserRole).toInt() == 5)
                    form->ListaDireitos->item(i)->setCheckState(Qt::Checked);
            // The entry reads "login - full name", so it must agree with the two values typed in
            // the user dialog above.
            form->ComboUsuario->setCurrentIndex(indiceDe(form->ComboUsuario, QStringLiteral("lia - Lia Souza")));
            form->ActionIncluir->trigger();
            form->ButtonOk->click();
        });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        janela->close();
    }

    // 2. The announcer's first start: no source yet, "--". She sets the monitor and the folder.
    const QString arquivo = playout.filePath(QStringLiteral("Temperatura.txt"));
    {
        TPrograma programa(*estacao.app);
        prepararPrograma(programa, estacao.ini);
        // The count runs on across the station's program starts, so the wait below compares with
        // this starting value instead of a fixed number.
        const int recusadas = operador.trocasSenhaRecusadas;
        operador.novoInicio(QStringLiteral("lia"), SenhaLia, QStringLiteral("lia@radio.com.br"));
        operador.telaLogin.clear();
        ASSERT_TRUE(programa.Iniciar(modulo("-locutor"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TFormPrincLocutor *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // The result is not asserted: this only gives the password offer time to be declined
        // before the window is examined.
        processarAte([&] { return operador.trocasSenhaRecusadas > recusadas; });
        // Asterisks are removed first, so a marker in the title does not affect the comparison.
        EXPECT_EQ(janela->windowTitle().remove(u'*'), QStringLiteral("Orbenta Locutor - Empresa"));
        EXPECT_EQ(janela->PainelTemperatura->text(), QStringLiteral("--"));

        // Replaces the folder chooser with one that answers the temporary folder at once. The
        // value returned is kept so that the chooser can be put back after the dialog closes.
        const auto escolher =
            TFormListaPastas::SetEscolherPasta([&](QWidget *, const QString &) { return playout.path(); });
        comModal([&] { janela->ActionConfigurarTemperatura->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormTemperaturaConfig *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     dialogo->ComboProvider->setCurrentIndex(
                         dialogo->ComboProvider->findText(QStringLiteral("Teracom")));
                     digitar(dialogo->EditEndereco, monitor.url("/status.xml"));
                     // The folder list opens on top of the settings dialog, so its own comModal is
                     // nested in the outer one. The list is confirmed first, then the settings.
                     comModal([&] { dialogo->ButtonSalvarEm->click(); },
                              [&](QWidget *l) {
                                  auto *lista = qobject_cast<TFormListaPastas *>(l);
                                  ASSERT_NE(lista, nullptr);
                                  lista->findChild<QPushButton *>(QStringLiteral("ButtonAdicionar"))->click();
                                  lista->ButtonOK->click();
                              });
                     salvarTela(*dialogo, QStringLiteral("configurar-temperatura"));
                     dialogo->ButtonOK->click();
                 });
        // The chooser is shared by the whole class, and the replacement refers to this test's
        // local folder, so it must not stay installed.
        TFormListaPastas::SetEscolherPasta(escolher);
        EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        // The page says 23.5 and the panel 23: the fraction is dropped, as rounding would give 24.
        // There is no wait here, so the reading must be done by the time the settings dialog has
        // returned.
        EXPECT_EQ(janela->PainelTemperatura->text(), QStringLiteral("23°C"));
        // The file holds the bare number and a CRLF, without the unit the panel shows.
        EXPECT_EQ(locutorArquivo(arquivo), QByteArray("23\r\n"));
        salvarTela(*janela, QStringLiteral("temperatura"));
        janela->close();
    }

    // 3. Her next start reads the monitor at once from the company's settings on the server.
    leitura = 1;
    {
        TPrograma programa(*estacao.app);
        // The same ini is used and no temperature setting is entered again in this block.
        prepararPrograma(programa, estacao.ini);
        operador.novoInicio(QStringLiteral("lia"), SenhaLia, QStringLiteral("lia@radio.com.br"));
        operador.telaLogin.clear();
        ASSERT_TRUE(programa.Iniciar(modulo("-locutor"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TFormPrincLocutor *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // The page now says -1.5, and -1 shows that the cut is towards zero; rounding down would
        // give -2. A value different from the earlier 23 also proves a fresh reading. It may
        // arrive after the window opens, hence the wait.
        EXPECT_TRUE(processarAte([&] { return janela->PainelTemperatura->text() == QStringLiteral("-1°C"); }))
            << janela->PainelTemperatura->text().toStdString();
        // The exact match shows that the old "23" line was replaced, not appended to. The file is
        // read without a further wait, so it has to be written by the time the panel's new text is
        // seen.
        EXPECT_EQ(locutorArquivo(arquivo), QByteArray("-1\r\n"));
        salvarTela(*janela, QStringLiteral("temperatura-segundo-inicio"));
        janela->close();
    }
}
