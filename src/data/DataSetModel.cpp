/*
 * Feeds a Qt item view from a TDataSet by translating rows, columns and values between the two.
 * Signals from the data set become model resets or repaints of one row, while edits go the other
 * way through setData and end in a posted record. The columns live in m_fields, a list of pointers
 * to fields the model does not own, filled from the visible fields until setFields replaces it.
 * TVariant and QVariant are converted by the two static functions at the end.
 */
#include "DataSetModel.h"

#include <QLocale>

TDataSetModel::TDataSetModel(TDataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    // Filled directly rather than through reset(), as no view can be attached yet during
    // construction.
    visibleFields();
    connect(m_dataSet, &TDataSet::dataSetChanged, this, &TDataSetModel::reset);
    connect(m_dataSet, &TDataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // The signal carries a field but no row, so the cursor's own row is repainted, across all
    // columns because calculated fields may depend on the changed one.
    connect(m_dataSet, &TDataSet::recordChanged, this, [this](TField *) {
        const int row = m_dataSet->CurrentRow();
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // QObject emits destroyed from its own destructor, when the TDataSet part is already gone. The
    // handler therefore calls nothing on the data set and only drops the pointer and the fields,
    // leaving an empty model with 0 rows and 0 columns.
    connect(m_dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_dataSet = nullptr;
        m_fields.clear();
        endResetModel();
    });
}

void TDataSetModel::visibleFields()
{
    m_fields.clear();
    if (!m_dataSet)
        return;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        if (m_dataSet->Fields(i).Visible())
            m_fields.push_back(&m_dataSet->Fields(i));
}

void TDataSetModel::reset()
{
    // Fields are collected again between begin and end, so views see columns and rows change
    // together. A list given to setFields survives the reset.
    beginResetModel();
    if (!m_explicitFields)
        visibleFields();
    endResetModel();
}

void TDataSetModel::setFields(const std::vector<TField *> &fields)
{
    beginResetModel();
    m_fields = fields;
    // Set even for an empty list, which then means no columns rather than a return to the visible
    // fields.
    m_explicitFields = true;
    endResetModel();
}

TField *TDataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[column] : nullptr;
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for children of a cell; a table has none, hence 0.
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    TField *f = fieldAt(index.column());
    if (!f || !m_dataSet || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    try {
        // ValueAt reads the given row directly, so painting does not go through the cursor as
        // setData does.
        const TVariant v = m_dataSet->ValueAt(index.row(), *f);
        // Editors get the typed value, with Null as an invalid QVariant; the display role below
        // turns Null into empty text.
        if (role == Qt::EditRole)
            return toQVariant(v);
        if (v.isNullOrUnassigned())
            return QString();
        // Money shows as the user's number with two decimals (a view cannot paint the type).
        if (v.kind() == TVariant::Kind::Currency)
            return QLocale().toString(v.toCurrency().toDouble(), 'f', 2);
        return f->DataType() == TFieldType::ftString || f->DataType() == TFieldType::ftFixedChar ? v.toString()
                                                                                                 : toQVariant(v);
    } catch (const EError &e) {
        // A value that cannot be read shows its message in the cell, since an exception must not
        // cross into Qt's painting code.
        return e.message();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        TField *f = fieldAt(section);
        return f ? QVariant(f->DisplayLabel()) : QVariant();
    }
    return section + 1;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    TField *f = fieldAt(index.column());
    if (f && !f->ReadOnly() && f->FieldKind() == TFieldKind::fkData)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TField *f = fieldAt(index.column());
    if (!f || role != Qt::EditRole || !m_dataSet || index.row() >= rowCount())
        return false;
    try {
        // Record numbers start at 1 and model rows at 0, so row 4 is record 5. The cursor must
        // move before Edit, because SetValue writes to the current record.
        m_dataSet->SetRecNo(index.row() + 1);
        m_dataSet->Edit();
        f->SetValue(fromQVariant(value));
        m_dataSet->Post();
        m_lastError.clear();
        return true;
    } catch (const EError &e) {
        // The message is kept first, then Cancel drops the edit so that the data set does not stay
        // in edit state after a refusal.
        m_lastError = e.message();
        m_dataSet->Cancel();
        return false;
    }
}

QVariant TDataSetModel::toQVariant(const TVariant &v)
{
    switch (v.kind()) {
    case TVariant::Kind::Unassigned:
    case TVariant::Kind::Null: return {};
    case TVariant::Kind::Bool: return v.toBool();
    case TVariant::Kind::Int: return qlonglong(v.toInt());
    case TVariant::Kind::Float: return v.toDouble();
    case TVariant::Kind::Currency: return QVariant::fromValue(v.toCurrency());
    case TVariant::Kind::DateTime: {
        const TDateTime dt = v.toDateTime();
        // A time of exactly midnight counts as a pure date, so views and editors show no 00:00.
        return dt.msOfDay() == 0 ? QVariant(dt.date()) : QVariant(dt.toDateTime());
    }
    case TVariant::Kind::String: return v.toString();
    case TVariant::Kind::Bytes: return v.toBytes();
    }
    return {};
}

TVariant TDataSetModel::fromQVariant(const QVariant &v)
{
    // In Qt 6 an empty QString is not a null QVariant, so cleared text passes this test and
    // reaches the default branch as text.
    if (!v.isValid() || v.isNull())
        return TVariant::null();
    switch (v.typeId()) {
    case QMetaType::Bool: return TVariant(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return TVariant(std::int64_t(v.toLongLong()));
    case QMetaType::Double: return TVariant(v.toDouble());
    case QMetaType::QDate: return TVariant(TDateTime::fromDate(v.toDate()));
    case QMetaType::QDateTime: return TVariant(TDateTime::fromDateTime(v.toDateTime()));
    case QMetaType::QTime: return TVariant(TDateTime::fromTime(v.toTime()));
    case QMetaType::QByteArray: return TVariant(v.toByteArray());
    default:
        if (v.canConvert<TCurrency>() && v.typeId() == qMetaTypeId<TCurrency>())
            return TVariant(v.value<TCurrency>());
        return TVariant(v.toString());
    }
}

#include "moc_DataSetModel.cpp"
