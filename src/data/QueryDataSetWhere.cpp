// The WHERE builder and the requests of TQueryDataSet.

#include "QueryDataSet.h"

#include "FilterExpression.h"
#include "SQLUtils.h"

#include <QLocale>

#include <algorithm>

namespace {

// A decimal integer as the builder accepts it: no "$" or "X" (hexadecimal forms) and it converts.
std::optional<std::int64_t> decimalInteger(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(u'$') || t.contains(u'x', Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    // Text with a fraction, stray characters or a number beyond 64 bits leaves ok false, so it
    // gives no value instead of a wrong one.
    const qlonglong n = t.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

std::optional<TDateTime> localeDateTime(const QString &text)
{
    // Whole numbers are refused here so that the callers can try them separately as a day number
    // and a locale date never competes with that reading.
    if (decimalInteger(text))
        return std::nullopt;
    const auto v = literalForFieldType(TFieldType::ftDateTime, text);
    if (!v)
        return std::nullopt;
    return v->toDateTime();
}

std::optional<TDateTime> localeTime(const QString &text)
{
    const auto v = literalForFieldType(TFieldType::ftTime, text);
    if (!v)
        return std::nullopt;
    return v->toDateTime();
}

// A currency value typed under the user's locale (or with "."); thousands separators refused.
std::optional<TCurrency> localeCurrency(const QString &text)
{
    const QString t = text.trimmed();
    // "1234,56" goes on to the parser, while "1.234,56" holds both signs and is refused.
    if (t.contains(u'.') && t.contains(u','))
        return std::nullopt;
    return TCurrency::tryParse(t);
}

QString comparisonOperator(TQueryCondition c)
{
    switch (c) {
    case qcEqual: return QStringLiteral("=");
    case qcNotEqual: return QStringLiteral("<>");
    case qcMajor: return QStringLiteral(">");
    case qcLess: return QStringLiteral("<");
    case qcMajorOrEqual: return QStringLiteral(">=");
    default: return QStringLiteral("<=");
    }
}

// One item of a qcIn value: "'A'" or "A" or "1".
QString unquoteItem(const QString &item)
{
    const QString t = item.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    // "'O''Brien'" loses its outer quotes and the doubled quote becomes one: O'Brien.
    if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\''))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return t;
}

// Splits "'a', 'b,c', 3" at the commas outside quotes.
QStringList splitInItems(const QString &text)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (QChar c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged: in "'a'',b'" the comma
        // is still inside quotes. The quotes stay in the item, because unquoteItem needs them.
        if (c == u'\'')
            quoted = !quoted;
        if (c == u',' && !quoted) {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last item has no comma after it. Empty text therefore gives one empty item, which the
    // qcIn branch of addGeneral skips.
    out.append(cur);
    return out;
}

} // namespace

// ---- literals -------------------------------------------------------------------------------

QString TQueryDataSet::ValueText(const TVariant &value)
{
    const QLocale locale;
    switch (value.kind()) {
    case TVariant::Kind::Unassigned:
    case TVariant::Kind::Null: return {};
    case TVariant::Kind::DateTime: {
        const TDateTime dt = value.toDateTime();
        QString text = locale.toString(dt.date(), QLocale::ShortFormat);
        // The time is left out at midnight, and isDateLike looks for ":" in this text. A value at
        // 00:00 on a field without Tag 15 is therefore compared by day, and one at 14:30 by its
        // exact time.
        if (dt.msOfDay() != 0)
            text += u' ' + locale.toString(dt.time(), QStringLiteral("HH:mm:ss"));
        return text;
    }
    case TVariant::Kind::Float:
        // The group separator has to go, because localeCurrency refuses text that holds both "."
        // and ",": "1.234,5" becomes "1234,5".
        return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest).remove(locale.groupSeparator());
    case TVariant::Kind::Currency:
        return TSQLUtilsMSSQL().Currency(value.toCurrency()).replace(u'.', locale.decimalPoint());
    case TVariant::Kind::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

// Tells whether a condition compares whole days and ignores the time. Tag 15 forces this even when
// the text carries a time; otherwise a ":" in the text asks for an exact comparison.
bool TQueryDataSet::isDateLike(const TField &field, const QString &text) const
{
    if (!isDateLikeType(field.DataType()))
        return false;
    // The user's time separator is ":" in every locale the system runs in.
    return field.Tag() == 15 || !text.contains(u':');
}

// Turns text into SQL of the field's type. No value means the text does not fit that type; the
// callers then either drop the condition or item, or raise an error.
std::optional<QString> TQueryDataSet::SqlLiteral(const TField &field, const QString &text, bool dateLike) const
{
    const TSQLUtils &sql = GetSQLUtils();
    const TFieldType type = field.DataType();
    auto dateLiteral = [&](bool withTime) -> std::optional<QString> {
        std::optional<TDateTime> dt = localeDateTime(text);
        if (!dt) {
            // A whole number such as "45000" is no locale date and is taken as the day number of a
            // TDateTime.
            if (const auto days = decimalInteger(text))
                dt = TDateTime(double(*days));
        }
        if (!dt || !sql.DataValida(*dt))
            return std::nullopt;
        return withTime ? sql.DataHora(*dt) : sql.Data(dt->datePart());
    };
    // Comes before the switch so that a date-time field compared by day gets a literal without a
    // time.
    if (type == TFieldType::ftDate || dateLike)
        return dateLiteral(false);
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftGuid:
    case TFieldType::ftMemo:
    // Any text fits these types, even an empty one, which becomes a quoted empty literal. Such a
    // condition is thus not stopped by the empty check that follows SqlLiteral in addGeneral.
    case TFieldType::ftFmtMemo: return QuotedStr(text);
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        if (const auto n = decimalInteger(text))
            return QString::number(*n);
        return std::nullopt;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd:
        if (const auto c = localeCurrency(text))
            return sql.Currency(*c);
        return std::nullopt;
    case TFieldType::ftTime:
        if (const auto t = localeTime(text))
            return sql.Hora(*t);
        return std::nullopt;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return dateLiteral(true);
    // Field types not listed above have no literal form, so a search over all fields passes them
    // by.
    default: return std::nullopt;
    }
}

// Counterpart of SqlLiteral for the filter parser: dates are written in the user's locale and not
// in the server's form. Types without a special form here fall back to SqlLiteral.
std::optional<QString> TQueryDataSet::FilterLiteral(const TField &field, const QString &text) const
{
    const QLocale locale;
    const TFieldType type = field.DataType();
    switch (type) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd:
        // Written in the fixed "." form so the filter parser reads it whatever the locale.
        if (const auto c = localeCurrency(text))
            return GetSQLUtils().Currency(*c);
        return std::nullopt;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        std::optional<TDateTime> dt = localeDateTime(text);
        if (!dt) {
            if (const auto days = decimalInteger(text))
                dt = TDateTime(double(*days));
        }
        if (!dt)
            return std::nullopt;
        QString out = locale.toString(dt->date(), QLocale::ShortFormat);
        // The time is kept only when the user typed one and the field is not marked for day
        // comparison. "05/03/2024 14:30" keeps it; "05/03/2024" or a plain day number gives the
        // date alone.
        if (type != TFieldType::ftDate && !isDateLike(field, text))
            out += u' ' + locale.toString(dt->time(), QStringLiteral("HH:mm:ss"));
        return QuotedStr(out);
    }
    default: return SqlLiteral(field, text, false);
    }
}

