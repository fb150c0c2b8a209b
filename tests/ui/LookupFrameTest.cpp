// The lookup frame over a register's feature module: the list comes from the module's
// repository class, "Pesquisar" assigns the chosen record or, when cancelled, drops a value the
// list no longer holds, and "Editar" follows the combo's value.
#include "ModalDriver.h"

#include "../core/Printers.h"

#include "../core/FrameworkTestTypes.h"

#include "core/Autorizacao.h"
#include "core/DataModuleManager.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/EntityModule.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// A register module whose selection screen is scripted: each test sets what would be chosen and no
// window opens. The list's repository (TAbertoDM) and the register's own data module (TCidadeDM)
// are different classes on purpose, so a test can tell which of them was used.
class TCidadeModule : public TEntityModule
{
    Q_OBJECT

public:
    TCidadeModule()
    {
        ID = QStringLiteral("{7A3C51E2-0B6D-4F1A-9E2C-5D8B7A6F4C31}");
        MenuCategory = QStringLiteral("&Cadastros");
        MenuCaption = QStringLiteral("Cidades");
        DataModuleClass = &TCidadeDM::staticMetaObject;
        RepositorioClass = &TAbertoDM::staticMetaObject;
    }
    // The record the selection screen "chooses": the consult's data set is put on it.
    QString Escolher;
    std::function<void()> AoAbrir; // what the inline form finds when it opens
    // The hook runs first, while the calling record is still as the frame left it. An empty
    // Escolher then stands for a cancelled screen. Otherwise the data set is left on the chosen
    // record, and an ID that is not found also returns false.
    bool Selecionar(TCustomDM *dm) override
    {
        if (AoAbrir)
            AoAbrir();
        if (Escolher.isEmpty())
            return false;
        dm->DataSet()->Open();
        return dm->DataSet()->Locate(QStringLiteral("ID"), TVariant(Escolher));
    }
};

class LookupFrame : public ::testing::Test
{
protected:
    // The module, data module and lookup registries are global, so they are emptied before this
    // fixture registers its own entries. The default provider is set first, for the data modules
    // made later to read from.
    void SetUp() override
    {
        PreencherTabelas(provider);
        TCustomDM::SetDefaultProvider(&provider);
        GetModuleManager().Clear();
        GetDataModuleManager().Clear();
        GetLookup().Clear();
        module = new TCidadeModule;
        GetModuleManager().RegisterModule(module);
        GetLookup().Registrar(TAbertoDM::staticMetaObject);
        registro.AddField(QStringLiteral("ID"), TFieldType::ftString, 38);
        registro.AddField(QStringLiteral("CIDADE_ID"), TFieldType::ftString, 38);
        registro.AddField(QStringLiteral("NOME"), TFieldType::ftString, 40);
        // The fields must be declared before the data set is created from them. One empty record
        // is then posted, so each test starts outside edit mode on a row whose CIDADE_ID is null.
        registro.CreateDataSet();
        registro.Append();
        registro.Post();
    }
    // The provider is a member of the fixture and dies with it. The registries are emptied and the
    // default provider is reset, so nothing global keeps pointing at it when the next test starts.
    void TearDown() override
    {
        GetLookup().Clear();
        GetModuleManager().Clear();
        GetDataModuleManager().Clear();
        TCustomDM::SetDefaultProvider(nullptr);
    }
    TField &cidade() { return registro.FieldByName(QStringLiteral("CIDADE_ID")); }

    TMemoryProvider provider;
    TCidadeModule *module = nullptr;
    TQueryDataSet registro;
};

} // namespace

TEST_F(LookupFrame, ListsTheRepositoryClassAndFollowsTheBoundField)
{
    TFrameLookupV2 frame;
    frame.SetDataBinding(&cidade());
    frame.SetEntityModuleClass(TCidadeModule::staticMetaObject);
    ASSERT_TRUE(frame.ListDataSet());
    // A data set's parent is the data module that holds it, so the parent's class shows where the
    // list came from.
    EXPECT_TRUE(qobject_cast<TAbertoDM *>(frame.ListDataSet()->parent())) << "the list is not the repository's";
    EXPECT_EQ(frame.Combo->TextosDaLista(), (QStringList{QStringLiteral("Curitiba"), QStringLiteral("Londrina")}));
    EXPECT_FALSE(frame.ActionEditar->isEnabled());

    registro.Edit();
    // Changes the field alone and makes no call on the frame. The combo's value, its text and the
    // state of "Editar" must follow through the binding; guidN(2) is the Londrina row.
    cidade().SetAsString(guidN(2));
    EXPECT_EQ(frame.Combo->Valor().toString(), guidN(2));
    EXPECT_EQ(frame.Combo->currentText(), QStringLiteral("Londrina"));
    EXPECT_TRUE(frame.ActionEditar->isEnabled());
}

