/*
 * Turns filter text into a tree of nodes and evaluates that tree against one record at a time.
 * Lexer hands out tokens on demand to Parser, a recursive-descent parser that looks one token
 * ahead, resolves field names and converts quoted literals to the type of the field they are
 * compared with. Errors in the text therefore surface in parse, and matches only has to read field
 * values through the Reader and compare them. The tree keeps plain pointers to the resolved
 * fields, so these must outlive the expression.
 */
#include "FilterExpression.h"

#include "Field.h"

#include <QLocale>

#include <vector>

namespace {

enum class Op { Const, FieldRef, Eq, Ne, Gt, Lt, Ge, Le, Like, NotLike, IsNull, IsNotNull, In, And, Or, Not };

struct Token
{
    // End is the default kind, so an empty Token returned by the lexer means that the text is used
    // up.
    enum Kind { End, Ident, String, Number, Symbol } kind = End;
    QString text;
};

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        if (m_pos >= m_text.size())
            return {};
        const QChar c = m_text.at(m_pos);
        if (c == u'\'') {
            QString out;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    throw EFilterError(QStringLiteral("Filtro inválido: texto sem aspas de fechamento."));
                if (m_text.at(m_pos) == u'\'') {
                    // A doubled quote stands for one quote inside the text: 'D''agua' becomes
                    // D'agua. A single quote closes the literal.
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\'') {
                        out += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    return {Token::String, out};
                }
                out += m_text.at(m_pos++);
            }
        }
        if (c == u'[') {
            // The name runs up to the next "]" and may hold spaces or signs that a bare name
            // cannot. The brackets are not part of the token.
            const qsizetype end = m_text.indexOf(u']', m_pos);
            if (end < 0)
                throw EFilterError(QStringLiteral("Filtro inválido: nome de campo sem \"]\"."));
            Token t{Token::Ident, m_text.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
            return t;
        }
        // There is no arithmetic, so a minus sign is accepted only right before a digit, as the
        // sign of a literal: -5 is one token, while "- 5" raises the error at the end of this
        // method.
        if (c.isDigit() || (c == u'-' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            const qsizetype start = m_pos++;
            // Digits and points are gathered without checking their order; 1.2.3 comes out as one
            // token, and parseOperand refuses it when the conversion fails.
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == u'.'))
                ++m_pos;
            return {Token::Number, m_text.mid(start, m_pos - start)};
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'))
                ++m_pos;
            return {Token::Ident, m_text.mid(start, m_pos - start)};
        }
        // Two-character symbols are tried before the single ones; otherwise >= would split into >
        // and =, and the parser would meet = where it expects an operand.
        for (const char16_t *two : {u"<>", u">=", u"<=", u"!="})
            if (QStringView(m_text).mid(m_pos).startsWith(two)) {
                m_pos += 2;
                return {Token::Symbol, QString::fromUtf16(two)};
            }
        if (QStringLiteral("=<>(),").contains(c)) {
            ++m_pos;
            return {Token::Symbol, QString(c)};
        }
        throw EFilterError(QStringLiteral("Filtro inválido: caractere \"%1\" inesperado.").arg(c));
    }

private:
    // Held by reference: the text passed to parse has to stay alive and unchanged until parsing
    // ends.
    const QString &m_text;
    qsizetype m_pos = 0;
};

// Keywords match in either case but only as Ident tokens, so the quoted text 'and' remains a
// literal.
bool isWord(const Token &t, const char16_t *word)
{
    return t.kind == Token::Ident && t.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

} // namespace

// The operation decides which members count: Const uses value, FieldRef uses field, the others use
// kids. For In, kids[0] is the tested value and the list items follow it.
struct TFilterExpression::Node
{
    Op op = Op::Const;
    TVariant value;
    // Points to a field that the resolver returned; the node does not own it.
    const TField *field = nullptr;
    std::vector<std::unique_ptr<Node>> kids;
};

