/*
 * Gives a field access to the current record through its data set, and turns values into display
 * text or the type a field stores. Current values are read and written by the data set, while old
 * and new values are worked out here from three places: the edit buffer, the record store and the
 * pending entry of the record's slot. Unassigned means "no such value" and stays distinct from
 * Null.
 */
#include "Field.h"

#include "DataSet.h"

#include <QLocale>

TField::TField(TDataSet *dataSet, TFieldDef def, TFieldKind kind)
    : m_dataSet(dataSet), m_def(std::move(def)), m_kind(kind)
{}

TVariant TField::Value() const
{
    return m_dataSet->fieldValue(*this);
}

void TField::SetValue(const TVariant &value)
{
    m_dataSet->setFieldValue(*this, value);
}

TVariant TField::OldValue() const
{
    // Without a store column there is no change history, so the current value stands for the old
    // one.
    if (m_column < 0)
        return Value();
    const auto slot = m_dataSet->ReadSlot();
    if (!slot || m_dataSet->State() == TDataSetState::dsInsert)
        return TVariant();
    const auto data = m_dataSet->SharedData();
    // A pending entry keeps the values from before the changes, while the store holds the changed
    // ones: a 10 posted as 12 gives 10 here. An empty original marks a record that had no earlier
    // values.
    if (const TRecordData::Pending *p = data->pending(*slot)) {
        if (p->original.empty())
            return TVariant();
        return p->original[m_column];
    }
    return data->store().value(m_column, *slot);
}

TVariant TField::NewValue() const
{
    if (m_column < 0)
        return Value();
    const TDataSetState state = m_dataSet->State();
    // A value written in the running edit wins over one posted earlier. If this edit has not
    // touched the field, an earlier pending write is still found below. ReadingCandidate bypasses
    // the buffer.
    if ((state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) && !m_dataSet->ReadingCandidate()
        && m_dataSet->m_bufferAssigned[m_column])
        return m_dataSet->m_buffer[m_column];
    if (state == TDataSetState::dsInsert && !m_dataSet->ReadingCandidate())
        return TVariant();
    const auto slot = m_dataSet->ReadSlot();
    if (!slot)
        return TVariant();
    const auto data = m_dataSet->SharedData();
    const TRecordData::Pending *p = data->pending(*slot);
    // The assigned list may be shorter than the column index; such a field counts as not written.
    if (p && m_column < int(p->assigned.size()) && p->assigned[m_column])
        return data->store().value(m_column, *slot);
    return TVariant();
}

QString TField::DisplayText() const
{
    if (OnGetText)
        return OnGetText(*this);
    const TVariant v = Value();
    // Asked before the Null test, so the handler also receives Null and unassigned values.
    if (OnGetValueText)
        return OnGetValueText(v);
    if (v.isNullOrUnassigned())
        return {};
    const QLocale locale;
    switch (m_def.type) {
    case TFieldType::ftDate: return locale.toString(v.toDateTime().date(), QLocale::ShortFormat);
    case TFieldType::ftTime: return locale.toString(v.toDateTime().time(), QLocale::LongFormat);
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        const TDateTime dt = v.toDateTime();
        // The time is left out at midnight, and for tag 15 whatever the time is.
        if (dt.msOfDay() == 0 || m_def.tag == 15)
            return locale.toString(dt.date(), QLocale::ShortFormat);
        return locale.toString(dt.date(), QLocale::ShortFormat) + u' '
               + locale.toString(dt.time(), QStringLiteral("HH:mm:ss"));
    }
    case TFieldType::ftFloat: return locale.toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd: return locale.toString(v.toCurrency().toDouble(), 'f', 2);
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    default: return v.toString();
    }
}

TVariant coerceToFieldType(TFieldType type, const TVariant &v)
{
    // Returned before any conversion, which would otherwise blur Null and unassigned into zeros or
    // empty text.
    if (v.isNullOrUnassigned())
        return v;
    switch (storageKindOf(type)) {
    case TStorageKind::Int32:
    case TStorageKind::Int64:
        // Money shares integer storage with whole numbers, so the field type must decide, or
        // decimals would be lost in toInt.
        if (type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd)
            return TVariant(v.toCurrency());
        return TVariant(v.toInt());
    case TStorageKind::Double:
        // Dates and times share Double storage with floats; everything but ftFloat becomes a
        // TDateTime.
        if (type == TFieldType::ftFloat)
            return TVariant(v.toDouble());
        return TVariant(v.toDateTime());
    case TStorageKind::Bool: return TVariant(v.toBool());
    case TStorageKind::Text: return v.kind() == TVariant::Kind::String ? v : TVariant(v.toString());
    case TStorageKind::Bytes: return TVariant(v.toBytes());
    }
    return v;
}