QString TQueryDataSet::columnOf(const TField &field) const
{
    // A field without an Origin is written as its name between "#" signs, not as a bare column
    // name.
    return field.Origin().isEmpty() ? u'#' + field.FieldName() + u'#' : field.Origin();
}

// ---- joining ----------------------------------------------------------------------------------

void TQueryDataSet::joinCondition(const QString &text)
{
    // Adds an operator only between two conditions. With AND, adding A and then B gives "(A) AND
    // (B)". The first condition of a group follows its "(" directly, so it only uses up the flag.
    if (!m_where.isEmpty()) {
        if (m_inGroup && m_firstInGroup)
            m_firstInGroup = false;
        else
            m_where += DefaultOperator == qoAND ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    }
    // The parentheses keep a condition that itself holds AND, such as a search for several words,
    // apart from an OR outside it.
    m_where += u'(' + text + u')';
}

void TQueryDataSet::AddCondition(const QString &ACondition)
{
    // The text goes into the WHERE as it stands, with no field check and no conversion to a
    // literal.
    joinCondition(ACondition);
}

void TQueryDataSet::StartGroupConditions()
{
    // Keeps the length of the WHERE and the flag from before the group, so that EndGroupConditions
    // can undo the group if it stays empty. Groups can be nested, hence a stack.
    m_groupStarts.emplace_back(m_where.size(), m_firstInGroup);
    m_inGroup = true;
    // The joiner depends on DefaultOperator at this moment, so a caller that wants another
    // operator inside the group must change it after this call. A group that opens first inside
    // another gets no joiner.
    const QString joiner =
        !m_firstInGroup ? (DefaultOperator == qoOR ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) : QString();
    m_firstInGroup = true;
    if (m_where.isEmpty())
        m_where = QStringLiteral("(");
    else
        m_where += joiner + u'(';
}

