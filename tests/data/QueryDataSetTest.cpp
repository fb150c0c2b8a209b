// TQueryDataSet over an in-memory provider: requests, keys, master/detail, soft delete,
// validation, lookups, client filters, views and applying several data sets in one call.

#include "TestSupport.h"

#include "data/SQLUtils.h"

#include "base/Guid.h"

#include <gtest/gtest.h>

namespace {

TColumnStore table(const TFieldDefs &defs)
{
    return TColumnStore(defs);
}

// Size is left at 0 for types without a length, such as the ftInteger and ftMemo fields added
// elsewhere in these tests.
TFieldDef def(const char *name, TFieldType type, int size = 0)
{
    TFieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

// Joins three data sets to one fake provider. master and detail are linked by AddDetail, while
// clientes stands apart and serves as a plain set or as a lookup source. Nothing is opened here,
// so each test chooses between Open, which asks the provider, and OpenEmpty, which does not.
class QueryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables must be in the provider before setup runs, because setup copies the field
        // definitions from them.
        provider.tables[u"dspContrato"_qs] =
            table({def("CONTRATO_ID", TFieldType::ftFixedChar, 38), def("NUMERO", TFieldType::ftString, 10),
                   def("CLIENTE_ID", TFieldType::ftFixedChar, 38), def("CLIENTE_NOME", TFieldType::ftString, 40),
                   def("EXCLUIDO", TFieldType::ftFixedChar, 1)});
        // CONTRATO_ID has the same name as the master's key. That column ties a product to its
        // contract, both when rows are created and in the conditions used to fetch them.
        provider.tables[u"dspProduto"_qs] =
            table({def("PRODUTO_ID", TFieldType::ftFixedChar, 38), def("CONTRATO_ID", TFieldType::ftFixedChar, 38),
                   def("DESCRICAO", TFieldType::ftString, 40)});
        provider.tables[u"dspCliente"_qs] = sampleStore();

        setup(master, u"cdsContrato"_qs, u"dspContrato"_qs);
        master.SetPKField(u"CONTRATO_ID"_qs);
        setup(detail, u"cdsProduto"_qs, u"dspProduto"_qs);
        detail.SetPKField(u"PRODUTO_ID"_qs);
        master.AddDetail(detail);
        setup(clientes, u"cdsCliente"_qs, u"dspCliente"_qs);
        clientes.SetPKField(u"ID"_qs);
    }
    void setup(TQueryDataSet &ds, const QString &name, const QString &provName)
    {
        ds.setObjectName(name);
        ds.SetProvider(&provider);
        ds.SetProviderName(provName);
        // Fields are declared before any data set is opened, so SetPKField, SetRequired and
        // similar calls can name them while the set is still closed.
        for (const TFieldDef &d : provider.tables[provName].fieldDefs())
            ds.AddField(d);
    }
    // Leaves the posted contract as the master's current record, so a following newProduto
    // attaches to it.
    void newContrato(const QString &numero)
    {
        master.Append();
        master.FieldByName(u"NUMERO"_qs).SetAsString(numero);
        master.FieldByName(u"EXCLUIDO"_qs).SetAsString(u"0"_qs);
        master.Post();
    }
    // Only the description is set. PRODUTO_ID and CONTRATO_ID are filled in by the data set, the
    // latter from the master's current record, so the master must already stand on the right
    // contract.
    void newProduto(const QString &descricao)
    {
        detail.Append();
        detail.FieldByName(u"DESCRICAO"_qs).SetAsString(descricao);
        detail.Post();
    }
    // Reads by row index instead of walking with First and Next, so the detail's cursor stays
    // where it is. Only rows that pass the current filter are counted and returned.
    QStringList produtos()
    {
        QStringList out;
        for (int r = 0; r < detail.RecordCount(); ++r)
            out.append(detail.ValueAt(r, detail.FieldByName(u"DESCRICAO"_qs)).toString());
        return out;
    }

    // Declared before the data sets, which are given its address: members are destroyed in reverse
    // order, so the provider outlives them.
    TFakeProvider provider;
    TQueryDataSet master, detail, clientes;
};

} // namespace

