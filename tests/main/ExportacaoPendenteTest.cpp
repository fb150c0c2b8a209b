// The pending-export strip: the state of each day from its export and change times, the events
// that mark it stale (read tolerantly), the row rebuilt from the data, and the server's own
// schedule-change events reaching a client's strip.

#include "MainTestSupport.h"
#include "../core/MemoryProvider.h"

#include "ui/main/LogExportacaoPendenteData.h"
#include "ui/main/LogExportacaoPendenteFrame.h"

#include "core/AppRegistry.h"
#include "core/CustomDM.h"
#include "core/NevraClientConnection.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "rpc/RpcChannel.h"
#include "rpc/RpcServer.h"

#include "server/ScheduleEvents.h"
#include "server/ServerInstance.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

namespace {

// Checks the pending-export strip in parts and then as a whole: whether an event text concerns it,
// which state a day's log and times give, and how the frame draws the states as one row. These
// parts work with fixed dates, so the clock does not affect them. The last test uses the real date
// and follows events from an in-process server through a local connection to the frame. The
// default data provider and the registered server are shared by the process, so the test that
// installs one takes it out again.
const QDate Hoje(2026, 3, 10);
const QString Empresa = QStringLiteral("{A0000000-0000-0000-0000-000000000001}");

// One event text and whether it should mark the strip as out of date.
struct EventCase
{
    const char *name;
    QString texto;
    bool marca;
};

class ExportacaoEvento : public ::testing::TestWithParam<EventCase>
{};

// Builds the text with the same function the last test compares the server's events with, so the
// reader is checked against the real format and not a copy of it.
QString evento(const QString &empresa, const QString &provider, int dias)
{
    return TextoEventoProgramacao(empresa, provider, Hoje.addDays(dias));
}

} // namespace

// Three things must hold together: the company is the current one, the provider is a schedule, and
// the day lies from 0 to 6 days ahead.
TEST_P(ExportacaoEvento, MarksTheStripOnlyForThisCompanyAScheduleAndTheComingWeek)
{
    EXPECT_EQ(EventoAfetaExportacaoPendente(GetParam().texto, Empresa, Hoje), GetParam().marca);
}

// Days 0 and 6 are the edges of the window; -1 and 7 fall just outside. The row with blanks and
// junk changes the order of the keys and adds a word without a value and an unknown key. Its day
// is counted from 30 December 1899: 46091 for the fixed today, plus 3, gives 46094, which is three
// days ahead and so marks the strip.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportacaoEvento,
    ::testing::Values(
        EventCase{"Today", evento(Empresa, QStringLiteral("ProgMusical"), 0), true},
        EventCase{"SixDaysAhead", evento(Empresa, QStringLiteral("ProgComercial"), 6), true},
        EventCase{"SevenDaysAhead", evento(Empresa, QStringLiteral("ProgComercial"), 7), false},
        EventCase{"Yesterday", evento(Empresa, QStringLiteral("ProgExportacao"), -1), false},
        EventCase{"OtherCompany",
                  evento(QStringLiteral("{B0000000-0000-0000-0000-000000000002}"), QStringLiteral("ProgMusical"), 1),
                  false},
        EventCase{"OtherProvider", evento(Empresa, QStringLiteral("dspClientes"), 1), false},
        EventCase{"ProviderInAnyCase", evento(Empresa, QStringLiteral("progexportacao"), 2), true},
        EventCase{"BlanksJunkAndOrder",
                  QStringLiteral(" Data = %1 ,lixo, X=1,Provider= ProgMusical , Empresa=%2")
                      .arg(QDate(1899, 12, 30).daysTo(Hoje) + 3)
                      .arg(Empresa),
                  true},
        EventCase{"DayNotANumber", QStringLiteral("Empresa=%1,Provider=ProgMusical,Data=amanhã").arg(Empresa), false},
        EventCase{"PlainProviderName", QStringLiteral("dspLogExportacaoPendente"), false},
        EventCase{"Empty", QString(), false}),
    [](const ::testing::TestParamInfo<EventCase> &row) { return std::string(row.param.name); });

