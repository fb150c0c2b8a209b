// The refresher on fake data modules: own changes at once, other clients' batched until the tick,
// provider names matched ignoring case or through RefreshProviders, a failing provider kept and
// reported once, the timer following the remote-requests messages.

#include "core/NotificationService.h"
#include "core/Refresher.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Drives a TRefresher with data sets that only count their refreshes, so each test can tell which
// providers were refreshed, when and how often. The fixture registers one module holding three
// sets, then announces a change with RefreshDataTable under one of two client ids. A change under
// the refresher's own id refreshes within the call on the main thread, while one under the other
// id stays pending until the test calls Tick. Errors go to a list through the error handler, so a
// test can count the reports.
struct FakeDataSet : IRefreshableDataSet
{
    QString name, provider;
    QStringList others;
    bool canRefresh = true;
    bool fail = false;
    int refreshes = 0;
    int disabled = 0; // DisableControls minus EnableControls

    FakeDataSet(QString n, QString p, QStringList o = {})
        : name(std::move(n)), provider(std::move(p)), others(std::move(o))
    {}
    QString Name() const override { return name; }
    QString ProviderName() const override { return provider; }
    QStringList RefreshProviders() const override { return others; }
    bool CanRefresh() const override { return canRefresh; }
    void DisableControls() override { ++disabled; }
    void EnableControls() override { --disabled; }
    void Refresh() override
    {
        // Counted before the throw, so a failed attempt counts too: two ticks over a failing set
        // give 2.
        ++refreshes;
        if (fail)
            throw EValidationError(QStringLiteral("Falha ao atualizar ") + name);
    }
};

struct FakeModule : IRefreshableModule
{
    std::vector<IRefreshableDataSet *> sets;
    QString ClassName() const override { return QStringLiteral("TFakeDM"); }
    std::vector<IRefreshableDataSet *> RefreshableDataSets() override { return sets; }
    bool RefreshPersonalizado(IRefreshableDataSet &) override { return false; }
};

const QString Own = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
const QString Other = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");

class RefresherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The refresher compares the id passed to RefreshDataTable with this one to choose between
        // refreshing now and batching.
        refresher.SetOwnClientId([] { return Own; });
        refresher.SetErrorHandler([this](const std::exception &e) { errors << QString::fromUtf8(e.what()); });
        // The module keeps plain pointers to the fixture's own members, and GoogleTest builds a
        // new fixture for each test, so counters and flags start afresh.
        module.sets = {&clientes, &contatos, &vendas};
        refresher.RegisterModule(&module);
    }

    TRefresher refresher;
    FakeModule module;
    FakeDataSet clientes{QStringLiteral("cdsClientes"), QStringLiteral("dspClientes")};
    // Has a provider of its own and also names dspClientes, so one change of dspClientes refreshes
    // both clientes and contatos, but not vendas.
    FakeDataSet contatos{QStringLiteral("cdsContatos"), QStringLiteral("dspContatos"), {QStringLiteral("dspClientes")}};
    FakeDataSet vendas{QStringLiteral("cdsVendas"), QStringLiteral("dspVendas")};
    QStringList errors;
};

} // namespace

TEST_F(RefresherTest, OtherClientsChangesAreBatchedUntilTheTick)
{
    EXPECT_EQ(refresher.TimerInterval(), 60000);
    for (int i = 0; i < 3; ++i)
        refresher.RefreshDataTable(QStringLiteral("dspClientes"), Other);
    // The same provider in another case must not become a second entry: five calls leave two
    // pending names, with the first spelling kept.
    refresher.RefreshDataTable(QStringLiteral("DSPCLIENTES"), Other);
    refresher.RefreshDataTable(QStringLiteral("dspVendas"), Other);
    EXPECT_EQ(clientes.refreshes, 0);
    EXPECT_EQ(refresher.PendingProviders(), (QStringList{"dspClientes", "dspVendas"}));

    refresher.Tick();
    EXPECT_EQ(clientes.refreshes, 1);
    EXPECT_EQ(contatos.refreshes, 1); // follows dspClientes through RefreshProviders
    EXPECT_EQ(vendas.refreshes, 1);
    EXPECT_TRUE(refresher.PendingProviders().isEmpty());
    EXPECT_TRUE(refresher.TimerActive());
    // Zero means that each DisableControls was matched by an EnableControls.
    EXPECT_EQ(clientes.disabled, 0);
}

TEST_F(RefresherTest, OwnChangesAreRefreshedAtOnceIgnoringCase)
{
    refresher.RefreshDataTable(QStringLiteral("DSPCLIENTES"), Own);
    EXPECT_EQ(clientes.refreshes, 1);
    EXPECT_EQ(contatos.refreshes, 1);
    EXPECT_EQ(vendas.refreshes, 0);
    EXPECT_TRUE(refresher.PendingProviders().isEmpty());
}

TEST_F(RefresherTest, EventsFromAnotherThreadAreHandledOnTheMainThread)
{
    std::thread worker([this] { refresher.RefreshDataTable(QStringLiteral("dspVendas"), Own); });
    worker.join();
    // The worker has been joined, so its call has returned, yet nothing is refreshed: the event
    // waits in the main thread's queue until processEvents delivers it.
    EXPECT_EQ(vendas.refreshes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(vendas.refreshes, 1);
}

TEST_F(RefresherTest, DataSetThatMayNotRefreshIsSkippedAndTheOthersRefreshed)
{
    clientes.canRefresh = false;
    refresher.RefreshDataTable(QStringLiteral("dspClientes"), Own);
    EXPECT_EQ(clientes.refreshes, 0);
    EXPECT_EQ(contatos.refreshes, 1);
}

TEST_F(RefresherTest, FailingProviderStaysPendingAndIsReportedOnlyOnce)
{
    clientes.fail = true;
    refresher.RefreshDataTable(QStringLiteral("dspClientes"), Other);
    refresher.RefreshDataTable(QStringLiteral("dspVendas"), Other);

    // The first tick fails on clientes, reports it and still refreshes vendas, which leaves the
    // pending list. The second tick tries clientes alone and fails without a new report, hence one
    // error and two attempts.
    refresher.Tick();
    refresher.Tick();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(clientes.refreshes, 2);
    EXPECT_EQ(vendas.refreshes, 1); // refreshed despite the other's failure, and only once
    EXPECT_EQ(refresher.PendingProviders(), QStringList{"dspClientes"});
    // The controls must be enabled again even when Refresh throws.
    EXPECT_EQ(clientes.disabled, 0);
    EXPECT_TRUE(refresher.TimerActive());

    // Once it works again, a later failure is news again.
    clientes.fail = false;
    // The successful tick removes the provider and also ends the silence about it, so the failure
    // below brings the error count to 2.
    refresher.Tick();
    EXPECT_TRUE(refresher.PendingProviders().isEmpty());
    clientes.fail = true;
    refresher.RefreshDataTable(QStringLiteral("dspClientes"), Other);
    refresher.Tick();
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(RefresherTest, TimerFollowsTheRemoteRequestsMessagesAndKeepsThePending)
{
    refresher.RefreshDataTable(QStringLiteral("dspVendas"), Other);
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasDesativadas);
    EXPECT_FALSE(refresher.TimerActive());
    EXPECT_EQ(refresher.PendingProviders(), QStringList{"dspVendas"});
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasAtivadas);
    EXPECT_TRUE(refresher.TimerActive());
    // Turning the timer back on does not refresh by itself; the entry still waits for a tick.
    EXPECT_EQ(refresher.PendingProviders(), QStringList{"dspVendas"});
}
