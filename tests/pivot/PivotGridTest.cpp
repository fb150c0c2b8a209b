/*
 * Drives a real pivot grid over the sales table with synthetic mouse and drag events, then
 * compares the engine, the model and the view with results worked out by hand from the seven rows.
 * SetUp places the fields and shows the grid; small helpers turn areas and captions into chip
 * order, drop points and model indexes. The tests act as a user would: they drag chips, fold rows,
 * drill down, sort and filter. Widget geometry settles when the event loop runs, so events are
 * processed before positions are read.
 */
#include "PivotFixture.h"

#include "pivot/PivotAreaZone.h"
#include "pivot/PivotFilterPopup.h"
#include "pivot/PivotGrid.h"

#include <QApplication>
#include <QPalette>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PivotGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.reset(salesTable());
        grid.setSource(table.get());
        TPivotEngine &e = grid.engine();
        // Fields get their engine index in the order they are added, so Regiao is field 0; the
        // sort test relies on that.
        e.addField({QStringLiteral("Regiao"), QStringLiteral("REGIAO"), paRow});
        e.addField({QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), paRow});
        TPivotField mes(QStringLiteral("Mes"), QStringLiteral("DATA"), paColumn);
        mes.groupInterval = giMonth;
        e.addField(mes);
        e.addField({QStringLiteral("Tipo"), QStringLiteral("TIPO"), paNone});
        e.addField({QStringLiteral("Valor"), QStringLiteral("VALOR"), paData});
        grid.resize(900, 600);
        grid.refresh();
        // The grid has to be shown: visualRect and the chip geometry need a laid out widget, and
        // isVisible is false for a child whose window is hidden.
        grid.show();
        QApplication::processEvents();
    }

    QStringList areaNames(TPivotArea area) const
    {
        QStringList out;
        for (int i : grid.engine().areaFields(area))
            out << grid.engine().field(i).name;
        return out;
    }
    QStringList chipNames(TPivotArea area) const
    {
        QStringList out;
        for (const TPivotFieldChip *chip : grid.zone(area)->chips())
            out << chip->name();
        return out;
    }

    // Drops a field on a zone as a drag from a chip would.
    void drop(const QString &name, TPivotArea area, const QPoint &pos)
    {
        // Lets pending layout work finish, so the zone has its final geometry when the drop
        // position is evaluated.
        QApplication::processEvents();
        QMimeData mime;
        mime.setData(TPivotFieldChip::mimeType(), name.toUtf8());
        TPivotAreaZone *zone = grid.zone(area);
        QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks with the field unmoved.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropEvent(QPointF(pos), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &dropEvent);
        // Runs what the drop may have queued, so a following between() reads the chips in their
        // new places.
        QApplication::processEvents();
    }
    QPoint between(TPivotArea area, int left, int right) const
    {
        // Aims at the middle of the gap between two chips: with a right edge at 120 and the next
        // left edge at 126, x is 123. Both indexes must exist in the zone.
        const auto &chips = grid.zone(area)->chips();
        return QPoint((chips[left]->geometry().right() + chips[right]->geometry().left()) / 2,
                      chips[left]->geometry().center().y());
    }

    QModelIndex rowHeader(const QString &text) const
    {
        // Scans column 0 from the top and returns the first match, or an invalid index when no row
        // has this text.
        const TPivotGridModel *m = grid.model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == text)
                return m->index(r, 0);
        return {};
    }
    int columnOf(const QString &text) const
    {
        const TPivotGridModel *m = grid.model();
        // Searches the header rows alone and starts at column 1, because column 0 holds the row
        // captions. The -1 for "not found" is why callers test for at least 1.
        for (int r = 0; r < m->matrix().headerRows(); ++r)
            for (int c = 1; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == text)
                    return c;
        return -1;
    }

    // Declared before the grid so that it is destroyed after it; the grid reads from this table
    // for as long as it lives.
    std::unique_ptr<TTestTable> table;
    TPivotGrid grid;
};

