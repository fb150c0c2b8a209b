// Edit forms against an in-process orbenta-server: opening a record, the required-field refusal
// on its editor, saving master and details in one call, cancelling back to the stored values,
// read-only for a user without the edit right, the generated editors, and a screenshot of
// TFormAutoEdit.
#include "ModalDriver.h"
#include "ServidorDeTeste.h"

#include "../core/Printers.h"

#include "../core/FrameworkTestTypes.h"

#include "core/Autorizacao.h"
#include "core/DataModuleManager.h"
#include "core/DireitosData.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "ui/forms/AutoEdit.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/EntityModule.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

const QString CidadeModuleID = QStringLiteral("{422BD486-03CD-4F7E-867B-F719201C6314}");

// setText() alone does not emit textEdited or editingFinished, so both are emitted by hand, in the
// order in which typing and leaving the field would cause them.
void digitar(QLineEdit *edit, const QString &texto)
{
    edit->setText(texto);
    emit edit->textEdited(texto);
    emit edit->editingFinished();
}

// The tables and providers of the data modules of FrameworkTestTypes.h on the server: two
// cities, one contract with one item. Cities are written with right 93 only.
void PrepararCadastros(TServerInstance &s)
{
    TDatabase &db = s.database();
    TSqlQuery::exec(db, QStringLiteral("CREATE TABLE CIDADES (ID VARCHAR(38) NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                                       "CEP VARCHAR(8), CAPITAL CHAR(1), POPULACAO INTEGER, TAXA NUMERIC(18,4), "
                                       "FUNDACAO TIMESTAMP, ATUALIZADO TIMESTAMP, OBS TEXT, EXCLUIDO CHAR(1))"));
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO CIDADES (ID, NOME, CEP, CAPITAL, POPULACAO, TAXA, EXCLUIDO) "
                                   "VALUES (?, 'Curitiba', '80000000', '1', 1900000, 12.5, '0')"),
                    {guidN(1)});
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO CIDADES (ID, NOME, CAPITAL, POPULACAO, EXCLUIDO) "
                                   "VALUES (?, 'Londrina', '0', 580000, '0')"),
                    {guidN(2)});
    TSqlQuery::exec(db,
                    QStringLiteral("CREATE TABLE CONTRATOS (ID VARCHAR(38) NOT NULL PRIMARY KEY, NUMERO VARCHAR(20))"));
    TSqlQuery::exec(db,
                    QStringLiteral("CREATE TABLE ITENS (ID VARCHAR(38) NOT NULL PRIMARY KEY, CONTRATO_ID VARCHAR(38), "
                                   "PRODUTO VARCHAR(30))"));
    TSqlQuery::exec(db, QStringLiteral("INSERT INTO CONTRATOS VALUES (?, 'C-001')"), {guidN(10)});
    TSqlQuery::exec(db, QStringLiteral("INSERT INTO ITENS VALUES (?, ?, 'Spot 30s')"), {guidN(11), guidN(10)});

    // Builds a provider from the field definitions of a data set, so every field of the model must
    // exist as a column of the table. The field NOME, for example, is selected as T.NOME and
    // written to the column NOME.
    auto provider = [&](const char *name, const char *table, const TDataSet &modelo, TAccess escrita) {
        TProviderDef p;
        p.name = QString::fromLatin1(name);
        p.table = QString::fromLatin1(table);
        p.from = QStringLiteral("FROM ") + p.table + QStringLiteral(" T");
        // Sorting by the key gives the rows a fixed order. The prefix relies on the alias T set in
        // the FROM clause above.
        p.orderBy = QStringLiteral("T.ID");
        for (int i = 0; i < modelo.FieldCount(); ++i) {
            const TFieldDef d = modelo.Fields(i).Def();
            TProviderColumn c;
            c.field = d.name;
            c.sql = QStringLiteral("T.") + d.name;
            c.type = d.type;
            c.size = d.size;
            c.tableColumn = d.name;
            c.key = d.name == u"ID";
            // Date-like and memo columns are left out of the comparison; the other columns take
            // part, the key included.
            c.compare = !isDateLikeType(d.type) && d.type != TFieldType::ftMemo;
            p.columns.append(c);
        }
        // One access rule covers all three kinds of writing.
        p.insert = p.modify = p.remove = escrita;
        s.providerRegistry().add(std::move(p));
    };
    // These data modules serve only as models. They may end with this function, because the lambda
    // copies what it needs from their field definitions.
    TCidadeDM cidade;
    TContratoDM contrato;
    provider("dspCidade", "CIDADES", *cidade.cdsCidade, TAccess{TAccess::akRight, 93});
    provider("dspContrato", "CONTRATOS", *contrato.cdsContrato, TAccess{TAccess::akAnySession});
    provider("dspItens", "ITENS", *contrato.cdsItens, TAccess{TAccess::akAnySession});
}

