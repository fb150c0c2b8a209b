// One file, though long: it is TDataSet's own members (states, cursor, fields, change log,
// filters, indexes, master/detail, aggregates), which share the record buffer and the state
// machine at every step. What stands apart is in its own units: the column store, packets and
// deltas, the WHERE builder, the grid model.

#include "DataSet.h"

#include "DataPacket.h"

#include <algorithm>
#include <numeric>

namespace {

// Parts of a semicolon list are trimmed and blank ones dropped, while order and letter case are
// kept: "ID; Name;;" gives "ID" and "Name". An empty text gives an empty list, which callers read
// as no fields.
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out.append(n.trimmed());
    return out;
}

// Being noreturn, it lets a function that returns a reference, such as FieldByName, end on this
// call without a return statement.
[[noreturn]] void dataSetError(const QString &message)
{
    throw EError(message);
}

} // namespace

TDataSet::TDataSet(QObject *parent) : QObject(parent) {}

TDataSet::~TDataSet() = default;

// ---- fields ---------------------------------------------------------------------------------

TField &TDataSet::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    TFieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    return AddField(def, kind);
}

TField &TDataSet::AddField(const TFieldDef &def, TFieldKind kind)
{
    // Columns are bound in bindFields while opening, so a field added later would have no column
    // and no place in the calculation buffer.
    ORBENTA_ASSERT_MSG(!Active(), QStringLiteral("Campos só podem ser criados com o conjunto de dados fechado."));
    ORBENTA_ASSERT_MSG(!FindField(def.name), QStringLiteral("Campo repetido: ") + def.name);
    // Fields are held by unique_ptr, so the references handed out here stay valid while the vector
    // grows. They end with ClearFields or the data set itself.
    m_fields.push_back(std::make_unique<TField>(this, def, kind));
    m_fields.back()->m_index = int(m_fields.size()) - 1;
    return *m_fields.back();
}

TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField &TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return *f;
    dataSetError(QStringLiteral("%1: Campo '%2' não encontrado.").arg(Name(), name));
}

std::vector<TField *> TDataSet::FieldList(const QString &names) const
{
    std::vector<TField *> out;
    for (const QString &n : splitNames(names))
        out.push_back(&FieldByName(n));
    return out;
}

void TDataSet::ClearFields()
{
    ORBENTA_ASSERT(!Active());
    m_fields.clear();
}

// Ties each field to where its value lives: a data field to the store column of the same name, any
// other kind to an entry of m_calcBuffer. It needs m_data to be set and must run again whenever
// m_data is replaced, because the column numbers belong to one store.
void TDataSet::bindFields()
{
    const TColumnStore &store = m_data->store();
    m_calcFields.clear();
    for (auto &f : m_fields) {
        f->m_column = -1;
        f->m_calcIndex = -1;
        if (f->FieldKind() == TFieldKind::fkData) {
            f->m_column = store.indexOf(f->FieldName());
            if (f->m_column < 0)
                dataSetError(QStringLiteral("%1: Campo '%2' não encontrado nos dados.").arg(Name(), f->FieldName()));
            // Only the storage kinds have to agree, not the exact types, so a field may be
            // declared with another type that is stored the same way.
            if (storageKindOf(store.fieldDefs()[f->m_column].type) != storageKindOf(f->DataType()))
                dataSetError(
                    QStringLiteral("%1: Tipo do campo '%2' não confere com os dados.").arg(Name(), f->FieldName()));
        } else {
            f->m_calcIndex = int(m_calcFields.size());
            m_calcFields.push_back(f.get());
        }
    }
    m_calcBuffer.assign(m_calcFields.size(), TVariant::null());
}

// ---- opening --------------------------------------------------------------------------------

void TDataSet::Open()
{
    if (Active())
        return;
    // BeforeOpen runs while the set is still closed, and AfterOpen runs once the view exists but
    // before the signals go out, so a handler can place the cursor before observers read it.
    DoBeforeOpen();
    OpenCursor();
    m_state = TDataSetState::dsBrowse;
    rebuildView(std::nullopt);
    DoAfterOpen();
    notifyDataSetChanged();
    emit stateChanged();
    DoAfterScroll();
}

void TDataSet::OpenCursor()
{
    // A waiting store serves one opening only: it is moved out and the optional is reset. A later
    // Open without a new store builds an empty one from the data fields.
    if (m_pendingStore) {
        TColumnStore store = std::move(*m_pendingStore);
        m_pendingStore.reset();
        AttachStore(std::move(store));
        return;
    }
    TFieldDefs defs;
    for (const auto &f : m_fields)
        if (f->FieldKind() == TFieldKind::fkData)
            defs.append(f->Def());
    AttachStore(TColumnStore(defs));
}

void TDataSet::LoadFromStore(TColumnStore store)
{
    // The state is read before Close, which would lose it. On a closed set the store just waits in
    // m_pendingStore until Open; on an open one it replaces the records at once.
    const bool wasActive = Active();
    Close();
    m_pendingStore = std::move(store);
    if (wasActive)
        Open();
}

// Fields are created from the store only when there are none. Fields already present are kept,
// including those made by an earlier opening, and then bindFields raises if the new store lacks
// one of their columns.
void TDataSet::AttachStore(TColumnStore store)
{
    if (m_fields.empty())
        for (const TFieldDef &d : store.fieldDefs())
            AddField(d);
    ShareData(std::make_shared<TRecordData>(std::move(store)));
}

// Points this cursor at a set of records that other cursors may hold too. The view is left empty
// with no position, so the caller has to run rebuildView before rows can be read.
void TDataSet::ShareData(std::shared_ptr<TRecordData> data)
{
    m_data = std::move(data);
    bindFields();
    m_view.clear();
    m_pos = -1;
    m_seenStructure = 0;
}

void TDataSet::CreateDataSet()
{
    Close();
    // Dropping the waiting store makes OpenCursor take its other path, which builds an empty store
    // from the field definitions.
    m_pendingStore.reset();
    Open();
}

void TDataSet::SetData(const QByteArray &packet)
{
    // Decoding comes before Close, so a malformed packet raises while the present records are
    // still open and unchanged.
    TColumnStore store = TDataPacket::decode(packet);
    Close();
    m_pendingStore = std::move(store);
    Open();
}

QByteArray TDataSet::Data() const
{
    checkActive();
    checkSynced();
    // Encoding follows m_view, so the packet holds only the rows that pass the filter and range,
    // in the cursor's order. Values still in the edit buffer are not in it.
    return TDataPacket::encode(m_data->store(), &m_view);
}

void TDataSet::EmptyDataSet()
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Cancel();
    // The definitions are copied because ShareData releases the store they come from. The cursor
    // gets a new record object instead of clearing the old one, so clones on the old records keep
    // them.
    TFieldDefs defs = m_data->store().fieldDefs();
    ShareData(std::make_shared<TRecordData>(TColumnStore(defs)));
    rebuildView(std::nullopt);
    notifyDataSetChanged();
}