TEST_F(PivotGridTest, DroppedChipsMoveFieldsBetweenAndInsideAreas)
{
    EXPECT_EQ(chipNames(paRow), (QStringList{QStringLiteral("Regiao"), QStringLiteral("Cliente")}));
    QSignalSpy changed(&grid, &TPivotGrid::fieldsChanged);

    // From the unplaced fields to the end of the rows.
    const QRect rowZone = grid.zone(paRow)->rect();
    drop(QStringLiteral("Tipo"), paRow, QPoint(rowZone.right() - 5, rowZone.center().y()));
    EXPECT_EQ(areaNames(paRow),
              (QStringList{QStringLiteral("Regiao"), QStringLiteral("Cliente"), QStringLiteral("Tipo")}));
    EXPECT_EQ(chipNames(paRow), areaNames(paRow));
    EXPECT_TRUE(grid.zone(paNone)->chips().isEmpty());

    // Inside one area: the first chip dropped between the second and the third.
    drop(QStringLiteral("Regiao"), paRow, between(paRow, 1, 2));
    EXPECT_EQ(areaNames(paRow),
              (QStringList{QStringLiteral("Cliente"), QStringLiteral("Regiao"), QStringLiteral("Tipo")}));
    // Rows to columns, in front of the month.
    drop(QStringLiteral("Tipo"), paColumn, QPoint(2, grid.zone(paColumn)->rect().center().y()));
    EXPECT_EQ(areaNames(paColumn), (QStringList{QStringLiteral("Tipo"), QStringLiteral("Mes")}));
    // Three drops, one signal each; a drop that reported both the removal and the insertion would
    // be counted twice.
    EXPECT_EQ(changed.count(), 3);
    // The view follows: the type now heads the columns.
    EXPECT_GE(columnOf(QStringLiteral("Total D")), 1);
}

TEST_F(PivotGridTest, ExpandBoxCollapsesAndExpandsARow)
{
    const int rows = grid.model()->rowCount();
    QModelIndex sul = rowHeader(QStringLiteral("Sul"));
    ASSERT_TRUE(sul.isValid());
    QTableView *view = grid.view();
    // A click on the text selects; only the box toggles.
    const QRect cell = view->visualRect(sul);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_EQ(grid.model()->rowCount(), rows);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, TPivotGrid::expandButtonRect(cell, 0).center());
    // Sul has two clients, Ávila and Bruno, and folding it takes away just their rows.
    EXPECT_EQ(grid.model()->rowCount(), rows - 2);
    EXPECT_EQ(grid.engine().collapsedPaths(axRows),
              (QList<QList<TPivotKey>>{{TPivotKey::text(QStringLiteral("Sul"))}}));
    // The index is looked up again, since a plain QModelIndex must not be kept across a change of
    // the model.
    sul = rowHeader(QStringLiteral("Sul"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      TPivotGrid::expandButtonRect(view->visualRect(sul), 0).center());
    EXPECT_EQ(grid.model()->rowCount(), rows);

    grid.actionRecolherTodos()->trigger();
    // With both regions folded, three rows remain below the headers: Norte, Sul and the grand
    // total.
    EXPECT_EQ(grid.model()->rowCount(), grid.model()->matrix().headerRows() + 3);
    grid.actionExpandirTodos()->trigger();
    EXPECT_EQ(grid.model()->rowCount(), rows);
}

TEST_F(PivotGridTest, DoubleClickAndSelectionDrillDown)
{
    QSignalSpy drill(&grid, &TPivotGrid::drillDownRequested);
    QTableView *view = grid.view();
    const int janeiro = columnOf(QStringLiteral("Janeiro"));
    ASSERT_GE(janeiro, 1);
    const QModelIndex sulJan = grid.model()->index(rowHeader(QStringLiteral("Sul")).row(), janeiro);
    // A real double click: the press and release come first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(sulJan).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(sulJan).center());
    ASSERT_EQ(drill.count(), 1);
    // Source rows 0 and 2 are the January sales of Sul, one for Ávila and one for Bruno.
    EXPECT_EQ(drill.at(0).at(0).value<QList<int>>(), (QList<int>{0, 2}));

    const QModelIndex carla = rowHeader(QStringLiteral("Carla"));
    view->selectionModel()->select(sulJan, QItemSelectionModel::ClearAndSelect);
    // The column after Janeiro is February, where Carla has source row 4. Added to the first
    // selection, it gives 0, 2 and 4.
    view->selectionModel()->select(grid.model()->index(carla.row(), janeiro + 1), QItemSelectionModel::Select);
    EXPECT_EQ(grid.selectedSourceRows(), (QList<int>{0, 2, 4}));
    // A row header stands for the row's total.
    EXPECT_EQ(grid.sourceRowsAt(rowHeader(QStringLiteral("Norte"))), (QList<int>{3, 4, 5}));
}

TEST_F(PivotGridTest, ViewCarriesTheMatrixSpansAndAreasCanHide)
{
    const TPivotMatrix &m = grid.model()->matrix();
    EXPECT_EQ(grid.view()->rowSpan(0, 0), m.cell(0, 0).rowSpan);
    const int total = columnOf(TPivotMatrix::grandTotalText());
    ASSERT_GE(total, 1);
    // The last row crossed with the grand total column sums the whole table: 100.10 + 50.05 +
    // 10.00 + 0.10 + 0.20 + 0.30 = 160.75. The sale without an amount adds nothing.
    EXPECT_EQ(grid.model()->index(m.rowCount() - 1, total).data().toString(), QStringLiteral("160,75"));

    grid.setAreasVisible(false);
    EXPECT_FALSE(grid.zone(paRow)->isVisible());
    grid.setAreasVisible(true);
    EXPECT_TRUE(grid.zone(paRow)->isVisible());
}

