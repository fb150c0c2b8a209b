#include "GridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>

TGridModel::TGridModel(TGridDataController *controller, QObject *parent)
    : QAbstractItemModel(parent), m_controller(controller), m_images(200)
{
    connect(controller, &TGridDataController::aboutToReset, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(controller, &TGridDataController::reset, this, [this] {
        m_images.clear();
        m_mestres.clear();
        m_detalhes.clear();
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
    });
    connect(controller, &TGridDataController::columnsChanged, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); });
    if (TDataSet *ds = controller->DataSet())
        connect(ds, &TDataSet::rowChanged, this, [this](int row) {
            const QModelIndex i = IndexOfRecord(row);
            if (i.isValid()) {
                m_images.remove(row);
                emit dataChanged(i, i.siblingAtColumn(columnCount() - 1));
            }
        });
}

const TGridGroup *TGridModel::nodeOf(const QModelIndex &index) const
{
    return static_cast<const TGridGroup *>(index.internalPointer());
}

const TGridGroup *TGridModel::GroupOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const TGridGroup *parentNode = nodeOf(index);
    if (!parentNode || parentNode->groups.empty() || index.row() >= int(parentNode->groups.size()))
        return nullptr;
    return parentNode->groups[index.row()].get();
}

const TGridGroup *TGridModel::noDetalhe(int record) const
{
    auto &node = m_detalhes[record];
    if (!node) {
        node = std::make_unique<TGridGroup>();
        node->recordCount = 1;
        m_mestres[node.get()] = record;
    }
    return node.get();
}

int TGridModel::RegistroMestre(const QModelIndex &index) const
{
    if (!index.isValid() || m_mestres.empty())
        return -1;
    const auto it = m_mestres.find(nodeOf(index));
    return it == m_mestres.end() ? -1 : it->second;
}

bool TGridModel::temDetalhe(const QModelIndex &index) const
{
    if (!TemDetalhe || index.column() != 0)
        return false;
    const int record = RecordOf(index);
    return record >= 0 && TemDetalhe(record);
}

QModelIndex TGridModel::IndexOfDetalhe(int record) const
{
    const QModelIndex mestre = IndexOfRecord(record);
    if (!mestre.isValid() || !temDetalhe(mestre))
        return {};
    return createIndex(0, 0, const_cast<TGridGroup *>(noDetalhe(record)));
}

void TGridModel::AtualizarDetalhe(int record)
{
    const QModelIndex i = IndexOfDetalhe(record);
    if (i.isValid())
        emit dataChanged(i, i);
}

int TGridModel::RecordOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    const TGridGroup *parentNode = nodeOf(index);
    if (!parentNode || !parentNode->groups.empty() || RegistroMestre(index) >= 0)
        return -1;
    const int pos = parentNode->firstRecord + index.row();
    const auto &records = m_controller->Records();
    return pos >= 0 && pos < int(records.size()) ? records[pos] : -1;
}

QModelIndex TGridModel::IndexOfRecord(int record, int column) const
{
    const int pos = m_controller->RecordIndexOf(record);
    if (pos < 0)
        return {};
    const auto path = m_controller->GroupPath(pos);
    const TGridGroup *leaf = path.empty() ? &m_controller->Root() : path.back();
    return createIndex(pos - leaf->firstRecord, column, const_cast<TGridGroup *>(leaf));
}

QModelIndex TGridModel::IndexOfGroup(const TGridGroup *group, int column) const
{
    if (!group || !group->parent)
        return {};
    return createIndex(group->indexInParent, column, group->parent);
}

QModelIndex TGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (parent.isValid() && RecordOf(parent) >= 0)
        return row == 0 && temDetalhe(parent.siblingAtColumn(0))
                   ? createIndex(0, column, const_cast<TGridGroup *>(noDetalhe(RecordOf(parent))))
                   : QModelIndex();
    const TGridGroup *node = parent.isValid() ? GroupOf(parent) : &m_controller->Root();
    if (!node)
        return {};
    return createIndex(row, column, const_cast<TGridGroup *>(node));
}

QModelIndex TGridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    if (const int mestre = RegistroMestre(child); mestre >= 0)
        return IndexOfRecord(mestre);
    const TGridGroup *node = nodeOf(child);
    if (!node || node == &m_controller->Root() || !node->parent)
        return {};
    return createIndex(node->indexInParent, 0, node->parent);
}

int TGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    if (parent.isValid() && RecordOf(parent) >= 0)
        return temDetalhe(parent) ? 1 : 0;
    const TGridGroup *node = parent.isValid() ? GroupOf(parent) : &m_controller->Root();
    if (!node)
        return 0;
    return node->groups.empty() ? node->recordCount : int(node->groups.size());
}