// The arguments are the log, the export time and the change time. An empty result means there is
// nothing to report.
TEST(ExportacaoSituacao, ErrorFirstThenNoExportThenStale)
{
    // The same day at a quarter and at three quarters, that is 06:00 and 18:00, so the time of day
    // has to count in the comparison.
    const TDateTime cedo(46000.25), tarde(46000.75);
    // The export is later than the change here, yet the error in the log decides.
    EXPECT_EQ(SituacaoExportacao(QStringLiteral("falha: erro ao gravar"), tarde, cedo), SituacaoExportacaoComErro);
    EXPECT_EQ(SituacaoExportacao(QString(), std::nullopt, cedo), SituacaoNenhumaExportacao);
    EXPECT_EQ(SituacaoExportacao(QString(), cedo, tarde), SituacaoExportacaoDesatualizada);
    EXPECT_EQ(SituacaoExportacao(QString(), tarde, cedo), QString());
    // Without a change time there is nothing the export could be older than.
    EXPECT_EQ(SituacaoExportacao(QString(), tarde, std::nullopt), QString());
}

// Feeds the frame from a provider in memory and reads the grid back cell by cell, first with the
// default palette and then with a dark one.
TEST(ExportacaoFrame, TheRowShowsEachDayFromTodayOnAndColoursByUrgency)
{
    PrepararParametros();
    TMemoryProvider provider;
    TFieldDefs defs;
    const auto campo = [&defs](const char *nome, TFieldType tipo) {
        TFieldDef d;
        d.name = QString::fromLatin1(nome);
        d.type = tipo;
        defs.append(d);
    };
    // The order of these fields is the order in which the rows below give their values.
    campo("DATA_PROGRAMACAO", TFieldType::ftTimeStamp);
    campo("ULTIMA_EXPORTACAO", TFieldType::ftTimeStamp);
    campo("LOG", TFieldType::ftMemo);
    campo("ULTIMA_MODIFICACAO", TFieldType::ftTimeStamp);
    TColumnStore &t = provider.table(QStringLiteral("dspLogExportacaoPendente"), defs);
    // Days are relative to the fixed today and the second argument is a fraction of a day: dia(-1,
    // 0.9) is yesterday at 21:36.
    const auto dia = [](int d, double hora = 0) {
        return TVariant(TDateTime(TDateTime::fromDate(Hoje.addDays(d)).value() + hora));
    };
    // Today was exported at 0.9 after a change at 0.5, so its cell stays empty. Day 1 has an error
    // in its log, day 2 no export, and day 3 an export at 0.1 before a change at 0.2. Day 9 lies
    // beyond the seven columns, and days 4 to 6 have no row at all.
    TMemoryProvider::addRow(t, {dia(0), dia(-1, 0.9), TVariant(QStringLiteral("ok")), dia(-1, 0.5)});
    TMemoryProvider::addRow(t, {dia(1), dia(0), TVariant(QStringLiteral("Erro na gravação")), dia(-1)});
    TMemoryProvider::addRow(t, {dia(2), TVariant::null(), TVariant::null(), dia(-1)});
    TMemoryProvider::addRow(t, {dia(3), dia(-1, 0.1), TVariant(QString()), dia(-1, 0.2)});
    TMemoryProvider::addRow(t, {dia(9), TVariant::null(), TVariant::null(), dia(-1)});
    // The provider is a local object behind a process-wide pointer, so the pointer is cleared at
    // the end of the test.
    TCustomDM::SetDefaultProvider(&provider);

    TFrameLogExportacaoPendenteFrame frame;
    // Has to be replaced before Atualizar(), which lays the columns out from this day.
    frame.Hoje = [] { return Hoje; };
    frame.Atualizar();
    QTableWidget *g = frame.Grid;
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("Exportação"));
    const QStringList esperado = {QString(),
                                  SituacaoExportacaoComErro,
                                  SituacaoNenhumaExportacao,
                                  SituacaoExportacaoDesatualizada,
                                  QString(),
                                  QString(),
                                  QString()};
    // Column 0 holds the caption, so day d is found in column d + 1.
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(g->item(0, d + 1)->text(), esperado[d]) << "day " << d;
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QLocale().toString(Hoje, QStringLiteral("ddd dd/MM/yyyy")));
    EXPECT_EQ(g->horizontalHeaderItem(7)->text(),
              QLocale().toString(Hoje.addDays(6), QStringLiteral("ddd dd/MM/yyyy")));
    // Column 2 is day 1, the error, in a lightened red; column 4 is day 3, the stale export, in a
    // lightened yellow.
    EXPECT_EQ(g->item(0, 2)->background().color().rgba(), ClarearCor(qRgb(255, 0, 0), 40));
    EXPECT_EQ(g->item(0, 4)->background().color().rgba(), ClarearCor(qRgb(255, 255, 0), 60));
    EXPECT_EQ(g->item(0, 1)->background().color(), frame.palette().color(QPalette::Button));

    // A dark skin chosen afterwards: the row follows it, and a warning cell's text reads on it.
    QPalette escura = frame.palette();
    escura.setColor(QPalette::Button, QColor(45, 45, 48));
    escura.setColor(QPalette::WindowText, QColor(220, 220, 220));
    // Atualizar() is not called again: the palette change alone must recolour the row.
    frame.setPalette(escura);
    EXPECT_EQ(g->item(0, 1)->background().color(), QColor(45, 45, 48));
    EXPECT_EQ(g->item(0, 0)->foreground().color(), QColor(220, 220, 220));
    // The skin's own text colour is nearly white and would vanish on pale yellow. Lightness runs
    // from 0 to 255, so a value under 128 means dark text.
    EXPECT_LT(g->item(0, 4)->foreground().color().lightness(), 128) << "light text on light yellow";
    TCustomDM::SetDefaultProvider(nullptr);
}