void TQueryDataSet::EndGroupConditions()
{
    // A group that received no condition leaves no trace (no "()" for the server to refuse).
    if (!m_groupStarts.empty() && m_where.endsWith(u'(') && m_firstInGroup) {
        // Cuts the "(" together with the joiner before it: "(A) AND (" was saved with length 3 and
        // becomes "(A)" again. The flag goes back too, so the next condition joins as if the group
        // had never been opened.
        m_where.truncate(m_groupStarts.back().first);
        m_firstInGroup = m_groupStarts.back().second;
    } else {
        m_where += u')';
        // The closed group counts as a condition of the group around it, so whatever comes next
        // there needs an operator.
        m_firstInGroup = false;
    }
    if (!m_groupStarts.empty())
        m_groupStarts.pop_back();
    // Stays true while an outer group is open; DoBeforeGetRecords refuses to send the conditions
    // until it is false.
    m_inGroup = !m_groupStarts.empty();
}

// Also forgets groups that are still open. DefaultOperator keeps its value.
void TQueryDataSet::ClearConditions()
{
    m_where.clear();
    m_inGroup = false;
    m_firstInGroup = false;
    m_groupStarts.clear();
}

// ---- conditions -------------------------------------------------------------------------------

void TQueryDataSet::AddCondition(TField &Field, TQueryCondition Condition, const TVariant &Value, bool SkipIfEmptyValue)
{
    // The column comes from the field itself, so a field of another data set would put a foreign
    // column into this WHERE.
    ORBENTA_ASSERT_MSG(Field.DataSet() == this, QStringLiteral("Campo de outro DataSet: ") + Field.FieldName());
    ORBENTA_ASSERT_MSG(Condition != qcBetween, QStringLiteral("qcBetween exige dois valores."));
    addGeneral(Field, Condition, Value, TVariant(), SkipIfEmptyValue);
}

void TQueryDataSet::AddCondition(const QString &FieldName, TQueryCondition Condition, const TVariant &Value,
                                 bool SkipIfEmptyValue)
{
    TField *f = FindField(FieldName);
    ORBENTA_ASSERT_MSG(f, QStringLiteral("Campo não encontrado: ") + FieldName);
    AddCondition(*f, Condition, Value, SkipIfEmptyValue);
}

void TQueryDataSet::AddCondition(TField &Field, TQueryCondition Condition, const std::vector<TVariant> &Values,
                                 bool SkipIfEmptyValue)
{
    ORBENTA_ASSERT_MSG(Field.DataSet() == this, QStringLiteral("Campo de outro DataSet: ") + Field.FieldName());
    // qcBetween needs exactly two values, lower end first; every other condition takes exactly
    // one.
    if (Condition == qcBetween) {
        ORBENTA_ASSERT_MSG(Values.size() == 2, QStringLiteral("qcBetween exige dois valores."));
        addGeneral(Field, Condition, Values[0], Values[1], SkipIfEmptyValue);
    } else {
        ORBENTA_ASSERT(Values.size() == 1);
        addGeneral(Field, Condition, Values[0], TVariant(), SkipIfEmptyValue);
    }
}

void TQueryDataSet::AddCondition(const QString &FieldName, TQueryCondition Condition,
                                 const std::vector<TVariant> &Values, bool SkipIfEmptyValue)
{
    TField *f = FindField(FieldName);
    ORBENTA_ASSERT_MSG(f, QStringLiteral("Campo não encontrado: ") + FieldName);
    AddCondition(*f, Condition, Values, SkipIfEmptyValue);
}

void TQueryDataSet::AddCondition(TField &Field, TQueryCondition Condition)
{
    ORBENTA_ASSERT_MSG(Condition == qcIsNull || Condition == qcIsNotNull,
                       QStringLiteral("Condição sem valor só pode ser qcIsNull ou qcIsNotNull."));
    // The null value is only a filler: addGeneral skips its checks for empty values on these two
    // conditions.
    AddCondition(Field, Condition, TVariant::null(), false);
}

