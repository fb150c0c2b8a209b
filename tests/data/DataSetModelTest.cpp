// The grid adapter over a data set.

#include "TestSupport.h"

#include "data/DataSetModel.h"

#include <gtest/gtest.h>

// Reads and changes a data set through the table model laid over it. An edit made in the model
// lands in the data set's change log, and a record appended to the data set appears as a model
// row. Without a call to setFields the columns follow the data set's own fields, so column 1 is
// NOME and column 2 is QTD.
TEST(DataSetModel, ShowsVisibleFieldsWithTheirLabelsAndFollowsChanges)
{
    TDataSet ds;
    ds.LoadFromStore(sampleStore());
    ds.Open();
    ds.FieldByName(u"ID"_qs).SetVisible(false);
    ds.FieldByName(u"NOME"_qs).SetDisplayLabel(u"Nome"_qs);
    TDataSetModel model(&ds);
    int resets = 0;
    // Connected before setFields, so the new column list and the later append are both counted
    // towards the two resets expected.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    model.setFields({&ds.FieldByName(u"NOME"_qs), &ds.FieldByName(u"VALOR"_qs), &ds.FieldByName(u"DATA"_qs)});
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    // VALOR was given no display label, so its field name serves as the heading.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("VALOR"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).value<TCurrency>(), TCurrency::parse(u"2.25"_qs));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::EditRole).toDate(), QDate(2024, 2, 2));

    ds.Append();
    ds.FieldByName(u"NOME"_qs).SetAsString(u"Novo"_qs);
    ds.Post();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_GE(resets, 2);
}

TEST(DataSetModel, EditsThroughTheDataSetAndReportsRefusals)
{
    TDataSet ds;
    ds.LoadFromStore(sampleStore());
    ds.Open();
    ds.FieldByName(u"ID"_qs).SetReadOnly(true);
    TDataSetModel model(&ds);
    const int nome = 1, qtd = 2;
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, nome)) & Qt::ItemIsEditable);
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    EXPECT_TRUE(model.setData(model.index(2, nome), QStringLiteral("Bruna")));
    EXPECT_EQ(ds.ValueAt(2, ds.FieldByName(u"NOME"_qs)).toString(), QStringLiteral("Bruna"));
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_GE(changed, 1);
    // A refused text is undone completely: the reason is kept in lastError, the data set is
    // browsing again and QTD still holds 3.
    EXPECT_FALSE(model.setData(model.index(2, qtd), QStringLiteral("muitos")));
    EXPECT_FALSE(model.lastError().isEmpty());
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.ValueAt(2, ds.FieldByName(u"QTD"_qs)).toInt(), 3);
    EXPECT_TRUE(model.setData(model.index(2, qtd), 8));
    EXPECT_EQ(model.data(model.index(2, qtd)).toLongLong(), 8);
}
