// The listeners' song requests on the client against the in-process server: the by-song
// consult's filters as the named conditions they send, a request and a rejection stored
// through the data module and read back by the music side, and each consult on a hand-counted
// fixture with its footer (45 requests over 7 days: "7 dia(s), 6 pedidos/dia") and its chart.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "musical/MusicalArea.h"
#include "ouvintes/OuvintesArea.h"

#include "musical/MusicaDM.h"
#include "musical/PedidoMusicalMaisPedidas.h"
#include "musical/PedidosMusicaFrame.h"
#include "ouvintes/ConfigOuvintes.h"
#include "ouvintes/OuvinteCon.h"
#include "ouvintes/PedidoMusicalCon.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "data/SQLUtils.h"
#include "ui/controles/HorarioFrame.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QSpinBox>

// GoogleTest builds a new fixture object for each test, so the server, its seeded rows and the
// request counter start afresh. The settings, authorisation, lookups, default provider and
// current-date hook outlive the test, which is why SetUp sets them and TearDown puts them back.
// The requests themselves are added by the tests, since the expected counts depend on them.
class PedidoMusicalTest : public ::testing::Test
{
protected:
    // Runs once before the first SetUp; the registrations belong to the process and are not
    // repeated per test.
    static void SetUpTestSuite()
    {
        registerComercialArea();
        registerMusicalArea();
        registerOuvintesArea();
    }
    void SetUp() override
    {
        // The server comes first because the provider, the company and the inserts below are all
        // taken from it.
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        // Data modules built without a provider, as the tests and the forms do, get this one. It
        // is a plain pointer into the server, so it must be cleared before the server goes.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        TParamManager &params = GetParamManager();
        // The parameter manager survives from one test to the next, so the core settings are
        // registered just when they are not there yet.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarModulosOuvintes();
        // The old remote side is closed first, then the new backend and the company are set, and
        // Refresh comes last so that it loads with both in place.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        GetAutorizacao().SetFullAccess([] { return true; });
        GetAutorizacao().SetVerificador([](const QString &, const QString &) { return true; });
        // Ages must not drift with the real clock. On this date O1, born on 1 January 1990, is 35
        // and O2, born on 1 June 2010, is 14, so a minimum age of 18 separates them.
        TDmOuvinte::Hoje() = [] { return QDate(2025, 3, 15); };
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS)"
                                          " VALUES ('{CID}', 'Vila Teste', 'SC', 'Brasil')"));
        servidor->Executar(
            QStringLiteral("INSERT INTO ZONAS (ZONAID, NOME) VALUES ('{Z1}', 'Norte'), ('{Z2}', 'Sul')"));
        servidor->Executar(QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE, ZONAID) VALUES"
                                          " ('{B1}', 'Centro', '{CID}', '{Z1}'), ('{B2}', 'Praia', '{CID}', '{Z2}')"));
        // The two listeners differ in sex, zone and age, so a single filter on one of these is
        // enough to tell their requests apart.
        ouvinte("{O1}", "F", "{B1}", QDate(1990, 1, 1));
        ouvinte("{O2}", "M", "{B2}", QDate(2010, 6, 1));
        servidor->Executar(QStringLiteral("INSERT INTO GRAVADORAS (CODIGO, NOME) VALUES ('{G1}', 'Som Livre'),"
                                          " ('{G2}', 'Sony')"));
        servidor->Executar(QStringLiteral("INSERT INTO ESTILOS (CODIGO, DESCRICAO) VALUES ('{E1}', 'Pop'),"
                                          " ('{E2}', 'Rock')"));
        // Label G1 holds Um and Tres, style E2 holds Dois and Tres, and Tres alone carries the
        // flag of songs registered by the listeners. The overlap makes label and style give
        // different groupings of the same requests.
        musica("{M1}", "Ana", "Um", "{G1}", "{E1}", "0");
        musica("{M2}", "Bia", "Dois", "{G2}", "{E2}", "0");
        musica("{M3}", "Caio", "Tres", "{G1}", "{E2}", "1");
    }
    // Undoes the process-wide state while the server still exists, because the server is destroyed
    // with the fixture, after this method.
    void TearDown() override
    {
        TDmOuvinte::Hoje() = [] { return QDate::currentDate(); };
        // Objects released with deleteLater wait for an event loop that a test does not run, so
        // their deletion is forced here, before the lookups and the provider go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().LiberarInstancias();
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        GetParamManager().CloseRemote();
        // Without this the default provider would point into a destroyed server.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    // The code doubles as the name, and the birth date is stored as midnight of that day.
    void ouvinte(const char *codigo, const char *sexo, const char *bairro, const QDate &nascimento)
    {
        servidor->Executar(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, SEXO, BAIRRO,"
                                          " DATANASCIMENTO) VALUES (?, ?, ?, ?, ?, ?)"),
                           {QString::fromLatin1(codigo), servidor->Empresa, QString::fromLatin1(codigo),
                            QString::fromLatin1(sexo), QString::fromLatin1(bairro),
                            QDateTime(nascimento, QTime(0, 0))});
    }
    // The last argument is the CADASTRO_OUVINTES flag, "0" or "1", and not a number of listeners.
    void musica(const char *codigo, const char *interprete, const char *nome, const char *gravadora, const char *estilo,
                const char *ouvintes)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, GRAVADORA, ESTILO,"
                           " CADASTRO_OUVINTES, CADASTRADO_EM) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(codigo), servidor->Empresa, QString::fromLatin1(interprete), QString::fromLatin1(nome),
             QString::fromLatin1(gravadora), QString::fromLatin1(estilo), QString::fromLatin1(ouvintes),
             QDateTime(QDate(2025, 1, 1), QTime(0, 0))});
    }
    // Writes straight to the table instead of going through the data module, so that a test can
    // choose the moment of the request. DIA is derived from the same moment at midnight, which
    // keeps the two columns consistent. The ids run {P1}, {P2} and so on from the fixture's
    // counter.
    void pedido(const char *musicaId, const char *ouvinteId, const QDateTime &quando)
    {
        servidor->Executar(QStringLiteral("INSERT INTO PEDIDOS_MUSICAIS (ID, EMPRESA_ID, MUSICA_ID, OUVINTE_ID,"
                                          " DATA_HORA, DIA) VALUES (?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("{P%1}").arg(++m_pedidos), servidor->Empresa, QString::fromLatin1(musicaId),
                            QString::fromLatin1(ouvinteId), quando, QDateTime(quando.date(), QTime(0, 0))});
    }
    // Reads the dataset in its own record order, so the expected lists check the order of the rows
    // as well as their values. Fields are trimmed and joined with a bar, as in "Um|4|2".
    static QStringList linhas(const TQueryDataSet &ds, const QStringList &campos)
    {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList v;
            for (const QString &c : campos)
                v << ds.ValueAt(r, ds.FieldByName(c)).toString().trimmed();
            out << v.join(u'|');
        }
        return out;
    }
    // The grid's rows in its own order.
    static QStringList linhasDaGrade(TGridView &grid, const QStringList &campos)
    {
        const TGridDataController &c = grid.Controller();
        QStringList out;
        // Records() yields record numbers in display order, and DisplayText gives the text as the
        // grid shows it, not the raw field value.
        for (const int r : c.Records()) {
            QStringList v;
            for (const QString &campo : campos)
                v << c.DisplayText(r, c.IndexOfField(campo));
            out << v.join(u'|');
        }
        return out;
    }
    static void periodo(TFormPedidoMusicalBaseCon &form, const QDate &inicio, const QDate &fim)
    {
        form.Periodo->SetDataInicio(inicio);
        form.Periodo->SetDataFim(fim);
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    int m_pedidos = 0;
};