void TQueryDataSet::AddCondition(const QString &FieldName, TQueryCondition Condition)
{
    TField *f = FindField(FieldName);
    ORBENTA_ASSERT_MSG(f, QStringLiteral("Campo não encontrado: ") + FieldName);
    AddCondition(*f, Condition);
}

void TQueryDataSet::addGeneral(TField &Field, TQueryCondition Condition, const TVariant &Value1, const TVariant &Value2,
                               bool SkipIfEmptyValue)
{
    // All overloads that take a field, a condition and a value end here. The steps are: settle the
    // condition, turn the values into literals, build the SQL text and join it to the WHERE.
    QString v1 = ValueText(Value1);
    QString v2 = ValueText(Value2);
    if (Condition == qcAuto)
        Condition = isTextType(Field.DataType()) ? qcContaining : qcEqual;
    // Lets the user ask for an exact match in a text search: "=ABC" becomes an equality with ABC.
    // A lone "=" is still searched as text. This must follow the qcAuto step, which may have just
    // chosen qcContaining.
    if (Condition == qcContaining && v1.startsWith(u'=') && v1.size() > 1) {
        Condition = qcEqual;
        v1 = v1.mid(1);
    }
    // Relies on the order of the enum: valid conditions lie from qcEqual to qcAuto, so a new one
    // must be declared between them.
    if (Condition < qcEqual || Condition > qcAuto)
        throw EValidationError(QStringLiteral("Condição inválida!"));
    // Has to be read from the user's text, before v1 is replaced by its SQL literal.
    const bool dateLike = isDateLike(Field, v1);
    if (Condition != qcIsNull && Condition != qcIsNotNull) {
        if (v1.trimmed().isEmpty() && v2.trimmed().isEmpty() && SkipIfEmptyValue)
            return;
        if (Condition != qcContaining && Condition != qcIn) {
            // Text that does not fit the field's type becomes empty here, so the check below
            // treats it like a missing value. This is how a search for "abc" over all fields
            // leaves integer fields out.
            v1 = SqlLiteral(Field, v1, dateLike).value_or(QString());
            // When the first end is compared by day, the second is too, even if it was typed with
            // a time, because the date form of the SQL below expects two plain dates.
            if (Condition == qcBetween)
                v2 = SqlLiteral(Field, v2, isDateLike(Field, v2) || dateLike).value_or(QString());
        }
        if (v1.isEmpty() || (Condition == qcBetween && v2.isEmpty())) {
            if (SkipIfEmptyValue)
                return;
            throw EValidationError(QStringLiteral("Pesquisa inválida!"));
        }
    }
    const QString f = columnOf(Field);
    QString text;
    switch (Condition) {
    case qcEqual:
    case qcNotEqual:
    case qcMajor:
    case qcLess:
    case qcMajorOrEqual:
    case qcLessOrEqual:
        // The DATEADD/DATEDIFF pair cuts the time from both sides, so a row of 14:30 equals its
        // day. arg() with several strings fills all places in one pass, so a "%2" inside a value
        // is left alone.
        if (dateLike)
            text = QStringLiteral("DATEADD(DD, 0, DATEDIFF(DD,0, %1)) %2 DATEADD(DD, 0, DATEDIFF(DD,0, %3))")
                       .arg(f, comparisonOperator(Condition), v1);
        else
            text = QStringLiteral("%1 %2 %3").arg(f, comparisonOperator(Condition), v1);
        break;
    case qcBetween:
        // The upper end is the start of the following day, excluded: for days 1 to 5 a row of day
        // 5 at 23:59 is found and one of day 6 at 00:00 is not.
        if (dateLike)
            text = QStringLiteral("%1 >= %2 and %1 < DATEADD(DAY, 1, %3)").arg(f, v1, v2);
        else
            text = QStringLiteral("%1 BETWEEN %2 AND %3").arg(f, v1, v2);
        break;
    case qcContaining: text = containingText(f, v1); break;
    // On a text field v1 is already a quoted literal here; no wildcards are added, so they must
    // come in the value.
    case qcLike: text = QStringLiteral("%1 LIKE %2").arg(f, v1); break;
    case qcIsNull: text = f + QStringLiteral(" IS NULL"); break;
    case qcIsNotNull: text = f + QStringLiteral(" IS NOT NULL"); break;
    case qcIn: {
        // The value is a list of values, never SQL: each item becomes a literal of the field's type.
        std::vector<QString> literals;
        for (const QString &item : splitInItems(v1)) {
            const QString value = unquoteItem(item);
            // Empty items, as in "1,,2", are ignored. An item that does not fit the field's type
            // raises an error even with SkipIfEmptyValue.
            if (value.isEmpty())
                continue;
            const auto lit = SqlLiteral(Field, value, isDateLike(Field, value));
            if (!lit)
                throw EValidationError(QStringLiteral("Pesquisa inválida!"));
            literals.push_back(*lit);
        }
        addInLiterals(Field, std::move(literals), dateLike);
        // addInLiterals has already joined the condition, so the join at the end must not run.
        return;
    }
    default: throw EValidationError(QStringLiteral("Condição inválida!"));
    }
    joinCondition(text);
}

