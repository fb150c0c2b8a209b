/*
 * Serves a matrix built from the engine to the table view, as text, alignment, colours and the
 * roles used for expanding and drilling down. The matrix is a snapshot: changes in the engine show
 * only after refresh() builds it again. Colours and bold type are worked out on request by
 * styleOf(), which lets the style callback have the last word.
 */
#include "pivot/PivotGridModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

// The engine is not owned and must be there whenever refresh() runs.
TPivotGridModel::TPivotGridModel(const TPivotEngine *engine, QObject *parent)
    : QAbstractTableModel(parent), m_engine(engine)
{}

void TPivotGridModel::refresh()
{
    // The new matrix may have other dimensions, so the whole model is reset; views drop their
    // selection and any index held from before becomes invalid.
    beginResetModel();
    m_matrix = TPivotMatrix::build(*m_engine);
    endResetModel();
}

void TPivotGridModel::setCellStyle(std::function<void(const TPivotMatrixCell &, TPivotCellStyle &)> style)
{
    m_style = std::move(style);
    // The matrix stays as it is and the cells are just repainted. An empty model has no last cell
    // to name, hence the check.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TPivotGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_matrix.rowCount();
}

int TPivotGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_matrix.columnCount();
}

TPivotCellStyle TPivotGridModel::styleOf(const TPivotMatrixCell &cell) const
{
    // Headers and totals in the colours of the program's palette, text and background together,
    // so they read alike in a light and in a dark theme.
    const QPalette palette = QGuiApplication::palette();
    TPivotCellStyle style;
    switch (cell.kind) {
    case ckCorner:
    case ckColumnHeader:
    case ckDataHeader:
        style.background = palette.color(QPalette::Button);
        style.foreground = palette.color(QPalette::ButtonText);
        style.bold = true;
        break;
    case ckRowHeader:
        style.background = palette.color(QPalette::AlternateBase);
        style.foreground = palette.color(QPalette::Text);
        style.bold = cell.total || cell.grandTotal;
        break;
    // Subtotals are only bold; the grand total also gets its own colours. Plain data cells leave
    // the colours invalid, so the view uses its defaults.
    case ckData:
        style.bold = cell.total || cell.grandTotal;
        if (cell.grandTotal) {
            style.background = palette.color(QPalette::AlternateBase);
            style.foreground = palette.color(QPalette::Text);
        }
        break;
    case ckCovered: break;
    }
    // Runs last, so the callback can override any default. data() calls styleOf() separately for
    // background, foreground and font, so the callback runs several times per painted cell and
    // should be quick and free of side effects.
    if (m_style)
        m_style(cell, style);
    return style;
}

QVariant TPivotGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_matrix.rowCount() || index.column() >= m_matrix.columnCount())
        return {};
    const TPivotMatrixCell &cell = m_matrix.cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return cell.text;
    // Data cells give their raw value here, while headers have just their text.
    case Qt::EditRole: return cell.kind == ckData ? cell.value : QVariant(cell.text);
    case Qt::TextAlignmentRole:
        if (cell.kind == ckData)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (cell.kind == ckRowHeader)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        const QColor c = styleOf(cell).background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = styleOf(cell).foreground;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::FontRole:
        if (styleOf(cell).bold) {
            // Only bold is set, so the delegate takes family and size from the view's font.
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case CellKindRole: return int(cell.kind);
    case RowNodeRole: return cell.rowNode;
    case ColumnNodeRole: return cell.columnNode;
    case DataPosRole: return cell.dataPos;
    case LevelRole: return cell.level;
    case ExpandableRole: return cell.expandable;
    case ExpandedRole: return cell.expanded;
    // Subtotals and grand totals are not told apart by this role.
    case TotalRole: return cell.total || cell.grandTotal;
    default: return {};
    }
}

Qt::ItemFlags TPivotGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

#include "moc_PivotGridModel.cpp"
