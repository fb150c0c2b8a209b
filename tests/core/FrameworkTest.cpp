// Registries of the screen framework: data-module classes, feature modules, shared lookups,
// the rights catalogue and data, and the edit view model's save points.
#include "FrameworkTestTypes.h"

#include "core/Abort.h"
#include "core/Autorizacao.h"
#include "core/BaseEditViewModel.h"
#include "core/DataModuleManager.h"
#include "core/Direitos.h"
#include "core/DireitosData.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/NotificationService.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class Framework : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreencherTabelas(provider);
        TCustomDM::SetDefaultProvider(&provider);
        TQueryDataSet::SetServices({});
        GetDataModuleManager().Clear();
        GetModuleManager().Clear();
        GetLookup().Clear();
    }
    void TearDown() override
    {
        GetLookup().Clear();
        GetDataModuleManager().Clear();
        GetModuleManager().Clear();
        GetAutorizacao().RemoverPermissoes();
        TCustomDM::SetDefaultProvider(nullptr);
    }
    TMemoryProvider provider;
};

QString mensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST_F(Framework, DescendantReplacesAncestorWhateverTheOrder)
{
    TDataModuleManager &m = GetDataModuleManager();
    m.RegistrarDataModule(TCidadeDM::staticMetaObject, QStringLiteral("E"), QStringLiteral("X"), QStringLiteral("R"));
    m.RegistrarDataModule(TCidadeDMLocal::staticMetaObject, QStringLiteral("E2"), {}, {});
    ASSERT_EQ(m.Items().size(), 1u);
    EXPECT_EQ(m.Items()[0].Classe, &TCidadeDMLocal::staticMetaObject);
    EXPECT_EQ(m.Items()[0].PermissaoEdicaoID, QStringLiteral("E")); // the first registration's ids stay

    m.RegistrarDataModule(TCidadeDM::staticMetaObject); // the ancestor after its descendant: nothing
    ASSERT_EQ(m.Items().size(), 1u);
    EXPECT_EQ(m.Items()[0].Classe, &TCidadeDMLocal::staticMetaObject);

    std::unique_ptr<TCustomDM> dm(m.InstanciarDataModule(TCidadeDM::staticMetaObject, nullptr));
    EXPECT_STREQ(dm->metaObject()->className(), "TCidadeDMLocal");
    EXPECT_EQ(dm->DataSet()->PermissaoEdicaoID, QStringLiteral("E"));
    EXPECT_EQ(dm->DataSet()->PermissaoExclusaoID, QStringLiteral("X"));
    EXPECT_EQ(dm->DataSet()->PermissaoRestauracaoID, QStringLiteral("R"));

    EXPECT_EQ(mensagemDe([&] { m.InstanciarDataModule(TContratoDM::staticMetaObject, nullptr); }),
              QStringLiteral("Classe de DataModule não registrada, TContratoDM"));
}

namespace {
TModule *modulo(const char *id, const char *caption, QList<TPermissionEntry> permissoes = {})
{
    auto *m = new TVisualModule;
    m->ID = QString::fromLatin1(id);
    m->MenuCategory = QStringLiteral("&Cadastros");
    m->MenuCaption = QString::fromUtf8(caption);
    m->Permissions = std::move(permissoes);
    return m;
}
} // namespace

TEST_F(Framework, ModuleRegistrationRefusesDuplicates)
{
    TModuleManager &mm = GetModuleManager();
    mm.RegisterModule(modulo("{A}", "Cidades", {{QStringLiteral("P1"), QStringLiteral("Editar")}}));
    EXPECT_EQ(mm.Modules(0).Category(), QStringLiteral("Cadastros"));
    EXPECT_EQ(mm.Modules(0).Caption(), QStringLiteral("Cidades"));

    EXPECT_EQ(mensagemDe([&] { mm.RegisterModule(modulo("{A}", "Outro")); }),
              QStringLiteral("Module ID already registered: {A}"));
    // Same identifier and caption: refused; same identifier with another caption: accepted.
    EXPECT_EQ(mensagemDe([&] {
                  mm.RegisterModule(modulo("{B}", "Bairros", {{QStringLiteral("P1"), QStringLiteral("Editar")}}));
              }),
              QStringLiteral("Permission already registered! Module: Bairros, ID: P1=Editar"));
    EXPECT_TRUE(mensagemDe([&] {
                    mm.RegisterModule(modulo("{C}", "Zonas", {{QStringLiteral("P1"), QStringLiteral("Excluir")}}));
                }).isEmpty());
    EXPECT_EQ(mm.ModuleCount(), 2);
    EXPECT_EQ(&mm.GetModule<TVisualModule>(), &mm.Modules(0));
    EXPECT_THROW(mm.GetModule(TCustomDM::staticMetaObject), EAssertionFailed);
}

