// Keys, master/detail, soft delete, validation, lookups, client filters and views of
// TQueryDataSet (the WHERE builder and the requests are in QueryDataSetWhere.cpp).

#include "QueryDataSet.h"

#include "SQLUtils.h"

#include "base/Guid.h"

#include <algorithm>

namespace {

TDataSetServices &services()
{
    // Built on the first call and shared by all data sets of the program, so SetServices can run
    // before any data set exists.
    static TDataSetServices s;
    return s;
}

// Disables a data set's controls for a scope.
class TControlsDisabled
{
public:
    explicit TControlsDisabled(TDataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    // Runs on return, continue and exception alike, so a throw inside the scope cannot leave the
    // controls disabled.
    ~TControlsDisabled() { m_ds.EnableControls(); }
    // A copy would call EnableControls twice for a single DisableControls.
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TDataSet &m_ds;
};

} // namespace

TQueryDataSet::TQueryDataSet(QObject *parent) : TClientDataSet(parent) {}

TQueryDataSet::~TQueryDataSet()
{
    // Leaves the master's list first, or the master would keep a pointer to a destroyed detail.
    if (m_master)
        m_master->RemoveDetail(*this);
    // Details are not owned here and may live longer. Without this reset, a detail destroyed later
    // would call RemoveDetail on a master that is gone.
    for (TQueryDataSet *d : m_details) {
        d->m_master = nullptr;
    }
}

void TQueryDataSet::SetServices(TDataSetServices s)
{
    // Replaces the whole set: an entry left empty in the argument also empties one filled earlier.
    services() = std::move(s);
}

const TDataSetServices &TQueryDataSet::Services()
{
    return services();
}

// ---- keys -------------------------------------------------------------------------------------

void TQueryDataSet::SetPKField(TField *field)
{
    // Null is accepted and leaves the data set without a key; the methods that need one assert it
    // when they are called.
    ORBENTA_ASSERT_MSG(!field || field->DataSet() == this, QStringLiteral("PKField de outro DataSet: ") + Name());
    m_pkField = field;
}

bool TQueryDataSet::LocateRecordByPk(const QString &ID)
{
    ORBENTA_ASSERT_MSG(m_pkField, QStringLiteral("PKField não definido: ") + Name());
    ORBENTA_ASSERT(!ID.isEmpty());
    return Locate(m_pkField->FieldName(), TVariant(ID));
}

void TQueryDataSet::FindRecordByPK(const QString &ID)
{
    if (!LocateRecordByPk(ID))
        throw EValidationError(QStringLiteral("Registro não encontrado: %1 - %2").arg(Name(), ID));
}

// ---- master/detail ----------------------------------------------------------------------------

void TQueryDataSet::AddDetail(TQueryDataSet &Detail, TField *FKField)
{
    // A detail has one master at a time; RemoveDetail must release it before it can be linked
    // elsewhere.
    ORBENTA_ASSERT_MSG(!Detail.m_master, QStringLiteral("Detalhe já tem mestre: ") + Detail.Name());
    // Without an explicit field, the link is the detail's field with the same name as this data
    // set's key, so SetPKField has to come first.
    if (!FKField) {
        ORBENTA_ASSERT_MSG(m_pkField, QStringLiteral("PKField não definido: ") + Name());
        FKField = Detail.FindField(m_pkField->FieldName());
        ORBENTA_ASSERT_MSG(FKField, QStringLiteral("Detalhe sem o campo ") + m_pkField->FieldName());
    }
    ORBENTA_ASSERT(FKField->DataSet() == &Detail);
    Detail.m_foreignKeyField = FKField;
    // A detail is linked by field or by parameter, not both. Each AddDetail overload clears the
    // other kind, and FetchDetail asserts the result.
    Detail.m_foreignKeyParam.clear();
    Detail.m_master = this;
    m_details.push_back(&Detail);
}

void TQueryDataSet::AddDetail(TQueryDataSet &Detail, const QString &FKParam)
{
    ORBENTA_ASSERT_MSG(!Detail.m_master, QStringLiteral("Detalhe já tem mestre: ") + Detail.Name());
    // The parameter must already exist in the detail: FetchDetail only sets its value and would
    // raise an error for an unknown name.
    ORBENTA_ASSERT(Detail.Params().FindParam(FKParam));
    Detail.m_foreignKeyParam = FKParam;
    Detail.m_foreignKeyField = nullptr;
    Detail.m_master = this;
    m_details.push_back(&Detail);
}

void TQueryDataSet::RemoveDetail(TQueryDataSet &ADetail)
{
    // The filter on the detail was put there by this master's filterDetails; left in place, it
    // would go on hiding rows after the link is gone.
    if (m_filterDetails) {
        ADetail.SetFilter(QString());
        ADetail.SetFiltered(false);
    }
    m_details.erase(std::remove(m_details.begin(), m_details.end(), &ADetail), m_details.end());
    ADetail.m_master = nullptr;
}

TQueryDataSet &TQueryDataSet::GetDetail(int Index) const
{
    ORBENTA_ASSERT(Index >= 0 && Index < int(m_details.size()));
    return *m_details[Index];
}

void TQueryDataSet::FetchDetail(TQueryDataSet &ADetail)
{
    ORBENTA_ASSERT(ADetail.m_master == this);
    // Exactly one kind of link must be set. With a field and no parameter this reads true != false
    // and passes; with both it reads true != true and fails, as it does with neither.
    ORBENTA_ASSERT((ADetail.m_foreignKeyField != nullptr) != !ADetail.m_foreignKeyParam.isEmpty());
    ORBENTA_ASSERT(Active());
    ORBENTA_ASSERT_MSG(m_pkField, QStringLiteral("PKField não definido: ") + Name());
    // A record still being inserted has no stored details, and no record or offline mode gives
    // nothing to ask for, so the detail opens empty without a request for this key.
    if (State() == TDataSetState::dsInsert || RecordCount() == 0 || OfflineMode) {
        ADetail.OpenEmpty();
        return;
    }
    ADetail.Close();
    // Drops the condition for the previous master key, which would otherwise be joined with the
    // new one. Conditions the caller added to the detail go with it.
    ADetail.ClearConditions();
    // The last argument turns off SkipIfEmptyValue, so that an empty key does not drop the
    // condition and widen the request beyond one master.
    if (ADetail.m_foreignKeyField)
        ADetail.AddCondition(*ADetail.m_foreignKeyField, qcEqual, m_pkField->Value(), false);
    else
        ADetail.Params().ParamByName(ADetail.m_foreignKeyParam).SetValue(m_pkField->Value());
    ADetail.Open();
}

void TQueryDataSet::FetchDetails()
{
    for (TQueryDataSet *d : m_details)
        FetchDetail(*d);
}

void TQueryDataSet::FetchDetails(const QList<TQueryDataSet *> &ADetails)
{
    for (TQueryDataSet *d : ADetails)
        FetchDetail(*d);
}

void TQueryDataSet::FetchAllDetails(bool AFilterDetails)
{
    FetchAllDetails(QList<TQueryDataSet *>(m_details.begin(), m_details.end()), AFilterDetails);
}

void TQueryDataSet::FetchAllDetails(const QList<TQueryDataSet *> &ADetails, bool AFilterDetails)
{
    ORBENTA_ASSERT_MSG(m_pkField, QStringLiteral("PKField não definido: ") + Name());
    // Each detail is loaded with one request for the keys of the loaded master rows: 3 masters
    // with 2 field-linked details take 2 opens, where FetchDetails per master would take 6.
    for (TQueryDataSet *d : ADetails) {
        d->Close();
        d->ClearConditions();
        // A parameter holds one master key, so a detail linked that way cannot be loaded for many
        // masters; it stays closed with its conditions cleared.
        if (!d->m_foreignKeyField)
            continue;
        if (RecordCount() == 0 || OfflineMode) {
            d->OpenEmpty();
            continue;
        }
        TControlsDisabled off(*d);
        d->AddCondition(*d->m_foreignKeyField, *this, *m_pkField, true);
        d->Open();
    }
    // Acts on the whole detail list, including details that were not in ADetails.
    SetFilterDetails(AFilterDetails);
}

void TQueryDataSet::CloseDetails()
{
    for (TQueryDataSet *d : m_details) {
        // Goes depth first, so the details of a detail are closed before it is.
        d->CloseDetails();
        d->Close();
    }
}

void TQueryDataSet::SetFilterDetails(bool value)
{
    // Set before filtering because DoAfterScroll and DoOnNewRecord read this flag to decide
    // whether the details follow the current record.
    m_filterDetails = value;
    if (value) {
        filterDetails();
        return;
    }
    for (TQueryDataSet *d : m_details) {
        d->SetFilter(QString());
        if (d->Active())
            d->SetFiltered(false);
    }
}

void TQueryDataSet::filterDetails()
{
    // An insert counts as a record even when RecordCount is 0, since its key can already have
    // detail rows.
    const bool noRecord = !Active() || (RecordCount() == 0 && State() != TDataSetState::dsInsert);
    for (TQueryDataSet *d : m_details) {
        if (!d->Active())
            continue;
        TControlsDisabled off(*d);
        // With no master record the detail must show nothing, so it gets a condition no row can
        // meet. Otherwise the filter compares the link field with the quoted master key, as in
        // CODIGO='12'.
        if (noRecord)
            d->SetFilter(QStringLiteral("1 = 0"));
        else if (d->m_foreignKeyField)
            d->SetFilter(d->m_foreignKeyField->FieldName() + u'=' + QuotedStr(m_pkField->AsString()));
        // Switching off first makes the rows be tested again under the new text. It also clears a
        // key list that FilterByList had set on the detail.
        d->SetFiltered(false);
        d->SetFiltered(true);
    }
}

void TQueryDataSet::removeDetailsUnsavedRows(const TVariant &key)
{
    // Walks each open, field-linked detail and deletes rows that were inserted and never saved
    // under this master key. Saved rows are passed over. Delete runs the detail's own
    // DoBeforeDelete, so unsaved rows further down go too.
    for (TQueryDataSet *d : m_details) {
        if (!d->Active() || !d->m_foreignKeyField)
            continue;
        TControlsDisabled off(*d);
        // The qualified call ends a pending edit without TQueryDataSet::Cancel, which would switch
        // filters and remove rows of its own.
        d->TDataSet::Cancel();
        d->First();
        while (!d->Eof() && d->RecordCount() > 0) {
            if (d->UpdateStatus() == TUpdateStatus::usInserted && d->m_foreignKeyField->Value() == key) {
                const int before = d->RecordCount();
                d->Delete();
                // An unchanged count means the row was not removed; stepping on keeps the loop
                // from trying it forever.
                if (d->RecordCount() == before)
                    d->Next();
                // After a delete the cursor may already stand on the last remaining row. With 3
                // rows, deleting the third leaves RecordCount 2; if RecNo is 2 and that row does
                // not qualify, nothing is left to visit and the loop ends.
                if (d->RecNo() == d->RecordCount() && d->RecordCount() > 0
                    && !(d->UpdateStatus() == TUpdateStatus::usInserted && d->m_foreignKeyField->Value() == key))
                    break;
            } else {
                d->Next();
            }
        }
    }
}

void TQueryDataSet::DoAfterClose()
{
    TClientDataSet::DoAfterClose();
    CloseDetails();
}

void TQueryDataSet::DoAfterScroll()
{
    TClientDataSet::DoAfterScroll();
    // In filtered mode the details are already loaded, so moving to another master row only
    // changes their filter and sends no request.
    if (m_filterDetails)
        filterDetails();
}

void TQueryDataSet::DoOnNewRecord()
{
    // Only a key field of size 38 receives a client-made GUID; a key of another size keeps
    // whatever value it has.
    if (m_pkField && m_pkField->Size() == 38)
        SetFieldValueRaw(*m_pkField, TVariant(Guid::create()));
    // Links the new row to the master's current key, which must therefore have its value before
    // detail rows are added.
    if (m_master && m_foreignKeyField && m_master->m_pkField)
        SetFieldValueRaw(*m_foreignKeyField, m_master->m_pkField->Value());
    if (!m_details.empty()) {
        // The details must stop showing the previous record's rows: loaded ones are filtered by
        // the new key, the others are reopened empty.
        if (m_filterDetails)
            filterDetails();
        else if (m_pkField)
            for (TQueryDataSet *d : m_details)
                d->OpenEmpty();
    }
    // The base handler comes last and so finds the keys filled and the details ready.
    TClientDataSet::DoOnNewRecord();
}

// ---- editing ----------------------------------------------------------------------------------

bool TQueryDataSet::Modificado()
{
    if (OnCheckModified) {
        // A handler that leaves the flag alone reports no change. DoBeforePost relies on this
        // answer to decide whether to run the rights and soft-delete checks.
        bool modified = false;
        OnCheckModified(modified);
        return modified;
    }
    return Modified();
}

void TQueryDataSet::PostOrCancel()
{
    try {
        Post();
    } catch (...) {
        // A failed post leaves no open edit behind, and the caller still receives the original
        // exception.
        Cancel();
        throw;
    }
}

void TQueryDataSet::CheckBrowseMode()
{
    // Details settle their pending edits before the master does, level by level through the same
    // override.
    for (TQueryDataSet *d : m_details)
        if (d->Active())
            d->CheckBrowseMode();
    TClientDataSet::CheckBrowseMode();
}

void TQueryDataSet::Cancel()
{
    if (State() != TDataSetState::dsEdit && State() != TDataSetState::dsInsert)
        return;
    // Turning the switch off keeps DoAfterScroll from refiltering the details while the record is
    // being cancelled; it is restored afterwards for the row the cursor ends on.
    const bool wasFiltering = m_filterDetails;
    if (wasFiltering)
        SetFilterDetails(false);
    // Must come before the base Cancel, because the key of the new record is needed to find its
    // detail rows.
    if (State() == TDataSetState::dsInsert && m_pkField)
        removeDetailsUnsavedRows(m_pkField->Value());
    TClientDataSet::Cancel();
    if (wasFiltering)
        SetFilterDetails(true);
}

bool TQueryDataSet::fieldChanged(TField &field) const
{
    // A new record has no earlier value to compare with, so a filled field counts as changed.
    if (State() == TDataSetState::dsInsert)
        return !field.Value().isNullOrUnassigned();
    return field.Value() != field.OldValue();
}

IAutorizacao &TQueryDataSet::autorizacao() const
{
    // A missing hook and a hook returning null end in the same error. Callers ask for the checker
    // only once a permission id is set.
    IAutorizacao *a = services().autorizacao ? services().autorizacao() : nullptr;
    if (!a)
        throw EError(QStringLiteral("Interface %1 não registrada.").arg(QLatin1StringView(IAutorizacao::IID)));
    return *a;
}

void TQueryDataSet::checkPermission(const QString &id, const QString &empresa) const
{
    autorizacao().CheckPermission(id, empresa);
}

void TQueryDataSet::SetExcluidoField(TField *field)
{
    ORBENTA_ASSERT_MSG(!field || (isTextType(field->DataType()) && field->Size() == 1),
                       QStringLiteral("ExcluidoField deve ser um texto de tamanho 1: ") + Name());
    m_excluidoField = field;
}

void TQueryDataSet::applySoftDeleteRules()
{
    TField &flag = *m_excluidoField;
    // With the default values, changing the flag from "0" to "1" needs PermissaoExclusaoID and
    // from "1" to "0" needs PermissaoRestauracaoID. Once the flag itself changes, other fields may
    // change in the same post.
    if (fieldChanged(flag)) {
        if (flag.Value() == ValorRegistroExcluido) {
            if (!PermissaoExclusaoID.isEmpty())
                checkPermission(PermissaoExclusaoID, EmpresaField ? EmpresaField->AsString() : QString());
        } else if (flag.OldValue() == ValorRegistroExcluido && flag.Value() == ValorRegistroAtivo
                   && !PermissaoRestauracaoID.isEmpty()) {
            checkPermission(PermissaoRestauracaoID, QString());
        }
        return;
    }
    if (flag.Value() != ValorRegistroExcluido)
        return;
    // The record was and stays deleted, so a change in any other data field refuses the post.
    // Calculated and lookup fields are ignored.
    for (int i = 0; i < FieldCount(); ++i) {
        TField &f = Fields(i);
        if (&f == &flag || f.FieldKind() != TFieldKind::fkData)
            continue;
        if (fieldChanged(f))
            throw EValidationError(QStringLiteral("Não é possível editar registros excluidos."));
    }
}

void TQueryDataSet::validateDates()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField &f = Fields(i);
        const TFieldType t = f.DataType();
        // Null dates pass; whether a date is mandatory is settled by the Required test in
        // DoBeforePost.
        if ((t == TFieldType::ftDate || isDateLikeType(t)) && !f.IsNull())
            GetSQLUtils().ValidarData(f.AsDateTime());
    }
}