TEST_F(QueryFixture, RequestsCarryTheWhereTextAndTheParameters)
{
    clientes.Params().CreateParam(TFieldType::ftFixedChar, u"PEMPRESA"_qs).SetValue(TVariant(fixedGuid(1)));
    clientes.Open();
    // With no condition the where text stays empty even though a parameter exists, as the two
    // travel separately.
    EXPECT_EQ(provider.lastOwnerData, QString());
    clientes.Close();
    clientes.AddCondition(u"NOME"_qs, qcContaining, TVariant(u"ana"_qs));
    clientes.Open();
    // Field names are wrapped in # marks and the value is put into the text: qcContaining with
    // 'ana' becomes LIKE '%ana%'.
    EXPECT_EQ(provider.lastOwnerData, QStringLiteral("(#NOME# LIKE '%ana%')"));
    EXPECT_EQ(provider.lastParams.FindParam(u"PEMPRESA"_qs)->AsString(), fixedGuid(1));
    EXPECT_EQ(clientes.RecordCount(), 4); // the fake ignores conditions
    clientes.Close();
    clientes.StartGroupConditions();
    // A group that was started but not ended makes Open fail before a request is built from half a
    // condition.
    EXPECT_THROW(clientes.Open(), EAssertionFailed);
    // Drops the open group as well. Otherwise the next Open would fail on the group again and not
    // reach the date check.
    clientes.ClearConditions();
    clientes.Params().ParamByName(u"PEMPRESA"_qs).SetValue(TVariant(TDateTime(-60000.0)));
    // Parameter values are checked as part of Open: the date value -60000.0 is out of bounds and
    // raises its own exception type.
    clientes.Params().CreateParam(TFieldType::ftDate, u"PDATA"_qs).SetValue(TVariant(TDateTime(-60000.0)));
    EXPECT_THROW(clientes.Open(), EValidationDateOutOfBounds);
}

TEST_F(QueryFixture, OpenEmptyAndCanRefresh)
{
    clientes.OpenEmpty();
    EXPECT_EQ(provider.getRecordsCalls, 0);
    EXPECT_TRUE(clientes.Active());
    EXPECT_EQ(clientes.RecordCount(), 0);
    // Active is not enough for a refresh: a set opened empty has fetched nothing that could be
    // fetched again.
    EXPECT_FALSE(clientes.CanRefresh());
    clientes.Close();
    clientes.Open();
    EXPECT_TRUE(clientes.CanRefresh());
    clientes.Edit();
    // Refused while a record is being edited, and after the Post below still refused because the
    // change is pending.
    EXPECT_FALSE(clientes.CanRefresh());
    clientes.FieldByName(u"NOME"_qs).SetAsString(u"x"_qs);
    clientes.Post();
    EXPECT_FALSE(clientes.CanRefresh());
}

