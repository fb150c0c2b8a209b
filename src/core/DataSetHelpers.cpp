/*
 * Works on the current record through TField objects, so a helper that needs many records moves
 * the cursor and reads the same field again at each stop. Read-only walks go through ForEach,
 * whose TWalk guard turns controls off and puts the cursor back even when the callback raises; the
 * value lists, Max, Min and Sum are built on it. Change tests ask the data set's state first and
 * the record's update status second. Cloning reads the source values, appends, and leaves the new
 * record unposted for the caller.
 */
#include "DataSetHelpers.h"

#include <QCryptographicHash>

#include <algorithm>

// ---- fields ---------------------------------------------------------------------------------

bool TFieldHelper::Modificado(const TField &field)
{
    TDataSet *ds = field.DataSet();
    // Outside a client data set there is no update status to consult, so an assigned new value is
    // the whole test.
    if (!qobject_cast<TClientDataSet *>(ds))
        return !field.NewValue().isUnassigned();
    switch (ds->State()) {
    case TDataSetState::dsBrowse:
        switch (ds->UpdateStatus()) {
        case TUpdateStatus::usUnmodified: return false;
        case TUpdateStatus::usModified: {
            // An unassigned new value means the field was not touched. One assigned back to its
            // old value, 5 to 7 to 5, also counts as unchanged.
            const TVariant now = field.NewValue();
            return !now.isUnassigned() && field.OldValue() != now;
        }
        case TUpdateStatus::usInserted: return !field.NewValue().isUnassigned();
        case TUpdateStatus::usDeleted: break;
        }
        // Reached only for a deleted record, where the question has no answer.
        throw EError(QStringLiteral("UpdateStatus não suportado."));
    // While editing, the live value is compared, so a change shows before Post.
    case TDataSetState::dsEdit: return field.Value() != field.OldValue();
    case TDataSetState::dsInsert: return false;
    case TDataSetState::dsInactive: break;
    }
    throw EError(QStringLiteral("State inválido para esta operação."));
}

TVariant TFieldHelper::ValorAtual(const TField &field)
{
    return Modificado(field) ? field.NewValue() : field.OldValue();
}

// Zero counts as empty for the numeric, date-time and boolean kinds, so an old value of 0 or false
// gives true just as Null does.
bool TFieldHelper::ValorAnteriorVazio(const TField &field)
{
    if (field.DataSet()->State() == TDataSetState::dsInsert)
        return true;
    const TVariant old = field.OldValue();
    if (old.isNullOrUnassigned())
        return true;
    switch (old.kind()) {
    case TVariant::Kind::String: return old.toString().isEmpty();
    case TVariant::Kind::Int:
    case TVariant::Kind::Float:
    case TVariant::Kind::Currency:
    case TVariant::Kind::DateTime:
    case TVariant::Kind::Bool: return old.toDouble() == 0;
    case TVariant::Kind::Bytes: return old.toBytes().isEmpty();
    default: return false;
    }
}

// ---- data sets ------------------------------------------------------------------------------

namespace {

// Controls off and the position kept for the life of the walk.
class TWalk
{
public:
    explicit TWalk(TDataSet &ds) : m_ds(ds), m_mark(ds.GetBookmark()) { m_ds.DisableControls(); }
    ~TWalk()
    {
        // The callback may have closed the data set or removed the marked record; then the cursor
        // stays where the walk left it. Controls are enabled in either case, to pair with the
        // constructor.
        if (m_ds.Active() && m_ds.BookmarkValid(m_mark))
            m_ds.GotoBookmark(m_mark);
        m_ds.EnableControls();
    }
    TWalk(const TWalk &) = delete;
    TWalk &operator=(const TWalk &) = delete;

private:
    TDataSet &m_ds;
    TBookmark m_mark;
};

// A field of another data set would not follow the walk and would repeat one value for all
// records.
void checkOwnField(const TDataSet &ds, const TField &field)
{
    ORBENTA_ASSERT_MSG(field.DataSet() == &ds, field.FieldName() + QStringLiteral(" não pertence a ") + ds.Name());
}

QStringList texts(TDataSet &ds, const TField &field, bool display)
{
    QStringList list;
    TDataSetHelper::ForEach(ds, [&] { list << (display ? field.DisplayText() : field.AsString()); });
    return list;
}

void sortDistinct(QStringList &list, bool distinct)
{
    // Sorting is by text: "10" comes before "9".
    list.sort();
    if (distinct)
        list.removeDuplicates();
}

// The sign turns one comparison into both searches. For 3, Null, 7, a sign of 1 ends with 7; with
// -1, comparing 7 to 3 gives a negative product and 3 stays. Nulls are skipped, so a column of
// nothing but Nulls returns Null, and on a tie the first value stays.
TVariant extreme(TDataSet &ds, const TField &field, int sign)
{
    TVariant best = TVariant::null();
    TDataSetHelper::ForEach(ds, [&] {
        const TVariant v = field.Value();
        if (v.isNullOrUnassigned())
            return;
        if (best.isNull() || TVariant::compare(v, best) * sign > 0)
            best = v;
    });
    return best;
}

} // namespace