TEST_F(PedidoMusicalTest, TheBySongFiltersAreTheNamedConditionsOfTheServer)
{
    const QDate hoje(2025, 3, 15);
    // Starts from a default filter with the date fixed, lets the case change it and joins the
    // conditions. A filter that yields no condition gives an empty string.
    const auto filtro = [&hoje](auto ajuste) {
        TFiltroPedidosPorMusica f;
        f.Hoje = hoje;
        ajuste(f);
        return CondicoesPedidosPorMusica(f).join(QStringLiteral(" AND "));
    };
    using F = TFiltroPedidosPorMusica;
    struct Caso
    {
        std::function<void(F &)> ajuste;
        const char *esperado;
    };
    // The box has no effect by itself: it matters when the songs are kept apart, where it turns
    // '0' into '1'. A quote inside a value is doubled, so {E'2} is sent as {E''2}.
    const Caso casos[] = {
        // Songs kept apart but the box left alone: the catalogue's own songs only.
        {[](F &) {}, ""},
        {[](F &f) { f.CadastradasNoPedido = true; }, ""},
        {[](F &f) { f.MusicasSeparadas = true; }, "CADASTRO_OUVINTES('0')"},
        {[](F &f) { f.MusicasSeparadas = f.CadastradasNoPedido = true; }, "CADASTRO_OUVINTES('1')"},
        {[](F &f) { f.Gravadora = QStringLiteral("{G1}"); }, "GRAVADORA('{G1}')"},
        {[](F &f) { f.Estilo = QStringLiteral("{E'2}"); }, "ESTILO('{E''2}')"},
        {[](F &f) { f.Sexo = 1; }, "SEXO('F')"},
        {[](F &f) { f.Sexo = 2; }, "SEXO('M')"},
        {[](F &f) { f.Zona = QStringLiteral("{Z1}"); }, "ZONA('{Z1}')"},
        // Only a minimum age of 18: only the latest birth date.
        {[](F &f) {
             // An upper age of 999 adds no earliest birth date. Someone is 18 on 15 March 2025 if
             // born by 15 March 2007.
             f.Idade = {18, 999};
         },
         "NASCIMENTO_ATE('20070315')"},
        {[](F &f) {
             // A listener stays 25 until the 26th birthday, so the earliest birth date is one day
             // after 15 March 1999, that is 16 March.
             f.Idade = {18, 25};
         },
         "NASCIMENTO_DESDE('19990316') AND NASCIMENTO_ATE('20070315')"},
        {[](F &f) {
             // Everything at once fixes the order of the conditions. A minimum age of 0 adds no
             // latest birth date, and a maximum of 30 gives 2025 - 31 = 1994, plus one day.
             f.MusicasSeparadas = true;
             f.Gravadora = QStringLiteral("{G}");
             f.Estilo = QStringLiteral("{E}");
             f.Sexo = 1;
             f.Zona = QStringLiteral("{Z}");
             f.Idade = {0, 30};
         },
         "CADASTRO_OUVINTES('0') AND GRAVADORA('{G}') AND ESTILO('{E}') AND SEXO('F') AND ZONA('{Z}')"
         " AND NASCIMENTO_DESDE('19940316')"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(filtro(c.ajuste), QString::fromLatin1(c.esperado));
}

TEST_F(PedidoMusicalTest, TheBySongConsultCountsTheRequestsMostFirstWithTheSongsInTheFooter)
{
    // Um: 3 from O1 and 1 from O2; Dois: 2 from O2; Tres: 1 from O1; one of Um the day before.
    for (int i = 0; i < 3; ++i)
        pedido("{M1}", "{O1}", QDateTime(QDate(2025, 3, 10), QTime(9 + i, 0)));
    pedido("{M1}", "{O2}", QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    pedido("{M2}", "{O2}", QDateTime(QDate(2025, 3, 10), QTime(16, 0)));
    pedido("{M2}", "{O2}", QDateTime(QDate(2025, 3, 10), QTime(17, 0)));
    pedido("{M3}", "{O1}", QDateTime(QDate(2025, 3, 10), QTime(18, 0)));
    // One hour before the searched day begins; if it were counted, Um would show 5 instead of 4.
    pedido("{M1}", "{O1}", QDateTime(QDate(2025, 3, 9), QTime(23, 0)));
    // Set before the form is built and shown, since the visibility of the box depends on it.
    GetParamManager().SetParamValue(QStringLiteral("MusicasSeparadasOuvintes"), false);

    TFormPedidoMusicalPorMusicaCon form;
    form.resize(1000, 500);
    form.show();
    QCoreApplication::processEvents();
    // Not kept apart: no box.
    EXPECT_FALSE(form.CheckCadastradas->isVisible());
    // The form opens on the real current date, not on the fixed one, so the test sets its own
    // period before searching.
    EXPECT_EQ(form.Periodo->DataInicio(), QDate::currentDate());
    periodo(form, QDate(2025, 3, 10), QDate(2025, 3, 10));
    form.Pesquisar();
    const QStringList campos{QStringLiteral("NOME"), QStringLiteral("PEDIDOS"), QStringLiteral("OUVINTES")};
    EXPECT_EQ(linhasDaGrade(*form.Grid, campos),
              (QStringList{QStringLiteral("Um|4|2"), QStringLiteral("Dois|2|1"), QStringLiteral("Tres|1|1")}));
    TGridDataController &c = form.Grid->Controller();
    // The name column counts rows, while the other two add them up: 4 + 2 + 1 = 7 requests and 2 +
    // 1 + 1 = 4 listeners. A listener who asked for several songs is therefore counted once per
    // song.
    EXPECT_EQ(c.TextoSumario(c.IndexOfField(QStringLiteral("NOME"))), QStringLiteral("3 músicas"));
    EXPECT_EQ(c.TextoSumario(c.IndexOfField(QStringLiteral("PEDIDOS"))), QStringLiteral("7"));
    EXPECT_EQ(c.TextoSumario(c.IndexOfField(QStringLiteral("OUVINTES"))), QStringLiteral("4"));
    EXPECT_TRUE(form.GetTituloRelatorio().startsWith(QStringLiteral("Pedidos Musicais por Música")));

    // The listeners of 18 or more, then the women of the label Som Livre.
    form.IdadeFrame->EditIdadeInicio->setValue(18);
    // Leaves the requests of O1, who is 35: Um 3 and Tres 1.
    form.Pesquisar();
    EXPECT_EQ(linhasDaGrade(*form.Grid, campos), (QStringList{QStringLiteral("Um|3|1"), QStringLiteral("Tres|1|1")}));
    // The age goes back to 0 first, because no listener is both male and 18 or older. Index 2
    // selects 'M', which leaves O2 with Dois 2 and Um 1.
    form.IdadeFrame->EditIdadeInicio->setValue(0);
    form.ComboSexo->setCurrentIndex(2);
    form.Pesquisar();
    EXPECT_EQ(linhasDaGrade(*form.Grid, campos), (QStringList{QStringLiteral("Dois|2|1"), QStringLiteral("Um|1|1")}));
    form.ComboSexo->setCurrentIndex(0);
    // Label and zone act together: G1 drops Dois and Z1 drops the requests of O2, so Um falls from
    // 4 to 3.
    form.ComboGravadora->SetValor(TVariant(QStringLiteral("{G1}")));
    form.ComboZona->SetValor(TVariant(QStringLiteral("{Z1}")));
    form.Pesquisar();
    EXPECT_EQ(linhasDaGrade(*form.Grid, campos), (QStringList{QStringLiteral("Um|3|1"), QStringLiteral("Tres|1|1")}));

    // Kept apart: the box shows, and unticked keeps the catalogue's own songs.
    GetParamManager().SetParamValue(QStringLiteral("MusicasSeparadasOuvintes"), true);
    // Hiding and showing the form again lets it pick up the changed setting.
    form.hide();
    form.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.CheckCadastradas->isVisible());
    // The label and zone filters are still in force, hence Um with 3 and not 4; Tres goes because
    // of its flag.
    form.Pesquisar();
    EXPECT_EQ(linhasDaGrade(*form.Grid, campos), (QStringList{QStringLiteral("Um|3|1")}));
    form.CheckCadastradas->setChecked(true);
    form.Pesquisar();
    EXPECT_EQ(linhasDaGrade(*form.Grid, campos), (QStringList{QStringLiteral("Tres|1|1")}));
    GetParamManager().SetParamValue(QStringLiteral("MusicasSeparadasOuvintes"), false);

    // An age range upside down is refused before anything is opened.
    form.IdadeFrame->EditIdadeInicio->setValue(30);
    form.IdadeFrame->EditIdadeFim->setValue(20);
    try {
        // Called directly, so the refusal is seen to come from applying the filters and not from
        // the search.
        form.AplicarFiltros();
        ADD_FAILURE() << "no error";
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Intervalo de idade inválido!"));
    }
}

TEST_F(PedidoMusicalTest, ByLabelFortyFiveRequestsOverSevenDaysAreSixADay)
{
    // 30 of Som Livre (Um 20, Tres 10) and 15 of Sony over 1 to 7 March; one more on the 8th.
    for (int i = 0; i < 45; ++i)
        pedido(i < 20   ? "{M1}"
               : i < 30 ? "{M3}"
                        : "{M2}",
               "{O1}", QDateTime(QDate(2025, 3, 1 + i % 7), QTime(8 + i % 10, 0)));
    // Midnight of the 8th is the first instant after the period. Treating the end as inclusive up
    // to that instant would give Sony 16 and a total of 46.
    pedido("{M2}", "{O1}", QDateTime(QDate(2025, 3, 8), QTime(0, 0)));

    TFormPedidoMusicalPorGravadoraCon form;
    form.resize(800, 500);
    form.show();
    QCoreApplication::processEvents();
    periodo(form, QDate(2025, 3, 1), QDate(2025, 3, 7));
    form.Pesquisar();
    // Both ends count: 1 to 7 March is seven days.
    EXPECT_EQ(form.Dias(), 7);
    const QStringList campos{QStringLiteral("NOME"), QStringLiteral("PEDIDOS")};
    EXPECT_EQ(linhas(*form.Dm()->cdsPedidoMusicalPorGravadora, campos),
              (QStringList{QStringLiteral("Som Livre|30"), QStringLiteral("Sony|15")}));
    TGridDataController &c = form.Grid->Controller();
    // 45 / 7 is 6.43 and is shown as 6.
    EXPECT_EQ(c.TextoSumario(c.IndexOfField(QStringLiteral("NOME"))), QStringLiteral("7 dia(s), 6 pedidos/dia"));
    EXPECT_EQ(c.TextoSumario(c.IndexOfField(QStringLiteral("PEDIDOS"))), QStringLiteral("45 pedido(s)"));
    // A null total gives an empty text, not a rate of zero.
    EXPECT_EQ(TextoPedidosPorDia(7, TVariant::null()), QString());

    // Of the style Rock: Tres (Som Livre) and Dois (Sony).
    form.ComboEstilo->SetValor(TVariant(QStringLiteral("{E2}")));
    // The style drops the 20 requests of Um, which leaves Som Livre with 10 and reverses the order
    // of the labels.
    form.Pesquisar();
    EXPECT_EQ(linhas(*form.Dm()->cdsPedidoMusicalPorGravadora, campos),
              (QStringList{QStringLiteral("Sony|15"), QStringLiteral("Som Livre|10")}));
    // 25 / 7 is 3.57, so the 3 shows that the rate is cut and not rounded.
    EXPECT_EQ(c.TextoSumario(c.IndexOfField(QStringLiteral("NOME"))), QStringLiteral("7 dia(s), 3 pedidos/dia"));

    // A period without an end is refused.
    form.Periodo->SetDataFim(QDate());
    try {
        form.AplicarFiltros();
        ADD_FAILURE() << "no error";
    } catch (const EError &) {
    }
}

TEST_F(PedidoMusicalTest, ByMonthShowsTheGridAndTheChartFromTheFirstOfTheYear)
{
    // Late on the last day of January, to check that the request stays in that month.
    pedido("{M1}", "{O1}", QDateTime(QDate(2025, 1, 31), QTime(23, 0)));
    pedido("{M1}", "{O1}", QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    pedido("{M2}", "{O2}", QDateTime(QDate(2025, 3, 20), QTime(8, 0)));
    // The day before the period starts; if it slipped in, the result would gain a row for month
    // 12.
    pedido("{M2}", "{O2}", QDateTime(QDate(2024, 12, 31), QTime(8, 0)));

    TFormPedidoMusicalPorMesCon form;
    form.resize(800, 500);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Periodo->DataInicio(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(form.Periodo->DataFim(), QDate::currentDate());
    periodo(form, QDate(2025, 1, 1), QDate(2025, 12, 31));
    form.Pesquisar();
    // Months come as numbers in calendar order, and February, without requests, gets no row. The
    // chart is built on the same counts with short month names and skips it too.
    EXPECT_EQ(linhas(*form.Dm()->cdsPedidoMusicalPorMes, {QStringLiteral("MES"), QStringLiteral("PEDIDOS")}),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("3|2")}));
    const QList<std::pair<QString, int>> grafico{{QStringLiteral("Jan"), 1}, {QStringLiteral("Mar"), 2}};
    EXPECT_EQ(form.Grafico->Dados(), grafico);
}

TEST_F(PedidoMusicalTest, ARequestAndARejectionAreStoredAndReadByTheMusicSide)
{
    TDmPedidoMusical dm;
    dm.IncluirPedidoMusical(QStringLiteral("{O1}"), QStringLiteral("{M2}"));
    dm.IncluirPedidoMusical(QStringLiteral("{O2}"), QStringLiteral("{M2}"));
    dm.IncluirPedidoMusical(QStringLiteral("{O1}"), QStringLiteral("{M1}"));
    dm.IncluirMusicaRejeitada(QStringLiteral("{O2}"), QStringLiteral("{M3}"));
    // Storing a request leaves the module's dataset closed, even after several calls in a row.
    EXPECT_FALSE(dm.cdsPedidoMusical->Active());
    // Four calls were made but three rows are expected, as the rejection does not go into the
    // requests table. Filtering by company also checks that the module filled it in.
    EXPECT_EQ(
        servidor
            ->Escalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_MUSICAIS WHERE EMPRESA_ID = ?"), {servidor->Empresa})
            .toInt(),
        3);
    // A listener unknown to the company is refused and nothing is stored.
    EXPECT_THROW(dm.IncluirPedidoMusical(QStringLiteral("{NINGUEM}"), QStringLiteral("{M1}")), EError);
    // Counted without the company this time, so a row stored under another one would show up too.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_MUSICAIS")).toInt(), 3);

    // The song picker's first list, and the rejected songs of the music consult.
    TDmPedidoMusicalMaisPedidas mais;
    mais.Abrir(500);
    // Dois was asked for twice and Um once. Tres was just rejected and does not appear.
    EXPECT_EQ(linhas(*mais.cdsMaisPedidas, {QStringLiteral("NOME")}),
              (QStringList{QStringLiteral("Dois"), QStringLiteral("Um")}));
    TMusicaDM musica;
    // The rejection was stamped with the real time a moment ago, so the window is a minute on
    // either side of now and not the fixed date.
    const QDateTime agora = QDateTime::currentDateTime();
    musica.AbrirMusicasRejeitadas(TDateTime::fromDateTime(agora.addSecs(-60)),
                                  TDateTime::fromDateTime(agora.addSecs(60)));
    EXPECT_EQ(linhas(*musica.cdsMusicasRejeitadas, {QStringLiteral("NOME"), QStringLiteral("QTD")}),
              (QStringList{QStringLiteral("Tres|1")}));
}