QString TQueryDataSet::containingText(const QString &column, const QString &value) const
{
    if (value.size() > MaxSearchLength)
        throw EValidationError(
            QStringLiteral("Texto de pesquisa muito longo: use no máximo %1 caracteres.").arg(MaxSearchLength));
    const TSQLUtils &sql = GetSQLUtils();
    // Text in double quotes is searched as one phrase. Without them each word must occur, in any
    // order: casa azul gives two tests joined by AND.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return sql.FormatarContaining(column, value.mid(1, value.size() - 2));
    const QStringList words = value.split(u' ', Qt::SkipEmptyParts);
    if (words.size() > MaxSearchWords)
        throw EValidationError(
            QStringLiteral("Pesquisa com palavras demais: use no máximo %1 palavras.").arg(MaxSearchWords));
    QStringList parts;
    for (const QString &w : words)
        parts.append(sql.FormatarContaining(column, w));
    return parts.join(QStringLiteral(" AND "));
}

void TQueryDataSet::addInLiterals(TField &Field, std::vector<QString> literals, bool dateLike)
{
    // std::unique removes only neighbouring duplicates, so the literals must be sorted first.
    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
    // A list without usable values adds no condition, so this field does not restrict the query.
    if (literals.empty())
        return;
    const QString f = columnOf(Field);
    QStringList groups;
    QStringList current;
    for (const QString &lit : literals) {
        current.append(lit);
        if (current.size() > InGroupLimit) {
            groups.append(current.join(QStringLiteral(", ")));
            current.clear();
        }
    }
    if (!current.isEmpty())
        groups.append(current.join(QStringLiteral(", ")));
    // With literals that are plain dates the column must lose its time as well, or only rows at
    // midnight would match.
    const QString pattern = dateLike ? QStringLiteral("CAST(%1 AS DATE) IN (%2)") : QStringLiteral("%1 IN (%2)");
    if (groups.size() == 1) {
        joinCondition(pattern.arg(f, groups.front()));
        return;
    }
    // A long list becomes several IN lists joined by OR. The group is opened before
    // DefaultOperator changes, so it joins the earlier conditions with the caller's operator: "(A)
    // AND ((F IN (...)) OR (F IN (...)))".
    StartGroupConditions();
    const TQueryOperator saved = DefaultOperator;
    DefaultOperator = qoOR;
    for (const QString &g : groups)
        joinCondition(pattern.arg(f, g));
    // Later conditions must use the caller's operator again.
    DefaultOperator = saved;
    EndGroupConditions();
}

void TQueryDataSet::AddCondition(TField &Field, const QStringList &Values, bool SkipIfEmptyValue)
{
    ORBENTA_ASSERT_MSG(Field.DataSet() == this, QStringLiteral("Campo de outro DataSet: ") + Field.FieldName());
    std::vector<QString> literals;
    bool dateLike = false;
    for (const QString &v : Values) {
        if (v.isEmpty())
            continue;
        const bool dl = isDateLike(Field, v);
        dateLike = dateLike || dl;
        const auto lit = SqlLiteral(Field, v, dl);
        if (!lit) {
            // With SkipIfEmptyValue a value that does not fit the field is left out and the rest
            // of the list still counts.
            if (SkipIfEmptyValue)
                continue;
            throw EValidationError(QStringLiteral("Pesquisa inválida!"));
        }
        literals.push_back(*lit);
    }
    addInLiterals(Field, std::move(literals), dateLike);
}

