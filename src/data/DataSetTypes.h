#pragma once

// Enumerations, bookmarks and exceptions of the client data sets.

#include "Delta.h"
#include "Variant.h"

#include "base/Exceptions.h"

#include <QStringList>

#include <cstdint>
#include <vector>

class TField;

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TUpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };
enum class TReconcileAction : std::uint8_t { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };
enum class TSummaryKind : std::uint8_t { skSum, skMin, skMax, skCount, skAverage };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
enum TIndexOption : unsigned { ixDescending = 1, ixCaseInsensitive = 2 };
enum TFilterOption : unsigned { foCaseInsensitive = 1 };

struct TBookmark
{
    std::int64_t slot = -1;
    bool isValid() const { return slot >= 0; }
    bool operator==(const TBookmark &) const = default;
};

// A required field left Null when a record is posted: "\"Nome\" é obrigatório.".
class ERequiredFieldError : public EValidationError
{
public:
    ERequiredFieldError(const QString &message, TField *field) : EValidationError(message), m_field(field) {}
    TField *field() const { return m_field; }
    QString className() const override { return QStringLiteral("ERequiredFieldError"); }
    [[noreturn]] void raise() const override { throw *this; }
    ERequiredFieldError *clone() const override { return new ERequiredFieldError(*this); }

private:
    TField *m_field;
};

// The server refused one record of a delta. It carries the record's values as the client holds
// them, by field name, so a handler can name the offending value.
class EReconcileError : public EError
{
public:
    EReconcileError(const TReconcileError &error, QStringList fieldNames, std::vector<TVariant> values)
        : EError(error.message), m_error(error), m_fieldNames(std::move(fieldNames)), m_values(std::move(values))
    {}
    const TReconcileError &error() const { return m_error; }
    int errorCode() const { return m_error.errorCode; }
    TUpdateKind updateKind() const { return m_error.kind; }
    TVariant value(const QString &fieldName) const
    {
        for (int i = 0; i < m_fieldNames.size(); ++i)
            if (m_fieldNames[i].compare(fieldName, Qt::CaseInsensitive) == 0)
                return m_values[i];
        return TVariant();
    }
    // The refused record as the client sent it.
    const QStringList &fieldNames() const { return m_fieldNames; }
    const std::vector<TVariant> &values() const { return m_values; }
    QString className() const override { return QStringLiteral("EReconcileError"); }
    [[noreturn]] void raise() const override { throw *this; }
    EReconcileError *clone() const override { return new EReconcileError(*this); }

private:
    TReconcileError m_error;
    QStringList m_fieldNames;
    std::vector<TVariant> m_values;
};