void TQueryDataSet::DoBeforePost()
{
    // The order matters: rights and soft-delete rules first, then empty texts become null, then
    // required fields, dates and lookups. A throw at any step stops the post before the base
    // handler and the details are told.
    if (Modificado()) {
        if (!PermissaoEdicaoID.isEmpty()) {
            if (EmpresaField) {
                // Moving a record from company 1 to company 2 needs the edit right in both: the
                // old value is checked here and the new one on the next check.
                if (State() != TDataSetState::dsInsert && fieldChanged(*EmpresaField))
                    checkPermission(PermissaoEdicaoID, EmpresaField->OldValue().toString());
                checkPermission(PermissaoEdicaoID, EmpresaField->AsString());
            } else {
                checkPermission(PermissaoEdicaoID, QString());
            }
        }
        if (m_excluidoField) {
            try {
                applySoftDeleteRules();
            } catch (const EValidationError &) {
                // The refused change is dropped and the record stays open for the user.
                TClientDataSet::Cancel();
                Edit();
                throw;
            }
        }
    }
    for (int i = 0; i < FieldCount(); ++i) {
        TField &f = Fields(i);
        if (f.FieldKind() != TFieldKind::fkData)
            continue;
        // Must precede the Required test, so that an empty text in a required field is reported as
        // missing. Memo fields keep their empty text.
        if (isTextType(f.DataType()) && !isMemoType(f.DataType()) && !f.IsNull() && f.AsString().isEmpty())
            SetFieldValueRaw(f, TVariant::null());
        if (f.Required() && f.IsNull())
            throw ERequiredFieldError(QStringLiteral("\"%1\" é obrigatório.").arg(f.DisplayLabel()), &f);
    }
    validateDates();
    for (const TLookupItem &item : m_lookups) {
        if (item.Condition && !item.Condition())
            continue;
        TField &key = *item.ForeignKeyField;
        // Unchanged keys are not looked up again, and LocateRecordByPk asserts a non-empty id, so
        // an empty key has to be skipped here.
        if (!fieldChanged(key) || key.AsString().isEmpty())
            continue;
        // The cast needs no test because AddLookup accepted the field only after a qobject_cast to
        // this type.
        auto *lookup = static_cast<TQueryDataSet *>(item.LookupResultField->DataSet());
        TControlsDisabled off(*lookup);
        if (!lookup->LocateRecordByPk(key.AsString()))
            throw EValidationError(QStringLiteral("%1 inválido.").arg(key.DisplayLabel()));
    }
    TClientDataSet::DoBeforePost();
    // Details hear of the post only after every check above has passed.
    for (TQueryDataSet *d : m_details)
        if (d->OnMasterBeforePost)
            d->OnMasterBeforePost(*this);
}