// Ends the cursor without posting: whatever is in the edit buffer is dropped, so callers that want
// it kept must post first. Releasing m_data frees the records only when no other cursor shares
// them. The fields themselves stay for the next opening.
void TDataSet::Close()
{
    if (!Active())
        return;
    DoBeforeClose();
    m_buffer.clear();
    m_bufferAssigned.clear();
    m_editSlot.reset();
    m_modified = false;
    m_state = TDataSetState::dsInactive;
    m_data.reset();
    m_view.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    // Without a column, fieldValue answers Null for data fields, so reading a field of a closed
    // set does not reach for the released store.
    for (auto &f : m_fields)
        f->m_column = -1;
    DoAfterClose();
    notifyDataSetChanged();
    emit stateChanged();
}

// Runs abrir as a replacement for the open records and puts the old ones back if it raises. A
// pending edit is first posted or cancelled, so it belongs to what is kept. The caller still
// receives the exception after the old records are in place.
void TDataSet::ReabrirOuManter(const std::function<void()> &abrir)
{
    if (!Active()) {
        abrir();
        return;
    }
    CheckBrowseMode();
    // This extra reference keeps the records and their change log alive through Close, which lets
    // go of the cursor's own one.
    std::shared_ptr<TRecordData> anteriores = m_data;
    const std::optional<std::uint32_t> registro = ReadSlot();
    Close();
    try {
        abrir();
    } catch (...) {
        // The old records return only if abrir left the set closed; if it had already opened new
        // ones, those stay. The way back bypasses Open, so BeforeOpen and AfterOpen do not run,
        // while the signals and AfterScroll do.
        if (!Active() && anteriores) {
            ShareData(std::move(anteriores));
            m_state = TDataSetState::dsBrowse;
            rebuildView(registro);
            notifyDataSetChanged();
            emit stateChanged();
            DoAfterScroll();
        }
        throw;
    }
}

void TDataSet::checkActive() const
{
    if (!Active())
        dataSetError(QStringLiteral("%1: Conjunto de dados fechado.").arg(Name()));
}

// ---- cursor view ----------------------------------------------------------------------------

bool TDataSet::hasOrderOrFilter() const
{
    // Tells whether a changed value can move a row or take it out of the view. checkSynced,
    // placeSlot and Post use it to choose between a full rebuild or notice and leaving the rows
    // where they are.
    return !m_indexFieldNames.isEmpty() || !m_indexName.isEmpty() || m_filtered || m_rangeStart.has_value();
}

void TDataSet::markSynced()
{
    // Records which generations the view reflects. A method that changes the records and adjusts
    // m_view itself calls this, or the next checkSynced would take its own change for another
    // cursor's and rebuild.
    m_seenStructure = m_data->structureGeneration();
    m_seenValues = m_data->valueGeneration();
}

void TDataSet::checkSynced() const
{
    if (!m_data || m_state == TDataSetState::dsInactive)
        return;
    // A change of structure makes the view stale in any case, a change of values only with an
    // order, filter or range. For example, a price edited through a clone leaves an unsorted,
    // unfiltered view alone but rebuilds one sorted by price.
    const bool stale = m_seenStructure != m_data->structureGeneration()
                       || (hasOrderOrFilter() && m_seenValues != m_data->valueGeneration());
    // During an edit or insert the rebuild waits, because it could move m_pos away from the record
    // in the buffer. The generations stay unequal, so the first read after returning to browse
    // does it.
    if (!stale || m_state != TDataSetState::dsBrowse)
        return;
    // Another cursor on the same records changed them: rebuild, staying on the same record.
    auto *self = const_cast<TDataSet *>(this);
    std::optional<std::uint32_t> keep;
    if (m_pos >= 0 && m_pos < int(m_view.size()))
        keep = m_view[m_pos];
    self->rebuildView(keep);
}

std::vector<TDataSet::SortKey> TDataSet::sortKeys() const
{
    // Field names set directly win over a named index; with neither, the key list is empty and
    // rows keep slot order.
    QString fields = m_indexFieldNames;
    unsigned options = 0;
    QStringList desc;
    if (fields.isEmpty() && !m_indexName.isEmpty()) {
        for (const IndexDef &d : m_indexes)
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                fields = d.fields;
                options = d.options;
                desc = splitNames(d.descFields);
            }
    }
    std::vector<SortKey> keys;
    for (const QString &n : splitNames(fields)) {
        const TField &f = FieldByName(n);
        // Sorting compares store cells, so a calculated or lookup field, which has no column,
        // cannot be a key.
        if (f.m_column < 0)
            dataSetError(QStringLiteral("%1: Campo '%2' não pode ser usado em um índice.").arg(Name(), n));
        // ixDescending turns every key around, while descFields turns only the ones it names. With
        // fields "A;B", no ixDescending and descFields "B", A rises and B falls.
        const bool descending = (options & ixDescending) || desc.contains(n, Qt::CaseInsensitive);
        keys.push_back({f.m_column, descending, (options & ixCaseInsensitive) != 0});
    }
    return keys;
}

