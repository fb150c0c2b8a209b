// The base data module over the in-process server: its data sets bound to the server link with
// the reconcile handlers, their controls switched together, and the refresher following the
// server's change events through the module.

#include "ServerRoadFixture.h"

#include "core/DataSetParams.h"
#include "core/RemoteDataSetProvider.h"
#include "core/ReconcileMessages.h"

#include "base/Exceptions.h"

namespace {

// Refreshes its settings rows its own way.
class TEmpresaPersonalizadaDM : public TEmpresaDM
{
public:
    bool RefreshPersonalizado(TQueryDataSet &dataSet) override
    {
        if (&dataSet != cdsParam)
            return false;
        ++personalizados;
        return true;
    }
    int personalizados = 0;
};

using CustomDM = ServerRoadFixture;

} // namespace

TEST_F(CustomDM, DataSetsReachTheServerLinkWithTheModulesHandlers)
{
    TEmpresaDM dm;
    for (TClientDataSet *ds : dm.DataSets()) {
        EXPECT_EQ(ds->Provider(), static_cast<IDataSetProvider *>(&core->Provider())) << ds->Name().toStdString();
        EXPECT_TRUE(ds->OnReconcileError) << ds->Name().toStdString();
        EXPECT_TRUE(ds->OnPostError) << ds->Name().toStdString();
        EXPECT_THROW(TReconcileHandlers::Ligar(*ds), EAssertionFailed);
    }
    EXPECT_EQ(dm.DataSets().size(), 3);
    EXPECT_EQ(dm.DataSet(), dm.cdsEmpresa);

    // A module given its own provider keeps it.
    TRemoteDataSetProvider other(message, [this] { return &channel; });
    TDmParamClient param(&other, nullptr);
    EXPECT_EQ(param.cdsParam.Provider(), static_cast<IDataSetProvider *>(&other));
    EXPECT_EQ(param.DataSet(), &param.cdsParam);
}

TEST_F(CustomDM, ControlsOfEveryDataSetAreSwitchedTogether)
{
    TEmpresaDM dm;
    dm.DisableControls();
    for (TClientDataSet *ds : dm.DataSets())
        EXPECT_TRUE(ds->ControlsDisabled());
    dm.EnableControls();
    for (TClientDataSet *ds : dm.DataSets())
        EXPECT_FALSE(ds->ControlsDisabled());

    bool destroy = true;
    dm.CompanyChanged(destroy);
    EXPECT_FALSE(destroy);
    EXPECT_EQ(dm.DefaultLookupItem(), nullptr);
}

TEST_F(CustomDM, ChangeEventsRefreshTheDataSetsThatFollowTheProvider)
{
    TEmpresaPersonalizadaDM dm;
    // The settings rows show the models too (say, a model chosen per weekday).
    dm.AddRefreshProvider(*dm.cdsParam, QStringLiteral("dspModelo"));
    openEmpresa(dm);
    refresher.RegisterModule(&dm);

    // Another client stores a model.
    TSqlQuery::exec(server->database(),
                    QStringLiteral("INSERT INTO MODELOS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, 'Manhã')"),
                    {Guid::create(), companyId});
    ASSERT_EQ(dm.cdsModelo->RecordCount(), 0);

    // The provider's name in another letter case.
    refresher.Refresh(QStringLiteral("DSPMODELO"));
    EXPECT_EQ(dm.cdsModelo->RecordCount(), 1);
    EXPECT_FALSE(dm.cdsModelo->ControlsDisabled());
    // The settings follow the models and are refreshed by the module itself.
    EXPECT_EQ(dm.personalizados, 1);

    // A data set with pending changes is left alone.
    addModelo(dm, QStringLiteral("Tarde"));
    refresher.Refresh(QStringLiteral("dspModelo"));
    EXPECT_EQ(dm.cdsModelo->ChangeCount(), 1);
    EXPECT_EQ(dm.cdsModelo->RecordCount(), 2);
    EXPECT_EQ(dm.personalizados, 2);

    refresher.UnregisterModule(&dm);
}