namespace {

using Node = TFilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

// Each parse method starts with m_tok on its first token and leaves it on the first token it did
// not consume. Precedence comes from the call chain parseOr, parseAnd, parseNot, parsePredicate: A
// = 1 OR B = 2 AND C = 3 becomes Or(A = 1, And(B = 2, C = 3)).
class Parser
{
public:
    Parser(const QString &text, const TFilterExpression::Resolver &resolver) : m_lexer(text), m_resolver(resolver)
    {
        // Loads the first token, which the parse methods expect to find in m_tok.
        advance();
    }

    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        // Without this check, A = 1 B = 2 would be accepted and its second half silently dropped.
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("\"%1\" inesperado").arg(m_tok.text));
        return n;
    }

private:
    [[noreturn]] void fail(const QString &what)
    {
        throw EFilterError(QStringLiteral("Filtro inválido: %1.").arg(what));
    }
    void advance() { m_tok = m_lexer.next(); }
    bool symbol(const char16_t *s) const { return m_tok.kind == Token::Symbol && m_tok.text == QStringView(s); }

    static NodePtr make(Op op, NodePtr a = nullptr, NodePtr b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        // Absent operands are left out, so kids holds exactly the operands given.
        if (a)
            n->kids.push_back(std::move(a));
        if (b)
            n->kids.push_back(std::move(b));
        return n;
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (isWord(m_tok, u"OR")) {
            advance();
            // Chains group to the left: A OR B OR C becomes Or(Or(A, B), C), and evaluate then
            // tests them in written order.
            left = make(Op::Or, std::move(left), parseAnd());
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (isWord(m_tok, u"AND")) {
            advance();
            left = make(Op::And, std::move(left), parseNot());
        }
        return left;
    }

    NodePtr parseNot()
    {
        if (isWord(m_tok, u"NOT")) {
            advance();
            // The recursion allows repeated NOT. It takes one predicate and not a whole AND chain:
            // NOT A = 1 AND B = 2 means And(Not(A = 1), B = 2).
            return make(Op::Not, parseNot());
        }
        return parsePredicate();
    }

    NodePtr parsePredicate()
    {
        // Parentheses group conditions, not operands, so (A) = 1 is refused.
        if (symbol(u"(")) {
            advance();
            NodePtr inner = parseOr();
            if (!symbol(u")"))
                fail(QStringLiteral("falta \")\""));
            advance();
            return inner;
        }
        NodePtr left = parseOperand();
        if (isWord(m_tok, u"IS")) {
            advance();
            bool negate = false;
            if (isWord(m_tok, u"NOT")) {
                negate = true;
                advance();
            }
            if (!isWord(m_tok, u"NULL"))
                fail(QStringLiteral("esperado NULL depois de IS"));
            advance();
            return make(negate ? Op::IsNotNull : Op::IsNull, std::move(left));
        }
        bool negate = false;
        if (isWord(m_tok, u"NOT")) {
            negate = true;
            advance();
            if (!isWord(m_tok, u"LIKE") && !isWord(m_tok, u"IN"))
                fail(QStringLiteral("esperado LIKE ou IN depois de NOT"));
        }
        if (isWord(m_tok, u"LIKE")) {
            advance();
            // The pattern is not converted to the field's type: LIKE compares texts, and evaluate
            // turns both sides into strings.
            NodePtr right = parseOperand();
            return make(negate ? Op::NotLike : Op::Like, std::move(left), std::move(right));
        }
        if (isWord(m_tok, u"IN")) {
            advance();
            if (!symbol(u"("))
                fail(QStringLiteral("falta \"(\" depois de IN"));
            advance();
            NodePtr in = make(Op::In, std::move(left));
            for (;;) {
                NodePtr item = parseOperand();
                // Each quoted item takes the type of the tested field, so for an integer field IN
                // ('10', '20') holds the numbers 10 and 20. An empty list does not get this far,
                // because parseOperand refuses the ")".
                typeLiteral(in->kids[0].get(), item.get());
                in->kids.push_back(std::move(item));
                if (symbol(u",")) {
                    advance();
                    continue;
                }
                if (!symbol(u")"))
                    fail(QStringLiteral("falta \")\" na lista de IN"));
                advance();
                break;
            }
            return negate ? make(Op::Not, std::move(in)) : std::move(in);
        }
        static const std::pair<const char16_t *, Op> ops[] = {{u"=", Op::Eq}, {u"<>", Op::Ne}, {u"!=", Op::Ne},
                                                              {u">", Op::Gt}, {u"<", Op::Lt},  {u">=", Op::Ge},
                                                              {u"<=", Op::Le}};
        for (const auto &[s, op] : ops)
            if (symbol(s)) {
                advance();
                NodePtr right = parseOperand();
                // Called both ways round because the field may stand on either side: QTDE > '5'
                // and '5' < QTDE both get a numeric 5. At most one call has an effect, as it needs
                // a field on one side and a constant on the other.
                typeLiteral(left.get(), right.get());
                typeLiteral(right.get(), left.get());
                return make(op, std::move(left), std::move(right));
            }
        // A boolean field may stand alone as a condition, as in ATIVO AND VALOR > 10; evaluate
        // then reads it through the FieldRef case. Any other lone operand is an error.
        if (left->op == Op::FieldRef && left->field && left->field->DataType() == TFieldType::ftBoolean)
            return left;
        fail(QStringLiteral("esperada uma comparação"));
    }

    // A text literal compared with a typed field is read as that field's type once, here.
    void typeLiteral(const Node *fieldNode, Node *literal)
    {
        // Only text constants are converted; numbers, TRUE, FALSE and NULL keep the value that
        // parseOperand gave them.
        if (fieldNode->op != Op::FieldRef || literal->op != Op::Const
            || literal->value.kind() != TVariant::Kind::String)
            return;
        const TFieldType type = fieldNode->field->DataType();
        if (isTextType(type))
            return;
        const auto v = literalForFieldType(type, literal->value.toString());
        if (!v)
            fail(QStringLiteral("valor '%1' inválido para o campo \"%2\"")
                     .arg(literal->value.toString(), fieldNode->field->FieldName()));
        literal->value = *v;
    }

    NodePtr parseOperand()
    {
        // A new node is a Const by default, so the literal branches set only the value.
        auto n = std::make_unique<Node>();
        switch (m_tok.kind) {
        case Token::String: n->value = TVariant(m_tok.text); break;
        case Token::Number: {
            bool ok = false;
            // Whole numbers stay exact as 64-bit integers. 10.5, or a whole number too large for
            // 64 bits, falls through to double, with "." as the decimal separator.
            const qlonglong i = m_tok.text.toLongLong(&ok);
            if (ok)
                n->value = TVariant(std::int64_t(i));
            else {
                const double d = m_tok.text.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("número \"%1\" inválido").arg(m_tok.text));
                n->value = TVariant(d);
            }
            break;
        }
        case Token::Ident:
            if (isWord(m_tok, u"NULL"))
                n->value = TVariant::null();
            else if (isWord(m_tok, u"TRUE"))
                n->value = TVariant(true);
            else if (isWord(m_tok, u"FALSE"))
                n->value = TVariant(false);
            else {
                n->op = Op::FieldRef;
                n->field = m_resolver(m_tok.text);
                // An unknown name stops the parse here, so every FieldRef node in a finished tree
                // has a field, and evaluate does not test for null.
                if (!n->field)
                    fail(QStringLiteral("campo \"%1\" não encontrado").arg(m_tok.text));
            }
            break;
        default:
            fail(m_tok.kind == Token::End ? QStringLiteral("fim inesperado")
                                          : QStringLiteral("\"%1\" inesperado").arg(m_tok.text));
        }
        advance();
        return n;
    }

    Lexer m_lexer;
    const TFilterExpression::Resolver &m_resolver;
    Token m_tok;
};

