#pragma once

// The filter text of a data set's loaded rows, parsed once into a tree and evaluated per record:
// comparisons (=, <>, >, <, >=, <=), LIKE with % and _, IS [NOT] NULL, IN (...), AND, OR, NOT
// and parentheses, over field names (bare or in [brackets]), quoted texts, numbers, TRUE, FALSE
// and NULL. A quoted literal compared with a date field is read in the user's short date format
// (and ISO form), as the screens write it; with a number field as a number. A comparison with
// Null is false. A malformed text raises EFilterError naming what was wrong.
//
//   TFilterExpression f = TFilterExpression::parse("NOME LIKE 'R%' AND VALOR > 10", resolver);
//   bool passes = f.matches(reader);

#include "FieldDef.h"
#include "Variant.h"

#include "base/Exceptions.h"

#include <functional>
#include <memory>
#include <optional>

class TField;

ORBENTA_EXCEPTION(EFilterError, EError)

class TFilterExpression
{
public:
    struct Node;
    // Reads the candidate record's value of a field.
    using Reader = std::function<TVariant(const TField *)>;
    using Resolver = std::function<TField *(const QString &name)>;

    TFilterExpression();
    ~TFilterExpression();
    TFilterExpression(TFilterExpression &&) noexcept;
    TFilterExpression &operator=(TFilterExpression &&) noexcept;

    static TFilterExpression parse(const QString &text, const Resolver &resolver, bool caseInsensitive = false);
    bool isEmpty() const { return !m_root; }
    bool matches(const Reader &reader) const;

private:
    std::unique_ptr<Node> m_root;
    bool m_caseInsensitive = false;
};

// A literal typed by the user for a field of `type`: dates in the short date format of the
// default locale (or ISO), numbers with the locale's or "." separator. Nothing when it does not
// read as the type.
std::optional<TVariant> literalForFieldType(TFieldType type, const QString &text);
bool likeMatch(QStringView text, QStringView pattern, bool caseInsensitive);
