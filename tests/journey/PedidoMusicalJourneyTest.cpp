// A listener's song request, through the program's own start-up against orbenta-server run as
// its own process. In the listener desk (`orbenta -ouvintes`) a city, a zone, a neighbourhood and
// a listener are kept through their data modules as their screens keep them, a song of the
// catalogue through the music module's, and the listener asks for the song as the call desk
// stores it (`TDmPedidoMusical::IncluirPedidoMusical`); the desk's "Pedidos Musicais" consults
// then show it (by song, by label, by month), and so does the music window's
// (<build>/screenshots/pedido-musical/NN-name.png).

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "musical/DmCadastrosMusica.h"
#include "musical/MusicaDM.h"
#include "ouvintes/GeografiaData.h"
#include "ouvintes/OuvinteData.h"
#include "ouvintes/PedidoMusicalCon.h"

#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>

namespace {

using namespace jornada;

// The consult opened from the window's menu entry, searched over today.
template <class T> T *pedidosAbrir(TBaseMainForm &janela, const QString &id)
{
    // The checks here are EXPECT ones because ASSERT macros return nothing and this function
    // returns a pointer. A failure is recorded, nullptr goes back, and the caller's own ASSERT_NE
    // stops the test before the pointer is used.
    QAction *acao = janela.AcaoModulo(id);
    EXPECT_NE(acao, nullptr) << id.toStdString();
    if (!acao)
        return nullptr;
    EXPECT_TRUE(acao->isEnabled()) << id.toStdString();
    acao->trigger();
    T *tela = nullptr;
    // The lambda assigns tela at each poll, so the wait leaves the window in it, or null if none
    // came. That is why the pointer is tested next and not the wait's result.
    processarAte([&] { return (tela = telaAtual<T>(janela)) != nullptr; });
    EXPECT_NE(tela, nullptr) << id.toStdString();
    if (!tela)
        return nullptr;
    // Its default filter comes once the window is up: the search is made after it.
    QElapsedTimer espera;
    espera.start();
    processarAte([&] { return tela->isVisible() && espera.elapsed() > 300; });
    tela->ActionPesquisar->trigger();
    return tela;
}

// Flattens a consult into one string, so a whole result is compared at once: fields joined by '|'
// in the order of campos, rows by ';'. Two rows of two fields give "a|1;b|2". An open dataset with
// no rows gives "", and one that does not open in time gives "<closed>", so an empty answer is not
// mistaken for a search that did not finish.
std::string pedidosLinhas(TDataSet &ds, const QStringList &campos)
{
    QStringList linhas;
    if (!processarAte([&] { return ds.Active(); }))
        return "<closed>";
    ds.First();
    while (!ds.Eof()) {
        QStringList l;
        for (const QString &c : campos)
            l << ds.FieldByName(c).AsString();
        linhas << l.join(u'|');
        ds.Next();
    }
    return linhas.join(u';').toStdString();
}

// Takes the column by its field name and returns the text of its summary as the grid's controller
// composes it, so the wording is compared along with the figure.
std::string pedidosSumario(TFormBaseConsultaGrid &tela, const char *campo)
{
    TGridDataController &c = tela.Grid->Controller();
    return c.TextoSumario(c.IndexOfField(QString::fromLatin1(campo))).toStdString();
}

} // namespace