void TQueryDataSet::DoBeforeDelete()
{
    // A row never saved can be deleted without the right. For a saved one the company is the
    // stored one, so an unsaved change of company does not alter which right is asked for.
    if (UpdateStatus() != TUpdateStatus::usInserted && !PermissaoExclusaoID.isEmpty())
        checkPermission(PermissaoExclusaoID, EmpresaField ? EmpresaField->OldValue().toString() : QString());
    TClientDataSet::DoBeforeDelete();
    // Runs after the permission check and the base handler, so a refused delete leaves the detail
    // rows alone.
    if (m_pkField)
        removeDetailsUnsavedRows(m_pkField->Value());
}

void TQueryDataSet::MarcarRegistroComoExcluido()
{
    ORBENTA_ASSERT_MSG(m_excluidoField, QStringLiteral("ExcluidoField não definido: ") + Name());
    Edit();
    m_excluidoField->SetValue(ValorRegistroExcluido);
    // The flag goes through the normal post, so DoBeforePost applies the soft-delete rules, and a
    // refusal leaves no edit open.
    PostOrCancel();
}

void TQueryDataSet::MarcarRegistroComoAtivo()
{
    ORBENTA_ASSERT_MSG(m_excluidoField, QStringLiteral("ExcluidoField não definido: ") + Name());
    Edit();
    m_excluidoField->SetValue(ValorRegistroAtivo);
    PostOrCancel();
}

