// The day's commercial schedule through the program's own start-up: orbenta-server runs as its
// own process, the administrator starts "orbenta -comercial" and logs in; over the program's
// own connection and settings she keeps a break list for every weekday, places insertions into
// tomorrow's breaks, saves, and reads the day back as another store would. A break that has
// already started today is never written, and the server refuses it too.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "comercial/ListaBreakData.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

using namespace jornada;

} // namespace

TEST(ProgComercialJourney, TheAdministratorKeepsBreakListsAndSavesADayThatReadsBackTheSame)
{
    definirPastaTelas(QStringLiteral("progcom"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    const QString &ini = estacao.ini;
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    TPrograma programa(*app);
    prepararPrograma(programa, ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    salvarTela(*janela, QStringLiteral("comercial"));

    // A break list with two breaks, named by every weekday's setting.
    QString lista;
    {
        TDmListaBreak listas;
        listas.cdsListasBreaks->Open();
        listas.cdsListasBreaks->Append();
        listas.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
        listas.cdsListasBreaks->Post();
        lista = listas.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
        listas.cdsBreaksLista->OpenEmpty();
        listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(7, 0)), 120 * TTimeFormat::FramesPorSegundo(), false);
        listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(8, 0)), 60 * TTimeFormat::FramesPorSegundo(), true);
        ASSERT_EQ(listas.ApplyUpdates(0), 0);
    }
    for (const QString &dia : TDmListaBreak::ParametrosDiasSemana())
        GetParamManager().SetParamValue(dia, lista);

    const QDate amanha = QDate::currentDate().addDays(1);
    QString id;
    {
        TProgComData store;
        TProgCom dia(amanha, TProgComAmbiente::DoPrograma());
        store.Carregar(dia);
        ASSERT_EQ(dia.BreakCount(), 2);
        EXPECT_TRUE(dia.Break(1).Rede());
        for (const char *nome : {"Abertura", "Meio"}) {
            auto *i = new TInsercao;
            i->Titulo = QString::fromLatin1(nome);
            i->Tempo = 30 * TTimeFormat::FramesPorSegundo();
            dia.Break(1).AdicionarNovaInsercao(i, -1);
        }
        dia.MoverInsercao(&dia.Break(1), 1, &dia.Break(0), -1);
        store.Salvar(dia);
        id = dia.Break(0).Insercoes()[0]->ID;
    }
    {
        TProgComData outro;
        TProgCom dia(amanha, TProgComAmbiente::DoPrograma());
        outro.Carregar(dia);
        ASSERT_EQ(dia.BreakCount(), 2);
        ASSERT_EQ(dia.Break(0).Insercoes().Count(), 1);
        EXPECT_EQ(dia.Break(0).Insercoes()[0]->ID, id);
        EXPECT_EQ(dia.Break(1).Insercoes().Count(), 1);
        EXPECT_FALSE(dia.Break(0).Excluido());
    }
    // Yesterday's breaks are read-only; a client that believes otherwise meets the server's rule.
    {
        TProgComAmbiente retro = TProgComAmbiente::DoPrograma();
        retro.ProgramarComDataRetroativa = true;
        TProgComData store(retro, nullptr);
        TProgCom ontem(QDate::currentDate().addDays(-1), retro);
        store.Carregar(ontem);
        ASSERT_EQ(ontem.BreakCount(), 2);
        auto *i = new TInsercao;
        i->Titulo = QStringLiteral("Atrasada");
        ontem.Break(0).AdicionarNovaInsercao(i, -1);
        try {
            store.Salvar(ontem);
            ADD_FAILURE() << "the server stored a past break";
        } catch (const EError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Breaks no passado não podem ser alterados!"))) << e.message().toStdString();
        }
    }
    janela->close();
}