// Prepares a server with a logged-in session and the client's shared state: default provider, data
// set services, both managers and one registered module for cities. TearDown() undoes the shared
// part, so that a test does not inherit providers, modules or rights from the one before it.
class EditForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        servidor.Entrar();
        TCustomDM::SetDefaultProvider(&servidor.Provider());
        TDataSetServices services;
        services.autorizacao = [] { return static_cast<IAutorizacao *>(&GetAutorizacao()); };
        TQueryDataSet::SetServices(services);
        // Both managers are shared by the whole program, so they are emptied here as well as in
        // TearDown(), and only the module registered below is present.
        GetDataModuleManager().Clear();
        GetModuleManager().Clear();
        auto *m = new TEntityModule;
        m->ID = CidadeModuleID;
        m->MenuCategory = QStringLiteral("&Cadastros");
        m->MenuCaption = QStringLiteral("Cidades");
        m->DataModuleClass = &TCidadeDM::staticMetaObject;
        // The same number as the write right of dspCidade, here as text: the form asks the client
        // for right 93 and the provider asks the server for it.
        m->SetEditPermissionID(QStringLiteral("93"));
        GetModuleManager().RegisterModule(m);
        module = m;
    }
    void TearDown() override
    {
        // Destroys objects waiting in deleteLater() now, while the data modules and the provider
        // they may still use exist. No event loop is sure to run between two tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test may have installed lambdas that capture its locals by reference; they must be
        // gone before anything asks for a right again.
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        GetAutorizacao().RemoverPermissoes();
        GetModuleManager().Clear();
        GetDataModuleManager().Clear();
        TQueryDataSet::SetServices({});
        // The default provider belongs to the server of this fixture, which is destroyed soon
        // after this.
        TCustomDM::SetDefaultProvider(nullptr);
    }
    QString nomeGravado(int n)
    {
        // Reads the table with a query of its own, so the answer is the stored name and not what a
        // client data set holds.
        return servidor.Escalar(QStringLiteral("SELECT NOME FROM CIDADES WHERE ID = ?"), {guidN(n)}).toString();
    }
    // Built before SetUp() runs and destroyed after TearDown(), so the provider handed out in
    // between stays valid.
    TServidorDeTeste servidor{PrepararCadastros};
    TEntityModule *module = nullptr;
};

} // namespace

