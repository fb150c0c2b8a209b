#include "ProviderDecl.h"

#include "ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>

namespace ProviderDecl {

TProviderColumn col(const char *field, const char *sql, T type, int size, bool writable)
{
    TProviderColumn c;
    c.field = QString::fromLatin1(field);
    c.sql = QString::fromLatin1(sql);
    c.type = type;
    c.size = size;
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
    if (!row[i].isUnassigned() || old.empty())
        return row[i];
    return old[i];
}

QString finalText(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index)
{
    const TVariant v = finalValue(row, old, index);
    return v.isNullOrUnassigned() ? QString() : v.toString().trimmed();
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
    if (!a || !b || a->Value().isNullOrUnassigned() || b->Value().isNullOrUnassigned())
        ServerFaults::refuse(QStringLiteral("Informe o período."));
    const QDate de = a->Value().toDateTime().date();
    const QDate ate = b->Value().toDateTime().date();
    if (!de.isValid() || !ate.isValid() || ate < de)
        ServerFaults::refuse(QStringLiteral("Período inválido."));
    setParam(params, start, T::ftTimeStamp, TVariant(TDateTime::fromDate(de)));
    setParam(params, end, T::ftTimeStamp, TVariant(TDateTime::fromDate(ate.addDays(1))));
}

} // namespace ProviderDecl