TEST(PedidoMusicalJourney, ARequestTakenAtTheDeskShowsInTheDeskAndMusicConsults)
{
    definirPastaTelas(QStringLiteral("pedido-musical"));
    // The station is declared outside both blocks: they share its application, its settings and
    // its operator, and the second program can find what the first one stored.
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    // Also the order of the expected text: "Beth Carvalho|Coisinha do Pai|2|1" reads as performer,
    // song, two requests, one listener.
    const QStringList campos{QStringLiteral("INTERPRETE"), QStringLiteral("NOME"), QStringLiteral("PEDIDOS"),
                             QStringLiteral("OUVINTES")};

    // 1. The listener desk: the registers, the song, the request.
    {
        TPrograma programa(*estacao.app);
        prepararPrograma(programa, estacao.ini);
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
        ASSERT_TRUE(programa.Iniciar(modulo("-ouvintes"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // The start-up must be past the password change before the registers are touched. The
        // messages it caused are then cleared, so the later isEmpty checks speak of this test's
        // own steps.
        ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
        operador.mensagens.clear();

        // The registers go in by dependency, each applied before the next one uses its key: the
        // city's CODIGO opens the neighbourhoods, the zone's ZONAID goes into the neighbourhood,
        // and the neighbourhood's CODIGO into the listener.
        TCidadeDM cidades;
        cidades.cds->Open();
        cidades.cds->Append();
        CampoDe(*cidades.cds, "NOME").SetAsString(QStringLiteral("Vila Nova"));
        CampoDe(*cidades.cds, "UF").SetAsString(QStringLiteral("SC"));
        cidades.cds->Post();
        ASSERT_EQ(cidades.ApplyUpdates(0), 0);
        // The test does not fill CODIGO itself. It is read after the updates are applied, from the
        // row the dataset still stands on.
        const QString cidade = CampoDe(*cidades.cds, "CODIGO").AsString();
        TZonaDM zonas;
        zonas.cds->Open();
        zonas.cds->Append();
        CampoDe(*zonas.cds, "NOME").SetAsString(QStringLiteral("Norte"));
        zonas.cds->Post();
        ASSERT_EQ(zonas.ApplyUpdates(0), 0);
        TDmOuvinte ouvintes;
        // The city reaches the neighbourhood through this call alone; the row appended below sets
        // just its name and zone.
        ouvintes.AbrirBairrosPorCidade(cidade);
        ouvintes.cdsBairros->Append();
        CampoDe(*ouvintes.cdsBairros, "NOME").SetAsString(QStringLiteral("Centro"));
        CampoDe(*ouvintes.cdsBairros, "ZONAID").SetAsString(CampoDe(*zonas.cds, "ZONAID").AsString());
        ouvintes.cdsBairros->Post();
        // Applied through its own dataset and ahead of the listener, whose BAIRRO takes this row's
        // CODIGO.
        ASSERT_EQ(ouvintes.cdsBairros->ApplyUpdates(0), 0);
        ouvintes.cdsOuvintes->Open();
        ouvintes.cdsOuvintes->Append();
        CampoDe(*ouvintes.cdsOuvintes, "NOME").SetAsString(QStringLiteral("maria souza"));
        CampoDe(*ouvintes.cdsOuvintes, "TELEFONE").SetAsString(QStringLiteral("4832221100"));
        // The sex matters further down, where the consult is searched again with the other one
        // chosen.
        CampoDe(*ouvintes.cdsOuvintes, "SEXO").SetAsString(QStringLiteral("F"));
        CampoDe(*ouvintes.cdsOuvintes, "BAIRRO").SetAsString(CampoDe(*ouvintes.cdsBairros, "CODIGO").AsString());
        ouvintes.cdsOuvintes->Post();
        ASSERT_EQ(ouvintes.ApplyUpdates(0), 0) << operador.mensagens.join(u'|').toStdString();
        const QString ouvinte = CampoDe(*ouvintes.cdsOuvintes, "CODIGO").AsString();

        TDmGravadora gravadoras;
        gravadoras.cdsGravadora->Open();
        gravadoras.cdsGravadora->Append();
        CampoDe(*gravadoras.cdsGravadora, "NOME").SetAsString(QStringLiteral("Som Livre"));
        gravadoras.cdsGravadora->Post();
        ASSERT_EQ(gravadoras.ApplyUpdates(0), 0);
        TMusicaDM catalogo;
        catalogo.cdsMusica->OpenEmpty();
        catalogo.cdsMusica->Append();
        catalogo.cdsMusica->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(QStringLiteral("Beth Carvalho"));
        catalogo.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Coisinha do Pai"));
        // This ties the song to the label. The consult by label finds "Som Livre" through it, as
        // the request itself carries just the listener and the song.
        catalogo.cdsMusica->FieldByName(QStringLiteral("GRAVADORA"))
            .SetAsString(CampoDe(*gravadoras.cdsGravadora, "CODIGO").AsString());
        catalogo.cdsMusica->Post();
        ASSERT_EQ(catalogo.ApplyUpdates(0), 0) << operador.mensagens.join(u'|').toStdString();
        const QString musica = catalogo.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();

        // She asks for it twice on the phone.
        TDmPedidoMusical pedidos;
        // The same listener and song twice make the two counts differ: 2 in PEDIDOS but 1 in
        // OUVINTES. With a single request both would be 1, and a consult that mixed them up would
        // still pass.
        pedidos.IncluirPedidoMusical(ouvinte, musica);
        pedidos.IncluirPedidoMusical(ouvinte, musica);
        // The calls' results are not looked at here, so a message to the operator is the sign that
        // a request was refused.
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

        auto *porMusica = pedidosAbrir<TFormPedidoMusicalPorMusicaCon>(*janela, PedidoMusicalModuloIDs::PorMusica);
        ASSERT_NE(porMusica, nullptr);
        EXPECT_EQ(pedidosLinhas(*porMusica->Dm()->cdsPedidoMusicalPorMusica, campos),
                  std::string("Beth Carvalho|Coisinha do Pai|2|1"));
        // The summary counts songs, not requests: one row gives "1 músicas" although it stands for
        // two requests.
        EXPECT_EQ(pedidosSumario(*porMusica, "NOME"), std::string("1 músicas"));
        salvarTela(*janela, QStringLiteral("ouvintes-por-musica"));
        // The listener's zone and sex keep her request; the other sex drops it.
        porMusica->ComboSexo->setCurrentIndex(2);
        // The consult is searched again after the combo changes. The expected "" means an open
        // dataset without rows; a closed one would read "<closed>".
        porMusica->ActionPesquisar->trigger();
        EXPECT_EQ(pedidosLinhas(*porMusica->Dm()->cdsPedidoMusicalPorMusica, campos), "");

        auto *porGravadora =
            pedidosAbrir<TFormPedidoMusicalPorGravadoraCon>(*janela, PedidoMusicalModuloIDs::PorGravadora);
        ASSERT_NE(porGravadora, nullptr);
        EXPECT_EQ(pedidosLinhas(*porGravadora->Dm()->cdsPedidoMusicalPorGravadora,
                                {QStringLiteral("NOME"), QStringLiteral("PEDIDOS")}),
                  std::string("Som Livre|2"));
        // Both requests were made today and the search covers today: 2 requests over 1 day give 2
        // a day.
        EXPECT_EQ(pedidosSumario(*porGravadora, "NOME"), std::string("1 dia(s), 2 pedidos/dia"));
        salvarTela(*janela, QStringLiteral("ouvintes-por-gravadora"));
        auto *porMes = pedidosAbrir<TFormPedidoMusicalPorMesCon>(*janela, PedidoMusicalModuloIDs::PorMes);
        ASSERT_NE(porMes, nullptr);
        // The month is compared as a plain number without a leading zero, so in March the row
        // reads "3|2".
        EXPECT_EQ(
            pedidosLinhas(*porMes->Dm()->cdsPedidoMusicalPorMes, {QStringLiteral("MES"), QStringLiteral("PEDIDOS")}),
            QStringLiteral("%1|2").arg(QDate::currentDate().month()).toStdString());
        salvarTela(*janela, QStringLiteral("ouvintes-por-mes"));
        EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        // The window is closed while its program still exists; the block's end then destroys the
        // program before the second one is built on the same application.
        janela->close();
    }

    // 2. The music window shows the request under its own "Pedidos Musicais".
    {
        // A second start with the same settings. The first block's data modules are gone by now,
        // so the row expected below has to come from what the server kept.
        TPrograma programa(*estacao.app);
        prepararPrograma(programa, estacao.ini);
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin);
        operador.telaLogin.clear();
        ASSERT_TRUE(programa.Iniciar(modulo("-musical"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        // The operator is the same object as before and its count goes on from 1, so the refusal
        // of this start makes it 2.
        processarAte([&] { return operador.trocasSenhaRecusadas == 2; });
        operador.mensagens.clear();
        // The same form class as in the desk, reached through the music window's own menu entry.
        // The expected row is identical, which shows that both windows read the same requests.
        auto *porMusica =
            pedidosAbrir<TFormPedidoMusicalPorMusicaCon>(*janela, PedidoMusicalModuloIDs::MusicalPorMusica);
        ASSERT_NE(porMusica, nullptr);
        EXPECT_EQ(pedidosLinhas(*porMusica->Dm()->cdsPedidoMusicalPorMusica, campos),
                  std::string("Beth Carvalho|Coisinha do Pai|2|1"));
        salvarTela(*janela, QStringLiteral("musical-por-musica"));
        EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        janela->close();
    }
}
