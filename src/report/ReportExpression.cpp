/*
 * Turns report expressions into trees of TExprNode by recursive descent and evaluates those trees
 * against an IReportContext, which supplies fields, variables and aggregate values.
 * TReportTemplate cuts a memo text into literal parts and bracketed expressions, parses each
 * expression once, and joins the values back as text on every evaluation. Names are resolved only
 * during evaluation, so parsing finds malformed syntax but not an unknown field or variable. The
 * ReportValue helpers decide how each QVariant counts as money, integer, double or boolean, and
 * both the operators and the printed text rest on them.
 */
#include "ReportExpression.h"

#include "ReportFunctions.h"

#include "base/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace {

using NodePtr = std::shared_ptr<const TExprNode>;

// Nesting deeper than this is refused, so a hostile layout cannot exhaust the stack.
constexpr int MaxDepth = 64;

// Upper-case because parseReference upper-cases a call's name before looking it up here, which
// makes sum(...) and SUM(...) the same aggregate.
const QStringList AggregateNames{QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                 QStringLiteral("MIN"), QStringLiteral("MAX")};

// Each precedence level has its own method, and each calls the next tighter one: or, and, not,
// comparison, additive, multiplicative, unary, primary. A single cursor, m_pos, only moves
// forward; an alternative is chosen by peeking, never by backing up.
class TParser
{
public:
    explicit TParser(const QString &text) : m_text(text) {}

    // Anything left after a complete expression is an error. Without this check "1 2" would
    // quietly evaluate to 1.
    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        skipBlanks();
        if (m_pos < m_text.size())
            fail(QStringLiteral("símbolo inesperado '%1'").arg(m_text.at(m_pos)));
        return n;
    }