// Literals come from the tree, while a field is read again for each record, through the reader.
TVariant operandValue(const Node *n, const TFilterExpression::Reader &reader)
{
    return n->op == Op::FieldRef ? reader(n->field) : n->value;
}

bool evaluate(const Node *n, const TFilterExpression::Reader &reader, bool ci)
{
    switch (n->op) {
    // The right side is evaluated, and its fields read, only when the left side has not settled
    // the result.
    case Op::And: return evaluate(n->kids[0].get(), reader, ci) && evaluate(n->kids[1].get(), reader, ci);
    case Op::Or: return evaluate(n->kids[0].get(), reader, ci) || evaluate(n->kids[1].get(), reader, ci);
    case Op::Not: return !evaluate(n->kids[0].get(), reader, ci);
    case Op::IsNull: return operandValue(n->kids[0].get(), reader).isNullOrUnassigned();
    case Op::IsNotNull: return !operandValue(n->kids[0].get(), reader).isNullOrUnassigned();
    case Op::FieldRef: return reader(n->field).toBool();
    case Op::Const: return n->value.toBool();
    case Op::Like:
    case Op::NotLike: {
        const TVariant a = operandValue(n->kids[0].get(), reader);
        const TVariant b = operandValue(n->kids[1].get(), reader);
        // NotLike is an operation of its own for this reason: a Null on either side makes both
        // LIKE and NOT LIKE false.
        if (a.isNullOrUnassigned() || b.isNullOrUnassigned())
            return false;
        const bool m = likeMatch(a.toString(), b.toString(), ci);
        return n->op == Op::Like ? m : !m;
    }
    case Op::In: {
        const TVariant a = operandValue(n->kids[0].get(), reader);
        if (a.isNullOrUnassigned())
            return false;
        // Starts at 1 because kids[0] is the tested value, and stops at the first equal item.
        for (std::size_t i = 1; i < n->kids.size(); ++i)
            if (TVariant::compare(a, operandValue(n->kids[i].get(), reader), ci) == 0)
                return true;
        return false;
    }
    default: {
        const TVariant a = operandValue(n->kids[0].get(), reader);
        const TVariant b = operandValue(n->kids[1].get(), reader);
        // Null fails all six comparisons, <> included: VALOR <> 10 leaves out the records where
        // VALOR is Null.
        if (a.isNullOrUnassigned() || b.isNullOrUnassigned())
            return false;
        // One three-way comparison serves all the operators, which differ only in the sign they
        // accept.
        const int c = TVariant::compare(a, b, ci);
        switch (n->op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Gt: return c > 0;
        case Op::Lt: return c < 0;
        case Op::Ge: return c >= 0;
        case Op::Le: return c <= 0;
        default: return false;
        }
    }
    }
}

} // namespace