bool TGridModel::hasChildren(const QModelIndex &parent) const
{
    // Asked for every row the tree lays out: the root, group rows and, with a detail level,
    // the data rows that have one.
    if (!parent.isValid())
        return true;
    return parent.column() == 0 && (GroupOf(parent) != nullptr || temDetalhe(parent));
}

int TGridModel::columnCount(const QModelIndex &) const
{
    return m_controller->ColumnCount();
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    if (role == IsGroupRole)
        return GroupOf(index) != nullptr;
    if (const TGridGroup *g = GroupOf(index))
        return groupData(*g, index.column(), role);
    const int record = RecordOf(index);
    if (record < 0)
        return {};
    if (role == RecordRole)
        return record;
    return recordData(record, index.column(), role);
}

namespace {

QString textoGrupo(const TGridDataController *controller, const TGridGroup &group)
{
    QString texto = controller->GroupText(group);
    // A screen may ask (the controller's property "sumariosNoGrupo") for the group's sums on its
    // row too: "Centro de Custo : Jornalismo (2)   Valor: R$ 600,00".
    if (!controller->property("sumariosNoGrupo").toBool())
        return texto;
    for (int i = 0; i < controller->ColumnCount(); ++i) {
        const TGridColumn &c = controller->Column(i);
        if (!c.field || !c.visible || c.summary != TSummaryKind::skSum)
            continue;
        const TVariant v = controller->SumarioGrupo(group, i);
        if (v.isNullOrUnassigned())
            continue;
        const QString valor =
            c.field->OnGetValueText ? c.field->OnGetValueText(v) : TGridDataController::FormatValue(*c.field, v);
        texto += QStringLiteral("   %1: %2").arg(c.caption, valor);
    }
    return texto;
}

} // namespace

QVariant TGridModel::groupData(const TGridGroup &group, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // The same in every column: the tree draws a group row as one line, whichever column
        // comes first on screen.
        Q_UNUSED(column);
        return textoGrupo(m_controller, group);
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    case GroupRole: return QVariant::fromValue(static_cast<const void *>(&group));
    default: return {};
    }
}

QVariant TGridModel::recordData(int record, int column, int role) const
{
    const TGridColumn &c = m_controller->Column(column);
    switch (role) {
    case Qt::DisplayRole:
        if (c.editor == TGridEditorKind::geCheckBox || c.editor == TGridEditorKind::geImagem)
            return {};
        if (c.editor == TGridEditorKind::geMemo)
            return m_controller->DisplayText(record, column).section(u'\n', 0, 0);
        return m_controller->DisplayText(record, column);
    case Qt::EditRole: return m_controller->DisplayText(record, column);
    case Qt::CheckStateRole: {
        if (c.editor != TGridEditorKind::geCheckBox)
            return {};
        const TVariant v = m_controller->Value(record, column);
        const bool ticked = v.kind() == TVariant::Kind::Bool ? v.toBool() : v.toString() == QStringLiteral("1");
        return ticked ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DecorationRole: {
        if (c.editor != TGridEditorKind::geImagem)
            return {};
        const int key = record * 1024 + column;
        if (QPixmap *p = m_images.object(key))
            return *p;
        const QImage image = QImage::fromData(m_controller->Value(record, column).toBytes());
        if (image.isNull())
            return {};
        auto *pixmap = new QPixmap(QPixmap::fromImage(image.scaledToHeight(std::min(image.height(), 48))));
        m_images.insert(key, pixmap);
        return *pixmap;
    }
    case Qt::ToolTipRole:
        if (c.editor == TGridEditorKind::geImagem || c.editor == TGridEditorKind::geCheckBox)
            return {};
        return m_controller->DisplayText(record, column);
    case Qt::TextAlignmentRole:
        if (!c.field)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (isIntegerType(c.field->DataType()) || c.field->DataType() == TFieldType::ftFloat
            || c.field->DataType() == TFieldType::ftCurrency || c.field->DataType() == TFieldType::ftFMTBcd)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c.editor == TGridEditorKind::geCheckBox)
            return int(Qt::AlignCenter);
        return {};
    case Qt::ForegroundRole:
        if (RegistroCancelado && RegistroCancelado(record))
            return QBrush(QColor(128, 128, 128));
        return EstiloCelula ? EstiloCelula(record, column, role) : QVariant();
    case Qt::FontRole: {
        if (QVariant estilo = EstiloCelula ? EstiloCelula(record, column, role) : QVariant(); estilo.isValid())
            return estilo;
        if (RegistroNegrito && RegistroNegrito(record)) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    case Qt::BackgroundRole: return EstiloCelula ? EstiloCelula(record, column, role) : QVariant();
    default: return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_controller->Column(section).caption;
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The consult grids do not edit: check boxes show, they are not ticked here.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

#include "moc_GridModel.cpp"
