// The change log: change count, update status, save points, cancel, merge, the delta and
// reconciling with the server's answer.

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Exercises the log of pending changes a data set keeps between loading its records and hearing
// back from the server. The fixture loads the four sample records into a fresh ds and opens it, so
// a test starts browsing with no changes. The tests change records through the cursor, then read
// the change count, the old and new values and the delta. Where a test builds a server answer, it
// takes the delta first, because the answer refers to changes by the ids found there. SetRecNo
// counts from 1, while ValueAt and CellAt count rows from 0.
class ChangeLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.LoadFromStore(sampleStore());
        ds.Open();
    }
    void editNome(int recNo, const QString &nome)
    {
        ds.SetRecNo(recNo);
        ds.Edit();
        ds.FieldByName(u"NOME"_qs).SetAsString(nome);
        ds.Post();
    }
    void appendNome(const QString &nome)
    {
        ds.Append();
        // The offset of 50 keeps the new key clear of the sample records, whose guids have low
        // numbers (Ana is 2, Bruno 3, Carla 4).
        ds.FieldByName(u"ID"_qs).SetAsString(fixedGuid(50 + ds.RecordCount()));
        ds.FieldByName(u"NOME"_qs).SetAsString(nome);
        ds.Post();
    }
    TDataSet ds;
};

// Gives the first change of that kind, or nullptr if there is none. The pointer leads into
// d.changes, so the delta has to outlive it.
const TDeltaChange *changeOfKind(const TDelta &d, TUpdateKind kind)
{
    for (const TDeltaChange &c : d.changes)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

} // namespace

TEST_F(ChangeLog, CountsRecordsAndReportsTheirStatus)
{
    EXPECT_EQ(ds.ChangeCount(), 0);
    editNome(1, u"A"_qs);
    editNome(1, u"B"_qs); // the same record twice is one change
    appendNome(u"Novo"_qs);
    ds.SetRecNo(2);
    ds.Delete();
    // One modified record, one inserted and one deleted make three.
    EXPECT_EQ(ds.ChangeCount(), 3);
    ds.First();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
    // The old value is the name as loaded, not the A posted by the first of the two edits.
    EXPECT_EQ(ds.FieldByName(u"NOME"_qs).OldValue().toString(), QStringLiteral("Rádio Central"));
    EXPECT_EQ(ds.FieldByName(u"NOME"_qs).NewValue().toString(), QStringLiteral("B"));
    // Unassigned means this change never wrote the field, which is not the same as writing Null to
    // it.
    EXPECT_TRUE(ds.FieldByName(u"QTD"_qs).NewValue().isUnassigned());
    ds.Last();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usInserted);
    // A new record has no earlier version to report, so its old value is Unassigned.
    EXPECT_TRUE(ds.FieldByName(u"NOME"_qs).OldValue().isUnassigned());
    appendNome(u"Efêmero"_qs);
    ds.Delete(); // inserted then deleted leaves no trace
    EXPECT_EQ(ds.ChangeCount(), 3);
}