// These members are defaulted here rather than in the header because destroying the unique_ptr
// needs the complete Node type.
TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression &&) noexcept = default;
TFilterExpression &TFilterExpression::operator=(TFilterExpression &&) noexcept = default;

TFilterExpression TFilterExpression::parse(const QString &text, const Resolver &resolver, bool caseInsensitive)
{
    TFilterExpression e;
    e.m_caseInsensitive = caseInsensitive;
    // Blank text leaves m_root null, which isEmpty reports and matches takes as "every record
    // passes".
    if (!text.trimmed().isEmpty())
        e.m_root = Parser(text, resolver).parseAll();
    return e;
}

bool TFilterExpression::matches(const Reader &reader) const
{
    return !m_root || evaluate(m_root.get(), reader, m_caseInsensitive);
}

// Chooses the reading by storage kind first, then by type where several types share a kind. An
// empty result tells typeLiteral to raise the error that names the field and the value.
std::optional<TVariant> literalForFieldType(TFieldType type, const QString &text)
{
    const QString t = text.trimmed();
    const QLocale locale;
    switch (storageKindOf(type)) {
    case TStorageKind::Double:
        if (type == TFieldType::ftFloat) {
            bool ok = false;
            // The locale is tried first: where "." groups thousands, 1.234 reads as 1234. The
            // plain form with a decimal point is used only when the locale refuses the text.
            double d = locale.toDouble(t, &ok);
            if (!ok)
                d = t.toDouble(&ok);
            if (ok)
                return TVariant(d);
            return std::nullopt;
        }
        if (type == TFieldType::ftTime) {
            // The locale's own formats come first, then the 24-hour forms; the first format that
            // fits the whole text wins.
            for (const QString &fmt : {locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat),
                                       QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
                const QTime time = QTime::fromString(t, fmt);
                if (time.isValid())
                    return TVariant(TDateTime::fromTime(time));
            }
            return std::nullopt;
        }
        {
            // Date, date-time and time-stamp share this path. A format must fit the whole text, so
            // a date without a time fails the attempts that expect one and reaches toDate below.
            const QDateTime dt = locale.toDateTime(t, QLocale::ShortFormat);
            if (dt.isValid())
                return TVariant(TDateTime::compose(dt.date(), dt.time()));
            for (const QString &fmt : {locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"),
                                       locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm")}) {
                const QDateTime x = QDateTime::fromString(t, fmt);
                if (x.isValid())
                    return TVariant(TDateTime::compose(x.date(), x.time()));
            }
            const QDate d = locale.toDate(t, QLocale::ShortFormat);
            if (d.isValid())
                return TVariant(TDateTime::fromDate(d));
            // Text the locale does not read goes to TVariant's own conversion. Its exception is
            // turned into an empty result, so callers have a single way to detect failure.
            try {
                return TVariant(TVariant(t).toDateTime());
            } catch (const EConvertError &) {
                return std::nullopt;
            }
        }
    case TStorageKind::Int32:
    case TStorageKind::Int64:
        // Money shares its storage kind with large integers but accepts decimals, so it has to be
        // separated by type before the whole-number reading.
        if (type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd) {
            if (auto c = TCurrency::tryParse(t))
                return TVariant(*c);
            bool ok = false;
            const double d = locale.toDouble(t, &ok);
            if (ok)
                return TVariant(TCurrency::fromDouble(d));
            return std::nullopt;
        } else {
            bool ok = false;
            // Whole numbers are read without the locale, so grouped or decimal text such as 1.000
            // or 10,5 is refused.
            const qlonglong n = t.toLongLong(&ok);
            if (ok)
                return TVariant(std::int64_t(n));
            return std::nullopt;
        }
    case TStorageKind::Bool:
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            return TVariant(true);
        if (t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0)
            return TVariant(false);
        return std::nullopt;
    // Returns the text as given, not the trimmed copy, since spaces may matter in a text value.
    case TStorageKind::Text: return TVariant(text);
    // Bytes have no text form here, so comparing a blob field with a quoted literal fails the
    // parse.
    case TStorageKind::Bytes: return std::nullopt;
    }
    return std::nullopt;
}

bool likeMatch(QStringView text, QStringView pattern, bool caseInsensitive)
{
    // Iterative wildcard match with one backtrack point, linear in practice.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto same = [caseInsensitive](QChar a, QChar b) {
        return caseInsensitive ? a.toCaseFolded() == b.toCaseFolded() : a == b;
    };
    while (t < text.size()) {
        // The test against % keeps it a wildcard even when the text holds a % at that place.
        // Otherwise "%ab" against "%b" would use up the % as a plain character and fail on "a".
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && same(pattern[p], text[t])))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            // The % first stands for nothing, and its place is recorded for later retries. Only
            // the latest one is kept, since a later % can absorb whatever an earlier one would
            // have.
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            // On a mismatch the last % takes one more character and matching resumes after it.
            // With "banana" and "%na", the first "na" ends at 4 with text left over, so the search
            // restarts at 3 and finds the "na" at 4 to 6.
            t = ++starT;
        } else {
            return false;
        }
    }
    // Any % left at the end matches nothing, so "ab" fits "ab%". An empty pattern fits only an
    // empty text.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}
