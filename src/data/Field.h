#pragma once

// TField is one column of a data set as screens and data modules see it: its definition
// (name, type, size, origin, tag, required, read-only, display label, visibility), its kind
// (data, calculated, internally calculated, lookup) and the value of the data set's current
// record, with the old and new values the change log keeps. A field never holds the value
// itself: it reads and writes through its data set, so every cursor shows the record it is on.
//
//   ds.FieldByName("NOME").SetAsString("Rádio Central");
//   if (ds.FieldByName("VALOR").OldValue() != ds.FieldByName("VALOR").Value()) ...

#include "FieldDef.h"
#include "Variant.h"

#include <QString>

#include <functional>

class TDataSet;

enum class TFieldKind : std::uint8_t { fkData, fkCalculated, fkInternalCalc, fkLookup };

class TField
{
public:
    TField(TDataSet *dataSet, TFieldDef def, TFieldKind kind);

    TDataSet *DataSet() const { return m_dataSet; }
    const TFieldDef &Def() const { return m_def; }
    const QString &FieldName() const { return m_def.name; }
    TFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    TFieldKind FieldKind() const { return m_kind; }
    bool IsCalculated() const { return m_kind == TFieldKind::fkCalculated || m_kind == TFieldKind::fkLookup; }
    int Index() const { return m_index; }

    const QString &Origin() const { return m_def.origin; }
    TField &SetOrigin(const QString &origin)
    {
        m_def.origin = origin;
        return *this;
    }
    int Tag() const { return m_def.tag; }
    TField &SetTag(int tag)
    {
        m_def.tag = tag;
        return *this;
    }
    bool Required() const { return m_def.required; }
    TField &SetRequired(bool required)
    {
        m_def.required = required;
        return *this;
    }
    bool ReadOnly() const { return m_def.readOnly; }
    TField &SetReadOnly(bool readOnly)
    {
        m_def.readOnly = readOnly;
        return *this;
    }
    bool Visible() const { return m_def.visible; }
    TField &SetVisible(bool visible)
    {
        m_def.visible = visible;
        return *this;
    }
    bool InKey() const { return m_def.inKey; }
    TField &SetInKey(bool inKey)
    {
        m_def.inKey = inKey;
        return *this;
    }
    // The label screens and messages show; the field name when none was given.
    QString DisplayLabel() const { return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel; }
    bool HasDisplayLabel() const { return !m_def.displayLabel.isEmpty(); }
    TField &SetDisplayLabel(const QString &label)
    {
        m_def.displayLabel = label;
        return *this;
    }

    // The current record's value; Null when the data set has no record.
    TVariant Value() const;
    // Writes the value into the record being edited or inserted, converted to the field's type
    // (texts longer than Size are cut). Raises when the data set is not editing, the field is
    // read-only or the value does not convert.
    void SetValue(const TVariant &value);
    void Clear() { SetValue(TVariant::null()); }
    bool IsNull() const { return Value().isNullOrUnassigned(); }

    // Fixed-format text: "." decimals, ISO dates, "" for Null. DisplayText is the user's locale.
    QString AsString() const { return Value().toString(); }
    QString DisplayText() const;
    std::int64_t AsInteger() const { return Value().toInt(); }
    double AsFloat() const { return Value().toDouble(); }
    TCurrency AsCurrency() const { return Value().toCurrency(); }
    bool AsBoolean() const { return Value().toBool(); }
    TDateTime AsDateTime() const { return Value().toDateTime(); }
    void SetAsString(const QString &v)
    {
        SetValue(v.isEmpty() && !isTextType(m_def.type) ? TVariant::null() : TVariant(v));
    }
    void SetAsInteger(std::int64_t v) { SetValue(TVariant(v)); }
    void SetAsFloat(double v) { SetValue(TVariant(v)); }
    void SetAsCurrency(TCurrency v) { SetValue(TVariant(v)); }
    void SetAsBoolean(bool v) { SetValue(TVariant(v)); }
    void SetAsDateTime(TDateTime v) { SetValue(TVariant(v)); }

    // The value before the pending changes of the record (unassigned for an inserted record).
    TVariant OldValue() const;
    // The value written since the record was loaded; unassigned when the field was not written.
    TVariant NewValue() const;
    // The value the data set last received from the server for the record.
    TVariant CurValue() const { return OldValue().isUnassigned() ? Value() : OldValue(); }

    // Lookup fields: KeyFields of this data set matched to LookupKeyFields of LookupDataSet.
    TDataSet *LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;
    QString KeyFields;

    // Runs after a value was written, with the record still being edited.
    std::function<void(TField &)> OnChange;
    // Runs before a value is written; may raise to refuse it.
    std::function<void(TField &, const TVariant &)> OnValidate;
    // The field's own display text (a mask), used by DisplayText when set.
    std::function<QString(const TField &)> OnGetText;
    // The text of a value of this field in any record, used by DisplayText (when OnGetText is not
    // set) and by the grids, which show records other than the current one.
    std::function<QString(const TVariant &)> OnGetValueText;
    // Turns what the user typed into the value (digits only ...), used by SetText when set.
    std::function<void(TField &, const QString &)> OnSetText;
    // Writes the text an editor holds: through OnSetText when set, else as SetAsString.
    void SetText(const QString &text) { OnSetText ? OnSetText(*this, text) : SetAsString(text); }

private:
    friend class TDataSet;

    TDataSet *m_dataSet;
    TFieldDef m_def;
    TFieldKind m_kind;
    int m_index = -1;
    int m_column = -1; // column of the record store, data fields only
    int m_calcIndex = -1; // slot of the calculated buffer, calculated fields only
};

// Converts a value to the canonical kind of a field type (integers for integer fields, TCurrency
// for money, TDateTime for dates ...); Null and unassigned stay as they are. Raises EConvertError.
TVariant coerceToFieldType(TFieldType type, const TVariant &value);
