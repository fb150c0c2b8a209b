#include "ProviderDecl.h"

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

TProviderColumn hidden(TProviderColumn c)
{
    c.hidden = true;
    return c;
}

} // namespace ProviderDecl