TEST_F(QueryFixture, RecordsByPrimaryKey)
{
    // The braces give a list holding the single row index 1, which is the second sample row, the
    // one with key fixedGuid(2).
    const std::vector<std::uint32_t> onlyAna{1};
    // The fake ignores conditions, so its table is cut down to the one row a real provider would
    // return for this key. Encoding with a row list and decoding again makes that copy.
    provider.tables[u"dspCliente"_qs] = TDataPacket::decode(TDataPacket::encode(sampleStore(), &onlyAna));
    EXPECT_TRUE(clientes.TryGetRecordByPK(TVariant(fixedGuid(2))));
    EXPECT_EQ(provider.lastOwnerData, QStringLiteral("(#ID# = '%1')").arg(fixedGuid(2)));
    provider.tables[u"dspCliente"_qs] = TColumnStore(sampleDefs());
    // An unknown key gives false rather than an exception, and leaves the set open with no rows.
    // GetRecordByPK below turns the same result into an EValidationError naming the key.
    EXPECT_FALSE(clientes.TryGetRecordByPK(TVariant(fixedGuid(9))));
    EXPECT_TRUE(clientes.Active());
    EXPECT_TRUE(clientes.IsEmpty());
    try {
        clientes.GetRecordByPK(TVariant(fixedGuid(9)));
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Registro não encontrado: ") + fixedGuid(9));
    }
    clientes.Close();
    provider.tables[u"dspCliente"_qs] = sampleStore();
    clientes.Open();
    // Also moves the cursor to the found record, which the next line relies on.
    EXPECT_TRUE(clientes.LocateRecordByPk(fixedGuid(3)));
    EXPECT_EQ(clientes.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Bruno"));
    try {
        clientes.FindRecordByPK(fixedGuid(8));
        FAIL();
    } catch (const EValidationError &e) {
        // FindRecordByPK puts the object name in its message, so a caller with several data sets
        // can tell which one lacked the key. GetRecordByPK gives the key alone.
        EXPECT_EQ(e.message(), QStringLiteral("Registro não encontrado: cdsCliente - ") + fixedGuid(8));
    }
}

TEST_F(QueryFixture, NewRecordsGetGuidKeysAndDetailsOfANewMasterAreEmptyAndBound)
{
    master.Open();
    EXPECT_EQ(provider.getRecordsCalls, 1);
    // Append does two things besides adding the row: it fills the key with an upper-case GUID and
    // opens the detail empty, since a contract that is not yet stored can have no products to
    // fetch.
    master.Append();
    const QString key = master.FieldByName(u"CONTRATO_ID"_qs).AsString();
    EXPECT_TRUE(Guid::isValid(key)) << key.toStdString();
    EXPECT_EQ(key, key.toUpper());
    EXPECT_TRUE(detail.Active());
    EXPECT_TRUE(detail.OpenedEmpty());
    EXPECT_EQ(provider.getRecordsCalls, 1); // the detail of a new master is not fetched
    newProduto(u"Spot 30s"_qs);
    // The link is set while the master is still being inserted, so details can be entered before
    // the master is posted.
    EXPECT_EQ(detail.FieldByName(u"CONTRATO_ID"_qs).AsString(), key);
    EXPECT_TRUE(Guid::isValid(detail.FieldByName(u"PRODUTO_ID"_qs).AsString()));
    master.FieldByName(u"NUMERO"_qs).SetAsString(u"1"_qs);
    master.Post();

    // An integer key cannot hold a GUID, so it stays null after Append instead of getting a
    // generated value.
    TQueryDataSet semGuid;
    semGuid.AddField(u"ID"_qs, TFieldType::ftInteger);
    semGuid.SetPKField(u"ID"_qs);
    semGuid.CreateDataSet();
    semGuid.Append();
    EXPECT_TRUE(semGuid.FieldByName(u"ID"_qs).IsNull());
}

TEST_F(QueryFixture, CancellingAMastersInsertRemovesOnlyItsDetailRows)
{
    master.OpenEmpty();
    master.FetchAllDetails(true);
    detail.OpenEmpty();
    master.SetFilterDetails(true);
    newContrato(u"1"_qs);
    newProduto(u"Do primeiro"_qs);
    master.Append();
    // This product belongs to a contract that has not been posted, the one cancelled below.
    newProduto(u"Do segundo"_qs);
    EXPECT_EQ(produtos(), QStringList{u"Do segundo"_qs});
    master.Cancel();
    // With the filter off, rows of every contract show. The check therefore proves that the
    // cancelled contract's row is really gone and that the first contract's row was kept, not just
    // hidden.
    master.SetFilterDetails(false);
    EXPECT_EQ(produtos(), QStringList{u"Do primeiro"_qs});
}

TEST_F(QueryFixture, FilteredDetailsFollowTheMaster)
{
    master.OpenEmpty();
    detail.OpenEmpty();
    master.SetFilterDetails(true);
    newContrato(u"1"_qs);
    newProduto(u"A1"_qs);
    newProduto(u"A2"_qs);
    newContrato(u"2"_qs);
    newProduto(u"B1"_qs);
    // Each cursor move of the master renews the detail filter: contract 1 shows A1 and A2,
    // contract 2 shows only B1.
    master.First();
    EXPECT_EQ(produtos(), (QStringList{u"A1"_qs, u"A2"_qs}));
    master.Next();
    EXPECT_EQ(produtos(), QStringList{u"B1"_qs});
    // The cursor is on contract 2 here. Its deletion takes B1 along and leaves contract 1 current,
    // so the second Delete removes that one with A1 and A2.
    master.Delete(); // unsaved rows of a deleted master go with it
    master.Delete();
    EXPECT_TRUE(master.IsEmpty());
    // With no master record there is no key to filter by, so a condition that no row can meet is
    // used. An empty filter would show all rows instead.
    EXPECT_EQ(detail.Filter(), QStringLiteral("1 = 0"));
    EXPECT_EQ(detail.RecordCount(), 0);
    master.SetFilterDetails(false);
    // Still zero with the filter off, so the products were removed and not only filtered out.
    EXPECT_EQ(detail.RecordCount(), 0);
}

TEST_F(QueryFixture, DetailsAreFetchedPerMasterByKeyOrAllAtOnceByAnInList)
{
    TColumnStore &contratos = provider.tables[u"dspContrato"_qs];
    // Rows are written straight into the provider's table, as if already stored, so the master has
    // two fetched keys. Column 0 is CONTRATO_ID and column 1 is NUMERO.
    for (int i = 1; i <= 2; ++i) {
        const auto slot = contratos.appendRow();
        contratos.setValue(0, slot, TVariant(fixedGuid(i)));
        contratos.setValue(1, slot, TVariant(QString::number(i)));
    }
    master.Open();
    master.FetchDetails();
    EXPECT_EQ(provider.lastProvider, QStringLiteral("dspProduto"));
    // FetchDetails asks only for the products of the current master record, here the first one.
    EXPECT_EQ(provider.lastOwnerData, QStringLiteral("(#CONTRATO_ID# = '%1')").arg(fixedGuid(1)));
    master.FetchAllDetails(true);
    // One request covers all loaded masters by listing their keys. The detail then holds rows of
    // several contracts, so filtering by master is switched on, as checked below.
    EXPECT_EQ(provider.lastOwnerData,
              QStringLiteral("(#CONTRATO_ID# IN ('%1', '%2'))").arg(fixedGuid(1), fixedGuid(2)));
    EXPECT_TRUE(master.FilterDetails());
    master.Close();
    // Closing the master closes its detail too.
    EXPECT_FALSE(detail.Active());
}

TEST_F(QueryFixture, SoftDeletedRecordsCannotBeEditedButCanBeRestored)
{
    master.OpenEmpty();
    master.SetExcluidoField(&master.FieldByName(u"EXCLUIDO"_qs));
    newContrato(u"1"_qs);
    master.MarcarRegistroComoExcluido();
    EXPECT_EQ(master.FieldByName(u"EXCLUIDO"_qs).AsString(), QStringLiteral("1"));
    // Merging makes the deletion mark part of the stored state and sets the change count to zero,
    // so the count at the end covers only the restore.
    master.MergeChangeLog();
    master.Edit();
    master.FieldByName(u"NUMERO"_qs).SetAsString(u"2"_qs);
    try {
        master.Post();
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não é possível editar registros excluidos."));
    }
    // The refused Post leaves the record in edit state but has already put the old values back:
    // NUMERO is "1" again, not "2". The caller still has to call Cancel.
    EXPECT_EQ(master.State(), TDataSetState::dsEdit);
    EXPECT_EQ(master.FieldByName(u"NUMERO"_qs).AsString(), QStringLiteral("1"));
    master.Cancel();
    // Restoring is the one edit a deleted record accepts, and it changes EXCLUIDO from "1" back to
    // "0".
    master.MarcarRegistroComoAtivo();
    EXPECT_EQ(master.FieldByName(u"EXCLUIDO"_qs).AsString(), QStringLiteral("0"));
    EXPECT_EQ(master.ChangeCount(), 1);
}

TEST_F(QueryFixture, PermissionIdsNeedARegisteredCheckerAndAreChecked)
{
    master.OpenEmpty();
    master.SetExcluidoField(&master.FieldByName(u"EXCLUIDO"_qs));
    newContrato(u"1"_qs);
    // Once an id is set, deleting needs a permission checker. Without a registered one the
    // operation fails instead of going ahead unchecked.
    master.PermissaoExclusaoID = u"DIR_EXCLUIR"_qs;
    master.MergeChangeLog();
    try {
        master.MarcarRegistroComoExcluido();
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Interface {7F7CDDE1-CC17-4D26-B502-DCC6D431E888} não registrada."));
    }
    EXPECT_EQ(master.State(), TDataSetState::dsBrowse); // PostOrCancel cancelled

    struct TChecker : IAutorizacao
    {
        QStringList asked;
        bool HasPermission(const QString &, const QString &) override { return false; }
        // Notes each request as id@empresa before refusing. No company is set in this test, so the
        // entry ends right after the @.
        void CheckPermission(const QString &id, const QString &empresa) override
        {
            asked.append(id + u'@' + empresa);
            throw EValidationError(QStringLiteral("Você não tem permissão para executar esta tarefa."));
        }
    } checker;
    // The services are shared by all data sets, and the lambda refers to the local checker. They
    // must be cleared again before this test ends, or later tests would reach a destroyed object.
    TQueryDataSet::SetServices({nullptr, [&]() -> IAutorizacao * { return &checker; }, nullptr});
    // A plain Delete goes through the same check as marking a record as deleted, and the refused
    // record stays in place.
    EXPECT_THROW(master.Delete(), EValidationError);
    EXPECT_EQ(checker.asked, QStringList{u"DIR_EXCLUIR@"_qs});
    EXPECT_EQ(master.RecordCount(), 1);
    TQueryDataSet::SetServices({});
}

TEST_F(QueryFixture, EmptyTextsBecomeNullAndRequiredFieldsNameTheirLabel)
{
    master.FieldByName(u"NUMERO"_qs).SetRequired(true).SetDisplayLabel(u"Número"_qs);
    master.OpenEmpty();
    master.Append();
    // An empty text counts as no value, so a required field set this way is refused on Post just
    // like one never filled.
    master.FieldByName(u"NUMERO"_qs).SetAsString(QString());
    master.FieldByName(u"CLIENTE_NOME"_qs).SetAsString(QString());
    try {
        master.Post();
        FAIL();
    } catch (const ERequiredFieldError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"Número\" é obrigatório."));
        // The exception carries the field itself, so a caller can point to the input at fault
        // without parsing the message.
        EXPECT_EQ(e.field(), &master.FieldByName(u"NUMERO"_qs));
    }
    // The failed Post leaves the insert open, so the value can be corrected and posted without a
    // new Append or Edit.
    master.FieldByName(u"NUMERO"_qs).SetAsString(u"7"_qs);
    master.Post();
    EXPECT_TRUE(master.FieldByName(u"CLIENTE_NOME"_qs).IsNull());
}