void TQueryDataSet::AddCondition(TField &Field, TDataSet &ADataSet, TField &AField, bool SkipIfEmptyValue)
{
    ORBENTA_ASSERT_MSG(Field.DataSet() == this, QStringLiteral("Campo de outro DataSet: ") + Field.FieldName());
    ORBENTA_ASSERT_MSG(AField.DataSet() == &ADataSet, QStringLiteral("Campo de outro DataSet: ") + AField.FieldName());
    if (!ADataSet.Active() || ADataSet.IsEmpty()) {
        if (SkipIfEmptyValue)
            return;
        throw EValidationError(QStringLiteral("Valores na condição IN inválidos"));
    }
    std::vector<QString> literals;
    bool dateLike = false;
    for (int row = 0; row < ADataSet.RecordCount(); ++row) {
        const TVariant v = ADataSet.ValueAt(row, AField);
        // Without SkipIfEmptyValue a null goes on as empty text: on a numeric or date field this
        // raises the error below, on a text field it becomes an empty literal.
        if (v.isNullOrUnassigned() && SkipIfEmptyValue)
            continue;
        const QString text = ValueText(v);
        // The literals follow the type of AField, where the values come from; Field only supplies
        // the column.
        const bool dl = isDateLike(AField, text);
        dateLike = dateLike || dl;
        const auto lit = SqlLiteral(AField, text, dl);
        if (!lit) {
            if (SkipIfEmptyValue)
                continue;
            throw EValidationError(QStringLiteral("Pesquisa inválida!"));
        }
        literals.push_back(*lit);
    }
    addInLiterals(Field, std::move(literals), dateLike);
}

// ---- free text ----------------------------------------------------------------------------------

void TQueryDataSet::DefinirCamposNaoPesquisaveis(const std::vector<TField *> &Campos)
{
    // Replaces the earlier list. CamposPesquisaveis compares by address, so the pointers must be
    // this data set's own fields.
    m_camposNaoPesquisaveis = Campos;
}

std::vector<TField *> TQueryDataSet::CamposPesquisaveis() const
{
    std::vector<TField *> out;
    for (int i = 0; i < FieldCount(); ++i) {
        TField &f = Fields(i);
        // Hidden fields are not searched, and neither are those of a kind other than fkData, such
        // as calculated ones, which have no column on the server.
        if (!f.Visible() || f.FieldKind() != TFieldKind::fkData)
            continue;
        if (std::find(m_camposNaoPesquisaveis.begin(), m_camposNaoPesquisaveis.end(), &f)
            != m_camposNaoPesquisaveis.end())
            continue;
        out.push_back(&f);
    }
    return out;
}

void TQueryDataSet::AddConditionForAllFields(const QString &Texto)
{
    // Checked before anything is cleared, so a refused text leaves the current conditions as they
    // were.
    if (Texto.size() > MaxSearchLength)
        throw EValidationError(
            QStringLiteral("Texto de pesquisa muito longo: use no máximo %1 caracteres.").arg(MaxSearchLength));
    ClearConditions();
    StartGroupConditions();
    DefaultOperator = qoOR;
    try {
        // qcAuto searches text fields by words and compares the others for equality. The final
        // true drops fields that cannot hold the text: "12" reaches text and integer fields, "abc"
        // only the text ones.
        for (TField *f : CamposPesquisaveis())
            addGeneral(*f, qcAuto, TVariant(Texto), TVariant(), true);
    } catch (...) {
        // containingText can throw halfway, for example on too many words. Without this cleanup a
        // group would stay open and the next request would fail its assertion.
        DefaultOperator = qoAND;
        ClearConditions();
        throw;
    }
    // If no field took the text, as with an empty search, the group vanishes and the WHERE is
    // empty, so the query is not restricted.
    EndGroupConditions();
    // The operator ends as AND whatever it was before the call.
    DefaultOperator = qoAND;
}

void TQueryDataSet::SearchAllFields(const QString &Texto)
{
    Close();
    AddConditionForAllFields(Texto);
    // In offline mode the data set stays closed and the conditions are only kept for a later
    // opening.
    if (!OfflineMode)
        Open();
}

// ---- requests -----------------------------------------------------------------------------------

void TQueryDataSet::DoBeforeGetRecords(QString &ownerData)
{
    TClientDataSet::DoBeforeGetRecords(ownerData);
    // An open group would send a WHERE with an unclosed parenthesis.
    ORBENTA_ASSERT_MSG(!m_inGroup, QStringLiteral("Grupo de condições aberto em ") + Name());
    // The WHERE travels to the provider as the owner data and replaces what the base class put
    // there.
    ownerData = m_where;
}

