/*
 * Builds the column, condition and parameter pieces of provider declarations, and gives row hooks
 * their common tests. The column makers work by value and nest: col() sets the base, and the
 * others change a flag or a label on a copy. The row helpers read a (row, old) pair in which an
 * unassigned cell was not sent and an empty old means an insert. The period helpers turn whole
 * days into half-open ranges.
 */
#include "ProviderDecl.h"

#include "Database.h"
#include "ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>
#include <QDateTime>

namespace ProviderDecl {

TProviderColumn col(const char *field, const char *sql, T type, int size, bool writable)
{
    TProviderColumn c;
    c.field = QString::fromLatin1(field);
    c.sql = QString::fromLatin1(sql);
    c.type = type;
    c.size = size;
    // An empty tableColumn is what marks a column read-only.
    if (writable)
        c.tableColumn = c.field;
    c.compare = type != T::ftBlob && type != T::ftMemo && !isDateLikeType(type) && type != T::ftFloat;
    return c;
}

TProviderColumn keyCol(const char *field, const char *sql, T type, int size)
{
    TProviderColumn c = col(field, sql, type, size);
    c.key = true;
    c.required = true;
    return c;
}

TProviderColumn labelled(TProviderColumn c, const QString &label)
{
    c.label = label;
    return c;
}

TProviderColumn readCol(const char *field, const char *sql, T type, int size, const char *label)
{
    TProviderColumn c = col(field, sql, type, size, false);
    if (label)
        c.label = QString::fromUtf8(label);
    return c;
}

TProviderColumn rowKey(TProviderColumn c)
{
    // Sets the key alone, unlike keyCol(), so a read-only column stays read-only and is not made
    // required.
    c.key = true;
    return c;
}

TProviderColumn hidden(TProviderColumn c)
{
    c.hidden = true;
    return c;
}

TProviderColumn requiredCol(TProviderColumn c)
{
    c.required = true;
    return c;
}

TProviderColumn flagCol(const char *field, const char *sql, const char *label)
{
    return labelled(col(field, sql, T::ftFixedChar, 1), QString::fromUtf8(label));
}

TProviderColumn textCol(const char *field, const char *sql, int size, const char *label, bool writable)
{
    return labelled(col(field, sql, T::ftString, size, writable), QString::fromUtf8(label));
}

TVariant finalValue(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index)
{
    if (index < 0)
        return TVariant();
    const auto i = std::size_t(index);
    if (row.empty())
        return i < old.size() ? old[i] : TVariant();
    // Null counts as written: a cleared column gives Null, not the stored value. Without an old
    // row, an unsent column stays unassigned.
    if (!row[i].isUnassigned() || old.empty())
        return row[i];
    return old[i];
}

QString finalText(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index)
{
    const TVariant v = finalValue(row, old, index);
    return v.isNullOrUnassigned() ? QString() : v.toString().trimmed();
}

void refuseWhileReferenced(TDatabase &db, const QString &countSql, const QString &key, const QString &text)
{
    if (TSqlQuery::scalar(db, countSql, {key}).toInt() > 0)
        ServerFaults::refuse(text);
}

bool writeChanges(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index)
{
    // The index is tested before it is used as a subscript. The row must hold the provider's
    // columns, so this serves inserts and modifies, not deletes.
    if (old.empty() || index < 0 || row[std::size_t(index)].isUnassigned())
        return false;
    const TVariant &a = row[std::size_t(index)];
    const TVariant &b = old[std::size_t(index)];
    // Null and unassigned count as the same emptiness: Null over a stored Null is no change, Null
    // over a value is one.
    if (a.isNullOrUnassigned() || b.isNullOrUnassigned())
        return a.isNullOrUnassigned() != b.isNullOrUnassigned();
    return TVariant::compare(a, b) != 0;
}

QString inAccessibleCompany(const char *column)
{
    // Full access lets a row through even when its column is NULL; for other users a NULL never
    // satisfies IN, so such rows are left out.
    return QStringLiteral("(:PFULL = 1 OR %1 IN %2)").arg(QString::fromLatin1(column), accessibleCompanies);
}

TNamedCondition companiesInPeriod(const QString &name, const char *companyColumn, const char *dayColumn)
{
    const QString empresa = QString::fromLatin1(companyColumn);
    const QString dia = QString::fromLatin1(dayColumn);
    // The column texts are captured by value because the condition outlives this call.
    return {name, {T::ftString, T::ftTimeStamp, T::ftTimeStamp}, [empresa, dia](const TNamedConditionCall &call) {
                QStringList marcas;
                for (const QString &id : call.args[0].toString().split(u',', Qt::SkipEmptyParts))
                    marcas << call.bind(id.trimmed());
                // An empty list would make "IN ()", which PostgreSQL rejects.
                if (marcas.isEmpty())
                    ServerFaults::refuse(QStringLiteral("Informe as empresas."));
                const QDate inicio = call.args[1].toDateTime().date();
                const QDate fim = call.args[2].toDateTime().date();
                // Bound after the companies and in the order the marks stand in the text, which
                // positional marks depend on. 1 to 31 January becomes >= 1 January 00:00 and < 1
                // February 00:00, so the last evening is inside.
                const QString de = call.bind(QDateTime(inicio, QTime(0, 0)));
                const QString ate = call.bind(QDateTime(fim.addDays(1), QTime(0, 0)));
                return QStringLiteral("%1 IN (%2) AND %3 >= %4 AND %3 < %5")
                    .arg(empresa, marcas.join(QStringLiteral(", ")), dia, de, ate);
            }};
}

void setParam(TParams &params, const QString &name, T type, const TVariant &value)
{
    TParam *p = params.FindParam(name);
    if (!p)
        p = &params.CreateParam(type, name);
    p->SetValue(value);
}

void periodOfDays(TParams &params, const QString &from, const QString &to, const QString &start, const QString &end)
{
    const TParam *a = params.FindParam(from);
    const TParam *b = params.FindParam(to);
    // The dereferences below rely on refuse() not returning.
    if (!a || !b || a->Value().isNullOrUnassigned() || b->Value().isNullOrUnassigned())
        ServerFaults::refuse(QStringLiteral("Informe o período."));
    // Only the day counts: 5 March 18:30 to 5 March 09:00 is a valid period of one day, ending
    // before 6 March 00:00.
    const QDate de = a->Value().toDateTime().date();
    const QDate ate = b->Value().toDateTime().date();
    if (!de.isValid() || !ate.isValid() || ate < de)
        ServerFaults::refuse(QStringLiteral("Período inválido."));
    setParam(params, start, T::ftTimeStamp, TVariant(TDateTime::fromDate(de)));
    setParam(params, end, T::ftTimeStamp, TVariant(TDateTime::fromDate(ate.addDays(1))));
}

} // namespace ProviderDecl