TEST_F(QueryFixture, LookupsCopyTheDescriptionAndRefuseUnknownKeys)
{
    clientes.Open();
    master.OpenEmpty();
    master.FieldByName(u"CLIENTE_ID"_qs).SetDisplayLabel(u"Cliente"_qs);
    // The arguments are the key field, the field that receives the text, and the source field in
    // clientes. The source is opened beforehand so that keys can be found in it.
    master.AddLookup(master.FieldByName(u"CLIENTE_ID"_qs), master.FieldByName(u"CLIENTE_NOME"_qs),
                     clientes.FieldByName(u"NOME"_qs));
    master.Append();
    master.FieldByName(u"CLIENTE_ID"_qs).SetAsString(fixedGuid(4));
    EXPECT_EQ(master.FieldByName(u"CLIENTE_NOME"_qs).AsString(), QStringLiteral("Carla"));
    // Clearing the key clears the copied name too, so no name from an earlier choice remains.
    master.FieldByName(u"CLIENTE_ID"_qs).SetAsString(QString());
    EXPECT_TRUE(master.FieldByName(u"CLIENTE_NOME"_qs).IsNull());
    master.Post(); // an empty key is allowed
    master.Edit();
    master.FieldByName(u"CLIENTE_ID"_qs).SetAsString(fixedGuid(99));
    // An unknown key does not raise at once. It empties the name, and only Post refuses the
    // record, using the key field's display label in the message.
    EXPECT_TRUE(master.FieldByName(u"CLIENTE_NOME"_qs).IsNull());
    try {
        master.Post();
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cliente inválido."));
    }
}