TEST_F(Framework, ModuleWithoutRequiredPermissionIsLetThrough)
{
    TModule *m = modulo("{D}", "Livre");
    m->RequirePermission = false;
    GetModuleManager().RegisterModule(m);
    GetAutorizacao().SetVerificador([](const QString &, const QString &) { return false; });
    GetAutorizacao().SetFullAccess([] { return false; });
    EXPECT_TRUE(GetAutorizacao().HasPermission(QStringLiteral("{D}")));
    EXPECT_FALSE(GetAutorizacao().HasPermission(QStringLiteral("{E}")));
    EXPECT_EQ(mensagemDe([] { GetAutorizacao().CheckPermission(QStringLiteral("{E}"), {}); }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    GetAutorizacao().SetVerificador({});
    GetAutorizacao().SetFullAccess({});
}

TEST_F(Framework, CloneOnlyLookupMustBeCloned)
{
    TLookup &l = GetLookup();
    l.Registrar(TSomenteCloneDM::staticMetaObject);
    EXPECT_EQ(mensagemDe([&] { l.Obter(TSomenteCloneDM::staticMetaObject); }),
              QStringLiteral("Este GetLookup precisa ser clonado: TSomenteCloneDM"));
    QObject dono;
    auto *clone = l.Clonar<TSomenteCloneDM>(&dono);
    ASSERT_TRUE(clone->cdsCidade->Active());
    EXPECT_EQ(clone->cdsCidade->RecordCount(), 2);
    EXPECT_EQ(clone->parent(), &dono);
    EXPECT_EQ(mensagemDe([&] { l.Obter(TContratoDM::staticMetaObject); }),
              QStringLiteral("Classe de Lookup não registrada: TContratoDM "));
}

TEST_F(Framework, CloneSharesRecordsAndCopyHoldsItsOwn)
{
    TLookup &l = GetLookup();
    l.Registrar(TAbertoDM::staticMetaObject);
    auto *shared = l.Obter<TAbertoDM>();
    QObject dono;
    auto *clone = l.Clonar<TAbertoDM>(&dono);
    auto *copia = l.Copiar<TAbertoDM>(&dono);
    EXPECT_EQ(l.InstanciaCount(), 1);

    // A filter of the clone does not disturb the shared instance.
    clone->cdsCidade->SetFilter(QStringLiteral("NOME = 'Londrina'"));
    clone->cdsCidade->SetFiltered(true);
    EXPECT_EQ(clone->cdsCidade->RecordCount(), 1);
    EXPECT_EQ(shared->cdsCidade->RecordCount(), 2);

    shared->cdsCidade->Append();
    shared->cdsCidade->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Maringá"));
    shared->cdsCidade->Post();
    clone->cdsCidade->SetFiltered(false);
    EXPECT_EQ(clone->cdsCidade->RecordCount(), 3); // shares the records
    EXPECT_EQ(copia->cdsCidade->RecordCount(), 2); // kept its copy
    EXPECT_EQ(copia->cdsCidade->Provider(), &provider);
}

// On a worker a lookup is an instance of its own, opened there through the worker's provider: the
// shared instance, the main thread's, is neither made nor read.
TEST_F(Framework, LookupOnAWorkerIsItsOwnThroughItsProvider)
{
    TLookup &l = GetLookup();
    l.Registrar(TAbertoDM::staticMetaObject);
    TMemoryProvider proprio;
    PreencherTabelas(proprio);
    IDataSetProvider *visto = nullptr;
    IDataSetProvider *padraoNaThread = nullptr;
    int registros = -1;
    std::thread worker([&] {
        const TCustomDM::TProvedorDaThread daThread(&proprio);
        padraoNaThread = TCustomDM::DefaultProvider();
        std::unique_ptr<TAbertoDM> copia(l.Copiar<TAbertoDM>(nullptr));
        visto = copia->cdsCidade->Provider();
        registros = copia->cdsCidade->Active() ? copia->cdsCidade->RecordCount() : -1;
    });
    worker.join();
    EXPECT_EQ(padraoNaThread, &proprio);
    EXPECT_EQ(visto, &proprio);
    EXPECT_EQ(registros, 2);
    EXPECT_EQ(l.InstanciaCount(), 0);
    EXPECT_EQ(TCustomDM::DefaultProvider(), &provider); // the main thread's stays
}

TEST_F(Framework, CloneFollowsTheSharedListWhenItIsRefreshed)
{
    TLookup &l = GetLookup();
    l.Registrar(TAbertoDM::staticMetaObject);
    auto *shared = l.Obter<TAbertoDM>();
    QObject dono;
    auto *clone = l.Clonar<TAbertoDM>(&dono);
    clone->cdsCidade->SetFilter(QStringLiteral("NOME <> 'Curitiba'"));
    clone->cdsCidade->SetFiltered(true);
    ASSERT_TRUE(clone->cdsCidade->Locate(QStringLiteral("ID"), TVariant(guidN(2))));
    // A clone reopened on records of its own (its own query) is not the shared list's any more.
    auto *propria = l.Clonar<TAbertoDM>(&dono);
    propria->cdsCidade->Close();
    propria->cdsCidade->Open();
    const auto registrosProprios = propria->cdsCidade->Records().lock();

    // The form that names a city through the clone.
    TQueryDataSet endereco;
    endereco.AddField(QStringLiteral("ID"), TFieldType::ftString, 38);
    endereco.AddField(QStringLiteral("CIDADE_ID"), TFieldType::ftString, 38).SetDisplayLabel(QStringLiteral("Cidade"));
    endereco.AddField(QStringLiteral("CIDADE_NOME"), TFieldType::ftString, 40);
    endereco.SetPKField(QStringLiteral("ID"));
    endereco.OpenEmpty();
    endereco.AddLookup(endereco.FieldByName(QStringLiteral("CIDADE_ID")),
                       endereco.FieldByName(QStringLiteral("CIDADE_NOME")),
                       clone->cdsCidade->FieldByName(QStringLiteral("NOME")));

    // A city made inline ("..." > "Novo"), then the shared list refreshed by the lookup frame.
    TColumnStore &cidades = provider.tables.at(QStringLiteral("DSPCIDADE"));
    TMemoryProvider::addRow(cidades, {guidN(3), QStringLiteral("Maringá"), TVariant::null(), QStringLiteral("1"),
                                      std::int64_t(400000), TVariant::null(), TVariant::null(), TVariant::null(),
                                      TVariant::null(), QStringLiteral("0")});
    shared->cdsCidade->Refresh();
    EXPECT_EQ(shared->cdsCidade->RecordCount(), 3);
    EXPECT_EQ(clone->cdsCidade->RecordCount(), 2); // its own filter kept
    EXPECT_EQ(clone->cdsCidade->FieldByName(QStringLiteral("ID")).AsString(), guidN(2)); // and its record
    EXPECT_EQ(propria->cdsCidade->Records().lock(), registrosProprios);

    endereco.Append();
    endereco.FieldByName(QStringLiteral("ID")).SetAsString(guidN(20));
    endereco.FieldByName(QStringLiteral("CIDADE_ID")).SetAsString(guidN(3));
    EXPECT_EQ(endereco.FieldByName(QStringLiteral("CIDADE_NOME")).AsString(), QStringLiteral("Maringá"));
    EXPECT_NO_THROW(endereco.Post()); // was "Cidade inválido."

    // A second refresh is followed as well.
    shared->cdsCidade->Refresh();
    EXPECT_EQ(clone->cdsCidade->Records().lock(), shared->cdsCidade->Records().lock());
}

TEST_F(Framework, CloneOfAClosedSharedInstanceStaysClosed)
{
    GetLookup().Registrar(TCidadeDM::staticMetaObject); // opens nothing on OpenLookups
    QObject dono;
    auto *clone = GetLookup().Clonar<TCidadeDM>(&dono);
    EXPECT_FALSE(clone->cdsCidade->Active());
}

TEST_F(Framework, CompanyChangeDropsTheInstancesThatAskForIt)
{
    TLookup &l = GetLookup();
    l.Registrar(TAbertoDM::staticMetaObject);
    int removidos = 0;
    l.SetRefresher({[](TCustomDM *) {}, [&](TCustomDM *) { ++removidos; }});
    TCustomDM *antes = l.Obter(TAbertoDM::staticMetaObject);
    TAbertoDM::RemoverNaTroca = false;
    TNotificationService::Instance().SendMessage(MsgEmpresaAlterada);
    EXPECT_EQ(l.Obter(TAbertoDM::staticMetaObject), antes);
    TAbertoDM::RemoverNaTroca = true;
    TNotificationService::Instance().SendMessage(MsgEmpresaAlterada);
    EXPECT_EQ(l.InstanciaCount(), 0);
    EXPECT_EQ(removidos, 1);
    l.SetRefresher({});
}

TEST(Direitos, CatalogueInItsOrderWithoutNineAndTwentyOne)
{
    TDireito::Limpar();
    TDireito::Registrar();
    const TDireitosLista &l = TDireito::Lista();
    ASSERT_EQ(l.size(), 91u);
    EXPECT_EQ(l.front().Codigo, 1);
    EXPECT_EQ(l.front().Descricao, QStringLiteral("Acesso ao Orbenta Musical"));
    EXPECT_EQ(l[8].Codigo, 10);
    EXPECT_EQ(l[22].Codigo, 17); // listed by area, not by code
    EXPECT_EQ(l.back().Codigo, 90);
    EXPECT_EQ(l.back().Descricao, QStringLiteral("Jornalismo - Revisar Textos"));
    EXPECT_EQ(TDireito::Find(9), nullptr);
    EXPECT_EQ(TDireito::Find(21), nullptr);
    EXPECT_EQ(TDireito::Find(6)->Descricao, QStringLiteral("Acesso ao Orbenta Gravação"));
    TDireito::Limpar();
}

TEST_F(Framework, RightsOfTheUser)
{
    TDireitosDM dm;
    TFieldDefs defs;
    for (int i = 0; i < dm.cdsDireitosUsuario->FieldCount(); ++i)
        defs.append(dm.cdsDireitosUsuario->Fields(i).Def());
    TColumnStore &t = provider.table(QStringLiteral("dspDireitosUsuario"), defs);
    TMemoryProvider::addRow(t, {QStringLiteral("EMP-A"), std::int64_t(19), QStringLiteral("0")});
    dm.cdsDireitosUsuario->Open();
    EXPECT_FALSE(dm.AcessoTotal());
    EXPECT_TRUE(dm.DireitoExistente(QStringLiteral("EMP-A"), 19));
    EXPECT_FALSE(dm.DireitoExistente(QStringLiteral("EMP-B"), 19));
    EXPECT_TRUE(dm.DireitoExistente(QString(), 19)); // any company
    EXPECT_FALSE(dm.DireitoExistente(QString(), 20));
    EXPECT_TRUE(dm.EmpresaExistente(QStringLiteral("EMP-A")));
    EXPECT_FALSE(dm.EmpresaExistente(QStringLiteral("EMP-B")));

    dm.cdsDireitosUsuario->Close();
    TMemoryProvider::addRow(t, {QStringLiteral("EMP-C"), std::int64_t(1), QStringLiteral("1")});
    dm.cdsDireitosUsuario->Open();
    EXPECT_TRUE(dm.AcessoTotal());
    EXPECT_TRUE(dm.DireitoExistente(QStringLiteral("EMP-B"), 77)); // a code with no row at all
    EXPECT_TRUE(dm.EmpresaExistente(QStringLiteral("EMP-Z")));
}

TEST_F(Framework, RightsOfAGroupFollowTheCurrentGroup)
{
    TDireitosDM dm;
    auto defsDe = [](TQueryDataSet *ds) {
        TFieldDefs d;
        for (int i = 0; i < ds->FieldCount(); ++i)
            d.append(ds->Fields(i).Def());
        return d;
    };
    TMemoryProvider::addRow(provider.table(QStringLiteral("DSPGruposUsuario"), defsDe(dm.cdsGruposUsuario)),
                            {guidN(1), QStringLiteral("Comercial"), QStringLiteral("0")});
    TColumnStore &d = provider.table(QStringLiteral("dspDireitos"), defsDe(dm.cdsDireito));
    TMemoryProvider::addRow(d, {QStringLiteral("EMP-A"), guidN(1), std::int64_t(20)});
    TMemoryProvider::addRow(d, {QStringLiteral("EMP-A"), guidN(2), std::int64_t(22)});
    provider.paramColumns[QStringLiteral("DSPDIREITOS")][QStringLiteral("PCODGRUPO")] = QStringLiteral("CODIGO_GRUPO");
    dm.cdsGruposUsuario->Open();
    dm.AbrirConsultaDireitos();
    ASSERT_EQ(dm.cdsDireito->RecordCount(), 1);
    EXPECT_EQ(dm.cdsDireito->FieldByName(QStringLiteral("CODIGO_DIREITO")).AsInteger(), 20);
    EXPECT_FALSE(dm.cdsDireito->ControlsDisabled());

    dm.cdsGruposUsuario->Append();
    EXPECT_EQ(dm.cdsGruposUsuario->FieldByName(QStringLiteral("ACESSOTOTAL")).AsString(), QStringLiteral("0"));
}

// ---- edit view model ----------------------------------------------------------------------------

class EditViewModel : public Framework
{
protected:
    void SetUp() override
    {
        Framework::SetUp();
        dm = std::make_unique<TContratoDM>();
        dm->cdsContrato->Open();
        dm->cdsContrato->FetchDetails();
        vm.SetDataSet(dm->cdsContrato);
        vm.OnApplyUpdates = [this] { return dm->cdsContrato->ApplyUpdates(0) == 0; };
    }
    void addItem(const char *produto)
    {
        dm->cdsItens->Append();
        dm->cdsItens->FieldByName(QStringLiteral("PRODUTO")).SetAsString(QString::fromUtf8(produto));
        dm->cdsItens->Post();
    }
    QStringList itens()
    {
        QStringList r;
        for (dm->cdsItens->First(); !dm->cdsItens->Eof(); dm->cdsItens->Next())
            r << dm->cdsItens->FieldByName(QStringLiteral("PRODUTO")).AsString();
        return r;
    }
    std::unique_ptr<TContratoDM> dm;
    TBaseEditViewModel vm;
};

TEST_F(EditViewModel, CancellingANewMasterRemovesItAndItsDetails)
{
    vm.Inserir();
    dm->cdsContrato->FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("C-002"));
    dm->cdsContrato->Post();
    dm->cdsContrato->Edit();
    addItem("Vinheta");
    ASSERT_TRUE(vm.IsNovo());
    vm.Cancel();
    EXPECT_EQ(dm->cdsContrato->RecordCount(), 1);
    EXPECT_EQ(dm->cdsContrato->ChangeCount(), 0);
    EXPECT_EQ(dm->cdsItens->ChangeCount(), 0);
}

TEST_F(EditViewModel, CancelReturnsDetailsToTheStartOfTheEditKeepingEarlierSaves)
{
    vm.ApplyUpdates = false; // the master's form applies later, so saves stay pending
    vm.Editar();
    addItem("Salvo antes");
    vm.SaveChanges(); // GravarEContinuar: new save points
    vm.Editar();
    addItem("Descartado");
    dm->cdsContrato->FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("C-999"));
    vm.Cancel();
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("Spot 30s"), QStringLiteral("Salvo antes")}));
    EXPECT_EQ(dm->cdsContrato->FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("C-001"));
}