TEST_F(ChangeLog, SavePointsRollBackEveryLaterChange)
{
    editNome(1, u"Primeiro"_qs);
    // Taken with one change logged, so going back to it must leave exactly that one.
    const int sp = ds.SavePoint();
    editNome(1, u"Segundo"_qs);
    appendNome(u"Novo"_qs);
    ds.SetRecNo(3);
    ds.Delete();
    // 4 + 1 appended - 1 deleted. The count is the same after the rollback, so only the values
    // further down tell the two states apart.
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.SetSavePoint(sp);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.ChangeCount(), 1);
    // Row 0 returns to its value at the save point, not to the loaded one, and the deleted Bruno
    // is back in his place at row 2.
    EXPECT_EQ(ds.ValueAt(0, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Primeiro"));
    EXPECT_EQ(ds.ValueAt(2, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Bruno"));
    EXPECT_TRUE(ds.UndoLastChange());
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.ValueAt(0, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Rádio Central"));
    EXPECT_FALSE(ds.UndoLastChange());
}

TEST_F(ChangeLog, CellAtReadsPostedValuesButLeavesTheRecordBeingEditedToValueAt)
{
    const TField &nome = ds.FieldByName(u"NOME"_qs);
    editNome(1, u"Primeiro"_qs);
    std::uint32_t slot = 0;
    int column = -1;
    // slot and column are outputs: together with the returned store they say where the cell lies.
    const TColumnStore *store = ds.CellAt(0, nome, slot, column);
    // ASSERT stops the test here on null, because the next line dereferences the pointer.
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->text(column, slot).toString(), QStringLiteral("Primeiro"));
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(u"NOME"_qs).SetAsString(u"Em edição"_qs);
    // The text typed into row 1 is not posted yet, so no stored cell can stand for it. Null tells
    // the caller to use ValueAt, which does see the edit.
    EXPECT_EQ(ds.CellAt(1, nome, slot, column), nullptr);
    EXPECT_EQ(ds.ValueAt(1, nome).toString(), QStringLiteral("Em edição"));
    EXPECT_NE(ds.CellAt(0, nome, slot, column), nullptr);
    // Rows count from 0, so RecordCount is one past the last. It gives null and does not throw.
    EXPECT_EQ(ds.CellAt(ds.RecordCount(), nome, slot, column), nullptr);
    ds.Cancel();
}

TEST_F(ChangeLog, CancelUpdatesRestoresTheLoadedRecordsAndMergeKeepsTheCurrentOnes)
{
    editNome(2, u"Ana Maria"_qs);
    appendNome(u"Novo"_qs);
    ds.First();
    ds.Delete();
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 4);
    // Before the cancel, row 1 held Bruno, as the first record was deleted. Ana here shows that
    // the rows themselves came back and not just their number.
    EXPECT_EQ(ds.ValueAt(1, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Ana"));

    editNome(2, u"Ana Maria"_qs);
    ds.First();
    ds.Delete();
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.First();
    // The merge makes the edited record the new baseline: it counts as unmodified, and its old
    // value is the edited name.
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usUnmodified);
    EXPECT_EQ(ds.FieldByName(u"NOME"_qs).OldValue().toString(), QStringLiteral("Ana Maria"));
}

TEST_F(ChangeLog, RevertRecordUndoesOneRecordOnly)
{
    editNome(1, u"X"_qs);
    editNome(2, u"Y"_qs);
    ds.SetRecNo(1);
    ds.RevertRecord();
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.ValueAt(0, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Rádio Central"));
    EXPECT_EQ(ds.ValueAt(1, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Y"));
}

TEST_F(ChangeLog, DeltaCarriesKindKeyOldAndNewWithUnassignedApartFromNull)
{
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(u"QTD"_qs).Clear(); // written Null
    ds.FieldByName(u"VALOR"_qs).SetAsCurrency(TCurrency::parse(u"9.99"_qs));
    ds.Post();
    ds.Append();
    ds.FieldByName(u"ID"_qs).SetAsString(fixedGuid(77));
    ds.FieldByName(u"NOME"_qs).SetAsString(QString());
    ds.Post();
    ds.SetRecNo(3);
    ds.Delete();

    // Encoding and decoding first makes the checks below cover the packet form as well as the log.
    const TDelta delta = TDelta::decode(ds.Delta().encode());
    ASSERT_EQ(delta.changes.size(), 3u);
    EXPECT_EQ(delta.keyFields, QStringList{u"ID"_qs});
    const TDeltaChange *mod = changeOfKind(delta, TUpdateKind::ukModify);
    ASSERT_TRUE(mod);
    EXPECT_EQ(mod->key[0].toString(), fixedGuid(2));
    // Values stand in field order: ID, NOME, QTD, VALOR, DATA, ATIVO. Index 2 is QTD, whose old 1
    // travels along with the new Null.
    EXPECT_EQ(mod->oldValues[2].toInt(), 1);
    EXPECT_TRUE(mod->newValues[2].isNull());
    EXPECT_FALSE(mod->newValues[2].isUnassigned());
    EXPECT_TRUE(mod->newValues[1].isUnassigned());
    EXPECT_EQ(mod->newValues[3].toCurrency(), TCurrency::parse(u"9.99"_qs));
    const TDeltaChange *ins = changeOfKind(delta, TUpdateKind::ukInsert);
    ASSERT_TRUE(ins);
    EXPECT_EQ(ins->key[0].toString(), fixedGuid(77));
    EXPECT_EQ(ins->newValues[1].kind(), TVariant::Kind::String); // "" written, not Null
    EXPECT_TRUE(ins->newValues[2].isUnassigned());
    const TDeltaChange *del = changeOfKind(delta, TUpdateKind::ukDelete);
    ASSERT_TRUE(del);
    EXPECT_EQ(del->key[0].toString(), fixedGuid(3));
    EXPECT_EQ(del->oldValues[1].toString(), QStringLiteral("Bruno"));
}

TEST_F(ChangeLog, DeletingAModifiedRecordSendsTheServersOldValues)
{
    editNome(1, u"Outro"_qs);
    ds.SetRecNo(1);
    ds.Delete();
    const TDelta delta = ds.Delta();
    ASSERT_EQ(delta.changes.size(), 1u);
    EXPECT_EQ(delta.changes[0].kind, TUpdateKind::ukDelete);
    // The name Outro never left this data set, so the delete must carry the name the server knows.
    EXPECT_EQ(delta.changes[0].oldValues[1].toString(), QStringLiteral("Rádio Central"));
}

TEST_F(ChangeLog, ReconcileSuccessMergesAndTakesServerValues)
{
    editNome(1, u"Editado"_qs);
    appendNome(u"Novo"_qs);
    const TDelta delta = ds.Delta();
    TReconcilePacket answer;
    const std::int64_t insertedId = changeOfKind(delta, TUpdateKind::ukInsert)->id;
    // One slot for each field, Unassigned at first. Only QTD is filled, and the slots left
    // Unassigned do not touch the local record: NOME still reads Novo at the end.
    std::vector<TVariant> values(delta.fields.size());
    values[2] = TVariant(std::int64_t(99)); // a value the server computed
    answer.applied.push_back({insertedId, values});
    // The edit of record 1 appears neither as applied nor as an error. That counts as accepted, so
    // both changes are merged.
    EXPECT_TRUE(ds.Reconcile(answer.encode(delta.fields)));
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.Last();
    EXPECT_EQ(ds.FieldByName(u"QTD"_qs).AsInteger(), 99);
    EXPECT_EQ(ds.FieldByName(u"NOME"_qs).AsString(), QStringLiteral("Novo"));
}

TEST_F(ChangeLog, ReconcileErrorKeepsEveryChangeAndReportsEachRecord)
{
    editNome(1, u"Editado"_qs);
    appendNome(u"Duplicado"_qs);
    const TDelta delta = ds.Delta();
    const std::int64_t insertedId = changeOfKind(delta, TUpdateKind::ukInsert)->id;
    const std::int64_t modifiedId = changeOfKind(delta, TUpdateKind::ukModify)->id;
    TReconcilePacket answer;
    // The insert is listed first although the edit was made first, and the handler is expected to
    // hear of them in this order.
    answer.errors.push_back(
        {insertedId, TUpdateKind::ukInsert, u"Violation of UNIQUE KEY constraint 'UNQ_NOME'"_qs, 0});
    answer.errors.push_back({modifiedId, TUpdateKind::ukModify, u"Record not found or changed by another user"_qs, 0});

    QStringList reported;
    // The handler runs with the cursor on the record in error, so d reads that record's own name.
    // action comes in as raAbort and carries the handler's choice back out.
    ds.OnReconcileError = [&](TDataSet &d, const EReconcileError &e, TUpdateKind kind, TReconcileAction &action) {
        EXPECT_EQ(action, TReconcileAction::raAbort);
        reported.append(updateKindName(kind) + u':' + d.FieldByName(u"NOME"_qs).AsString() + u':'
                        + e.value(u"NOME"_qs).toString());
        action = TReconcileAction::raSkip;
    };
    EXPECT_FALSE(ds.Reconcile(answer.encode(delta.fields)));
    EXPECT_EQ(reported, (QStringList{u"insert:Duplicado:Duplicado"_qs, u"modify:Editado:Editado"_qs}));
    // raSkip leaves the change in the log, so both are still pending.
    EXPECT_EQ(ds.ChangeCount(), 2);
    ds.Last();
    EXPECT_EQ(ds.RecordError(), QStringLiteral("Violation of UNIQUE KEY constraint 'UNQ_NOME'"));
    EXPECT_EQ(ds.Delta().changes.size(), 2u); // the same changes can be sent again
}

TEST_F(ChangeLog, ReconcileHandlerThatRaisesLosesNothingAndCancelRevertsOneRecord)
{
    editNome(1, u"Editado"_qs);
    appendNome(u"Novo"_qs);
    const TDelta delta = ds.Delta();
    TReconcilePacket answer;
    for (const TDeltaChange &c : delta.changes)
        answer.errors.push_back({c.id, c.kind, u"falhou"_qs, 0});
    ds.OnReconcileError = [](TDataSet &, const EReconcileError &e, TUpdateKind, TReconcileAction &) {
        throw EValidationError(e.message());
    };
    // The exception passes through Reconcile to the caller with both changes kept, so the same
    // answer can be given again below.
    EXPECT_THROW(ds.Reconcile(answer.encode(delta.fields)), EValidationError);
    EXPECT_EQ(ds.ChangeCount(), 2);

    ds.OnReconcileError = [](TDataSet &, const EReconcileError &, TUpdateKind kind, TReconcileAction &action) {
        // Cancelling the insert removes the new record and skipping keeps the edit: changes go
        // from 2 to 1, records from 5 to 4.
        action = kind == TUpdateKind::ukInsert ? TReconcileAction::raCancel : TReconcileAction::raSkip;
    };
    EXPECT_FALSE(ds.Reconcile(answer.encode(delta.fields)));
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(ChangeLog, MalformedReconcileAnswerChangesNothing)
{
    editNome(1, u"Editado"_qs);
    EXPECT_THROW(ds.Reconcile("not cbor"), EPacketError);
    EXPECT_EQ(ds.ChangeCount(), 1);
}