TEST_F(QueryFixture, ClientFilters)
{
    clientes.Open();
    TField &qtd = clientes.FieldByName(u"QTD"_qs);
    TField &nome = clientes.FieldByName(u"NOME"_qs);
    clientes.SetFilter(qtd, fcEqual, TVariant(3));
    EXPECT_EQ(clientes.Filter(), QStringLiteral("QTD = 3"));
    EXPECT_EQ(clientes.RecordCount(), 2);
    // The operator given here joins the whole group to what stands before it. The first filter
    // inside the group writes no operator of its own, hence "AND (" followed directly by NOME.
    clientes.StartGroupFilter(qoAND);
    clientes.AddFilter(nome, fcEqual, TVariant(u"Bruno"_qs), qoAND);
    clientes.AddFilter(nome, fcLike, TVariant(u"R%"_qs), qoOR);
    clientes.EndGroupFilter();
    EXPECT_EQ(clientes.Filter(), QStringLiteral("QTD = 3 AND (NOME = 'Bruno' OR NOME LIKE 'R%')"));
    EXPECT_EQ(clientes.RecordCount(), 2);
    // SetFilter replaces the whole text, including the group, while AddFilter extends it. Dates
    // are written as quoted text.
    clientes.SetFilter(clientes.FieldByName(u"DATA"_qs), fcMajor, TVariant(TDateTime::fromDate(QDate(2024, 2, 2))));
    EXPECT_EQ(clientes.Filter(), QStringLiteral("DATA > '02/02/2024'"));
    EXPECT_EQ(clientes.RecordCount(), 2);
    // This overload takes no value, which an equality comparison needs, so it is refused.
    EXPECT_THROW(clientes.AddFilter(qtd, fcEqual, qoAND), EValidationError);
    // The value must fit the field's type: a word cannot be compared with an integer field.
    EXPECT_THROW(clientes.AddFilter(qtd, fcEqual, TVariant(u"três"_qs)), EValidationError);
    // The cast makes an operator value outside the accepted ones, which must raise rather than
    // produce a broken filter text.
    EXPECT_THROW(clientes.AddFilter(qtd, fcEqual, TVariant(1), TQueryOperator(7)), EValidationError);

    clientes.SetFiltered(false);
    // The date filter is cleared first so that the key list alone decides which rows show.
    clientes.SetFilter(QString());
    // The second key is given in lower case and still matches, so the letter case of a key does
    // not matter here.
    clientes.FilterByKeyList({fixedGuid(1), fixedGuid(3).toLower()});
    EXPECT_EQ(clientes.RecordCount(), 2);
    clientes.SetFiltered(false);
    EXPECT_EQ(clientes.RecordCount(), 4);
}