TEST_F(EditForm, RefusesAnEmptyRequiredFieldOnItsEditorThenSaves)
{
    TErrosCapturados erros;
    bool ok = false;
    // Editar() blocks until the form closes, so the checks on the open form go into the second
    // callback, and ok has its result only after ComModal() returns.
    ComModal([&] { ok = module->Editar(guidN(1)); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormAutoEdit *>(w);
                 ASSERT_TRUE(form);
                 EXPECT_EQ(form->windowTitle(), QStringLiteral("Cidades"));
                 auto *nome = form->findChild<QLineEdit *>(QStringLiteral("EditNOME"));
                 EXPECT_EQ(nome->text(), QStringLiteral("Curitiba"));
                 digitar(nome, QString());
                 form->ButtonOk->click();
                 EXPECT_EQ(erros.mensagem, QStringLiteral("\"Nome\" é obrigatório."));
                 EXPECT_EQ(erros.controle, nome);
                 EXPECT_TRUE(form->isVisible());
                 // A refused save leaves the record in edit, so the corrected name below continues
                 // the same change.
                 EXPECT_EQ(form->DataSet()->State(), TDataSetState::dsEdit);
                 digitar(nome, QStringLiteral("Curitiba Nova"));
                 form->ButtonOk->click();
                 // Reached with the form open only if the second save failed; closing it lets the
                 // modal call return, so the test fails instead of hanging.
                 if (form->isVisible())
                     form->reject();
             });
    EXPECT_TRUE(ok);
    // Only the first click was refused.
    EXPECT_EQ(erros.count, 1);
    EXPECT_EQ(nomeGravado(1), QStringLiteral("Curitiba Nova"));
    // The refused click never reached the server; the single call belongs to the second one.
    EXPECT_EQ(servidor.ChamadasApply(), 1);
}