TEST_F(LookupFrame, ANewRecordShowsItsOwnEmptyValueNotThePreviousRecords)
{
    TFrameLookupV2 frame;
    frame.SetDataBinding(&cidade());
    frame.SetEntityModuleClass(TCidadeModule::staticMetaObject);
    registro.Edit();
    cidade().SetAsString(guidN(2));
    registro.Post();
    ASSERT_EQ(frame.Combo->currentText(), QStringLiteral("Londrina"));

    // The new record's CIDADE_ID is null, so the combo has to let go of "Londrina". Cancel returns
    // to the posted record, and the name must come back with it.
    registro.Append();
    EXPECT_TRUE(frame.Combo->Valor().isNullOrUnassigned());
    EXPECT_NE(frame.Combo->currentText(), QStringLiteral("Londrina"));
    registro.Cancel();
    EXPECT_EQ(frame.Combo->currentText(), QStringLiteral("Londrina"));
}

TEST_F(LookupFrame, SearchAssignsTheChosenRecordOrDropsAValueNoLongerListed)
{
    TFrameLookupV2 frame;
    frame.SetDataBinding(&cidade());
    frame.SetEntityModuleClass(TCidadeModule::staticMetaObject);

    module->Escolher = guidN(1);
    frame.Pesquisar();
    // SetUp left the record posted, so it was the search that put it into edit mode before
    // assigning the ID.
    EXPECT_EQ(registro.State(), TDataSetState::dsEdit);
    EXPECT_EQ(cidade().AsString(), guidN(1));
    EXPECT_EQ(frame.Combo->currentText(), QStringLiteral("Curitiba"));

    // Cancelled: a listed value stays ...
    module->Escolher.clear();
    // Escolher is empty now, so Selecionar returns false. guidN(1) is in the list and stays; the
    // same cancelled search further down turns guidN(99), which has no row, into null.
    frame.Pesquisar();
    EXPECT_EQ(cidade().AsString(), guidN(1));
    // ... a value the list does not hold is cleared.
    cidade().SetAsString(guidN(99));
    frame.Pesquisar();
    EXPECT_TRUE(cidade().IsNull());
    EXPECT_TRUE(frame.Combo->Valor().isNullOrUnassigned());
}

TEST_F(LookupFrame, TextTypedButNotLeftIsInTheRecordBeforeTheInlineFormOpens)
{
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *nome = new QLineEdit(&janela);
    layout->addWidget(nome);
    auto *frame = new TFrameLookupV2(&janela);
    layout->addWidget(frame);
    TDataSource fonte;
    fonte.SetDataSet(&registro);
    new TEditBinding(nome, &fonte, QStringLiteral("NOME"));
    frame->SetDataBinding(&cidade());
    frame->SetEntityModuleClass(TCidadeModule::staticMetaObject);

    QTest::keyClicks(nome, QStringLiteral("Rua XV")); // the field is not left
    QString noRegistro;
    // Runs inside Selecionar, before anything is chosen, and so catches what the record holds at
    // the moment the form would open. Reading the field after Pesquisar() would not tell whether
    // the text arrived in time.
    module->AoAbrir = [&] { noRegistro = registro.FieldByName(QStringLiteral("NOME")).AsString(); };
    module->Escolher = guidN(2);
    frame->Pesquisar();
    EXPECT_EQ(noRegistro, QStringLiteral("Rua XV"));
    // Assigning the city refreshes the bound controls; the typed name must not be overwritten by
    // an older value from the record.
    EXPECT_EQ(nome->text(), QStringLiteral("Rua XV"));
    EXPECT_EQ(cidade().AsString(), guidN(2));
    registro.Post();
    EXPECT_EQ(registro.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Rua XV"));
    // The hook refers to a local variable of this test, so it is dropped before that variable goes
    // out of scope.
    module->AoAbrir = {};
}

TEST_F(LookupFrame, TakesTheFormsWidthAndFitsAUsualNameWhileItsListIsEmpty)
{
    // Emptied before the frame loads its list, so the width cannot come from the length of the
    // names in it.
    provider.tables.at(QStringLiteral("DSPCIDADE")).clear();
    QWidget janela;
    auto *form = new QFormLayout(&janela);
    auto *descricao = new QLineEdit(&janela);
    auto *frame = new TFrameLookupV2(&janela);
    form->addRow(QStringLiteral("Descrição:"), descricao);
    form->addRow(QStringLiteral("Origem:"), frame);
    frame->SetDataBinding(&cidade());
    frame->SetEntityModuleClass(TCidadeModule::staticMetaObject);
    janela.resize(480, 200);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->width(), descricao->width());
    // Measured with the combo's own font, so the check holds whatever font the platform supplies.
    // The sample name has 23 characters.
    EXPECT_GE(frame->Combo->width(),
              frame->Combo->fontMetrics().horizontalAdvance(QStringLiteral("Sertanejo Universitário")));
}

