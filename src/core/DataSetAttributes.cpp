/*
 * Keeps screen attributes beside a data set in one hidden child object, made at the first write.
 * Reads look that child up and fall back to defaults without creating it. The single-attribute
 * setters go through change, which reads the field's whole record, alters part of it and stores it
 * again. Nothing here locks, so calls for one data set must not overlap between threads.
 */
#include "DataSetAttributes.h"

#include "data/DataSet.h"

#include <QHash>

namespace {

// The attributes live in a child object of the data set, so they go with it and need no
// registry of their own.
class TFieldDisplayStore : public QObject
{
public:
    explicit TFieldDisplayStore(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("__fieldDisplay")); }
    QHash<QString, TFieldDisplay> fields; // upper-case field name
    bool readOnly = false;
};

// The child is found by its object name, so no other direct child of the data set may use that
// name.
TFieldDisplayStore *findStore(const TDataSet &ds)
{
    return ds.findChild<TFieldDisplayStore *>(QStringLiteral("__fieldDisplay"), Qt::FindDirectChildrenOnly);
}

TFieldDisplayStore &store(TDataSet &ds)
{
    if (TFieldDisplayStore *s = findStore(ds))
        return *s;
    return *new TFieldDisplayStore(&ds);
}

// Starting from the stored record keeps the other attributes: a width of 40 set after a mask
// leaves the mask in place.
template <typename F> void change(TField &field, F &&f)
{
    TFieldDisplay d = FieldDisplay(field);
    f(d);
    SetFieldDisplay(field, d);
}

} // namespace

bool DataSetReadOnly(const TDataSet &dataSet)
{
    const TFieldDisplayStore *s = findStore(dataSet);
    return s && s->readOnly;
}

void SetDataSetReadOnly(TDataSet &dataSet, bool readOnly)
{
    store(dataSet).readOnly = readOnly;
    // Emitted even when the flag did not change, so listeners read it again.
    emit dataSet.stateChanged();
}

TFieldDisplay FieldDisplay(const TField &field)
{
    if (!field.DataSet())
        return {};
    const TFieldDisplayStore *s = findStore(*field.DataSet());
    if (!s)
        return {};
    return s->fields.value(field.FieldName().toUpper());
}

void SetFieldDisplay(TField &field, const TFieldDisplay &display)
{
    // Writing needs a field that already belongs to a data set, while reading accepts one without.
    // The upper-case key makes "Nome" and "NOME" one entry.
    store(*field.DataSet()).fields.insert(field.FieldName().toUpper(), display);
}

void SetEditMask(TField &field, const QString &mask, bool saveLiterals)
{
    change(field, [&](TFieldDisplay &d) {
        d.editMask = mask;
        d.saveLiterals = saveLiterals;
    });
}

void SetDisplayWidth(TField &field, int width)
{
    change(field, [&](TFieldDisplay &d) { d.displayWidth = width; });
}

void SetCurrencyField(TField &field, bool currency)
{
    change(field, [&](TFieldDisplay &d) { d.currency = currency; });
}

void SetValueLimits(TField &field, std::optional<double> minValue, std::optional<double> maxValue)
{
    change(field, [&](TFieldDisplay &d) {
        d.minValue = minValue;
        d.maxValue = maxValue;
    });
}

std::optional<int> EffectiveDisplayWidth(const TField &field)
{
    const TFieldDisplay d = FieldDisplay(field);
    // Tests whether a width was set, not its value, so an explicit 0 also wins over the type's
    // default.
    if (d.displayWidth)
        return d.displayWidth;
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftGuid:
        if (field.Size() > 0)
            return field.Size();
        return std::nullopt;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: return 10;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd: return 14;
    case TFieldType::ftDate: return 12;
    case TFieldType::ftTime: return 10;
    case TFieldType::ftDateTime:
    // A Tag of 15 narrows a date-time to 12 characters, the width of a plain date.
    case TFieldType::ftTimeStamp: return field.Tag() == 15 ? 12 : 18;
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo: return 60;
    default: return std::nullopt;
    }
}