void TQueryDataSet::DoAfterGetRecords()
{
    TClientDataSet::DoAfterGetRecords();
    // Any fetch ends the state set by OpenEmpty, so CanRefresh may allow a refresh again.
    m_openedEmpty = false;
}

void TQueryDataSet::DoBeforeOpen()
{
    TClientDataSet::DoBeforeOpen();
    if (Services().log)
        Services().log(QStringLiteral("Abrindo DataSet:") + Name());
    for (int i = 0; i < Params().Count(); ++i) {
        const TParam &p = Params()[i];
        const TFieldType t = p.DataType();
        // Date parameters are checked before the request leaves; null ones are passed over.
        if ((t == TFieldType::ftDate || t == TFieldType::ftDateTime || t == TFieldType::ftTimeStamp) && !p.IsNull())
            GetSQLUtils().ValidarData(p.Value().toDateTime());
    }
}

void TQueryDataSet::OpenCursor()
{
    TClientDataSet::OpenCursor();
    SetIncludeBlobsInDelta(DeveIncluirBlobsNoDelta());
}

void TQueryDataSet::OpenEmpty()
{
    Close();
    m_fetchOnOpen = false;
    try {
        Open();
    } catch (...) {
        // Restored on failure too, or every later Open would skip the fetch.
        m_fetchOnOpen = true;
        throw;
    }
    m_fetchOnOpen = true;
    // Set after Open, since a fetch clears the flag.
    m_openedEmpty = true;
}

void TQueryDataSet::ReOpen()
{
    Close();
    Open();
    // The details are reopened after the master, including those that were closed before.
    for (TQueryDataSet *d : m_details) {
        d->Close();
        d->Open();
    }
}

void TQueryDataSet::GetRecordsByField(TField &Field, const TVariant &Value)
{
    Close();
    ClearConditions();
    // With false, an empty or unreadable value raises an error instead of opening without a
    // condition. By then the data set is closed and its earlier conditions are gone.
    AddCondition(Field, qcEqual, Value, false);
    Open();
}

bool TQueryDataSet::TryGetRecordByPK(const TVariant &Value)
{
    ORBENTA_ASSERT_MSG(m_pkField, QStringLiteral("PKField não definido: ") + Name());
    ORBENTA_ASSERT(!Value.isNullOrUnassigned());
    GetRecordsByField(*m_pkField, Value);
    // False means either no row or more than one; the data set stays open with whatever came back.
    return RecordCount() == 1;
}

void TQueryDataSet::GetRecordByPK(const TVariant &Value)
{
    if (!TryGetRecordByPK(Value))
        throw EValidationError(QStringLiteral("Registro não encontrado: %1").arg(Value.toString()));
}

bool TQueryDataSet::CanRefresh() const
{
    // Pending changes or a record being edited rule out a refresh, and so does OpenEmpty, whose
    // rows were left out on purpose.
    return Active() && State() == TDataSetState::dsBrowse && ChangeCount() == 0 && !m_openedEmpty;
}

bool TQueryDataSet::DeveIncluirBlobsNoDelta() const
{
    return LogAtivo || (m_master && m_master->LogAtivo);
}

int TQueryDataSet::ApplyUpdates(int MaxErrors)
{
    if (Services().clientConnection) {
        IClientConnection *connection = Services().clientConnection();
        // Once the client connection service is set it is the only route: a null connection is an
        // error and does not fall back to the local provider.
        if (!connection)
            throw EError(QStringLiteral("Interface %1 não registrada.").arg(QLatin1StringView(IClientConnection::IID)));
        return connection->ApplyCDS({this}, MaxErrors);
    }
    ORBENTA_ASSERT_MSG(Provider(), QStringLiteral("Provedor não definido: ") + Name());
    TProviderConnection connection(*Provider());
    return connection.ApplyCDS({this}, MaxErrors);
}

void TQueryDataSet::AddErrorMessage(const QString &Erro, const QString &Mensagem, TField *AField)
{
    ORBENTA_ASSERT(!Erro.isEmpty() && !Mensagem.isEmpty());
    m_errorMessages.push_back({Erro, Mensagem, AField});
}

QString TQueryDataSet::GetErrorMessage(const QString &Erro) const
{
    // The first match wins, ignoring case, so a second message under the same name is never
    // returned. An empty result means the name is not registered, because AddErrorMessage refuses
    // empty messages.
    for (const ErrorMessage &m : m_errorMessages)
        if (m.name.compare(Erro, Qt::CaseInsensitive) == 0)
            return m.message;
    return {};
}