TEST_F(LookupFrame, InMemoryPickerAndOneRecordChosenAtOnce)
{
    // Only Curitiba in the list.
    TColumnStore &cidades = provider.tables.at(QStringLiteral("DSPCIDADE"));
    cidades.clear();
    TMemoryProvider::addRow(cidades, {guidN(1), QStringLiteral("Curitiba")});
    TFrameLookupV2 frame;
    // Both settings are made before the module class, because setting that class is what loads the
    // list and picks the single row. No field is bound here: the chosen ID goes to the frame's own
    // in-memory data set.
    frame.ConfigureInMemoryDataSource();
    frame.SelecionarAutomaticamenteQuandoApenasUm = true;
    frame.SetEntityModuleClass(TCidadeModule::staticMetaObject);
    EXPECT_EQ(frame.dxMemData().FieldByName(QStringLiteral("ID")).AsString(), guidN(1));
    EXPECT_EQ(frame.Combo->currentText(), QStringLiteral("Curitiba"));
}

TEST_F(LookupFrame, GenericConsultOfAModuleIsTheRegisterConsult)
{
    std::unique_ptr<TFormBase> form(module->GetFormInstance(nullptr, nullptr));
    auto *consulta = qobject_cast<TFormBaseConsultaCadastro *>(form.get());
    ASSERT_TRUE(consulta);
    // The object name ends in the module's ID without braces and hyphens, leaving 32 hexadecimal
    // digits, while GetDocumentID() returns the ID unchanged.
    EXPECT_TRUE(form->objectName().endsWith(QStringLiteral("7A3C51E20B6D4F1A9E2C5D8B7A6F4C31")));
    EXPECT_EQ(qobject_cast<IDocumentModule *>(form.get())->GetDocumentID(), module->ID);
    EXPECT_EQ(consulta->Module(), module);
    ASSERT_TRUE(consulta->DataModule());
    // The consult works on the module's DataModuleClass, not on the repository class that feeds
    // the lookup list.
    EXPECT_TRUE(qobject_cast<TCidadeDM *>(consulta->DataModule()));
    EXPECT_EQ(consulta->DataSet(), consulta->DataModule()->DataSet());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Cidades"));
}

namespace {

// A consult of its own that makes its data module of the entity's class.
class TCidadeConPropria : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    // Qt can create an object from its meta-object only through an invokable constructor, and
    // FormClass holds nothing but that meta-object.
    Q_INVOKABLE explicit TCidadeConPropria(QWidget *parent = nullptr) : TFormBaseConsultaCadastro(parent)
    {
        Proprio = new TCidadeDM(this);
        // Hands over the data set while the form is still being built. GetFormInstance must then
        // keep this data module; a second one would leave the form's own actions and its list on
        // different data sets.
        SetDataSet(Proprio->DataSet());
    }
    TCidadeDM *Proprio = nullptr;
};

} // namespace

TEST_F(LookupFrame, AConsultOfItsOwnKeepsTheDataModuleItMade)
{
    module->FormClass = &TCidadeConPropria::staticMetaObject;
    std::unique_ptr<TFormBase> form(module->GetFormInstance(nullptr, nullptr));
    auto *consulta = qobject_cast<TCidadeConPropria *>(form.get());
    ASSERT_TRUE(consulta);
    // Its own actions and the list work on one data set.
    EXPECT_EQ(consulta->DataModule(), consulta->Proprio);
    EXPECT_EQ(consulta->DataSet(), consulta->Proprio->DataSet());
    module->FormClass = nullptr;
}

#include "LookupFrameTest.moc"