TEST_F(QueryFixture, ViewsOfFieldsWithSummaries)
{
    clientes.Open();
    // Done before the default view is first asked for; the view then holds five fields.
    clientes.FieldByName(u"ID"_qs).SetVisible(false);
    TQueryDataSetView &padrao = clientes.CurrentView();
    EXPECT_EQ(padrao.Name(), QStringLiteral("Padrão"));
    EXPECT_EQ(padrao.Fields().size(), 5u);
    // The final false keeps the new view from becoming current. It can still be found by name.
    TQueryDataSetView &resumo = clientes.CreateView(u"Resumo"_qs, {&clientes.FieldByName(u"NOME"_qs)}, false);
    resumo.AddSummaries({&clientes.FieldByName(u"NOME"_qs)}, TSummaryKind::skCount);
    EXPECT_EQ(&clientes.CurrentView(), &padrao);
    EXPECT_EQ(&clientes.GetViewByName(u"Resumo"_qs), &resumo);
    EXPECT_EQ(clientes.ViewList(), (QStringList{u"Padrão"_qs, u"Resumo"_qs}));
    EXPECT_THROW(clientes.GetViewByName(u"Outra"_qs), EAssertionFailed);
    clientes.ClearViews();
    // Asking for the current view after clearing brings the default one back, so the list holds
    // one entry again and not zero.
    EXPECT_EQ(clientes.CurrentView().Name(), QStringLiteral("Padrão"));
    EXPECT_EQ(clientes.ViewList().size(), 1);
}

TEST_F(QueryFixture, CloneCursorCarriesTheWhereAndTheKey)
{
    // The fake returns all rows regardless, so this condition serves only as where text for the
    // clone to take over.
    clientes.AddCondition(u"QTD"_qs, qcEqual, TVariant(3));
    clientes.Open();
    TQueryDataSet clone;
    clone.CloneCursor(clientes, true);
    EXPECT_EQ(clone.Where(), clientes.Where());
    ASSERT_TRUE(clone.PKField());
    // The clone must use its own field object as key. A pointer to the source's field would read
    // the wrong data set's cursor.
    EXPECT_EQ(clone.PKField()->DataSet(), &clone);
    EXPECT_TRUE(clone.LocateRecordByPk(fixedGuid(2)));
}

// ---- applying in one call ------------------------------------------------------------------