// The first key that differs decides, with its sign turned for a descending key. A result of 0
// means a tie on every key, which the callers settle by position.
int TDataSet::compareSlots(std::uint32_t a, std::uint32_t b, const std::vector<SortKey> &keys) const
{
    const TColumnStore &store = m_data->store();
    for (const SortKey &k : keys) {
        const int c = store.compareCells(k.column, a, b, k.caseInsensitive);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

bool TDataSet::passes(std::uint32_t slot)
{
    // Dead or deleted slots keep their number in the record data, so every scan over slots has to
    // skip them here.
    if (!m_data->isLive(slot))
        return false;
    if (!m_filtered && !m_rangeStart)
        return true;
    // While m_candidate is set, ReadSlot and fieldValue answer for this slot instead of the
    // current row, which is how filter expressions and OnFilterRecord read the tested record. It
    // is cleared on an exception too, or later reads would stay on this slot.
    m_candidate = slot;
    bool ok = true;
    try {
        if (m_rangeStart) {
            const std::vector<SortKey> &keys = m_activeKeys;
            const TColumnStore &store = m_data->store();
            // Bounds pair with the sort keys by position, so without an order a range excludes
            // nothing. Both ends are inclusive, an unassigned or absent bound leaves that side
            // open, and each column is tested on its own: start {2, 5} refuses a row (3, 1)
            // because 1 is below 5. Descending keys do not swap the ends.
            for (std::size_t i = 0; i < keys.size() && ok; ++i) {
                const TVariant v = store.value(keys[i].column, slot);
                if (i < m_rangeStart->size() && !(*m_rangeStart)[i].isUnassigned()
                    && TVariant::compare(v, (*m_rangeStart)[i], keys[i].caseInsensitive) < 0)
                    ok = false;
                if (ok && i < m_rangeEnd->size() && !(*m_rangeEnd)[i].isUnassigned()
                    && TVariant::compare(v, (*m_rangeEnd)[i], keys[i].caseInsensitive) > 0)
                    ok = false;
            }
        }
        if (ok && m_filtered)
            ok = AcceptRecord();
    } catch (...) {
        m_candidate.reset();
        throw;
    }
    m_candidate.reset();
    return ok;
}

bool TDataSet::AcceptRecord()
{
    // The expression is tried first, so OnFilterRecord is called only for records it lets through.
    // With neither set, the record is accepted.
    if (!m_filterExpr.isEmpty()) {
        const bool ok = m_filterExpr.matches([this](const TField *f) { return fieldValue(*f); });
        if (!ok)
            return false;
    }
    return !OnFilterRecord || OnFilterRecord(*this);
}

void TDataSet::rebuildView(std::optional<std::uint32_t> keepSlot)
{
    // The filter is parsed before the view is cleared, so a text the parser refuses leaves the
    // rows as they were.
    if (m_filtered)
        parseFilter();
    m_view.clear();
    if (!m_data)
        return;
    // The keys must be ready before the scan, since passes matches the range bounds against
    // m_activeKeys.
    m_activeKeys = sortKeys();
    const std::uint32_t n = m_data->slotCount();
    m_view.reserve(n);
    for (std::uint32_t s = 0; s < n; ++s)
        if (passes(s))
            m_view.push_back(s);
    const std::vector<SortKey> &keys = m_activeKeys;
    // The scan runs in slot order and the sort is stable, so records with equal keys stay in slot
    // order from one rebuild to the next.
    if (!keys.empty())
        std::stable_sort(m_view.begin(), m_view.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return compareSlots(a, b, keys) < 0; });
    markSynced();
    int pos = m_view.empty() ? -1 : 0;
    // The cursor follows the kept record to its new row. If that record is gone, it stays at the
    // same row number within the new count: at m_pos 7 with 5 rows left it lands on 4. With no
    // record to keep it goes to the first row.
    if (keepSlot) {
        const int row = rowOfSlot(*keepSlot);
        if (row >= 0)
            pos = row;
        else if (m_pos >= 0 && !m_view.empty())
            pos = std::min(m_pos, int(m_view.size()) - 1);
    }
    m_pos = pos;
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
}

int TDataSet::rowOfSlot(std::uint32_t slot) const
{
    // A linear search that returns -1 when the slot is not in the view, for instance because the
    // filter hides it.
    const auto it = std::find(m_view.begin(), m_view.end(), slot);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

std::size_t TDataSet::sortedPosition(std::uint32_t slot) const
{
    const std::vector<SortKey> &keys = m_activeKeys;
    // upper_bound places the record after those with equal keys. It relies on the view being
    // sorted by m_activeKeys already and not containing the slot, which is why placeSlot takes the
    // old entry out first.
    return std::upper_bound(m_view.begin(), m_view.end(), slot,
                            [&](std::uint32_t a, std::uint32_t b) { return compareSlots(a, b, keys) < 0; })
           - m_view.begin();
}

// Puts a posted record where the cursor's order wants it and makes it current.
void TDataSet::placeSlot(std::uint32_t slot, bool isNew)
{
    // Without an order, filter or range an edited record keeps its row, so only the generations
    // need noting.
    if (!isNew && !hasOrderOrFilter()) {
        markSynced();
        return;
    }
    if (!isNew) {
        const int row = rowOfSlot(slot);
        if (row >= 0)
            m_view.erase(m_view.begin() + row);
    }
    m_activeKeys = sortKeys();
    if (passes(slot)) {
        // The sort order decides the row if there is one. Otherwise a new record goes to the row
        // beginInsert noted and an edited one back to its old row: Insert on row 2 gives the new
        // record row 2 and pushes the former one to row 3.
        std::size_t at;
        if (!m_activeKeys.empty())
            at = sortedPosition(slot);
        else if (isNew)
            at = std::min<std::size_t>(std::max(m_insertPos, 0), m_view.size());
        else
            at = std::min<std::size_t>(std::max(m_pos, 0), m_view.size());
        m_view.insert(m_view.begin() + at, slot);
        m_pos = int(at);
    } else if (!m_view.empty()) {
        // The posted record does not pass the filter or range, so it leaves the view and the
        // cursor takes the row now at its place, or the last one.
        m_pos = std::min(std::max(m_pos, 0), int(m_view.size()) - 1);
    } else {
        m_pos = -1;
    }
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    markSynced();
}

std::optional<std::uint32_t> TDataSet::ReadSlot() const
{
    // The candidate comes before checkSynced on purpose: a filter reading fields during
    // rebuildView must not start another rebuild while the view is half filled.
    if (m_candidate)
        return m_candidate;
    checkSynced();
    if (m_state == TDataSetState::dsInactive || m_pos < 0 || m_pos >= int(m_view.size()))
        return std::nullopt;
    return m_view[m_pos];
}

// ---- values ---------------------------------------------------------------------------------

TVariant TDataSet::fieldValue(const TField &f) const
{
    if (f.m_kind != TFieldKind::fkData)
        return f.m_kind == TFieldKind::fkLookup ? lookupValue(f) : calcValue(f);
    if (f.m_column < 0)
        return TVariant::null();
    // While editing, the current record is read from the buffer. A candidate takes precedence, so
    // testing or looking up other records sees their stored values and not the one being typed.
    if ((m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) && !m_candidate) {
        const TVariant &v = m_buffer[f.m_column];
        // An unassigned cell marks a column nobody has set yet, which matters to the record data;
        // readers of the field just get Null.
        return v.isUnassigned() ? TVariant::null() : v;
    }
    const auto slot = ReadSlot();
    if (!slot)
        return TVariant::null();
    return m_data->store().value(f.m_column, *slot);
}

TVariant TDataSet::ValueOfSlot(std::uint32_t slot, const TField &field) const
{
    // A data field of a stored slot is the store's cell (what fieldValue reads for a candidate);
    // calculated and lookup fields read through the candidate.
    if (field.m_kind == TFieldKind::fkData && m_data)
        return field.m_column < 0 ? TVariant::null() : m_data->store().value(field.m_column, slot);
    auto *self = const_cast<TDataSet *>(this);
    // The former candidate is put back, not just cleared, so this can be called while another slot
    // is being examined, for example from a filter.
    const auto saved = m_candidate;
    self->m_candidate = slot;
    TVariant v;
    try {
        v = fieldValue(field);
    } catch (...) {
        self->m_candidate = saved;
        throw;
    }
    self->m_candidate = saved;
    return v;
}

TVariant TDataSet::ValueAt(int row, const TField &field) const
{
    checkSynced();
    if (row < 0 || row >= int(m_view.size()))
        return TVariant::null();
    // Only in dsEdit does the current row show the buffer. A record being inserted has no row in
    // the view yet, so every row then shows its stored values.
    if (row == m_pos && (m_state == TDataSetState::dsEdit))
        return fieldValue(field);
    return ValueOfSlot(m_view[row], field);
}

const TColumnStore *TDataSet::CellAt(int row, const TField &field, std::uint32_t &slot, int &column) const
{
    checkSynced();
    // Gives direct access to a cell in the store. It returns nullptr, with slot and column
    // untouched, when no such cell holds the value shown: a calculated or lookup field, a row out
    // of range, or the row being edited, whose values are in the buffer.
    if (row < 0 || row >= int(m_view.size()) || !m_data || field.m_kind != TFieldKind::fkData || field.m_column < 0)
        return nullptr;
    if (row == m_pos && m_state == TDataSetState::dsEdit)
        return nullptr;
    slot = m_view[row];
    column = field.m_column;
    return &m_data->store();
}

TVariant TDataSet::calcValue(const TField &f) const
{
    // Inside OnCalcFields a calculated field reads what the handler has set so far. Running the
    // handler again from here would recurse without end.
    if (m_inCalc)
        return m_calcBuffer[f.m_calcIndex];
    if (!OnCalcFields)
        return TVariant::null();
    // With no current record while browsing there is nothing to calculate from. A record being
    // inserted has no slot either, but it does have a buffer, so the handler runs for it.
    if (!ReadSlot() && m_state == TDataSetState::dsBrowse)
        return TVariant::null();
    auto *self = const_cast<TDataSet *>(this);
    // Nothing is cached between reads: each one clears all the results and runs the handler again.
    // A value left from another record therefore cannot show through when the handler skips a
    // field.
    std::fill(m_calcBuffer.begin(), m_calcBuffer.end(), TVariant::null());
    m_inCalc = true;
    try {
        self->OnCalcFields(*self);
    } catch (...) {
        m_inCalc = false;
        throw;
    }
    m_inCalc = false;
    return m_calcBuffer[f.m_calcIndex];
}

TVariant TDataSet::lookupValue(const TField &f) const
{
    if (!f.LookupDataSet || f.KeyFields.isEmpty())
        return TVariant::null();
    std::vector<TVariant> keys;
    for (TField *k : FieldList(f.KeyFields))
        keys.push_back(k->Value());
    // One Null key part is enough to give Null without a search; otherwise Lookup would match
    // records whose own key is Null.
    for (const TVariant &k : keys)
        if (k.isNullOrUnassigned())
            return TVariant::null();
    return f.LookupDataSet->Lookup(f.LookupKeyFields, keys, f.LookupResultField);
}

void TDataSet::setFieldValue(TField &f, const TVariant &value)
{
    if (f.m_kind != TFieldKind::fkData) {
        // Calculated and lookup fields have no column to store a value in, so they take one only
        // while OnCalcFields runs, into the buffer that calcValue reads.
        ORBENTA_ASSERT_MSG(m_inCalc, QStringLiteral("Campo calculado só recebe valor no cálculo: ") + f.FieldName());
        m_calcBuffer[f.m_calcIndex] = coerceToFieldType(f.DataType(), value);
        return;
    }
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        dataSetError(QStringLiteral("%1: Conjunto de dados não está em modo de edição ou inserção.").arg(Name()));
    if (f.ReadOnly())
        dataSetError(QStringLiteral("Campo '%1' não pode ser modificado.").arg(f.FieldName()));
    TVariant v = coerceToFieldType(f.DataType(), value);
    // Text longer than the field's size is cut, not refused: with size 3, "ABCDE" becomes "ABC".
    // This happens before OnValidate, so the handler judges the value as it would be stored.
    if (v.kind() == TVariant::Kind::String && f.Size() > 0
        && (f.DataType() == TFieldType::ftString || f.DataType() == TFieldType::ftFixedChar
            || f.DataType() == TFieldType::ftWideString || f.DataType() == TFieldType::ftGuid)
        && v.toString().size() > f.Size())
        v = TVariant(v.toString().left(f.Size()));
    if (f.OnValidate)
        f.OnValidate(f, v);
    // An exception from OnValidate leaves before this point and the buffer keeps its old value.
    // OnChange comes after, so its handler already reads the new one.
    m_buffer[f.m_column] = v;
    m_bufferAssigned[f.m_column] = true;
    m_modified = true;
    if (f.OnChange)
        f.OnChange(f);
    FieldChanged(f);
}

// Stores a value past the read-only check, the size limit and the field events. It does not set
// m_modified either, so an edit with raw values alone is cancelled by CheckBrowseMode; only an
// explicit Post keeps it.
void TDataSet::SetFieldValueRaw(TField &f, const TVariant &value)
{
    ORBENTA_ASSERT(f.m_kind == TFieldKind::fkData && f.m_column >= 0);
    ORBENTA_ASSERT(m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert);
    m_buffer[f.m_column] = coerceToFieldType(f.DataType(), value);
    m_bufferAssigned[f.m_column] = true;
}

void TDataSet::FieldChanged(TField &field)
{
    if (!ControlsDisabled())
        emit recordChanged(&field);
}

// ---- navigation -----------------------------------------------------------------------------

void TDataSet::setPosition(int pos, bool fireScroll)
{
    checkActive();
    // A pending edit is finished before the rows are counted, because posting can add, move or
    // hide a record. An exception from Post stops the move.
    CheckBrowseMode();
    checkSynced();
    const int n = int(m_view.size());
    if (n == 0) {
        m_pos = -1;
        m_bof = m_eof = true;
        return;
    }
    const int target = std::clamp(pos, 0, n - 1);
    const bool moved = target != m_pos;
    if (moved && fireScroll && BeforeScroll)
        BeforeScroll(*this);
    m_pos = target;
    // The flags follow the requested position, not the clamped one. With 10 rows, asking for 12
    // lands on row 9 with m_eof set, while asking for 9 lands there with it clear.
    m_bof = pos <= 0;
    m_eof = pos >= n;
    if (fireScroll && moved)
        DoAfterScroll();
}

void TDataSet::First()
{
    setPosition(0, true);
    m_bof = true;
    m_eof = m_view.empty();
}

void TDataSet::Last()
{
    setPosition(int(m_view.size()) - 1, true);
    // The last row is a valid position, so setPosition leaves m_eof clear and it is set here. A
    // view of one row or none is at both ends.
    m_eof = true;
    m_bof = m_view.size() <= 1;
}

void TDataSet::Next()
{
    checkActive();
    CheckBrowseMode();
    checkSynced();
    // On the last row the cursor stays, no scroll is reported and only m_eof is set. With 3 rows,
    // the step onto row 2 leaves it clear and the next call sets it, so a loop that runs until the
    // end still handles the last record.
    if (m_pos + 1 >= int(m_view.size())) {
        m_eof = true;
        return;
    }
    setPosition(m_pos + 1, true);
}

void TDataSet::Prior()
{
    checkActive();
    CheckBrowseMode();
    checkSynced();
    if (m_pos <= 0) {
        m_bof = true;
        return;
    }
    setPosition(m_pos - 1, true);
}

int TDataSet::MoveBy(int distance)
{
    const int before = m_pos;
    setPosition(m_pos + distance, true);
    // Returns the rows really moved, with sign: from row 8 of 10, a distance of 5 gives 1.
    return m_pos - before;
}

bool TDataSet::IsEmpty() const
{
    // A record being inserted counts as content although it is not in the view yet.
    return RecordCount() == 0 && m_state != TDataSetState::dsInsert;
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    checkSynced();
    return int(m_view.size());
}

int TDataSet::RecNo() const
{
    if (!Active() || m_state == TDataSetState::dsInsert)
        return 0;
    checkSynced();
    // Record numbers start at 1. An empty view has m_pos -1 and so gives 0, the same answer as for
    // a closed set or a record being inserted.
    return m_pos + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    setPosition(recNo - 1, true);
}

TBookmark TDataSet::GetBookmark() const
{
    // A bookmark holds the slot, not the row, so it still means the same record after the view is
    // sorted or filtered anew.
    const auto slot = ReadSlot();
    return slot ? TBookmark{std::int64_t(*slot)} : TBookmark{};
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    if (!Active() || !bookmark.isValid() || bookmark.slot >= std::int64_t(m_data->slotCount()))
        return false;
    checkSynced();
    // A record that exists but is hidden by the filter or range is not valid either, since the
    // cursor could not stand on it.
    return rowOfSlot(std::uint32_t(bookmark.slot)) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    if (!BookmarkValid(bookmark))
        dataSetError(QStringLiteral("%1: Registro não encontrado.").arg(Name()));
    setPosition(rowOfSlot(std::uint32_t(bookmark.slot)), true);
}

bool TDataSet::slotMatchesKey(std::uint32_t slot, const std::vector<TField *> &fields,
                              const std::vector<TVariant> &values, unsigned options) const
{
    const bool ci = options & loCaseInsensitive;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TVariant v = ValueOfSlot(slot, *fields[i]);
        const TVariant &want = values[i];
        // A Null key value matches only a Null cell, and a Null cell matches nothing else, so Null
        // and empty text are kept apart.
        if (want.isNullOrUnassigned()) {
            if (!v.isNullOrUnassigned())
                return false;
            continue;
        }
        if (v.isNullOrUnassigned())
            return false;
        if (isTextType(fields[i]->DataType())) {
            const QString a = v.toString(), b = want.toString();
            const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // loPartialKey accepts a cell that begins with the wanted text: "Sil" finds "Silva".
            // Both options apply to text fields only; other types must be equal.
            if ((options & loPartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
            continue;
        }
        TVariant typed;
        try {
            // The wanted value is brought to the field's type so that equal values compare as
            // equal. One that cannot be converted, such as letters for an integer field, counts as
            // no match instead of an error.
            typed = coerceToFieldType(fields[i]->DataType(), want);
        } catch (const EConvertError &) {
            return false;
        }
        if (TVariant::compare(v, typed) != 0)
            return false;
    }
    return true;
}

bool TDataSet::Locate(const QString &keyFields, const std::vector<TVariant> &values, unsigned options)
{
    checkActive();
    CheckBrowseMode();
    checkSynced();
    const std::vector<TField *> fields = FieldList(keyFields);
    ORBENTA_ASSERT(fields.size() == values.size());
    // Tries the rows in view order and stops at the first match, so the index decides which of
    // several records is found. Without a match the cursor stays where it is, though a pending
    // edit has already been posted or cancelled.
    for (int row = 0; row < int(m_view.size()); ++row)
        if (slotMatchesKey(m_view[row], fields, values, options)) {
            setPosition(row, true);
            m_bof = row == 0;
            m_eof = false;
            return true;
        }
    return false;
}

QString TDataSet::CurrentIndexFields() const
{
    if (!m_indexFieldNames.isEmpty())
        return m_indexFieldNames;
    for (const IndexDef &d : m_indexes)
        if (!m_indexName.isEmpty() && d.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            return d.fields;
    return {};
}

bool TDataSet::FindKey(const std::vector<TVariant> &values)
{
    const QStringList fields = splitNames(CurrentIndexFields());
    ORBENTA_ASSERT_MSG(!fields.isEmpty() && values.size() <= std::size_t(fields.size()),
                       QStringLiteral("FindKey sem índice: ") + Name());
    // Fewer values than index fields search by the leading ones: two values on an index "A;B;C"
    // look for "A;B". The match is exact, as no options are passed.
    return Locate(fields.mid(0, qsizetype(values.size())).join(u';'), values);
}

TVariant TDataSet::Lookup(const QString &keyFields, const std::vector<TVariant> &values, const QString &resultField)
{
    // Unlike Locate, this neither moves the cursor nor ends an edit, so lookup fields can call it
    // on a data set in use elsewhere. A closed set gives Null instead of an error.
    if (!Active())
        return TVariant::null();
    checkSynced();
    const std::vector<TField *> fields = FieldList(keyFields);
    ORBENTA_ASSERT(fields.size() == values.size());
    const TField &result = FieldByName(resultField);
    for (std::uint32_t slot : m_view)
        if (slotMatchesKey(slot, fields, values, 0))
            return ValueOfSlot(slot, result);
    return TVariant::null();
}

// ---- editing --------------------------------------------------------------------------------

void TDataSet::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (!ControlsDisabled())
        emit stateChanged();
}

void TDataSet::beginInsert(bool append)
{
    checkActive();
    CheckBrowseMode();
    checkSynced();
    if (BeforeInsert)
        BeforeInsert(*this);
    const int cols = m_data->store().columnCount();
    // Cells start unassigned, not Null, so that a column nobody sets can be told from one set to
    // Null.
    m_buffer.assign(cols, TVariant());
    m_bufferAssigned.assign(cols, false);
    m_editSlot.reset();
    // m_pos itself is left alone, so a cancelled insert finds the cursor on the record it started
    // from. On an empty view, where m_pos is -1, Insert uses row 0.
    m_insertPos = append ? int(m_view.size()) : std::max(m_pos, 0);
    // The state must change before OnNewRecord runs, because setFieldValue refuses values outside
    // edit and insert.
    setState(TDataSetState::dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        // A new record its preparation refused is no record: the data set browses again.
        m_buffer.clear();
        m_bufferAssigned.clear();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        throw;
    }
    // Values set while a new record is prepared do not count as the user's changes.
    m_modified = false;
    if (AfterInsert)
        AfterInsert(*this);
}

void TDataSet::Append()
{
    beginInsert(true);
}

void TDataSet::Insert()
{
    beginInsert(false);
}

void TDataSet::Edit()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    checkSynced();
    // With no record to edit, Edit starts a new one, so the caller may end up in dsInsert.
    if (m_view.empty()) {
        Append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    const std::uint32_t slot = m_view[m_pos];
    // The edit works on a copy; the records stay as they are until Post. The flags start false and
    // note which columns were set, which modifyRecord receives along with the values.
    m_buffer = m_data->rowValues(slot);
    m_bufferAssigned.assign(m_buffer.size(), false);
    m_editSlot = slot;
    m_modified = false;
    setState(TDataSetState::dsEdit);
    if (AfterEdit)
        AfterEdit(*this);
}

void TDataSet::Post()
{
    checkActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    try {
        // BeforePost runs before the required fields are checked, so its handler can still fill
        // them in. Any error here leaves state and buffer untouched, and the user can correct the
        // record and post again.
        DoBeforePost();
        for (const auto &f : m_fields)
            if (f->m_kind == TFieldKind::fkData && f->Required() && f->IsNull())
                throw ERequiredFieldError(QStringLiteral("\"%1\" é obrigatório.").arg(f->DisplayLabel()), f.get());
    } catch (const EError &e) {
        if (OnPostError)
            OnPostError(*this, e);
        throw;
    }
    const bool inserting = m_state == TDataSetState::dsInsert;
    std::uint32_t slot;
    if (inserting) {
        slot = m_data->insertRecord(m_buffer, m_bufferAssigned);
    } else {
        slot = *m_editSlot;
        m_data->modifyRecord(slot, m_buffer, m_bufferAssigned);
    }
    m_buffer.clear();
    m_bufferAssigned.clear();
    m_editSlot.reset();
    m_modified = false;
    // The view takes the record before the new state is told: an observer reading the data set
    // then would rebuild the view with the new record, and placing it would add it twice.
    m_state = TDataSetState::dsBrowse;
    placeSlot(slot, inserting);
    if (!ControlsDisabled())
        emit stateChanged();
    DoAfterPost();
    // An insert, or an edit under an order or filter, may shift other rows, so observers are told
    // to read everything again. Otherwise one row changed in place and only that one is reported.
    if (inserting || hasOrderOrFilter())
        notifyDataSetChanged();
    else if (!ControlsDisabled())
        emit rowChanged(m_pos);
}

void TDataSet::Cancel()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    // The handler runs while the buffer still holds the values about to be dropped.
    DoBeforeCancel();
    const bool wasInsert = m_state == TDataSetState::dsInsert;
    m_buffer.clear();
    m_bufferAssigned.clear();
    m_editSlot.reset();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    DoAfterCancel();
    if (wasInsert)
        notifyDataSetChanged();
    else if (!ControlsDisabled())
        emit rowChanged(m_pos);
}

void TDataSet::CheckBrowseMode()
{
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        // Leaving a changed record posts it, which may raise and so stop the caller; an untouched
        // one is cancelled. Values set in OnNewRecord do not count as changes, so a new record
        // with only those is given up.
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Delete()
{
    checkActive();
    // A record being inserted is not in the store yet, so deleting it is the same as cancelling.
    // Changes to an existing record are posted before it is deleted.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    CheckBrowseMode();
    checkSynced();
    if (m_view.empty())
        dataSetError(QStringLiteral("%1: Não é possível excluir em um conjunto de dados vazio.").arg(Name()));
    DoBeforeDelete();
    const int row = m_pos;
    const std::uint32_t slot = m_view[row];
    m_data->deleteRecord(slot);
    m_view.erase(m_view.begin() + row);
    // The cursor moves to the record that followed, or to the new last one: of 5 rows, deleting
    // row 2 stays on 2 and deleting row 4 goes to 3.
    m_pos = m_view.empty() ? -1 : std::min(row, int(m_view.size()) - 1);
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    markSynced();
    DoAfterDelete();
    notifyDataSetChanged();
    DoAfterScroll();
}

void TDataSet::EnableControls()
{
    // Calls nest through the counter, and only the one that brings it to 0 sends signals. All data
    // changes held back meanwhile become a single dataSetChanged, and a surplus call at 0 does
    // nothing.
    if (m_disableCount > 0 && --m_disableCount == 0 && m_controlsChanged) {
        m_controlsChanged = false;
        emit dataSetChanged();
        emit stateChanged();
    }
}

void TDataSet::notifyDataSetChanged()
{
    if (ControlsDisabled())
        m_controlsChanged = true;
    else
        emit dataSetChanged();
}

// ---- change log -----------------------------------------------------------------------------

int TDataSet::ChangeCount() const
{
    return m_data ? m_data->changeCount() : 0;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (m_state == TDataSetState::dsInsert)
        return TUpdateStatus::usInserted;
    const auto slot = ReadSlot();
    if (!slot)
        return TUpdateStatus::usUnmodified;
    switch (m_data->status(*slot)) {
    case TRecordData::rsModified: return TUpdateStatus::usModified;
    case TRecordData::rsInserted: return TUpdateStatus::usInserted;
    case TRecordData::rsDeleted:
    case TRecordData::rsDead: return TUpdateStatus::usDeleted;
    default: return TUpdateStatus::usUnmodified;
    }
}

int TDataSet::SavePoint() const
{
    return m_data ? m_data->savePoint() : 0;
}

void TDataSet::SetSavePoint(int savePoint)
{
    checkActive();
    // Cancel and not CheckBrowseMode: posting the pending edit would add an entry to the log that
    // is about to be rolled back.
    Cancel();
    m_data->rollbackTo(savePoint);
    rebuildView(ReadSlot());
    notifyDataSetChanged();
}

bool TDataSet::UndoLastChange()
{
    checkActive();
    Cancel();
    const bool undone = m_data->undoLast();
    rebuildView(ReadSlot());
    notifyDataSetChanged();
    return undone;
}

void TDataSet::RevertRecord()
{
    checkActive();
    Cancel();
    if (const auto slot = ReadSlot())
        m_data->revertRecord(*slot);
    rebuildView(ReadSlot());
    notifyDataSetChanged();
}

void TDataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    m_data->cancelUpdates();
    rebuildView(ReadSlot());
    notifyDataSetChanged();
}

void TDataSet::MergeChangeLog()
{
    checkActive();
    // A pending edit is posted first so that it is merged as well.
    CheckBrowseMode();
    m_data->mergeChangeLog();
    markSynced();
}

QStringList TDataSet::KeyFieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        if (f->m_kind == TFieldKind::fkData && f->InKey())
            out.append(f->FieldName());
    return out;
}

TDelta TDataSet::Delta() const
{
    checkActive();
    // The delta comes from the posted records, so values still in the edit buffer are not part of
    // it.
    TDelta d = m_data->delta(KeyFieldNames());
    if (m_includeBlobsInDelta)
        for (TDeltaChange &c : d.changes)
            if (c.kind == TUpdateKind::ukModify)
                for (int i = 0; i < int(d.fields.size()); ++i)
                    if (isBlobType(d.fields[i].type) && c.newValues[i].isUnassigned())
                        c.newValues[i] = m_data->store().value(i, std::uint32_t(c.id));
    return d;
}

QString TDataSet::RecordError() const
{
    const auto slot = ReadSlot();
    if (!slot)
        return {};
    // The message is the one Reconcile recorded for the record; without a pending change there is
    // none.
    const TRecordData::Pending *p = m_data->pending(*slot);
    return p ? p->error.message : QString();
}

bool TDataSet::Reconcile(const QByteArray &reconcilePacket)
{
    checkActive();
    CheckBrowseMode();
    const TColumnStore &store = m_data->store();
    const TReconcilePacket answer = TReconcilePacket::decode(reconcilePacket, store.fieldDefs());
    // The answer is taken as a whole. Without errors the server's values go into the records and
    // the change log is merged; a single error means nothing is applied or merged and the changes
    // stay pending.
    if (answer.errors.empty()) {
        // Server values go only to records that still have a pending change, which is why this
        // comes before the merge. Ids outside the slot range are passed over.
        for (const TAppliedRecord &a : answer.applied)
            if (a.id >= 0 && a.id < std::int64_t(m_data->slotCount()) && m_data->pending(std::uint32_t(a.id)))
                m_data->applyServerValues(std::uint32_t(a.id), a.values);
        const auto keep = ReadSlot();
        m_data->mergeChangeLog();
        rebuildView(keep);
        notifyDataSetChanged();
        return true;
    }
    // Every error is recorded first, so a handler that raises loses nothing.
    QStringList names;
    for (const TFieldDef &d : store.fieldDefs())
        names.append(d.name);
    std::vector<std::uint32_t> refused;
    for (const TReconcileError &e : answer.errors) {
        if (e.id < 0 || e.id >= std::int64_t(m_data->slotCount()))
            continue;
        if (TRecordData::Pending *p = m_data->pending(std::uint32_t(e.id))) {
            p->error = e;
            refused.push_back(std::uint32_t(e.id));
        }
    }
    if (!OnReconcileError)
        return false;
    // The loop moves m_pos to each refused record so that the handler reads its fields. This slot
    // is what brings the cursor back at the end.
    const auto keep = ReadSlot();
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const std::uint32_t slot = refused[i];
        // The pending change is looked up again each time, since an earlier call of the handler
        // may have reverted it.
        const TRecordData::Pending *p = m_data->pending(slot);
        if (!p)
            continue;
        // The values travel in the error as well, because a refused deletion has no row in the
        // view for the cursor to stand on.
        const EReconcileError error(p->error, names, m_data->rowValues(slot));
        const int row = rowOfSlot(slot);
        if (row >= 0)
            m_pos = row;
        // A handler that leaves the action alone ends the loop. raCancel reverts the record and
        // goes on; any other action leaves its change pending and goes on.
        TReconcileAction action = TReconcileAction::raAbort;
        OnReconcileError(*this, error, p->error.kind, action);
        if (action == TReconcileAction::raCancel) {
            m_data->revertRecord(slot);
            rebuildView(keep);
        } else if (action == TReconcileAction::raAbort) {
            break;
        }
    }
    rebuildView(keep);
    notifyDataSetChanged();
    return false;
}