// ---- lookups ----------------------------------------------------------------------------------

void TQueryDataSet::AddLookup(TField &ForeignKeyField, TField &FieldToUpdate, TField &LookupResultField,
                              std::function<bool()> Condition)
{
    // Several lookups may share one key field, since a single handler serves them all. A handler
    // set by anyone else is refused instead of being overwritten.
    const bool ownsHandler = std::any_of(m_lookups.begin(), m_lookups.end(),
                                         [&](const TLookupItem &i) { return i.ForeignKeyField == &ForeignKeyField; });
    ORBENTA_ASSERT_MSG(!ForeignKeyField.OnChange || ownsHandler,
                       QStringLiteral("Campo já tem OnChange: ") + ForeignKeyField.FieldName());
    auto *lookup = qobject_cast<TQueryDataSet *>(LookupResultField.DataSet());
    ORBENTA_ASSERT_MSG(lookup && lookup->PKField(),
                       QStringLiteral("Lookup sem PKField: ") + LookupResultField.FieldName());
    ForeignKeyField.OnChange = [this](TField &key) { onLookupKeyChanged(key); };
    m_lookups.push_back({&ForeignKeyField, &FieldToUpdate, &LookupResultField, std::move(Condition)});
}

void TQueryDataSet::onLookupKeyChanged(TField &key)
{
    for (const TLookupItem &item : m_lookups) {
        // No early exit after a match: one key can fill several fields, each under its own
        // condition.
        if (item.ForeignKeyField != &key || (item.Condition && !item.Condition()))
            continue;
        auto *lookup = static_cast<TQueryDataSet *>(item.LookupResultField->DataSet());
        const QString text = key.AsString();
        bool found = false;
        if (!text.isEmpty() && lookup->Active()) {
            TControlsDisabled off(*lookup);
            found = lookup->LocateRecordByPk(text);
        }
        // An empty, unknown or not loaded key clears the target, so the description of the former
        // key does not remain.
        if (found)
            item.FieldToUpdate->SetValue(item.LookupResultField->Value());
        else
            item.FieldToUpdate->Clear();
    }
}

