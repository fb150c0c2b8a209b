#pragma once

// The small makers the provider declarations are written with: a column from its field, SQL
// expression, type and size, a key column, a label or a hidden flag on a column, the usual
// access levels and the session user's parameter. Each feature area's provider file brings
// them in with `using namespace ProviderDecl;` inside its anonymous namespace.
//
//   p.columns = {hidden(keyCol("CODIGO", "U.CODIGO")), col("NOME", "U.NOME", T::ftString, 50)};

#include "Providers.h"

#include <QString>

#include <vector>

namespace ProviderDecl {

using T = TFieldType;

inline constexpr TAccess anySession{TAccess::akAnySession};
inline constexpr TAccess administrator{TAccess::akAdministrator};

// The session's user, as ":PUSUARIO" in a query.
inline const TProviderParam sessionUser{QStringLiteral("PUSUARIO"), T::ftFixedChar, TParamSource::psSessionUser};
// 1 when the session's user has full access, as ":PFULL".
inline const TProviderParam sessionFull{QStringLiteral("PFULL"), T::ftInteger, TParamSource::psSessionFullAccess};

// The companies the session's user may access through his groups' rights, for "X IN "
// (needs sessionUser; full access is checked apart with sessionFull).
inline const QString accessibleCompanies =
    QStringLiteral("(SELECT D.EMPRESA FROM DIREITOS_GRUPO D JOIN USUARIOS_GRUPO G ON G.CODIGO_GRUPO = D.CODIGO_GRUPO"
                   " WHERE G.CODIGO_USUARIO = :PUSUARIO)");

// A column named `field` in packets, read as `sql`; a writable one is written to the table
// column of the same name. Blobs, memos, dates and floats stay out of the "changed by another
// user" check: the database may hand them back in another form.
TProviderColumn col(const char *field, const char *sql, T type, int size, bool writable = true);

// A required, writable key column; most keys are GUIDs in 38 characters.
TProviderColumn keyCol(const char *field, const char *sql, T type = T::ftFixedChar, int size = 38);

TProviderColumn labelled(TProviderColumn c, const QString &label);
TProviderColumn hidden(TProviderColumn c);
// A column a write must give a value.
TProviderColumn requiredCol(TProviderColumn c);

// A writable "0"/"1" flag in one character, with its display label (UTF-8).
TProviderColumn flagCol(const char *field, const char *sql, const char *label);
// A read-only column of a consult, with its display label (UTF-8) when given.
TProviderColumn readCol(const char *field, const char *sql, T type, int size, const char *label = nullptr);
// The column made part of the rows' key (a consult's grouped rows are told apart by them).
TProviderColumn rowKey(TProviderColumn c);
// A text column of `size` characters with its display label (UTF-8).
TProviderColumn textCol(const char *field, const char *sql, int size, const char *label, bool writable = true);

// The value a write leaves in column `index` of a row hook's (row, old): the new value where
// the delta writes it or the row is new, else the stored one. A delete's hook passes no row,
// so the stored value is taken; an index below 0 (a column the provider lacks) or no row at
// all gives unassigned.
TVariant finalValue(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index);
// finalValue as trimmed text; null and unassigned give the empty text.
QString finalText(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index);

// Refuses a delete with `text` while `countSql` (a COUNT with one "?" for `key`) finds rows that
// still point at the row.
void refuseWhileReferenced(TDatabase &db, const QString &countSql, const QString &key, const QString &text);

// True when a write changes column `index`: the delta writes it and it differs from the stored
// value (a new row changes nothing by this measure).
bool writeChanges(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index);

// The condition "the row's `column` is a company the session's user may work in" (needs
// sessionUser and sessionFull).
QString inAccessibleCompany(const char *column);

// The named condition NAME('id,id', start, end): rows whose `companyColumn` is one of the listed
// companies and whose `dayColumn` falls between the two days (both whole). No company listed is
// refused with "Informe as empresas.".
TNamedCondition companiesInPeriod(const QString &name, const char *companyColumn, const char *dayColumn);

// Sets a parameter of a read, creating it with `type` when the client did not send it.
void setParam(TParams &params, const QString &name, T type, const TVariant &value);
// The whole days the client names in `from`..`to` as the half-open timestamp range
// `start`..`end` (the day after `to` at midnight); a missing or reversed period is refused with
// "Informe o período." or "Período inválido.".
void periodOfDays(TParams &params, const QString &from, const QString &to, const QString &start, const QString &end);

} // namespace ProviderDecl