void TDataSetHelper::ForEach(TDataSet &dataSet, const std::function<void()> &method)
{
    ForEach(dataSet, [&method](bool &) { method(); });
}

void TDataSetHelper::ForEach(TDataSet &dataSet, const std::function<void(bool &stop)> &method)
{
    if (dataSet.IsEmpty())
        return;
    const TWalk walk(dataSet);
    bool stop = false;
    // Next runs before stop is tested again, so the cursor has already moved on one record when
    // the walk ends early; TWalk then restores the position.
    for (dataSet.First(); !dataSet.Eof() && !stop; dataSet.Next())
        method(stop);
}

void TDataSetHelper::ValoresDistintos(TDataSet &dataSet, QStringList &strings, const TField &field, bool distinct)
{
    checkOwnField(dataSet, field);
    strings = texts(dataSet, field, true);
    sortDistinct(strings, distinct);
}

void TDataSetHelper::ExcluirTodos(TDataSet &dataSet)
{
    dataSet.DisableControls();
    try {
        dataSet.First();
        // Ends only when the data set is empty, so a refused Delete has to raise to leave the
        // loop. Records deleted before that stay deleted.
        while (!dataSet.IsEmpty())
            dataSet.Delete();
    } catch (...) {
        dataSet.EnableControls();
        throw;
    }
    dataSet.EnableControls();
}

QString TDataSetHelper::HashCampos(const TDataSet &dataSet)
{
    QString names;
    // Only names and their order count; a changed type or size gives the same hash.
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        names += dataSet.Fields(i).FieldName();
    return QString::fromLatin1(QCryptographicHash::hash(names.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool TDataSetHelper::Localizar(TDataSet &dataSet, const TField &field, const TVariant &value)
{
    dataSet.DisableControls();
    bool found = false;
    try {
        // No TWalk here: it would move the cursor back and undo the search.
        found = dataSet.Locate(field.FieldName(), value);
    } catch (...) {
        dataSet.EnableControls();
        throw;
    }
    dataSet.EnableControls();
    return found;
}

bool TDataSetHelper::ModificadoExceto(const TDataSet &dataSet, const std::vector<const TField *> &fields)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField &f = dataSet.Fields(i);
        if (f.FieldKind() == TFieldKind::fkInternalCalc)
            continue;
        // Compares addresses, so the exceptions must be this data set's own TField objects, not
        // namesakes from another one.
        if (std::find(fields.begin(), fields.end(), &f) != fields.end())
            continue;
        if (TFieldHelper::Modificado(f))
            return true;
    }
    return false;
}

TVariant TDataSetHelper::Max(TDataSet &dataSet, const TField &field)
{
    return extreme(dataSet, field, 1);
}

TVariant TDataSetHelper::Min(TDataSet &dataSet, const TField &field)
{
    return extreme(dataSet, field, -1);
}

TVariant TDataSetHelper::Sum(TDataSet &dataSet, const TField &field)
{
    // The type is checked before the walk, so an unsupported field raises even on an empty data
    // set.
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        std::int64_t total = 0;
        // Nulls add nothing, and with no values the sum is 0, where Max and Min return Null.
        ForEach(dataSet, [&] { total += field.IsNull() ? 0 : field.AsInteger(); });
        return TVariant(total);
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd: {
        TCurrency total;
        ForEach(dataSet, [&] {
            if (!field.IsNull())
                total = total
                        + (field.DataType() == TFieldType::ftFloat ? TCurrency::fromDouble(field.AsFloat())
                                                                   : field.AsCurrency());
        });
        return TVariant(total);
    }
    default: break;
    }
    throw EAssertionFailed(QStringLiteral("Sum: tipo de campo não suportado: ") + field.FieldName());
}

