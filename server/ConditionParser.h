#pragma once

// The WHERE texts that client data sets send with a records request, parsed by a strict grammar
// and turned into SQL of this server with every value bound. The grammar is what the client's
// builder writes, and its plain variants: AND, OR, NOT and parentheses; =, <>, <, >, <=, >=,
// BETWEEN, [NOT] LIKE, [NOT] IN, IS [NOT] NULL; the whole-day shapes
// "DATEADD(DD, 0, DATEDIFF(DD,0, x))", "DATEADD(DAY, n, 'date')" and "CAST(col AS DATE)".
// Columns are the provider's declared ones, by origin or as "#FIELD#"; values are plain
// literals; a provider's named conditions are called as NAME(value, ...) (NamedCondition.h).
// Anything else raises EConditionRefused with the reason.
//
//   TConditionParser parser(columns, db.dialect());
//   const TSqlFragment where = parser.parse("(#NOME# LIKE '%ANA%') AND (E.ATIVA = '1')");
//   // where.sql: "ORB_FOLD(E.NOME) LIKE ? ESCAPE '\' AND E.ATIVA = ?", where.values: {"%ana%", "1"}

#include "NamedCondition.h"
#include "SqlDialect.h"

#include "base/Exceptions.h"
#include "data/FieldDef.h"

#include <QList>
#include <QString>
#include <QVariantList>

ORBENTA_EXCEPTION(EConditionRefused, EError)

// A column a condition may name.
struct TConditionColumn
{
    QString fieldName; // "#FIELD#"
    QString origin; // "E.NOME"; empty when only the field name may be used
    QString sql; // the expression in the provider's query
    TFieldType type = TFieldType::ftString;
};

struct TSqlFragment
{
    QString sql;
    QVariantList values;
};

class TConditionParser
{
public:
    // IN lists longer than this travel as one JSON array instead of one value per item, so no
    // statement comes near the engines' limits on bound values.
    static constexpr int InlineInLimit = 200;
    // Upper bound on the items of one condition text (the client cuts lists into groups of 1501).
    static constexpr int MaxValues = 50000;
    // Bounds a text meets before it costs more than its own size: its length, checked first, and
    // the nesting of its parentheses and the number of its items, checked while it is cut into
    // items. The values bound and the AND/OR/NOT operators stay well below what either engine
    // takes (SQLite: 32766 parameters and an expression depth of 1000).
    static constexpr int MaxLength = 1024 * 1024;
    static constexpr int MaxDepth = 100;
    static constexpr int MaxTokens = 2 * MaxValues + 20000;
    static constexpr int MaxBoundValues = 10000;
    static constexpr int MaxOperators = 300;

    TConditionParser(QList<TConditionColumn> columns, const TSqlDialect &dialect);
    // With the provider's named conditions (NAME(value, ...)) and the session's company.
    TConditionParser(QList<TConditionColumn> columns, const TSqlDialect &dialect, QList<TNamedCondition> named,
                     QString companyId, QString userId = {});

    // An empty or blank text gives an empty fragment.
    TSqlFragment parse(const QString &where) const;

    // Lower case without accents: what LIKE compares on both engines (ORB_FOLD in SQL).
    static QString fold(const QString &text);
    // fold() of each code point below U+0100 taken alone, for a fast path over the texts most
    // titles and names are made of; NotOneUnit where that fold is not one UTF-16 unit. Made
    // from fold() itself on first use, so the two never disagree.
    static constexpr char16_t NotOneUnit = 0xFFFF;
    static const char16_t *latin1Folds();

private:
    QList<TConditionColumn> m_columns;
    TSqlDialect m_dialect;
    QList<TNamedCondition> m_named;
    QString m_companyId;
    QString m_userId;
};