// ---- client filters ---------------------------------------------------------------------------

void TQueryDataSet::appendFilter(const QString &text, TQueryOperator op)
{
    if (op != qoAND && op != qoOR)
        throw EValidationError(QStringLiteral("Operador inválido."));
    QString filter = Filter();
    // The operator is written only between two terms. "A IS NULL" plus "B IS NULL" with qoOR gives
    // "A IS NULL OR B IS NULL", while the first term after "(" stands alone.
    if (filter.isEmpty())
        filter = text;
    else if (filter.endsWith(u'('))
        filter += text;
    else
        filter += (op == qoAND ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + text;
    // Inside an open group the text is applied once the group is closed.
    if (m_filterGroupDepth > 0)
        SetFilterText(filter);
    else
        SetFilter(filter);
}

namespace {

QString filterOperator(TFilterCondition c)
{
    switch (c) {
    case fcEqual: return QStringLiteral("=");
    case fcNotEqual: return QStringLiteral("<>");
    case fcMajor: return QStringLiteral(">");
    case fcLess: return QStringLiteral("<");
    case fcMajorOrEqual: return QStringLiteral(">=");
    case fcLessOrEqual: return QStringLiteral("<=");
    case fcLike: return QStringLiteral("LIKE");
    // The null tests have no operator with a right-hand side; AddFilter handles or refuses them
    // before reaching this function.
    default: return {};
    }
}

} // namespace

void TQueryDataSet::AddFilter(TField &Field, TFilterCondition Condition, TQueryOperator FilterOperator)
{
    if (Condition == fcIsNull)
        appendFilter(Field.FieldName() + QStringLiteral(" IS NULL"), FilterOperator);
    else if (Condition == fcIsNotNull)
        appendFilter(Field.FieldName() + QStringLiteral(" IS NOT NULL"), FilterOperator);
    else
        throw EValidationError(QStringLiteral("Condição de Filtro inválida."));
}

void TQueryDataSet::AddFilter(TField &Field, TFilterCondition Condition, const TVariant &Value,
                              TQueryOperator FilterOperator)
{
    // Blob fields can be searched by LIKE but not compared.
    if (isBlobType(Field.DataType()) && Condition != fcLike && Condition != fcIsNull && Condition != fcIsNotNull)
        throw EValidationError(QStringLiteral("Condição de Filtro inválida."));
    if (Condition == fcIsNull || Condition == fcIsNotNull)
        throw EValidationError(QStringLiteral("Condição de Filtro inválida."));
    // No literal means the value's text does not convert to the field's type, so it is refused
    // before it reaches the filter text.
    const auto literal = FilterLiteral(Field, ValueText(Value));
    if (!literal)
        throw EValidationError(QStringLiteral("Condição de Filtro inválida."));
    appendFilter(Field.FieldName() + u' ' + filterOperator(Condition) + u' ' + *literal, FilterOperator);
}

void TQueryDataSet::SetFilter(TField &Field, TFilterCondition Condition)
{
    TControlsDisabled off(*this);
    // Clearing text and state first makes this replace the former filter, key list included, where
    // AddFilter would extend it.
    SetFilter(QString());
    SetFiltered(false);
    AddFilter(Field, Condition, qoAND);
    SetFiltered(true);
}

void TQueryDataSet::SetFilter(TField &Field, TFilterCondition Condition, const TVariant &Value)
{
    if (Value.isNullOrUnassigned()) {
        // A null value fits only the two null tests; comparing with null is a caller's mistake.
        ORBENTA_ASSERT(Condition == fcIsNull || Condition == fcIsNotNull);
        SetFilter(Field, Condition);
        return;
    }
    TControlsDisabled off(*this);
    SetFilter(QString());
    SetFiltered(false);
    AddFilter(Field, Condition, Value, qoAND);
    SetFiltered(true);
}

void TQueryDataSet::StartGroupFilter(TQueryOperator FilterOperator)
{
    if (FilterOperator != qoAND && FilterOperator != qoOR)
        throw EValidationError(QStringLiteral("Operador inválido."));
    ++m_filterGroupDepth;
    // From "A IS NULL", a qoOR group gives "A IS NULL OR (". The text is incomplete until
    // EndGroupFilter, so it is stored without being applied.
    SetFilterText(Filter() + (FilterOperator == qoAND ? QStringLiteral(" AND (") : QStringLiteral(" OR (")));
}

void TQueryDataSet::EndGroupFilter()
{
    if (m_filterGroupDepth > 0)
        --m_filterGroupDepth;
    // Closing an inner group still leaves an outer one open; only the outermost close applies the
    // filter.
    if (m_filterGroupDepth > 0)
        SetFilterText(Filter() + u')');
    else
        SetFilter(Filter() + u')');
}

void TQueryDataSet::FilterByList(TField &FieldToFilter, const QStringList &Values)
{
    // The list works beside the filter text: AcceptRecord requires a row to pass both. Values are
    // case-folded on both sides, so "ab" matches "AB", and an empty list hides all rows.
    m_keyFilterField = &FieldToFilter;
    m_keyFilterValues.clear();
    for (const QString &v : Values)
        m_keyFilterValues.insert(v.toCaseFolded());
    // With filtering already on, the rows only need to be tested again against the new list.
    if (Filtered())
        Resync();
    else
        TClientDataSet::SetFiltered(true);
}

void TQueryDataSet::FilterByKeyList(const QStringList &KeyList)
{
    ORBENTA_ASSERT_MSG(m_pkField, QStringLiteral("PKField não definido: ") + Name());
    FilterByList(*m_pkField, KeyList);
}

void TQueryDataSet::FilterByFieldValues(TField &FieldToFilter, TField &FieldToGetValues)
{
    TDataSet &source = *FieldToGetValues.DataSet();
    QStringList values;
    // Reads by row index, which avoids walking the source's cursor; repeated values are kept once.
    for (int row = 0; row < source.RecordCount(); ++row) {
        const QString text = source.ValueAt(row, FieldToGetValues).toString();
        if (!values.contains(text))
            values.append(text);
    }
    FilterByList(FieldToFilter, values);
}

void TQueryDataSet::SetFiltered(bool filtered)
{
    if (!filtered) {
        // The list is dropped before the base call, and switching the filter on again does not
        // bring it back.
        m_keyFilterField = nullptr;
        m_keyFilterValues.clear();
    }
    TClientDataSet::SetFiltered(filtered);
}

bool TQueryDataSet::AcceptRecord()
{
    if (!TClientDataSet::AcceptRecord())
        return false;
    if (!m_keyFilterField)
        return true;
    return m_keyFilterValues.count(m_keyFilterField->AsString().toCaseFolded()) > 0;
}

// ---- views ------------------------------------------------------------------------------------

TQueryDataSetView &TQueryDataSet::CreateView(const QString &AViewName, bool SetView)
{
    ORBENTA_ASSERT(!AViewName.isEmpty());
    // Views are held by pointer, so references handed out stay valid as more are added, until
    // ClearViews.
    m_views.push_back(std::make_unique<TQueryDataSetView>(AViewName));
    if (SetView)
        m_currentView = m_views.back().get();
    return *m_views.back();
}

TQueryDataSetView &TQueryDataSet::CreateView(const QString &AViewName, const std::vector<TField *> &Fields,
                                             bool SetView)
{
    TQueryDataSetView &view = CreateView(AViewName, SetView);
    for (TField *f : Fields)
        view.Add(f);
    return view;
}

TQueryDataSetView &TQueryDataSet::CriarViewPadrao()
{
    // Takes the fields visible at this moment; later changes of visibility do not alter the view.
    std::vector<TField *> visible;
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i).Visible())
            visible.push_back(&Fields(i));
    return CreateView(QStringLiteral("Padrão"), visible, true);
}

TQueryDataSetView &TQueryDataSet::GetView(int Index) const
{
    ORBENTA_ASSERT(Index >= 0 && Index < int(m_views.size()));
    return *m_views[Index];
}

TQueryDataSetView &TQueryDataSet::GetViewByName(const QString &AViewName) const
{
    // The name must match exactly, letter case included, and the first of two equal names wins.
    for (const auto &v : m_views)
        if (v->Name() == AViewName)
            return *v;
    ORBENTA_ASSERT_MSG(false, QStringLiteral("View não encontrada: ") + AViewName);
    return *m_views.front();
}

TQueryDataSetView &TQueryDataSet::CurrentView()
{
    // The default view is made on first use, and again after ClearViews or a null SetCurrentView.
    if (!m_currentView)
        CriarViewPadrao();
    return *m_currentView;
}

void TQueryDataSet::ClearViews()
{
    m_views.clear();
    // The pointer referred to one of the destroyed views; null makes CurrentView build a new
    // default.
    m_currentView = nullptr;
}

QStringList TQueryDataSet::ViewList() const
{
    QStringList out;
    for (const auto &v : m_views)
        out.append(v->Name());
    return out;
}

#include "moc_QueryDataSet.cpp"
