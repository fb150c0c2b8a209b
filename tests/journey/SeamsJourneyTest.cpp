// Every module started as main starts it, against orbenta-server run as its own process: once its
// main window shows, none of the seams it needs is empty (a source, factory or handler that tests
// fill and the program would leave empty is a dead feature). And the skin the administrator picks
// in "Temas" is the one the program starts with next time.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/PrincAdmin.h"
#include "core/ModuloAtual.h"
#include "core/SeamRegistry.h"
#include "ui/aparencia/TemaDX.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

using namespace jornada;

QAction *entradaTema(TBaseMainForm &janela, const QString &nome)
{
    for (QMenu *menu : janela.findChildren<QMenu *>())
        if (menu->title() == u"&Temas")
            for (QAction *a : menu->actions())
                if (a->text() == nome)
                    return a;
    return nullptr;
}

} // namespace

TEST(SeamsJourney, EveryModuleStartsWithEachOfItsSeamsFilledByTheProgram)
{
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    ASSERT_FALSE(TSeamRegistry::Instance().Nomes().isEmpty());
    bool primeiro = true;
    for (const char *chave :
         {"-admin", "-musical", "-comercial", "-ouvintes", "-jornalismo", "-locutor", "-gravacao", "-financeiro"}) {
        SCOPED_TRACE(chave);
        TPrograma programa(*estacao.app);
        prepararPrograma(programa, estacao.ini);
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin,
                            primeiro ? QStringLiteral("admin@radio.com.br") : QString());
        primeiro = false;
        const TModulo m = modulo(chave);
        ASSERT_TRUE(programa.Iniciar(m)) << operador.mensagens.join(u'|').toStdString();
        ASSERT_NE(programa.Startup().MainWindow(), nullptr);
        EXPECT_EQ(TSeamRegistry::Instance().Vazias(m.numero).join(u", ").toStdString(), "");
        programa.Finalizar();
        QCoreApplication::processEvents();
    }
}

TEST(SeamsJourney, TheSkinChosenIsTheOneTheProgramStartsWithNextTime)
{
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    for (int vez = 0; vez < 2; ++vez) {
        TPrograma programa(*estacao.app);
        TFormPrincAdmin *janela =
            iniciarAdmin(estacao, programa, vez == 0 ? QStringLiteral("admin@radio.com.br") : QString());
        ASSERT_NE(janela, nullptr);
        QAction *nenhum = entradaTema(*janela, QStringLiteral("Nenhum"));
        QAction *black = entradaTema(*janela, QStringLiteral("Black"));
        ASSERT_TRUE(nenhum && black);
        if (vez == 0) {
            // A first start has the default skin; the administrator goes back to the native look.
            EXPECT_TRUE(black->isChecked());
            nenhum->trigger();
            EXPECT_EQ(TTemaDX::SkinAtual(), QStringLiteral("Nenhum"));
        } else {
            EXPECT_TRUE(nenhum->isChecked());
            EXPECT_FALSE(black->isChecked());
            EXPECT_EQ(TTemaDX::SkinAtual(), QStringLiteral("Nenhum"));
            black->trigger();
        }
        programa.Finalizar();
    }
}