namespace {

// Listens beside the frame to the same events, so a test can tell an event the frame ignored from
// one that has not arrived yet.
struct TContadorEventos : IEvents
{
    QStringList recebidos;
    void RefreshDataTable(const QString &ProviderName, const QString &) override { recebidos << ProviderName; }
};

} // namespace

TEST(ExportacaoFrame, TheServersScheduleEventsReachTheStrip)
{
    PrepararParametros();
    GetParamManager().SetCompanyID(QString());
    QTemporaryDir dir;
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("orbenta.db")), QStringLiteral("adm1n"));
    // The local channel needs the server in the registry, so it is added before the login and
    // removed after the client has gone.
    TAppRegistry::Instance().Add(TRpcServer::staticMetaObject, &server->rpc());
    {
        // The inner scope destroys the frame and the connection while the server is still
        // registered.
        TNevraClientConnection conn;
        conn.SetChannel(ctLocal);
        conn.Login(QStringLiteral("admin"), QStringLiteral("adm1n"));
        TContadorEventos contador;
        conn.Channel().events().registerHandler(TEvents_Invoker::EventName, &contador);
        TFrameLogExportacaoPendenteFrame frame;
        const QDate hoje = QDate::currentDate();
        frame.EmpresaAtual = [] { return Empresa; };

        // The two events that must be ignored go first: one a day past the window, one for another
        // company.
        PublicarAlteracaoProgramacao(server->context(), Empresa, ProgComercial, hoje.addDays(7),
                                     QStringLiteral("outro"));
        PublicarAlteracaoProgramacao(server->context(), QStringLiteral("{B0000000-0000-0000-0000-000000000002}"),
                                     ProgMusical, hoje, QStringLiteral("outro"));
        // Once both have arrived, an unmarked frame means that it ignored them.
        ASSERT_TRUE(processarAte([&] { return contador.recebidos.size() == 2; }));
        EXPECT_FALSE(frame.PrecisaAtualizar());
        PublicarAlteracaoProgramacao(server->context(), Empresa, ProgExportacao, hoje.addDays(6),
                                     QStringLiteral("outro"));
        EXPECT_TRUE(processarAte([&] { return frame.PrecisaAtualizar(); }));
        // value(2) gives an empty string when there is no third event, so a missing one fails the
        // comparison without an index out of range.
        EXPECT_EQ(contador.recebidos.value(2), TextoEventoProgramacao(Empresa, ProgExportacao, hoje.addDays(6)));
        // The handler is a local object known to the channel by its address, so it is withdrawn
        // before it goes out of scope.
        conn.Channel().events().unregisterHandler(TEvents_Invoker::EventName, &contador);
        conn.LogOut();
    }
    TAppRegistry::Instance().Remove(&server->rpc());
}