// ---- indexes, filters, ranges ---------------------------------------------------------------

void TDataSet::SetIndexFieldNames(const QString &names)
{
    // Each name is looked up before anything is set, so an unknown field raises with the former
    // order still in force.
    for (const QString &n : splitNames(names))
        (void)FieldByName(n);
    m_indexFieldNames = names;
    m_indexName.clear();
    if (Active())
        Resync();
}

void TDataSet::AddIndex(const QString &name, const QString &fields, unsigned options, const QString &descFields)
{
    ORBENTA_ASSERT(!name.isEmpty());
    m_indexes.push_back({name, fields, options, descFields});
}

void TDataSet::SetIndexName(const QString &name)
{
    if (!name.isEmpty()) {
        const bool known = std::any_of(m_indexes.begin(), m_indexes.end(), [&](const IndexDef &d) {
            return d.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            dataSetError(QStringLiteral("%1: Índice '%2' não encontrado.").arg(Name(), name));
    }
    m_indexName = name;
    // Setting one kind of order clears the other, so only one is in force. An empty name takes the
    // order away.
    m_indexFieldNames.clear();
    if (Active())
        Resync();
}

void TDataSet::SetFilter(const QString &text)
{
    // Parsed when the filter is next applied: a text may be built in steps (open groups).
    m_filterText = text;
    m_filterParsed = false;
    if (Active() && m_filtered)
        Resync();
}

void TDataSet::parseFilter()
{
    if (m_filterParsed)
        return;
    // If parsing raises, m_filterParsed stays false and the next rebuild tries again. Fields are
    // resolved by FindField at this moment, so the expression refers to this data set's own
    // fields.
    m_filterExpr = TFilterExpression::parse(
        m_filterText, [this](const QString &n) { return FindField(n); }, m_filterOptions & foCaseInsensitive);
    m_filterParsed = true;
}

void TDataSet::SetFilterOptions(unsigned options)
{
    m_filterOptions = options;
    // Case sensitivity is fixed when the text is parsed, so a new option has to mark the same text
    // for parsing again.
    SetFilter(m_filterText);
}

void TDataSet::SetFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    if (!Active())
        return;
    try {
        Resync();
    } catch (...) {
        // If the filter cannot be applied the switch goes back, or every later rebuild would run
        // into the same error.
        m_filtered = !filtered;
        throw;
    }
}

void TDataSet::SetRange(const std::vector<TVariant> &start, const std::vector<TVariant> &end)
{
    // Both ends are set together, and passes relies on it: it checks only that the start is
    // present before reading the end.
    m_rangeStart = start;
    m_rangeEnd = end;
    if (Active())
        Resync();
}

void TDataSet::CancelRange()
{
    m_rangeStart.reset();
    m_rangeEnd.reset();
    if (Active())
        Resync();
}

void TDataSet::Resync()
{
    if (!Active())
        return;
    CheckBrowseMode();
    std::optional<std::uint32_t> keep;
    // The record is noted after CheckBrowseMode, because posting may have moved the cursor to
    // another row or hidden the record.
    if (m_pos >= 0 && m_pos < int(m_view.size()))
        keep = m_view[m_pos];
    rebuildView(keep);
    notifyDataSetChanged();
    DoAfterScroll();
}

// ---- clones and aggregates ------------------------------------------------------------------

void TDataSet::CloneCursor(TDataSet &source, bool reset, bool keepSettings)
{
    ORBENTA_ASSERT_MSG(source.Active(), QStringLiteral("CloneCursor de um conjunto de dados fechado."));
    Close();
    // Only a set without fields takes over the source's. The copies get the definitions and lookup
    // links, not the field events such as OnValidate.
    if (m_fields.empty())
        for (const auto &f : source.m_fields) {
            TField &copy = AddField(f->Def(), f->FieldKind());
            copy.LookupDataSet = f->LookupDataSet;
            copy.LookupKeyFields = f->LookupKeyFields;
            copy.LookupResultField = f->LookupResultField;
            copy.KeyFields = f->KeyFields;
        }
    // There are three cases: reset starts with no order, filter or range; neither flag takes over
    // the source's; keepSettings alone leaves this cursor's own in place.
    if (reset) {
        m_indexFieldNames.clear();
        m_indexName.clear();
        m_filterText.clear();
        m_filterExpr = TFilterExpression();
        m_filterParsed = true;
        m_filtered = false;
        m_rangeStart.reset();
        m_rangeEnd.reset();
    } else if (!keepSettings) {
        m_indexes = source.m_indexes;
        m_indexFieldNames = source.m_indexFieldNames;
        m_indexName = source.m_indexName;
        m_filterOptions = source.m_filterOptions;
        m_filtered = source.m_filtered;
        m_rangeStart = source.m_rangeStart;
        m_rangeEnd = source.m_rangeEnd;
        OnFilterRecord = source.OnFilterRecord;
    }
    DoBeforeOpen();
    // Both cursors now hold the same records and change log, so a change posted in one shows in
    // the other, while view, position and edit buffer stay separate.
    ShareData(source.m_data);
    if (!reset && !keepSettings)
        SetFilter(source.m_filterText);
    m_state = TDataSetState::dsBrowse;
    rebuildView(std::nullopt);
    DoAfterOpen();
    notifyDataSetChanged();
    emit stateChanged();
    DoAfterScroll();
}

bool TDataSet::FollowRecords(const TDataSet &source, const QStringList &keyFields)
{
    if (!Active() || !source.Active() || m_state != TDataSetState::dsBrowse || !source.m_data)
        return false;
    if (m_data == source.m_data)
        return true;
    std::vector<TVariant> key;
    // The key values are read before the records are exchanged, as afterwards the current row
    // would be read from the new ones.
    if (!IsEmpty())
        for (const QString &n : keyFields)
            key.push_back(FieldByName(n).Value());
    std::shared_ptr<TRecordData> anteriores = m_data;
    try {
        m_data = source.m_data;
        bindFields();
    } catch (const EError &) {
        // If the other records lack a column or store it differently, the old ones are bound again
        // and the cursor goes on with them. The caller learns of it only by the false.
        m_data = std::move(anteriores);
        bindFields();
        return false;
    }
    rebuildView(std::nullopt);
    if (!key.empty()) {
        // The position is carried over by key, since slot numbers of one record set mean nothing
        // in another. A key not found leads to the first row.
        if (!Locate(keyFields.join(u';'), key))
            First();
    }
    notifyDataSetChanged();
    DoAfterScroll();
    return true;
}

TVariant TDataSet::Aggregate(const TField &field, TSummaryKind kind) const
{
    if (!Active())
        return kind == TSummaryKind::skCount ? TVariant(std::int64_t(0)) : TVariant::null();
    checkSynced();
    std::int64_t count = 0, intSum = 0;
    TCurrency curSum;
    double floatSum = 0;
    TVariant best = TVariant::null();
    const TFieldType type = field.DataType();
    for (std::uint32_t slot : m_view) {
        // Only rows in the view count, so filter and range apply. Null cells are left out of
        // everything, the count included: 10, Null and 20 give a count of 2 and an average of 15.
        const TVariant v = ValueOfSlot(slot, field);
        if (v.isNullOrUnassigned())
            continue;
        ++count;
        if (kind == TSummaryKind::skMin || kind == TSummaryKind::skMax) {
            const int c = best.isNull() ? 0 : TVariant::compare(v, best);
            if (best.isNull() || (kind == TSummaryKind::skMin ? c < 0 : c > 0))
                best = v;
        } else if (kind == TSummaryKind::skSum || kind == TSummaryKind::skAverage) {
            // Integers and money are summed in their own types and so stay free of floating-point
            // rounding; the remaining types go through double.
            if (isIntegerType(type))
                intSum += v.toInt();
            else if (type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd)
                curSum += v.toCurrency();
            else
                floatSum += v.toDouble();
        }
    }
    switch (kind) {
    case TSummaryKind::skCount: return TVariant(count);
    case TSummaryKind::skMin:
    case TSummaryKind::skMax: return best;
    case TSummaryKind::skSum:
        if (count == 0)
            return TVariant::null();
        if (isIntegerType(type))
            return TVariant(intSum);
        if (type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd)
            return TVariant(curSum);
        return TVariant(floatSum);
    case TSummaryKind::skAverage:
        // With no values there is no sum or average, so the answer is Null and not 0, which also
        // avoids a division by zero.
        if (count == 0)
            return TVariant::null();
        if (type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd)
            return TVariant(curSum / count);
        // Integers are averaged as doubles, so 1 and 2 give 1.5.
        return TVariant((isIntegerType(type) ? double(intSum) : floatSum) / double(count));
    }
    return TVariant::null();
}

// ---- steps ----------------------------------------------------------------------------------

void TDataSet::DoBeforeOpen()
{
    // An exception from the handler leaves before OpenCursor runs, so the data set stays closed.
    if (BeforeOpen)
        BeforeOpen(*this);
}
void TDataSet::DoAfterOpen()
{
    if (AfterOpen)
        AfterOpen(*this);
}
void TDataSet::DoBeforeClose()
{
    if (BeforeClose)
        BeforeClose(*this);
}
void TDataSet::DoAfterClose()
{
    if (AfterClose)
        AfterClose(*this);
}
void TDataSet::DoBeforePost()
{
    if (BeforePost)
        BeforePost(*this);
}
void TDataSet::DoAfterPost()
{
    if (AfterPost)
        AfterPost(*this);
}
void TDataSet::DoBeforeDelete()
{
    if (BeforeDelete)
        BeforeDelete(*this);
}
void TDataSet::DoAfterDelete()
{
    if (AfterDelete)
        AfterDelete(*this);
}
void TDataSet::DoBeforeCancel()
{
    if (BeforeCancel)
        BeforeCancel(*this);
}
void TDataSet::DoAfterCancel()
{
    if (AfterCancel)
        AfterCancel(*this);
}
void TDataSet::DoOnNewRecord()
{
    if (OnNewRecord)
        OnNewRecord(*this);
}

void TDataSet::DoAfterScroll()
{
    // The handler runs even while controls are disabled; only the signal to observers is held
    // back, and it is not sent later.
    if (AfterScroll)
        AfterScroll(*this);
    if (!ControlsDisabled())
        emit scrolled();
}

#include "moc_DataSet.cpp"
