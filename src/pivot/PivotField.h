#pragma once

// One field of a pivot: which source column it reads, where it sits (area and position), how a
// dimension groups, sorts and filters its values, and how a data field sums them. A source column
// may back several fields, e.g. a settlement date grouped once by year and once by month.
//
//   TPivotField ano(QStringLiteral("Ano"), QStringLiteral("LIQUIDADO"), paColumn);
//   ano.groupInterval = giYear;

#include "pivot/PivotKey.h"

#include <QSet>
#include <QString>

#include <functional>

enum TPivotFilterType { ftExcluded, ftIncluded };

struct TPivotField
{
    TPivotField() = default;
    TPivotField(QString aName, QString aFieldName, TPivotArea aArea, QString aCaption = {})
        : name(std::move(aName)), fieldName(std::move(aFieldName)), caption(std::move(aCaption)), area(aArea)
    {}

    QString name; // unique in the pivot; layout files refer to fields by it
    QString fieldName; // source column, matched against the model's header without letter case
    QString caption; // shown on the field's chip and headers; the name when empty
    QString hint; // the chip's tool tip (what a short caption stands for); none when empty
    TPivotArea area = paNone;
    int areaIndex = -1; // position inside the area; the engine keeps them 0, 1, 2 ...
    bool visible = true; // a hidden field takes no part, wherever it sits
    TPivotSummary summary = stSum;
    TPivotGroupInterval groupInterval = giValue;
    TPivotSortOrder sortOrder = soAscending;
    int decimals = -1; // decimals of data cells; -1: 2 for money and fractions, 0 for integers
    int width = 0; // column width the user gave it in the grid, 0 for the default
    // Text of one dimension value ("D" shown as "Despesas"); the default formatting when empty.
    std::function<QString(const TPivotKey &)> displayText;
    // Values filtered: those listed are left out (ftExcluded) or are the only ones kept.
    TPivotFilterType filterType = ftExcluded;
    QSet<TPivotKey> filterValues;

    QString displayCaption() const { return caption.isEmpty() ? name : caption; }
    bool hasFilter() const { return filterType == ftIncluded || !filterValues.isEmpty(); }
    bool passes(const TPivotKey &key) const { return filterValues.contains(key) == (filterType == ftIncluded); }
};