private:
    // Reports the place where the cursor stands, counted from 1. Being noreturn, it may end
    // methods such as parseNumber that have no value to return.
    [[noreturn]] void fail(const QString &what) const
    {
        throw EReportError(
            QStringLiteral("Expressão inválida \"%1\": %2 (posição %3).").arg(m_text, what).arg(m_pos + 1));
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Moves the cursor past blanks even when the answer is no, so callers may rely on m_pos
    // standing on a non-blank character or at the end afterwards.
    bool peek(QStringView s)
    {
        skipBlanks();
        return m_text.mid(m_pos, s.size()).compare(s, Qt::CaseInsensitive) == 0;
    }

    // Consumes an operator symbol; a keyword operator must not run into an identifier.
    bool accept(QStringView s)
    {
        if (!peek(s))
            return false;
        // Keeps a name such as "order" from being read as the operator "or" followed by "der".
        // Symbols need no such test, so "a+b" works without blanks.
        if (s.front().isLetter()) {
            const qsizetype end = m_pos + s.size();
            if (end < m_text.size() && isIdentChar(m_text.at(end)))
                return false;
        }
        m_pos += s.size();
        return true;
    }

    static bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    // Scope guard that counts the recursion. parseOr, parseNot and parseUnary each hold one, so
    // every pair of parentheses costs three levels: twenty nested pairs reach 63 and pass, the
    // twenty-first goes over 64 and fails.
    struct Depth
    {
        explicit Depth(TParser &p) : parser(p)
        {
            if (++parser.m_depth > MaxDepth)
                parser.fail(QStringLiteral("expressão aninhada demais"));
        }
        ~Depth() { --parser.m_depth; }
        TParser &parser;
    };

    // Operators of equal precedence are folded by passing the tree built so far as the left
    // operand, so "10 - 4 - 3" becomes (10 - 4) - 3 = 3.
    static NodePtr binary(const QString &op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<TExprNode>();
        n->kind = TExprNode::Binary;
        n->name = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    NodePtr parseOr()
    {
        Depth d(*this);
        NodePtr n = parseAnd();
        while (accept(u"or"))
            n = binary(QStringLiteral("or"), n, parseAnd());
        return n;
    }

    NodePtr parseAnd()
    {
        NodePtr n = parseNot();
        while (accept(u"and"))
            n = binary(QStringLiteral("and"), n, parseNot());
        return n;
    }

    // Binds looser than a comparison, unlike in Pascal: "not A = B" means not (A = B). The operand
    // is parsed by this same method, so "not not A" is accepted.
    NodePtr parseNot()
    {
        Depth d(*this);
        if (accept(u"not")) {
            auto n = std::make_shared<TExprNode>();
            n->kind = TExprNode::Unary;
            n->name = QStringLiteral("not");
            n->args = {parseNot()};
            return n;
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        NodePtr n = parseAdditive();
        // Two-character operators must be tried first; otherwise "<=" would be taken as "<" and
        // the "=" left over would be refused as an operand.
        for (QStringView op : {u"<>", u"<=", u">=", u"=", u"<", u">"}) {
            // Returns after a single comparison, so comparisons do not chain: in "A < B < C" the
            // second "<" is left for the caller, which reports it as unexpected.
            if (accept(op))
                return binary(op.toString(), n, parseAdditive());
        }
        return n;
    }

    NodePtr parseAdditive()
    {
        NodePtr n = parseMultiplicative();
        for (;;) {
            if (accept(u"+"))
                n = binary(QStringLiteral("+"), n, parseMultiplicative());
            else if (accept(u"-"))
                n = binary(QStringLiteral("-"), n, parseMultiplicative());
            else
                return n;
        }
    }

    NodePtr parseMultiplicative()
    {
        NodePtr n = parseUnary();
        for (;;) {
            if (accept(u"*"))
                n = binary(QStringLiteral("*"), n, parseUnary());
            else if (accept(u"/"))
                n = binary(QStringLiteral("/"), n, parseUnary());
            else if (accept(u"div"))
                n = binary(QStringLiteral("div"), n, parseUnary());
            else if (accept(u"mod"))
                n = binary(QStringLiteral("mod"), n, parseUnary());
            else
                return n;
        }
    }

    // The sign binds tighter than multiplication, so "-A * B" is (-A) * B and "2 * -3" needs no
    // parentheses. Number literals carry no sign of their own; "-3" is a unary node over 3.
    NodePtr parseUnary()
    {
        Depth d(*this);
        if (accept(u"-")) {
            auto n = std::make_shared<TExprNode>();
            n->kind = TExprNode::Unary;
            n->name = QStringLiteral("-");
            n->args = {parseUnary()};
            return n;
        }
        return parsePrimary();
    }

    NodePtr literal(QVariant v)
    {
        auto n = std::make_shared<TExprNode>();
        n->kind = TExprNode::Literal;
        n->value = std::move(v);
        return n;
    }

    // Expects the cursor on the opening quote and leaves it just after the closing one. Serves
    // both text literals in single quotes and field names in double quotes.
    QString readQuoted(QChar quote)
    {
        // Pascal strings: the quote doubled stands for itself.
        QString s;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                fail(QStringLiteral("texto sem aspas de fechamento"));
            const QChar c = m_text.at(m_pos++);
            if (c == quote) {
                // Looks one character ahead to tell a closing quote from a doubled one: 'd''água'
                // gives d'água.
                if (m_pos < m_text.size() && m_text.at(m_pos) == quote) {
                    s += quote;
                    ++m_pos;
                    continue;
                }
                return s;
            }
            s += c;
        }
    }

    QString readIdentifier()
    {
        skipBlanks();
        if (m_pos >= m_text.size() || !isIdentStart(m_text.at(m_pos)))
            fail(QStringLiteral("nome esperado"));
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isIdentChar(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Inside angle brackets a data set's name may hold blanks ("<Itens da Nota Fiscal."Valor">").
    QString readAngleName()
    {
        QString name = readIdentifier();
        // Each round takes one more word, but m_pos advances only once the word is known to start
        // like an identifier. Blanks before "." or ">" are therefore left for the caller, and a
        // run of blanks between words is stored as a single one.
        while (m_pos + 1 < m_text.size() && m_text.at(m_pos) == u' ') {
            qsizetype next = m_pos;
            while (next < m_text.size() && m_text.at(next) == u' ')
                ++next;
            if (next >= m_text.size() || !isIdentStart(m_text.at(next)))
                break;
            const qsizetype start = next;
            while (next < m_text.size() && isIdentChar(m_text.at(next)))
                ++next;
            name += u' ' + m_text.mid(start, next - start);
            m_pos = next;
        }
        return name;
    }

    NodePtr parseNumber()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        bool isFloat = false;
        // The dot belongs to the number only when a digit follows it, so "1.5" is a double while
        // "1." stops after the 1 and leaves the dot to be refused later.
        if (m_pos + 1 < m_text.size() && m_text.at(m_pos) == u'.' && m_text.at(m_pos + 1).isDigit()) {
            isFloat = true;
            ++m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
        }
        const QString digits = m_text.mid(start, m_pos - start);
        bool ok = false;
        if (isFloat) {
            const double d = digits.toDouble(&ok);
            if (ok)
                return literal(d);
        } else {
            // Whole numbers are kept as 64-bit integers, which lets arithmetic with money stay
            // exact. A number too large for that range fails here instead of turning into a
            // double.
            const qlonglong i = digits.toLongLong(&ok);
            if (ok)
                return literal(i);
        }
        fail(QStringLiteral("número inválido"));
    }

    // DataSet."FIELD", DataSet.FIELD, a variable or a call, after its first identifier.
    NodePtr parseReference(const QString &ident, bool inAngles)
    {
        // The dot is tested before calls and the words True and False, so a data set may bear any
        // of those names. Data set and field are stored as written, for the context to look up.
        if (peek(u".")) {
            ++m_pos;
            skipBlanks();
            QString field;
            if (m_pos < m_text.size() && m_text.at(m_pos) == u'"')
                field = readQuoted(u'"');
            else
                field = readIdentifier();
            auto n = std::make_shared<TExprNode>();
            n->kind = TExprNode::Field;
            n->dataSet = ident;
            n->field = field;
            return n;
        }
        // Calls are not recognised inside angle brackets; there a "(" makes parsePrimary fail for
        // want of the closing ">".
        if (!inAngles && peek(u"(")) {
            ++m_pos;
            auto n = std::make_shared<TExprNode>();
            n->name = ident.toUpper();
            n->kind = AggregateNames.contains(n->name) ? TExprNode::Aggregate : TExprNode::Call;
            // An immediate ")" means no arguments. Otherwise each argument is a full expression,
            // so at least one must stand before every comma and after it.
            if (!accept(u")")) {
                do {
                    n->args.append(parseOr());
                } while (accept(u","));
                if (!accept(u")"))
                    fail(QStringLiteral("')' esperado"));
            }
            // COUNT may stand without an argument because it can count records; the other
            // aggregates need a value to work on.
            if (n->kind == TExprNode::Aggregate && n->name != QLatin1String("COUNT") && n->args.isEmpty())
                fail(QStringLiteral("%1 precisa de um argumento").arg(n->name));
            return n;
        }
        if (ident.compare(u"True", Qt::CaseInsensitive) == 0)
            return literal(true);
        if (ident.compare(u"False", Qt::CaseInsensitive) == 0)
            return literal(false);
        auto n = std::make_shared<TExprNode>();
        n->kind = TExprNode::Variable;
        n->name = ident;
        return n;
    }

    NodePtr parsePrimary()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("fim inesperado"));
        const QChar c = m_text.at(m_pos);
        if (c.isDigit())
            return parseNumber();
        if (c == u'\'')
            return literal(readQuoted(u'\''));
        if (c == u'(') {
            ++m_pos;
            NodePtr n = parseOr();
            if (!accept(u")"))
                fail(QStringLiteral("')' esperado"));
            return n;
        }
        // A "<" where an operand is expected opens a reference; after an operand parseComparison
        // takes it as "less than". That is how "<Page> < <TotalPages>" is told apart.
        if (c == u'<') {
            ++m_pos;
            NodePtr n = parseReference(readAngleName(), true);
            if (!accept(u">"))
                fail(QStringLiteral("'>' esperado"));
            return n;
        }
        if (isIdentStart(c))
            return parseReference(readIdentifier(), false);
        fail(QStringLiteral("símbolo inesperado '%1'").arg(c));
    }

    // Borrowed, so the text must outlive the parser. The nodes hold their own copies of names and
    // values and do not depend on it.
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// Picks the narrowest exact type the operands allow, in this order: text joining, whole division,
// integers, money, and double for what remains. The order of the tests matters, since each one
// assumes the earlier cases are gone.
QVariant arithmetic(const QString &op, const QVariant &a, const QVariant &b)
{
    using namespace ReportValue;
    // One text operand is enough to make "+" a join, even if the text looks like a number: '2' + 3
    // gives "23". The other operators read texts as numbers.
    if (op == QLatin1String("+") && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
        return toText(a) + toText(b);
    if (op == QLatin1String("div") || op == QLatin1String("mod")) {
        // Both operands are cut to whole numbers first, so 7.9 div 2 is 3, and a divisor of 0.5
        // becomes 0 and raises the error. Results round toward zero: -7 div 2 is -3 and -7 mod 2
        // is -1.
        const qint64 x = toInteger(a), y = toInteger(b);
        if (y == 0)
            throw EReportError(QStringLiteral("Divisão por zero."));
        return op == QLatin1String("div") ? x / y : x % y;
    }
    // "/" is left out so that it yields a fraction: 7 / 2 goes on to the double branch and gives
    // 3.5, while 7 div 2 gives 3.
    if (isInteger(a) && isInteger(b) && op != QLatin1String("/")) {
        const qint64 x = toInteger(a), y = toInteger(b);
        return op == QLatin1String("+") ? x + y : op == QLatin1String("-") ? x - y : x * y;
    }
    // True when neither operand is a double or a text, so both convert to TCurrency without
    // passing through floating point.
    const bool moneyOperands = (isMoney(a) || isInteger(a)) && (isMoney(b) || isInteger(b));
    if ((isMoney(a) || isMoney(b)) && moneyOperands) {
        const TCurrency x = toMoney(a);
        if (op == QLatin1String("+"))
            return money(x + toMoney(b));
        if (op == QLatin1String("-"))
            return money(x - toMoney(b));
        // An integer factor on either side multiplies the TCurrency directly; only money times
        // money converts one factor to double.
        if (op == QLatin1String("*"))
            return isInteger(b)   ? money(x * toInteger(b))
                   : isInteger(a) ? money(toMoney(b) * toInteger(a))
                                  : money(x.multipliedBy(toDouble(b)));
        // Money divided by an integer stays money. Money divided by money falls through to the
        // double branch, since a ratio of two amounts is not an amount.
        if (op == QLatin1String("/") && isInteger(b)) {
            if (toInteger(b) == 0)
                throw EReportError(QStringLiteral("Divisão por zero."));
            return money(x / toInteger(b));
        }
    }
    // Covers an amount times a fractional rate, which moneyOperands excludes; the product is still
    // money and prints as such.
    if (isMoney(a) && !isMoney(b) && op == QLatin1String("*"))
        return money(toMoney(a).multipliedBy(toDouble(b)));
    const double x = toDouble(a), y = toDouble(b);
    if (op == QLatin1String("+"))
        return x + y;
    if (op == QLatin1String("-"))
        return x - y;
    if (op == QLatin1String("*"))
        return x * y;
    // Floating-point division would give infinity or NaN rather than fail, so zero is caught here
    // to raise the same error as the other branches.
    if (y == 0.0)
        throw EReportError(QStringLiteral("Divisão por zero."));
    return x / y;
}

// Gives a negative, zero or positive result for all six comparison operators. Values are compared
// by kind only when both sides share it; a mixed pair falls back to the text each would print.
int compareValues(const QVariant &a, const QVariant &b)
{
    using namespace ReportValue;
    if (isNumber(a) && isNumber(b)) {
        // Amounts and integers are compared as TCurrency, so equality does not suffer from binary
        // rounding; a double on either side moves the comparison to double.
        if ((isMoney(a) || isInteger(a)) && (isMoney(b) || isInteger(b))) {
            const TCurrency x = toMoney(a), y = toMoney(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const double x = toDouble(a), y = toDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : (a.toDate() > b.toDate() ? 1 : 0);
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (a.toDateTime() > b.toDateTime() ? 1 : 0);
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    // Plain character order, sensitive to case. An integer 10 against the text '9' compares "10"
    // with "9" and comes out smaller.
    return toText(a).compare(toText(b));
}

// Lists a node before its arguments, so with one aggregate inside another the outer one comes
// first.
void collect(const TExprNode &n, QList<const TExprNode *> &out)
{
    if (n.kind == TExprNode::Aggregate)
        out.append(&n);
    for (const NodePtr &a : n.args)
        collect(*a, out);
}

// Looks at variable nodes only: the same word inside a quoted text or as a field name does not
// count.
bool uses(const TExprNode &n, const QString &name)
{
    if (n.kind == TExprNode::Variable && n.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const NodePtr &a : n.args)
        if (uses(*a, name))
            return true;
    return false;
}

} // namespace

// Default for contexts that accumulate nothing: an aggregate reads as integer zero instead of
// failing.
QVariant IReportContext::aggregateValue(const TExprNode &)
{
    return QVariant(qint64(0));
}

// Blank text gives an empty expression rather than an error; evaluate then returns an invalid
// QVariant.
TReportExpression TReportExpression::parse(const QString &text)
{
    TReportExpression e;
    if (!text.trimmed().isEmpty())
        e.m_root = TParser(text).parseAll();
    return e;
}

QVariant TReportExpression::evaluate(IReportContext &context) const
{
    return m_root ? evaluateNode(*m_root, context) : QVariant();
}

QVariant TReportExpression::evaluateNode(const TExprNode &n, IReportContext &context)
{
    switch (n.kind) {
    case TExprNode::Literal: return n.value;
    case TExprNode::Field: return context.fieldValue(n.dataSet, n.field);
    case TExprNode::Variable: {
        // Variables are asked first, so a variable hides a function of the same name.
        if (std::optional<QVariant> v = context.variable(n.name))
            return *v;
        // A function without arguments may be named without parentheses (Date, StartNewColumn).
        if (TReportFunctions::exists(n.name))
            return TReportFunctions::call(n.name, {}, context);
        throw EReportError(QStringLiteral("Variável desconhecida: %1.").arg(n.name));
    }
    case TExprNode::Call: {
        QVariantList args;
        // Arguments are evaluated from left to right before the function runs, so an error in any
        // of them prevents the call.
        for (const NodePtr &a : n.args)
            args.append(evaluateNode(*a, context));
        return TReportFunctions::call(n.name, args, context);
    }
    // The arguments are not evaluated here. The context receives the whole node and answers with
    // the value it has gathered for it.
    case TExprNode::Aggregate: return context.aggregateValue(n);
    case TExprNode::Unary: {
        const QVariant v = evaluateNode(*n.args.at(0), context);
        if (n.name == QLatin1String("not"))
            return !ReportValue::toBool(v);
        if (ReportValue::isMoney(v))
            return ReportValue::money(-ReportValue::toMoney(v));
        if (ReportValue::isInteger(v))
            return -ReportValue::toInteger(v);
        return -ReportValue::toDouble(v);
    }
    case TExprNode::Binary: {
        const QString &op = n.name;
        // "and" and "or" must be handled before both operands are evaluated below: the right side
        // is skipped when the left one decides. This lets "Qtd <> 0 and Total / Qtd > 5" avoid the
        // division by zero.
        if (op == QLatin1String("and"))
            return ReportValue::toBool(evaluateNode(*n.args.at(0), context))
                   && ReportValue::toBool(evaluateNode(*n.args.at(1), context));
        if (op == QLatin1String("or"))
            return ReportValue::toBool(evaluateNode(*n.args.at(0), context))
                   || ReportValue::toBool(evaluateNode(*n.args.at(1), context));
        const QVariant a = evaluateNode(*n.args.at(0), context);
        const QVariant b = evaluateNode(*n.args.at(1), context);
        if (op == QLatin1String("="))
            return compareValues(a, b) == 0;
        if (op == QLatin1String("<>"))
            return compareValues(a, b) != 0;
        if (op == QLatin1String("<"))
            return compareValues(a, b) < 0;
        if (op == QLatin1String(">"))
            return compareValues(a, b) > 0;
        if (op == QLatin1String("<="))
            return compareValues(a, b) <= 0;
        if (op == QLatin1String(">="))
            return compareValues(a, b) >= 0;
        return arithmetic(op, a, b);
    }
    }
    return {};
}

// Appends to the list without clearing it, so several expressions can share one. The pointers lead
// into this expression's tree and are valid only while it, or a copy sharing the tree, exists.
void TReportExpression::collectAggregates(QList<const TExprNode *> &out) const
{
    if (m_root)
        collect(*m_root, out);
}

bool TReportExpression::usesVariable(const QString &name) const
{
    return m_root && uses(*m_root, name);
}

// "Página [Page] de [TotalPages]" becomes four parts: "Página ", an expression, " de " and another
// expression. A "]" outside brackets is ordinary text.
TReportTemplate TReportTemplate::parse(const QString &text)
{
    TReportTemplate t;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the closing bracket, skipping quoted texts and nested brackets.
        qsizetype j = i + 1;
        int depth = 1;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar d = text.at(j);
            // Within quotes brackets do not count, so [Nome + ' ]'] ends at the last bracket. A
            // doubled quote closes and reopens at once, which leaves the state right.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u'[') {
                ++depth;
            } else if (d == u']' && --depth == 0) {
                break;
            }
        }
        // Also reached when a quote inside the brackets is never closed, since the closing bracket
        // is then taken as quoted text.
        if (j >= text.size())
            throw EReportError(QStringLiteral("Texto \"%1\": '[' sem ']' correspondente.").arg(text));
        if (!literal.isEmpty())
            t.m_parts.append({literal, {}});
        literal.clear();
        t.m_parts.append({QString(), TReportExpression::parse(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_parts.append({literal, {}});
    return t;
}

bool TReportTemplate::hasExpressions() const
{
    for (const Part &p : m_parts)
        if (!p.expression.isEmpty())
            return true;
    return false;
}

// Parts are evaluated in order, which matters for functions that act on the context. The format
// and hideZeros apply to each expression separately; literal text is copied unchanged.
QString TReportTemplate::evaluate(IReportContext &context, const QString &format, bool hideZeros) const
{
    QString out;
    for (const Part &p : m_parts)
        out +=
            p.expression.isEmpty() ? p.literal : ReportValue::toText(p.expression.evaluate(context), format, hideZeros);
    return out;
}

void TReportTemplate::collectAggregates(QList<const TExprNode *> &out) const
{
    for (const Part &p : m_parts)
        p.expression.collectAggregates(out);
}

bool TReportTemplate::usesVariable(const QString &name) const
{
    for (const Part &p : m_parts)
        if (p.expression.usesVariable(name))
            return true;
    return false;
}

namespace ReportValue {

bool isMoney(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<TCurrency>();
}

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

bool isNumber(const QVariant &v)
{
    return isMoney(v) || isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Decides what hideZeros blanks out: besides numeric zero, null values and invalid dates count.
// Text never does, not even "0".
bool isZero(const QVariant &v)
{
    if (v.isNull())
        return true;
    if (isMoney(v))
        return v.value<TCurrency>().isZero();
    if (isInteger(v))
        return v.toLongLong() == 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return v.toDouble() == 0.0;
    if (v.typeId() == QMetaType::QDate)
        return !v.toDate().isValid();
    if (v.typeId() == QMetaType::QDateTime)
        return !v.toDateTime().isValid();
    return false;
}

QVariant money(const TCurrency &c)
{
    return QVariant::fromValue(c);
}

// Integers convert directly, without a detour through double. Text that is not an amount gives a
// default TCurrency instead of an error.
TCurrency toMoney(const QVariant &v)
{
    if (isMoney(v))
        return v.value<TCurrency>();
    if (isInteger(v))
        return TCurrency::fromInt(v.toLongLong());
    if (v.typeId() == QMetaType::QString) {
        if (std::optional<TCurrency> c = TCurrency::tryParse(v.toString().trimmed()))
            return *c;
        return {};
    }
    return TCurrency::fromDouble(v.toDouble());
}

double toDouble(const QVariant &v)
{
    if (isMoney(v))
        return v.value<TCurrency>().toDouble();
    // Text is read by the C locale, with a dot as decimal sign whatever the report's language;
    // unreadable text gives 0.
    if (v.typeId() == QMetaType::QString)
        return QLocale::c().toDouble(v.toString().trimmed());
    return v.toDouble();
}

// Fractions are dropped toward zero, not rounded: 7.9 gives 7 and -7.9 gives -7. Text must be a
// whole number; "12.5" gives 0.
qint64 toInteger(const QVariant &v)
{
    if (isMoney(v))
        return v.value<TCurrency>().raw() / TCurrency::Scale;
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::trunc(v.toDouble()));
    return v.toString().trimmed().toLongLong();
}

// Numbers are true when not zero. Of the texts only "True", in any case, and "1" are true; "2" or
// an empty text is false.
bool toBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return !isZero(v);
    const QString s = v.toString().trimmed();
    return s.compare(u"True", Qt::CaseInsensitive) == 0 || s == u"1";
}

namespace {

// Groups the digits of an exact amount with the locale's separators ("1.234,56" in pt_BR).
QString groupedMoney(const TCurrency &c, int decimals)
{
    const QLocale locale;
    const QString fixed = c.toString(decimals); // "-1234.56"
    // The sign is taken off before grouping because it would count as a digit: "-123" would
    // otherwise come out as "-.123".
    const bool negative = fixed.startsWith(u'-');
    const QString body = negative ? fixed.mid(1) : fixed;
    const qsizetype dot = body.indexOf(u'.');
    const QString whole = dot < 0 ? body : body.left(dot);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three: for
        // "1234" that is before the 2, giving "1.234". The i > 0 test keeps "123" from starting
        // with one.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += whole.at(i);
    }
    if (dot >= 0)
        grouped += locale.decimalPoint() + body.mid(dot + 1);
    return negative ? u'-' + grouped : grouped;
}

} // namespace

QString toText(const QVariant &v, const QString &format, bool hideZeros)
{
    if (hideZeros && isZero(v))
        return {};
    // Stops a null of a numeric type from printing as zero even when zeros are shown.
    if (v.isNull())
        return {};
    const QLocale locale;
    if (!format.isEmpty()) {
        const QChar kind = format.at(0);
        if ((kind == u'n' || kind == u'c') && (isNumber(v) || v.typeId() == QMetaType::QString)) {
            bool ok = false;
            // "n2" and "c2" ask for two decimals; a bare "n" or "c" has no number to read and also
            // gets two. Values outside 0 to 4 are pulled to the nearer limit, so "n9" prints four.
            int decimals = format.mid(1).toInt(&ok);
            if (!ok)
                decimals = 2;
            decimals = qBound(0, decimals, 4);
            const QString n = groupedMoney(toMoney(v), decimals);
            return kind == u'c' ? locale.currencySymbol() + u' ' + n : n;
        }
        // Splits at the first colon only, so the pattern may contain colons itself: "time:HH:mm"
        // yields "HH:mm".
        const qsizetype colon = format.indexOf(u':');
        const QString pattern = colon < 0 ? QString() : format.mid(colon + 1);
        if (format.startsWith(u"date")) {
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            return pattern.isEmpty() ? locale.toString(d, QLocale::ShortFormat) : locale.toString(d, pattern);
        }
        if (format.startsWith(u"time")) {
            const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
            return locale.toString(t, pattern.isEmpty() ? QStringLiteral("HH:mm:ss") : pattern);
        }
        if (format.startsWith(u"datetime"))
            return locale.toString(v.toDateTime(), pattern.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : pattern);
    }
    if (isMoney(v))
        return groupedMoney(v.value<TCurrency>(), 2);
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3, with the locale's
    // decimal sign.
    case QMetaType::Float: return locale.toString(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default: return v.toString();
    }
}

} // namespace ReportValue