TEST_F(PivotGridTest, ChipClickTurnsTheSortOrder)
{
    TPivotFieldChip *chip = grid.zone(paRow)->chip(QStringLiteral("Regiao"));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(5, chip->height() / 2));
    EXPECT_EQ(grid.engine().field(0).sortOrder, soDescending);
    // The first row after the headers is the first region. Ascending order would put Norte there,
    // so Sul proves that the model was recalculated too.
    EXPECT_EQ(grid.model()->index(grid.model()->matrix().headerRows(), 0).data().toString(), QStringLiteral("Sul"));

    grid.setUserSortingEnabled(false);
    // The chip is fetched again, so the test does not depend on chip widgets surviving the refresh
    // after the first click.
    chip = grid.zone(paRow)->chip(QStringLiteral("Regiao"));
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(5, chip->height() / 2));
    // With user sorting off, a click must leave the order as it was; otherwise it would have
    // turned again.
    EXPECT_EQ(grid.engine().field(0).sortOrder, soDescending);
}

TEST_F(PivotGridTest, FilterPopupLeavesOutUntickedValues)
{
    TPivotFilterPopup *popup = grid.createFilterPopup(QStringLiteral("Tipo"));
    ASSERT_NE(popup, nullptr);
    QListWidget *list = popup->list();
    ASSERT_EQ(list->count(), 3); // "(Mostrar Todos)", D, R
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("D"));
    QPushButton *ok = popup->buttons()->button(QDialogButtonBox::Ok);

    list->item(0)->setCheckState(Qt::Unchecked); // nothing ticked: OK is off
    EXPECT_FALSE(ok->isEnabled());
    list->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(ok->isEnabled());
    // One of two values ticked makes the "show all" entry partial, neither on nor off.
    EXPECT_EQ(list->item(0)->checkState(), Qt::PartiallyChecked);
    popup->accept();

    const int tipo = grid.engine().indexOfField(QStringLiteral("Tipo"));
    // The filter stores the values left out, not those ticked: R was ticked, so D is in the set.
    EXPECT_EQ(grid.engine().field(tipo).filterValues, (QSet<TPivotKey>{TPivotKey::text(QStringLiteral("D"))}));
    EXPECT_TRUE(grid.zone(paNone)->chip(QStringLiteral("Tipo"))->isVisible());
    const TPivotMatrix &m = grid.model()->matrix();
    // Tipo is in no area, yet its filter counts: 160.75 less the two D sales, 10.00 and 0.30, is
    // 150.45.
    EXPECT_EQ(m.cell(m.rowCount() - 1, m.columnCount() - 1).text, QStringLiteral("150,45"));
}

} // namespace

// Headers and totals keep their text readable in a dark theme as in a light one: their text and
// background come from the same palette.
TEST_F(PivotGridTest, HeadersAndTotalsAreReadableInALightAndADarkPalette)
{
    // The palette belongs to the whole application, so the current one is kept and set again after
    // the loop.
    const QPalette anterior = QApplication::palette();
    QPalette escura;
    escura.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    escura.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
    escura.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    escura.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    escura.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    escura.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    escura.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    for (const QPalette &paleta : {anterior, escura}) {
        QApplication::setPalette(paleta);
        const TPivotGridModel *m = grid.model();
        const TPivotMatrix &matriz = m->matrix();
        int vistas = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const TPivotMatrixCell &cell = matriz.cell(r, c);
                const bool cabecalho = cell.kind == ckCorner || cell.kind == ckColumnHeader || cell.kind == ckDataHeader
                                       || cell.kind == ckRowHeader;
                // Plain data cells and ordinary subtotals are passed over; headers and grand
                // totals are the cells that must bring their own pair of colours.
                if (!cabecalho && !(cell.kind == ckData && cell.grandTotal))
                    continue;
                const QModelIndex i = m->index(r, c);
                const QVariant fundo = i.data(Qt::BackgroundRole);
                const QVariant texto = i.data(Qt::ForegroundRole);
                ASSERT_TRUE(fundo.isValid() && texto.isValid()) << r << "," << c;
                // Lightness runs from 0 to 255. Light text (224) on the dark button colour (53)
                // differs by 171 and passes; the same text on a white background would differ by
                // 31 and fail.
                EXPECT_GT(qAbs(fundo.value<QColor>().lightness() - texto.value<QColor>().lightness()), 100)
                    << r << "," << c;
                ++vistas;
            }
        // Guards against a loop that skipped every cell and so passed without comparing anything.
        EXPECT_GT(vistas, 3);
    }
    QApplication::setPalette(anterior);
}
