// The Sagax (Etere) adapter chosen through the program's own start-up: the administrator picks
// "Sagax (Etere)" on the "Sistema" part of "Configuração", its page appears with the Etere and
// Sagax groups, the channel id and the streaming service are set, and after a restart the
// program answers as Sagax with the page showing what the server keeps; its registries and the
// contents not used open in tabs of the administration window.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/ConfigGeral.h"
#include "admin/PrincAdmin.h"
#include "integracao/sagax/SagaxConfig.h"
#include "integracao/sagax/SagaxTelas.h"
#include "ui/main/IntegracaoFactory.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

TEST(SagaxJourney, AdministratorChoosesSagaxEtere)
{
    using namespace jornada;
    definirPastaTelas(QStringLiteral("integracao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    const auto pagina = [](TFormConfigGeral &d) { return qobject_cast<TFrameSagaxConfig *>(d.FrameSistema()); };
    const auto texto = [](TFrameSagaxConfig &p, const char *nome) {
        return qobject_cast<QLineEdit *>(p.Controle(QString::fromLatin1(nome)));
    };

    {
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa, QStringLiteral("admin@radio.com.br"));
        ASSERT_NE(janela, nullptr);
        comModal(
            [&] { janela->ActionConfig->trigger(); },
            [&](QWidget *w) {
                auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                ASSERT_NE(dialogo, nullptr);
                const int sagax = indiceDe(dialogo->ComboSistema, QStringLiteral("Sagax (Etere)"));
                ASSERT_GE(sagax, 0);
                dialogo->ComboSistema->setCurrentIndex(sagax);
                QCoreApplication::processEvents();
                TFrameSagaxConfig *p = pagina(*dialogo);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(p->isVisible());
                // The tape block starts on, the expiry at 3 days.
                EXPECT_TRUE(
                    qobject_cast<QCheckBox *>(p->Controle(QStringLiteral("Sagax_BloquearExportacaoLTO")))->isChecked());
                EXPECT_EQ(texto(*p, "SAGAX_DIAS_EXPIRACAO")->text(), QStringLiteral("3"));
                digitar(texto(*p, "SAGAX_ID_XML"), QStringLiteral("TV1"));
                digitar(texto(*p, "SAGAX_STREAMING_WS"), QStringLiteral("https://sagax.local/StreamingService.asmx"));
                salvarTela(*dialogo, QStringLiteral("configuracao-sagax"));
                dialogo->ButtonOK->click();
            });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    }

    {
        TPrograma programa(*estacao.app);
        auto *janela = iniciarAdmin(estacao, programa);
        ASSERT_NE(janela, nullptr);
        EXPECT_EQ(GetIntegracaoFactory().NomeSistema(), QStringLiteral("Sagax (Etere)"));
        EXPECT_TRUE(TSagaxUtils::SistemaAutomacaoUsaSagax());
        comModal([&] { janela->ActionConfig->trigger(); },
                 [&](QWidget *w) {
                     auto *dialogo = qobject_cast<TFormConfigGeral *>(w);
                     ASSERT_NE(dialogo, nullptr);
                     TFrameSagaxConfig *p = pagina(*dialogo);
                     ASSERT_NE(p, nullptr);
                     EXPECT_EQ(texto(*p, "SAGAX_ID_XML")->text(), QStringLiteral("TV1"));
                     EXPECT_EQ(texto(*p, "SAGAX_STREAMING_WS")->text(),
                               QStringLiteral("https://sagax.local/StreamingService.asmx"));
                     dialogo->ButtonCancelar->click();
                 });
        // With Sagax chosen the administration lists its registries; the content types open in a tab.
        ASSERT_TRUE(janela->ActionSagaxTipo->isVisible());
        const int abas = janela->PageControl->count();
        janela->ActionSagaxTipo->trigger();
        ASSERT_TRUE(processarAte([&] { return janela->PageControl->count() == abas + 1; }));
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        salvarTela(*janela, QStringLiteral("sagax-tipo-conteudo"));
        // The contents not aired lately open in their own tab, the filter a month back.
        ASSERT_TRUE(janela->ActionSagaxConteudoNaoUtilizado->isVisible());
        janela->ActionSagaxConteudoNaoUtilizado->trigger();
        ASSERT_TRUE(processarAte([&] { return janela->PageControl->count() == abas + 2; }));
        auto *naoUtilizado = janela->findChild<TFormSagaxConteudoNaoUtilizado *>();
        ASSERT_NE(naoUtilizado, nullptr);
        EXPECT_EQ(naoUtilizado->EditUltimaVeiculacao->date(), QDate::currentDate().addDays(-30));
        naoUtilizado->ActionPesquisar->trigger();
        ASSERT_TRUE(processarAte([&] { return naoUtilizado->DataSet()->Active(); }));
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        salvarTela(*janela, QStringLiteral("sagax-conteudo-nao-utilizado"));
    }
}
