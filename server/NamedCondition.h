#pragma once

// A condition a provider holds the SQL of, for searches the client's condition builder cannot
// say with columns and values (a related row exists, a day of the year whatever the year).
// A WHERE text names it like a function, NAME(value, ...), with plain literals converted to the
// declared types; the provider writes the SQL for the engine at hand, binding every value.
//
//   TNamedCondition c{QStringLiteral("CIDADE"), {TFieldType::ftString},
//       [](const TNamedConditionCall &call) {
//           const QString id = call.bind(call.args[0]);
//           return QStringLiteral("(A.CIDADE = %1 OR A.CIDADE_COBRANCA = %2)").arg(id, call.bind(call.args[0]));
//       }};
//   // in a WHERE text: "(CIDADE('{...}')) AND (#AGENCIA# = '1')"

#include "SqlDialect.h"

#include "data/FieldDef.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

struct TNamedConditionCall
{
    const TSqlDialect &dialect;
    QVariantList args; // the arguments, of the declared types
    QString companyId; // the session's company
    std::function<QString(const QVariant &)> bind; // binds one value; returns its mark
    QString userId; // the session's user
};

struct TNamedCondition
{
    QString name; // compared without letter case
    QList<TFieldType> params; // the arguments it takes, in order
    std::function<QString(const TNamedConditionCall &)> sql;
};