TEST_F(EditViewModel, DetailWithoutSavePointLosesAllItsPendingChanges)
{
    vm.Editar();
    dm->cdsItens->Close();
    dm->cdsContrato->FetchDetails(); // reopened after the save points: none stored for it
    addItem("Pendente");
    vm.Cancel();
    EXPECT_EQ(dm->cdsItens->ChangeCount(), 0);
    EXPECT_EQ(itens(), QStringList{QStringLiteral("Spot 30s")});
}

TEST_F(EditViewModel, SaveAppliesMasterAndDetailsInOneCall)
{
    vm.Editar();
    dm->cdsContrato->FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("C-001A"));
    addItem("Testemunhal");
    vm.SaveChanges();
    EXPECT_EQ(provider.applyCalls, 1);
    EXPECT_EQ(provider.lastAppliedProviders, (QStringList{QStringLiteral("dspContrato"), QStringLiteral("dspItens")}));
    EXPECT_EQ(dm->cdsContrato->ChangeCount(), 0);
    EXPECT_EQ(provider.tables.at(QStringLiteral("DSPITENS")).rowCount(), 2u);
}

TEST_F(EditViewModel, RefusedApplyKeepsTheUserValuesInEditState)
{
    provider.refuse = [](const QString &, const TDeltaChange &) { return QStringLiteral("Cadastro duplicado"); };
    vm.Editar();
    dm->cdsContrato->FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("C-007"));
    // The module's reconcile handler raises the user's message; the values stay in edit state.
    try {
        vm.SaveChanges();
        ADD_FAILURE() << "the refused save returned";
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("cdsContrato: Cadastro duplicado"));
    }
    EXPECT_EQ(dm->cdsContrato->State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm->cdsContrato->FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("C-007"));
}

TEST_F(EditViewModel, WithoutApplyUpdatesTheChangesStayPending)
{
    vm.ApplyUpdates = false;
    vm.Editar();
    dm->cdsContrato->FieldByName(QStringLiteral("NUMERO")).SetAsString(QStringLiteral("C-003"));
    vm.SaveChanges();
    EXPECT_EQ(provider.applyCalls, 0);
    EXPECT_EQ(dm->cdsContrato->State(), TDataSetState::dsBrowse);
    EXPECT_GT(dm->cdsContrato->ChangeCount(), 0);
}