void TDataSetHelper::DefinirDisplayLabels(TDataSet &dataSet, const std::vector<std::pair<QString, QString>> &pairs)
{
    int dataFields = 0;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (dataSet.Fields(i).FieldKind() == TFieldKind::fkData)
            ++dataFields;
    ORBENTA_ASSERT_MSG(int(pairs.size()) == dataFields,
                       QStringLiteral("DefinirDisplayLabels: %1 rótulos para %2 campos em %3.")
                           .arg(pairs.size())
                           .arg(dataFields)
                           .arg(dataSet.Name()));
    for (const auto &[name, label] : pairs) {
        TField &f = dataSet.FieldByName(name);
        // A label equal to the field name counts as none. When this raises, labels set earlier in
        // the loop remain.
        if (f.HasDisplayLabel() && f.DisplayLabel() != f.FieldName())
            throw EError(QStringLiteral("DisplayLabel não deve ser informado no DataSet. %1 Field: %2 DisplayLabel: %3")
                             .arg(dataSet.Name(), f.FieldName(), f.DisplayLabel()));
        f.SetDisplayLabel(label);
    }
}

void TDataSetHelper::FindKeyOuErro(TDataSet &dataSet, const std::vector<TVariant> &keyValues)
{
    if (!dataSet.FindKey(keyValues))
        throw EError(QStringLiteral("%1: Registro não encontrado!").arg(dataSet.Name()));
}

QStringList TClientDataSetHelper::ToStringList(TDataSet &dataSet, const TField &field, bool distinct)
{
    checkOwnField(dataSet, field);
    QStringList list = texts(dataSet, field, false);
    if (distinct)
        sortDistinct(list, true);
    return list;
}

// ---- record cloning -------------------------------------------------------------------------

namespace {

// Values are read before Append, because afterwards the same TField objects show the new record.
// Calculated and lookup fields are left out, as only fkData is collected.
void clonar(TDataSet &ds, const std::function<bool(const TField &)> &copy)
{
    std::vector<std::pair<TField *, TVariant>> values;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField &f = ds.Fields(i);
        if (f.FieldKind() == TFieldKind::fkData && copy(f))
            values.emplace_back(&f, f.Value());
    }
    ds.Append();
    for (const auto &[field, value] : values)
        if (!field->ReadOnly())
            field->SetValue(value);
}

} // namespace

void TDataSetUtils::ClonarRegistroIgnorandoCampos(TDataSet &dataSet, const QStringList &camposIgnorados)
{
    clonar(dataSet, [&](const TField &f) { return !camposIgnorados.contains(f.FieldName(), Qt::CaseInsensitive); });
}

// Nothing is ignored, so writable key fields are copied too; the caller must change them before
// posting where the key has to be unique.
void TDataSetUtils::ClonarRegistro(TDataSet &dataSet)
{
    ClonarRegistroIgnorandoCampos(dataSet, {});
}

void TDataSetUtils::ClonarRegistroEspecificandoCampos(TDataSet &dataSet, const QStringList &campos)
{
    // ClonarRegistroIgnorandoCampos has no such check: a misspelt name there is passed over and
    // its field gets copied.
    for (const QString &name : campos)
        dataSet.FieldByName(name); // an unknown name raises before anything changes
    clonar(dataSet, [&](const TField &f) { return campos.contains(f.FieldName(), Qt::CaseInsensitive); });
}