TField *TQueryDataSet::GetErrorField(const QString &Erro) const
{
    for (const ErrorMessage &m : m_errorMessages)
        if (m.name.compare(Erro, Qt::CaseInsensitive) == 0)
            return m.field;
    // Null also comes back for a registered error that was given no field, so it does not prove
    // that the name is unknown.
    return nullptr;
}

QStringList TQueryDataSet::KeyFieldNames() const
{
    if (m_pkField)
        return {m_pkField->FieldName()};
    return TClientDataSet::KeyFieldNames();
}

void TQueryDataSet::CloneCursor(TQueryDataSet &Source, bool Reset, bool KeepSettings)
{
    m_where = Source.m_where;
    m_filterDetails = Source.m_filterDetails;
    m_openedEmpty = Source.m_openedEmpty;
    OnMasterBeforePost = Source.OnMasterBeforePost;
    SetProviderName(Source.ProviderName());
    SetProvider(Source.Provider());
    TDataSet::CloneCursor(Source, Reset, KeepSettings);
    // The key is looked up by name because the pointer in Source belongs to Source's own fields.
    // If Source has no key, the one set here stays.
    if (Source.m_pkField)
        m_pkField = FindField(Source.m_pkField->FieldName());
}

// ---- applying several data sets -----------------------------------------------------------------

void TProviderConnection::collect(TQueryDataSet &ds, QList<TQueryDataSet *> &collected,
                                  std::vector<TProviderDelta> &deltas)
{
    ORBENTA_ASSERT_MSG(!ds.ProviderName().isEmpty(), QStringLiteral("ProviderName não definido: ") + ds.Name());
    // A closed data set is passed over together with its details. The second test keeps one
    // reached twice from sending its changes twice.
    if (!ds.Active() || collected.contains(&ds))
        return;
    // Posts a record still being edited, so that its changes count in ChangeCount and enter the
    // delta.
    ds.CheckBrowseMode();
    if (ds.OfflineMode)
        return;
    if (ds.ChangeCount() > 0) {
        // collected and deltas must grow together: ApplyCDS matches each result to its data set by
        // position.
        collected.append(&ds);
        TProviderDelta d{ds.ProviderName(), {}, TVariant()};
        // Runs before the delta is encoded, so changes it makes to the data set are still
        // included.
        ds.DoBeforeApplyUpdates(d.ownerData);
        d.delta = ds.Delta().encode();
        deltas.push_back(std::move(d));
    }
    // Details are visited even when the master has no changes, and their deltas come after the
    // master's.
    for (int i = 0; i < ds.DetailsCount(); ++i)
        collect(ds.GetDetail(i), collected, deltas);
}

int TProviderConnection::ApplyCDS(const QList<TQueryDataSet *> &dataSets, int maxErrors)
{
    QList<TQueryDataSet *> collected;
    std::vector<TProviderDelta> deltas;
    for (TQueryDataSet *ds : dataSets)
        collect(*ds, collected, deltas);
    if (deltas.empty())
        return 0;
    // All deltas go in one call, so the provider sees the masters and details together.
    const std::vector<TProviderUpdateResult> answer = m_provider.ApplyDeltas(deltas, maxErrors);
    // Results are paired by position, so a different count would reconcile the wrong data sets.
    if (answer.size() != deltas.size())
        throw EError(QStringLiteral("Resposta do servidor com %1 resultados para %2 conjuntos de dados.")
                         .arg(answer.size())
                         .arg(deltas.size()));
    int errors = 0;
    for (std::size_t i = 0; i < answer.size(); ++i) {
        // The first pass handles only data sets with errors, giving each its own error data to
        // reconcile.
        if (answer[i].errorCount <= 0)
            continue;
        ORBENTA_ASSERT(answer[i].providerName.compare(collected[int(i)]->ProviderName(), Qt::CaseInsensitive) == 0);
        errors += answer[i].errorCount;
        collected[int(i)]->Reconcile(answer[i].data);
    }
    // Successful results are taken in only when nothing failed. With two data sets and one error
    // in the second, only the second is reconciled, the first keeps its pending changes and the
    // method returns 1.
    if (errors == 0)
        for (std::size_t i = 0; i < answer.size(); ++i) {
            collected[int(i)]->Reconcile(answer[i].data);
            TVariant ownerData = answer[i].ownerData;
            collected[int(i)]->DoAfterApplyUpdates(ownerData);
        }
    return errors;
}