TEST_F(EditForm, CancellingAChangedRecordAsksBeforeDroppingIt)
{
    TErrosCapturados erros;
    int perguntas = 0;
    bool descartar = false;
    // Replaces the question to the user with the answer in descartar, which the test changes
    // midway. It captures locals by reference, so the previous question is restored at the end.
    const auto anterior = TFormBaseEdit::SetPerguntaDescartar([&](QWidget *) {
        ++perguntas;
        return descartar;
    });
    // Starts as true, so the check for false below proves that Editar() itself reported the
    // cancel.
    bool ok = true;
    ComModal([&] { ok = module->Editar(guidN(1)); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormAutoEdit *>(w);
                 ASSERT_TRUE(form);
                 auto *nome = form->findChild<QLineEdit *>(QStringLiteral("EditNOME"));
                 // Typed and not yet posted: Escape asks, "Continuar editando" keeps the form.
                 nome->setText(QStringLiteral("Curitiba Nova"));
                 // Unlike digitar(), this leaves out editingFinished, so the new text is still
                 // only in the editor when Escape arrives.
                 emit nome->textEdited(nome->text());
                 QTest::keyClick(form, Qt::Key_Escape);
                 EXPECT_EQ(perguntas, 1);
                 EXPECT_TRUE(form->isVisible());
                 EXPECT_EQ(nome->text(), QStringLiteral("Curitiba Nova"));
                 // Cancelar asks again; "Descartar" closes and drops the change.
                 descartar = true;
                 form->ButtonCancelar->click();
                 EXPECT_EQ(perguntas, 2);
                 // The qualified call runs the done() of TFormBase directly, past any override in
                 // the edit forms, so this way out cannot end in another question.
                 if (form->isVisible())
                     form->TFormBase::done(mrCancel);
             });
    EXPECT_FALSE(ok);
    EXPECT_EQ(nomeGravado(1), QStringLiteral("Curitiba"));
    // An untouched form closes without a question.
    ComModal([&] { ok = module->Editar(guidN(1)); }, [&](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(perguntas, 2);
    TFormBaseEdit::SetPerguntaDescartar(anterior);
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
}

TEST_F(EditForm, SavesMasterAndDetailsInOneCall)
{
    TContratoDM dm;
    // No line here opens cdsItens, yet the detail grid must show the one stored item once the form
    // has the data module.
    dm.cdsContrato->Open();
    auto *form = new TFormAutoEdit(nullptr, QStringLiteral("Contratos"));
    form->SetDataModule(&dm);
    ASSERT_EQ(form->GridsDetalhe().size(), 1);
    EXPECT_EQ(form->GridsDetalhe()[0]->model()->rowCount(), 1);
    bool ok = false;
    ComModal([&] { ok = form->Editar(true); },
             [&](QWidget *w) {
                 auto *f = static_cast<TFormAutoEdit *>(w);
                 digitar(f->findChild<QLineEdit *>(QStringLiteral("EditNUMERO")), QStringLiteral("C-001B"));
                 // The contract of the new item is not filled in here. The count by CONTRATO_ID
                 // below finds the row only if it was linked to its master automatically.
                 dm.cdsItens->Append();
                 dm.cdsItens->FieldByName(QStringLiteral("PRODUTO")).SetAsString(QStringLiteral("Vinheta"));
                 dm.cdsItens->Post();
                 f->ButtonOk->click();
                 if (f->isVisible())
                     f->reject();
             });
    EXPECT_TRUE(ok);
    // The changed contract and the new item travel together; saving each data set by itself would
    // count 2.
    EXPECT_EQ(servidor.ChamadasApply(), 1);
    EXPECT_EQ(servidor.Escalar(QStringLiteral("SELECT NUMERO FROM CONTRATOS WHERE ID = ?"), {guidN(10)}).toString(),
              QStringLiteral("C-001B"));
    EXPECT_EQ(servidor
                  .Escalar(QStringLiteral("SELECT COUNT(*) FROM ITENS WHERE CONTRATO_ID = ? AND PRODUTO = 'Vinheta'"),
                           {guidN(10)})
                  .toInt(),
              1);
    // The seeded "Spot 30s" plus "Vinheta" make 2, so the old item was neither lost nor sent again
    // as a new one.
    EXPECT_EQ(servidor.Escalar(QStringLiteral("SELECT COUNT(*) FROM ITENS")).toInt(), 2);
    // After a successful save no change is left waiting in the master.
    EXPECT_EQ(dm.cdsContrato->ChangeCount(), 0);
}

TEST_F(EditForm, CancelGoesBackToTheStoredValues)
{
    // The test owns this data module, not the form, so its data set can still be examined after
    // the form has closed.
    std::unique_ptr<TCustomDM> dm(GetDataModuleManager().InstanciarDataModule(TCidadeDM::staticMetaObject, nullptr));
    TQueryDataSet *ds = dm->DataSet();
    ds->Open();
    bool ok = true;
    ComModal([&] { ok = module->Editar(dm.get(), true); },
             [&](QWidget *w) {
                 auto *form = static_cast<TFormAutoEdit *>(w);
                 digitar(form->findChild<QLineEdit *>(QStringLiteral("EditNOME")), QStringLiteral("Outro nome"));
                 form->findChild<QCheckBox *>(QStringLiteral("EditCAPITAL"))->click();
                 // The click reaches the field at once, from "1" to "0", without waiting for OK.
                 // Cancelling therefore has a real change to take back.
                 EXPECT_EQ(ds->FieldByName(QStringLiteral("CAPITAL")).AsString(), QStringLiteral("0"));
                 form->ButtonCancelar->click();
             });
    EXPECT_FALSE(ok);
    // Cancel has to end the edit state as well as restore the values.
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Curitiba"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CAPITAL")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(servidor.ChamadasApply(), 0);
    EXPECT_EQ(nomeGravado(1), QStringLiteral("Curitiba"));
}

TEST_F(EditForm, OpensReadOnlyWithoutTheEditRight)
{
    // Maria may open the commercial module but not change cities (right 93); her rights come
    // from the server as the login sequence reads them.
    servidor.CriarUsuario(QStringLiteral("maria"), QStringLiteral("s3nha-maria"), {2});
    // A second login after the one in SetUp(); the refusal by the server at the end is tested as
    // this user.
    servidor.Entrar(QStringLiteral("maria"), QStringLiteral("s3nha-maria"));
    TDireitosDM &direitos = GetDireitosDM();
    direitos.cdsDireitosUsuario->SetProvider(&servidor.Provider());
    // Reads the rights again, in case the shared data set still holds those of another user.
    direitos.cdsDireitosUsuario->ReOpen();
    GetAutorizacao().SetFullAccess([&] { return direitos.AcessoTotal(); });
    // The two arguments change places, and the right arrives as text: "93" becomes 93. An id that
    // is not a number would be looked up as 0.
    GetAutorizacao().SetVerificador(
        [&](const QString &id, const QString &empresa) { return direitos.DireitoExistente(empresa, id.toInt()); });
    bool ok = false;
    ComModal([&] { ok = module->Editar(guidN(1)); },
             [&](QWidget *w) {
                 auto *form = static_cast<TFormAutoEdit *>(w);
                 EXPECT_EQ(form->windowTitle(), QStringLiteral("Cidades - Somente Leitura"));
                 auto *nome = form->findChild<QLineEdit *>(QStringLiteral("EditNOME"));
                 EXPECT_EQ(nome->text(), QStringLiteral("Curitiba"));
                 EXPECT_TRUE(nome->isReadOnly());
                 EXPECT_TRUE(form->findChild<QDoubleSpinBox *>(QStringLiteral("EditTAXA"))->isReadOnly());
                 EXPECT_FALSE(form->ButtonExcluir->isVisible());
                 // Opening for reading must not put the record into edit.
                 EXPECT_EQ(form->DataSet()->State(), TDataSetState::dsBrowse);
                 // With nothing in edit, OK simply closes the form: ok becomes true and no apply
                 // call is made.
                 form->ButtonOk->click();
             });
    // GetDireitosDM() returns a shared object, so its data set is closed and detached before the
    // server of this test goes away.
    direitos.cdsDireitosUsuario->Close();
    direitos.cdsDireitosUsuario->SetProvider(nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(servidor.ChamadasApply(), 0);

    // The server refuses the same change on its own, whatever the client lets through.
    GetAutorizacao().SetVerificador({});
    // This data module is used directly, with no form or entity module in between, so only the
    // server is left to refuse the change.
    TCidadeDM dm;
    dm.cdsCidade->Open();
    dm.cdsCidade->Edit();
    dm.cdsCidade->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Curitiba Nova"));
    dm.cdsCidade->Post();
    int erros = 0;
    // The refusal may arrive as an error count or as an exception; both end as a positive number
    // in erros.
    try {
        erros = dm.cdsCidade->ApplyUpdates(0);
    } catch (const EError &) {
        erros = 1;
    }
    EXPECT_GT(erros, 0);
    EXPECT_EQ(nomeGravado(1), QStringLiteral("Curitiba"));
}

TEST_F(EditForm, GeneratedEditorsFollowTheFieldTypes)
{
    TCidadeDM dm;
    dm.cdsCidade->Open();
    // Declared after dm and so destroyed before it, while the data set behind the editors still
    // exists. The form is never shown: setting the data module is enough to create its editors.
    TFormAutoEdit form(nullptr, false);
    form.SetDataModule(&dm);
    EXPECT_EQ(form.Editor(QStringLiteral("ID")), nullptr); // hidden field
    auto *capital = qobject_cast<QCheckBox *>(form.Editor(QStringLiteral("CAPITAL")));
    ASSERT_TRUE(capital);
    EXPECT_TRUE(capital->isChecked());
    EXPECT_TRUE(capital->text().isEmpty());
    auto *fundacao = qobject_cast<QDateEdit *>(form.Editor(QStringLiteral("FUNDACAO")));
    ASSERT_TRUE(fundacao); // tag 15: date only
    EXPECT_EQ(fundacao->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    auto *atualizado = qobject_cast<QDateTimeEdit *>(form.Editor(QStringLiteral("ATUALIZADO")));
    ASSERT_TRUE(atualizado);
    // QDateEdit derives from QDateTimeEdit, so the cast above would also accept a date-only
    // editor; this check rules that out.
    EXPECT_FALSE(qobject_cast<QDateEdit *>(atualizado));
    EXPECT_TRUE(qobject_cast<QPlainTextEdit *>(form.Editor(QStringLiteral("OBS"))));
    auto *taxa = qobject_cast<QDoubleSpinBox *>(form.Editor(QStringLiteral("TAXA")));
    ASSERT_TRUE(taxa);
    EXPECT_DOUBLE_EQ(taxa->value(), 12.5);

    // One Edit() covers all the changes that follow, and none is posted, so the single Cancel() at
    // the end takes them all back.
    dm.cdsCidade->Edit();
    capital->click();
    EXPECT_EQ(dm.cdsCidade->FieldByName(QStringLiteral("CAPITAL")).AsString(), QStringLiteral("0"));
    // The postal code keeps only its digits; an emptied date is Null.
    auto *cep = qobject_cast<QLineEdit *>(form.Editor(QStringLiteral("CEP")));
    digitar(cep, QStringLiteral("01310100"));
    // The hyphen belongs to the display only: 01310-100 is shown, while the field gets the 8
    // digits that fit its column.
    EXPECT_EQ(cep->displayText(), QStringLiteral("01310-100"));
    EXPECT_EQ(dm.cdsCidade->FieldByName(QStringLiteral("CEP")).AsString(), QStringLiteral("01310100"));
    fundacao->setDate(QDate(1693, 3, 29));
    // setDate() does not emit editingFinished, so the signal is sent by hand, as if the user had
    // left the editor.
    emit fundacao->editingFinished();
    EXPECT_EQ(dm.cdsCidade->FieldByName(QStringLiteral("FUNDACAO")).AsDateTime().date(), QDate(1693, 3, 29));
    // A date editor always holds some date, so one agreed value, DataNula(), stands for empty and
    // is written to the field as Null.
    fundacao->setDateTime(TDateBinding::DataNula());
    emit fundacao->editingFinished();
    EXPECT_TRUE(dm.cdsCidade->FieldByName(QStringLiteral("FUNDACAO")).IsNull());
    taxa->setValue(7.35);
    emit taxa->editingFinished();
    // Compared as currency parsed from text, so the field must hold exactly 7.35 and not the
    // nearest double.
    EXPECT_EQ(dm.cdsCidade->FieldByName(QStringLiteral("TAXA")).AsCurrency(), TCurrency::parse(QStringLiteral("7.35")));
    dm.cdsCidade->Cancel();
    EXPECT_TRUE(capital->isChecked()); // the editors follow the data set back
    EXPECT_TRUE(cep->displayText().startsWith(QStringLiteral("80000")));
}

TEST_F(EditForm, RequiredCheckSkipsDisabledEditorsAndCheckBoxes)
{
    TCidadeDM dm;
    // Makes the check box field required too. A check box always shows a state, so the check must
    // not report it as empty.
    dm.cdsCidade->FieldByName(QStringLiteral("CAPITAL")).SetRequired(true);
    dm.cdsCidade->Open();
    // The new record has no name, so NOME would fail the check if its editor were enabled.
    dm.cdsCidade->Append();
    TFormAutoEdit form(nullptr, false);
    form.SetDataModule(&dm);
    form.Editor(QStringLiteral("NOME"))->setEnabled(false);
    EXPECT_NO_THROW(form.ValidarCamposObrigatorios(&form));
    form.Editor(QStringLiteral("NOME"))->setEnabled(true);
    // Enabling the NOME editor is the only change since the call that passed, so the exception
    // must come from that field.
    EXPECT_THROW(form.ValidarCamposObrigatorios(&form), EValidationError);
    dm.cdsCidade->Cancel();
}

TEST_F(EditForm, DeleteRunsTheSaveSequenceFirst)
{
    TErrosCapturados erros;
    std::unique_ptr<TCustomDM> dm(GetDataModuleManager().InstanciarDataModule(TCidadeDM::staticMetaObject, nullptr));
    dm->DataSet()->Open();
    bool ok = true;
    ComModal([&] { ok = module->Editar(dm.get(), true); },
             [&](QWidget *w) {
                 auto *form = static_cast<TFormAutoEdit *>(w);
                 EXPECT_TRUE(form->ButtonExcluir->isVisible());
                 EXPECT_FALSE(form->LayoutGroupRestaurar->isVisible());
                 digitar(form->findChild<QLineEdit *>(QStringLiteral("EditNOME")), QString());
                 // Arranged before the click, because the click blocks inside the confirmation box
                 // until this callback answers Yes.
                 QuandoModal([](QWidget *box) { static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click(); },
                             form);
                 form->ButtonExcluir->click();
                 // Although the deletion was confirmed, the save that comes first stops at the
                 // empty name, so the record is not marked as deleted and EXCLUIDO stays "0".
                 EXPECT_EQ(erros.mensagem, QStringLiteral("\"Nome\" é obrigatório."));
                 EXPECT_EQ(dm->DataSet()->FieldByName(QStringLiteral("EXCLUIDO")).AsString(), QStringLiteral("0"));
                 form->ButtonCancelar->click();
             });
    EXPECT_FALSE(ok);
    EXPECT_EQ(servidor.ChamadasApply(), 0);
}

TEST_F(EditForm, ScreenshotOfTheGeneratedForm)
{
    TCidadeDM dm;
    dm.cdsCidade->Open();
    TFormAutoEdit form(nullptr, QStringLiteral("Cidades"));
    // The form lives on the stack, so it must not delete itself when it closes.
    form.SetDestruirAoFechar(false);
    form.SetDataModule(&dm);
    // The form is shown without Editar(), so the editing is started by hand.
    form.IniciarEdicao();
    form.show();
    // Lets the layout and the first painting finish before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = form.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 275);
    EXPECT_GT(image.height(), 200);
    const QString pasta = QStringLiteral(ORBENTA_BUILD_DIR "/screenshots");
    QDir().mkpath(pasta);
    EXPECT_TRUE(image.save(pasta + QStringLiteral("/TFormAutoEdit.png")));
    // Nothing was typed, so the form closes without asking whether to drop changes.
    form.reject();
}

// Works on a data set in memory, with no server or form, and calls UpdateRecord() by hand where a
// form would have the editors write their values.
TEST(TimeEditor, AnEmptyTimeStaysNullAndMidnightIsATime)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("HORA"), TFieldType::ftTime);
    ds.CreateDataSet();
    // Leaves one posted record whose HORA is Null, the starting point for the steps below.
    ds.Append();
    ds.Post();
    TDataSource source;
    source.SetDataSet(&ds);
    QTimeEdit edit;
    auto *binding = new TTimeBinding(&edit, &source, QStringLiteral("HORA"));
    TField &hora = ds.FieldByName(QStringLiteral("HORA"));

    // Posting an untouched empty editor keeps Null (it used to store 00:00:00).
    EXPECT_TRUE(binding->TextoVazio());
    ds.Edit();
    // Asks the binding to write while the editor is untouched; it must leave the Null alone,
    // although a QTimeEdit always holds some time.
    source.UpdateRecord();
    ds.Post();
    EXPECT_TRUE(hora.IsNull());

    // A typed time is stored; midnight is a time, not an empty editor.
    edit.setTime(QTime(0, 0, 1));
    // Setting a time that the editor already holds signals no change, so it goes to 00:00:01
    // first, which makes midnight count as an entry.
    edit.setTime(QTime(0, 0));
    // No Edit() comes before this step, unlike the one above: the change in the editor has to put
    // the data set into edit by itself.
    source.UpdateRecord();
    ds.Post();
    ASSERT_FALSE(hora.IsNull());
    EXPECT_EQ(hora.Value().toDateTime().time(), QTime(0, 0));
    EXPECT_FALSE(binding->TextoVazio());
    EXPECT_EQ(edit.text(), QStringLiteral("00:00:00"));

    // Delete empties it again.
    QTest::keyClick(&edit, Qt::Key_Delete);
    source.UpdateRecord();
    // Ends the edit state by posting the pending change, so HORA is read from the stored record.
    ds.CheckBrowseMode();
    EXPECT_TRUE(hora.IsNull());
    EXPECT_TRUE(binding->TextoVazio());
}