TEST_F(QueryFixture, ApplyWithoutChangesMakesNoCall)
{
    // Opening empty without adding rows leaves no change, so the provider is not called at all.
    master.OpenEmpty();
    EXPECT_EQ(master.ApplyUpdates(0), 0);
    EXPECT_EQ(provider.applyCalls, 0);
}

TEST_F(QueryFixture, AnUnchangedMasterSendsItsChangedDetailAlone)
{
    master.OpenEmpty();
    newContrato(u"1"_qs);
    // The contract must have no pending change, so that only the detail has something to send.
    master.MergeChangeLog();
    detail.OpenEmpty();
    newProduto(u"P"_qs);
    // Applying starts at the master but still gathers its details, and an empty master delta is
    // left out of the call.
    EXPECT_EQ(master.ApplyUpdates(0), 0);
    ASSERT_EQ(provider.lastDeltas.size(), 1u);
    EXPECT_EQ(provider.lastDeltas[0].provider, QStringLiteral("dspProduto"));
    EXPECT_EQ(detail.ChangeCount(), 0);
}

TEST_F(QueryFixture, MastersGoBeforeDetailsEachOnceAndOfflineSetsStayPending)
{
    master.OpenEmpty();
    newContrato(u"1"_qs);
    newProduto(u"P"_qs);
    TProviderConnection connection(provider);
    // The master is listed twice and its detail once by name, yet each goes into the call a single
    // time. Masters come first so that a new contract exists before the products that refer to it.
    EXPECT_EQ(connection.ApplyCDS({&master, &detail, &master}, -1), 0);
    ASSERT_EQ(provider.lastDeltas.size(), 2u);
    EXPECT_EQ(provider.lastDeltas[0].provider, QStringLiteral("dspContrato"));
    EXPECT_EQ(provider.lastDeltas[1].provider, QStringLiteral("dspProduto"));

    newContrato(u"2"_qs);
    newProduto(u"Q"_qs);
    master.OfflineMode = true;
    // Offline mode on the master holds back its detail as well. The result is 0 errors although
    // nothing was sent, so a zero result does not prove that changes were stored.
    EXPECT_EQ(connection.ApplyCDS({&master}, -1), 0);
    EXPECT_EQ(provider.applyCalls, 1);
    EXPECT_EQ(master.ChangeCount(), 1);
    EXPECT_EQ(detail.ChangeCount(), 1);
}

TEST_F(QueryFixture, AnErrorInOneDataSetKeepsEveryChangePending)
{
    master.OpenEmpty();
    newContrato(u"1"_qs);
    newProduto(u"P"_qs);
    // Errors are matched to changes by id, so the id is read from the delta before applying.
    const TDelta detailDelta = detail.Delta();
    provider.errorsToReport[u"dspProduto"_qs] = {
        {detailDelta.changes[0].id, TUpdateKind::ukInsert, u"ValidationError: Produto inválido"_qs, 0}};
    QStringList reported;
    detail.OnReconcileError = [&](TDataSet &, const EReconcileError &e, TUpdateKind, TReconcileAction &action) {
        reported.append(e.message());
        // Skipping leaves the change in the log, ready for another attempt.
        action = TReconcileAction::raSkip;
    };
    EXPECT_EQ(master.ApplyUpdates(0), 1);
    EXPECT_EQ(reported, QStringList{u"ValidationError: Produto inválido"_qs});
    EXPECT_EQ(master.ChangeCount(), 1); // not merged although the server had nothing against it
    EXPECT_EQ(detail.ChangeCount(), 1);
    // The error entry is not cleared here, yet the second call succeeds: the fake reports it once.
    EXPECT_EQ(master.ApplyUpdates(0), 0); // the retry sends everything again
    EXPECT_EQ(provider.lastDeltas.size(), 2u);
    EXPECT_EQ(master.ChangeCount(), 0);
    EXPECT_EQ(detail.ChangeCount(), 0);
}

TEST_F(QueryFixture, LogAtivoSendsUnchangedMemosOfModifiedRecords)
{
    TQueryDataSet notas;
    notas.AddField(u"ID"_qs, TFieldType::ftFixedChar, 38);
    notas.AddField(u"TEXTO"_qs, TFieldType::ftMemo);
    notas.AddField(u"N"_qs, TFieldType::ftInteger);
    notas.SetPKField(u"ID"_qs);
    notas.LogAtivo = true;
    notas.OpenEmpty();
    notas.Append();
    notas.FieldByName(u"TEXTO"_qs).SetAsString(u"texto longo"_qs);
    notas.Post();
    // Turns the insert into stored data, so the edit below is recorded as a modification.
    notas.MergeChangeLog();
    notas.Edit();
    notas.FieldByName(u"N"_qs).SetAsInteger(1);
    notas.Post();
    const TDelta d = notas.Delta();
    ASSERT_EQ(d.changes.size(), 1u);
    // Index 1 is TEXTO, which the edit did not touch. With LogAtivo its value is sent anyway,
    // while only N was changed.
    EXPECT_EQ(d.changes[0].newValues[1].toString(), QStringLiteral("texto longo"));
    EXPECT_EQ(d.keyFields, QStringList{u"ID"_qs});
}

namespace {

// Counts the after-apply steps the connection runs.
class TCountingDataSet : public TQueryDataSet
{
public:
    int afterApply = 0;
    // Calls the base after counting, so the data set behaves as usual.
    void DoAfterApplyUpdates(TVariant &ownerData) override
    {
        ++afterApply;
        TQueryDataSet::DoAfterApplyUpdates(ownerData);
    }
};

} // namespace

TEST(ProviderConnection, AnErrorOnTheSecondDataSetLeavesTheFirstPendingWithoutItsAfterApply)
{
    TFakeProvider provider;
    provider.tables[u"dspA"_qs] = sampleStore();
    provider.tables[u"dspB"_qs] = sampleStore();
    TCountingDataSet a, b;
    for (TCountingDataSet *ds : {&a, &b}) {
        ds->SetProvider(&provider);
        ds->SetProviderName(ds == &a ? u"dspA"_qs : u"dspB"_qs);
        ds->Open();
        // No fields were declared by hand, so they come from the fetched data. The key can be
        // named only after Open.
        ds->SetPKField(u"ID"_qs);
        ds->Edit();
        ds->FieldByName(u"NOME"_qs).SetAsString(u"Alterado"_qs);
        ds->Post();
    }
    // Only the second set gets an error, to show that its failure also holds back the first.
    provider.errorsToReport[u"dspB"_qs] = {{b.Delta().changes[0].id, TUpdateKind::ukModify, u"falhou"_qs, 0}};
    TProviderConnection connection(provider);
    EXPECT_EQ(connection.ApplyCDS({&a, &b}, -1), 1);
    EXPECT_EQ(a.ChangeCount(), 1);
    EXPECT_EQ(b.ChangeCount(), 1);
    // The after-apply step waits until the whole call has succeeded, so neither set ran it.
    EXPECT_EQ(a.afterApply + b.afterApply, 0);
    // The error text belongs to the record, so the cursor must be on the edited row to read it.
    b.First();
    EXPECT_EQ(b.RecordError(), QStringLiteral("falhou"));
    EXPECT_EQ(a.RecordError(), QString());

    EXPECT_EQ(connection.ApplyCDS({&a, &b}, -1), 0);
    // Exactly one run per set: the failed first call must not be counted, nor the step run twice.
    EXPECT_EQ(a.afterApply, 1);
    EXPECT_EQ(b.afterApply, 1);
    EXPECT_EQ(a.ChangeCount() + b.ChangeCount(), 0);
}

TEST(ProviderConnection, AFailedCallChangesNothing)
{
    // Fails in the call itself, unlike the error lists above, which come back as results for
    // single changes.
    struct TDownProvider : TFakeProvider
    {
        std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &, int) override
        {
            throw EExpectedError(QStringLiteral("Erro de comunicação com o servidor."));
        }
    } provider;
    provider.tables[u"dspA"_qs] = sampleStore();
    TQueryDataSet a;
    a.SetProvider(&provider);
    a.SetProviderName(u"dspA"_qs);
    a.Open();
    a.Delete();
    EXPECT_THROW(a.ApplyUpdates(0), EExpectedError);
    EXPECT_EQ(a.ChangeCount(), 1);
    // The deleted row stays out of view, 3 of 4 remaining, and the deletion stays in the log. The
    // exception neither undoes the user's work nor marks it as stored, so it can be applied again.
    EXPECT_EQ(a.RecordCount(), 3);
}
