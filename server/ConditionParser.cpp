/*
 * Rebuilds a condition text as SQL that takes no name or value from the text itself: columns come
 * out as the provider's own expressions and literals as "?" marks with a parallel list of values.
 * parse() first cuts the whole text into tokens, where its length, nesting and item count are
 * bounded, and then a one-use TParser walks the tokens by recursive descent, from OR down to a
 * single predicate. Each level returns its piece of SQL while bind() appends to one shared list,
 * so values must be bound in the order their marks stand in the final SQL. A refusal at either
 * stage is an exception, so no partial SQL gets out. fold() serves the LIKE patterns, which are
 * compared without case or accents.
 */
#include "ConditionParser.h"

#include "base/DateTime.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <array>
#include <optional>

namespace {

// Keywords have no kind of their own: AND, LIKE, DATEADD and the rest arrive as Ident and are told
// apart by isWord(). A quoted 'AND' is a String, so it can't be taken for the operator.
enum class TTok { End, Ident, Field, String, Number, LParen, RParen, Comma, Op };

struct TToken
{
    TTok kind = TTok::End;
    QString text; // identifier (upper case), field name, string value, number text, operator
    // Zero-based offset in the original text, kept for the refusal messages.
    int pos = 0;
};

// Being [[noreturn]], it may stand as the last statement of functions that return a value, such as
// operand() and value(). The position is shown counting from 1.
[[noreturn]] void refuse(const QString &reason, int pos)
{
    throw EConditionRefused(QStringLiteral("%1 (posição %2)").arg(reason).arg(pos + 1));
}

QList<TToken> tokenize(const QString &s)
{
    // Comes before the loop, so an oversized text is refused without being scanned.
    if (s.size() > TConditionParser::MaxLength)
        refuse(QStringLiteral("texto longo demais (%1 caracteres, no máximo %2)")
                   .arg(s.size())
                   .arg(TConditionParser::MaxLength),
               0);
    QList<TToken> out;
    int i = 0;
    int depth = 0;
    const int n = int(s.size());
    while (i < n) {
        if (out.size() >= TConditionParser::MaxTokens)
            refuse(QStringLiteral("itens demais"), i);
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        TToken t;
        t.pos = i;
        if (c == u'\'') {
            // Never a null QString: bound, that would be SQL NULL, and '' would match nothing.
            QString v = QStringLiteral("");
            ++i;
            for (;;) {
                if (i >= n)
                    refuse(QStringLiteral("texto sem aspas de fechamento"), t.pos);
                if (s[i] == u'\'') {
                    // A doubled quote is one quote inside the text: 'd''agua' gives d'agua. A
                    // single one closes the literal.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        v += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            t.kind = TTok::String;
            t.text = v;
        } else if (c == u'#') {
            const int end = int(s.indexOf(u'#', i + 1));
            if (end < 0)
                refuse(QStringLiteral("campo sem # de fechamento"), i);
            t.kind = TTok::Field;
            // The text is kept without its # marks, as findColumn() compares it with fieldName.
            // "##" gives an empty name, which the pattern refuses.
            t.text = s.mid(i + 1, end - i - 1);
            static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            if (!name.match(t.text).hasMatch())
                refuse(QStringLiteral("nome de campo inválido"), i);
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            const int start = i;
            // Takes digits and dots greedily and judges them afterwards: "1.5" and ".5" pass,
            // "1.2.3" is refused for its second dot, and "12abc" for the letter right after the
            // digits.
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            if (i < n && (s[i].isLetter() || s[i] == u'_'))
                refuse(QStringLiteral("número inválido"), start);
            t.kind = TTok::Number;
            t.text = s.mid(start, i - start);
            if (t.text.count(u'.') > 1)
                refuse(QStringLiteral("número inválido"), start);
        } else if (c.isLetter() || c == u'_') {
            const int start = i;
            // Accented letters are gathered too, so that the refusal covers the whole word instead
            // of stopping inside it. The pattern then allows plain letters and at most one dot:
            // "e.nome" becomes "E.NOME", while "a.b.c" is refused.
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'.'))
                ++i;
            t.kind = TTok::Ident;
            t.text = s.mid(start, i - start).toUpper();
            static const QRegularExpression ident(QStringLiteral("^[A-Z_][A-Z0-9_]*(\\.[A-Z_][A-Z0-9_]*)?$"));
            if (!ident.match(t.text).hasMatch())
                refuse(QStringLiteral("nome inválido"), start);
        } else if (c == u'(') {
            if (++depth > TConditionParser::MaxDepth)
                refuse(QStringLiteral("aninhamento profundo demais"), i);
            t.kind = TTok::LParen, ++i;
        } else if (c == u')') {
            --depth;
            t.kind = TTok::RParen, ++i;
        } else if (c == u',') {
            t.kind = TTok::Comma, ++i;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            // Yields just the six operators =, <>, <, <=, > and >=. predicate() copies this text
            // into the SQL and dayRange() takes whatever its tests leave over as "<=", so a new
            // operator here must be handled in both.
            t.kind = TTok::Op;
            t.text = c;
            ++i;
            if (i < n && ((c == u'<' && (s[i] == u'>' || s[i] == u'=')) || (c == u'>' && s[i] == u'=')))
                t.text += s[i++];
        } else if (c == u'-' && i + 1 < n && s[i + 1].isDigit()) {
            // A negative number: the sign sticks to the digits ("--" comments fall to the refusal).
            const int start = i++;
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            t.kind = TTok::Number;
            t.text = s.mid(start, i - start);
            if (t.text.count(u'.') > 1)
                refuse(QStringLiteral("número inválido"), start);
        } else {
            refuse(QStringLiteral("caractere não permitido \"%1\"").arg(c), i);
        }
        out.append(t);
    }
    // The closing End token makes the list never empty, which peek() and take() rely on when they
    // clamp to the last index. Its position is the end of the text, where "something is missing"
    // refusals point.
    TToken end;
    end.pos = n;
    out.append(end);
    return out;
}

// One side of a comparison.
struct TOperand
{
    // Points into the column list the parser refers to, not owned; null for a literal.
    const TConditionColumn *column = nullptr;
    bool dayCut = false; // DATEADD(DD, 0, DATEDIFF(DD,0, x)) or CAST(x AS DATE)
    bool isLiteral = false;
    bool isString = false;
    QString text; // literal text
    // Only dateTimeOf() applies this; value() refuses a shifted literal for a column that is no
    // date.
    int addDays = 0; // DATEADD(DAY, n, literal)
    int pos = 0;
};

// Recursive descent over the token list, one method per level of precedence. An object serves for
// a single run(): the position, the counters and the bound values are not reset. It keeps
// references to the columns, the dialect, the named conditions and both ids, which must outlive
// it.
class TParser
{
public:
    TParser(const QList<TConditionColumn> &columns, const TSqlDialect &dialect, QList<TToken> tokens,
            const QList<TNamedCondition> &named, const QString &companyId, const QString &userId)
        : m_columns(columns), m_dialect(dialect), m_t(std::move(tokens)), m_named(named), m_companyId(companyId),
          m_userId(userId)
    {}

    TSqlFragment run()
    {
        TSqlFragment f;
        f.sql = orExpr();
        // A complete expression may still leave tokens behind, as in "A = 1 B = 2" or a stray ")".
        // Without this test the rest would be dropped silently and the filter would mean something
        // else.
        if (peek().kind != TTok::End)
            refuse(QStringLiteral("texto inesperado"), peek().pos);
        f.values = std::move(m_values);
        return f;
    }

private:
    // Clamped to the last token, so looking ahead near the end gives End and needs no bounds test
    // by the caller.
    const TToken &peek(int ahead = 0) const { return m_t[std::min<int>(m_i + ahead, int(m_t.size()) - 1)]; }
    // The index may run past the end, but reads stay on the End token.
    const TToken &take() { return m_t[std::min<int>(m_i++, int(m_t.size()) - 1)]; }
    bool isWord(const char *w, int ahead = 0) const
    {
        // The tokenizer has put identifiers in upper case, so w must be given in upper case for a
        // match.
        return peek(ahead).kind == TTok::Ident && peek(ahead).text == QLatin1StringView(w);
    }
    bool acceptWord(const char *w)
    {
        if (!isWord(w))
            return false;
        ++m_i;
        return true;
    }
    void expectWord(const char *w)
    {
        if (!acceptWord(w))
            refuse(QStringLiteral("esperado %1").arg(QLatin1StringView(w)), peek().pos);
    }
    void expect(TTok kind, const char *what)
    {
        if (peek().kind != kind)
            refuse(QStringLiteral("esperado %1").arg(QLatin1StringView(what)), peek().pos);
        ++m_i;
    }
    // The engine pairs marks and values by position alone. Call this in the left-to-right order of
    // the finished SQL, and never twice among the arguments of one call, whose order of evaluation
    // is not fixed.
    QString bind(const QVariant &v)
    {
        if (m_values.size() >= TConditionParser::MaxBoundValues)
            refuse(QStringLiteral("valores demais"), peek().pos);
        m_values.append(v);
        return QStringLiteral("?");
    }

    // The lowest precedence. "A OR B AND C" is read as A OR (B AND C) and written back without
    // added parentheses, since SQL groups it the same way; parentheses of the text itself are kept
    // by notExpr().
    QString orExpr()
    {
        QString sql = andExpr();
        while (acceptWord("OR")) {
            countOperator();
            sql += QStringLiteral(" OR ") + andExpr();
        }
        return sql;
    }
    QString andExpr()
    {
        QString sql = notExpr();
        while (acceptWord("AND")) {
            countOperator();
            sql += QStringLiteral(" AND ") + notExpr();
        }
        return sql;
    }
    // Each AND, OR and NOT deepens the engine's expression tree by one.
    void countOperator()
    {
        if (++m_operators > TConditionParser::MaxOperators)
            refuse(QStringLiteral("condições demais (no máximo %1 operadores)").arg(TConditionParser::MaxOperators),
                   peek().pos);
    }
    QString notExpr()
    {
        // Parentheses (bounded while tokenising) and NOTs (counted) nest here; this guards the stack.
        if (++m_depth > TConditionParser::MaxDepth + TConditionParser::MaxOperators + 1)
            refuse(QStringLiteral("aninhamento profundo demais"), peek().pos);
        // m_depth counts the notExpr() calls now open and is given back at the end. A refusal
        // skips that, which does no harm because the parser is dropped with the exception.
        QString sql;
        if (acceptWord("NOT")) {
            countOperator();
            // NOT takes just the next factor, so "NOT A AND B" negates A alone.
            sql = QStringLiteral("NOT ") + notExpr();
        } else if (peek().kind == TTok::LParen) {
            ++m_i;
            sql = u'(' + orExpr() + u')';
            expect(TTok::RParen, ")");
        } else if (const TNamedCondition *named = findNamed()) {
            // Tried before predicate(), so a declared name followed by "(" is taken as the named
            // condition even where a column or DATEADD would also match.
            sql = namedCondition(*named);
        } else {
            sql = predicate();
        }
        --m_depth;
        return sql;
    }

    // NAME( where NAME is one of the provider's named conditions.
    const TNamedCondition *findNamed() const
    {
        // The parenthesis is required: the same word without it goes on to predicate() as a
        // possible column.
        if (peek().kind != TTok::Ident || peek(1).kind != TTok::LParen)
            return nullptr;
        for (const TNamedCondition &c : m_named)
            if (c.name.compare(peek().text, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }

    // NAME(literal, ...): the arguments converted to the declared types, the provider's SQL
    // with every value bound; the SQL is wrapped so it stays one predicate.
    QString namedCondition(const TNamedCondition &named)
    {
        // Kept for the count check below, so that a wrong number of arguments is reported at the
        // name.
        const int pos = take().pos;
        expect(TTok::LParen, "(");
        QList<TOperand> args;
        // An empty list passes for a condition without parameters. A missing ")" still ends the
        // loop, since literal() refuses the End token, and a trailing comma is refused the same
        // way.
        while (peek().kind != TTok::RParen) {
            if (!args.isEmpty())
                expect(TTok::Comma, ",");
            args.append(literal());
            if (args.size() > named.params.size())
                refuse(QStringLiteral("argumentos demais para %1").arg(named.name), args.back().pos);
        }
        expect(TTok::RParen, ")");
        if (args.size() != named.params.size())
            refuse(QStringLiteral("%1 pede %2 argumento(s)").arg(named.name).arg(named.params.size()), pos);
        // The arguments go in as converted values and are not bound here: a value reaches m_values
        // only when the provider's SQL function calls bind, and it must do so in the order of its
        // marks. The callback holds this parser, so it must not be kept beyond the call.
        TNamedConditionCall call{m_dialect, {}, m_companyId, [this](const QVariant &v) { return bind(v); }, m_userId};
        for (int i = 0; i < args.size(); ++i) {
            const TConditionColumn asColumn{named.name, QString(), QString(), named.params[i]};
            call.args.append(value(asColumn, args[i]));
        }
        return u'(' + named.sql(call) + u')';
    }

    const TConditionColumn *findColumn(const TToken &t) const
    {
        // "#NOME#" is looked up by field name only and E.NOME by origin only. The first match
        // wins, and a column with an empty origin can't be reached by a bare identifier.
        for (const TConditionColumn &c : m_columns) {
            if (t.kind == TTok::Field && c.fieldName.compare(t.text, Qt::CaseInsensitive) == 0)
                return &c;
            if (t.kind == TTok::Ident && !c.origin.isEmpty() && c.origin.compare(t.text, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }

    // Reads a literal, a column or one of the date shapes, calling itself for what stands inside a
    // date shape. The caller decides whether a column or a literal fits where it stands.
    TOperand operand()
    {
        TOperand o;
        o.pos = peek().pos;
        // Stays valid while m_i moves on, because the token list isn't changed during the parse.
        const TToken &t = peek();
        if (t.kind == TTok::String || t.kind == TTok::Number) {
            ++m_i;
            o.isLiteral = true;
            o.isString = t.kind == TTok::String;
            o.text = t.text;
            return o;
        }
        if (isWord("DATEADD") && peek(1).kind == TTok::LParen) {
            m_i += 2;
            // The unit selects the shape: DD opens the cut to the day, anything else must be DAY
            // with a shift.
            if (acceptWord("DD")) {
                // DATEADD(DD, 0, DATEDIFF(DD,0, x)): x cut to its day.
                expect(TTok::Comma, ",");
                if (peek().kind != TTok::Number || peek().text != QLatin1String("0"))
                    refuse(QStringLiteral("forma de data não suportada"), peek().pos);
                ++m_i;
                expect(TTok::Comma, ",");
                expectWord("DATEDIFF");
                expect(TTok::LParen, "(");
                expectWord("DD");
                expect(TTok::Comma, ",");
                if (peek().kind != TTok::Number || peek().text != QLatin1String("0"))
                    refuse(QStringLiteral("forma de data não suportada"), peek().pos);
                ++m_i;
                expect(TTok::Comma, ",");
                TOperand inner = operand();
                // One cut around a plain column or literal is all that is taken; a second cut or a
                // shifted date inside is refused.
                if (inner.dayCut || inner.addDays != 0)
                    refuse(QStringLiteral("forma de data não suportada"), inner.pos);
                // The first closes DATEDIFF, the second DATEADD.
                expect(TTok::RParen, ")");
                expect(TTok::RParen, ")");
                inner.dayCut = true;
                return inner;
            }
            // DATEADD(DAY, n, 'date'): a literal date moved by whole days.
            expectWord("DAY");
            expect(TTok::Comma, ",");
            if (peek().kind != TTok::Number)
                refuse(QStringLiteral("esperado número de dias"), peek().pos);
            bool ok = false;
            // Whole days only, so "1.5" fails the conversion. The limit is about a hundred years
            // either way. DATEADD(DAY, -7, '20240110') leaves addDays at -7, and dateTimeOf()
            // later gives 2024-01-03.
            const int days = take().text.toInt(&ok);
            if (!ok || days < -36500 || days > 36500)
                refuse(QStringLiteral("número de dias inválido"), o.pos);
            expect(TTok::Comma, ",");
            TOperand inner = operand();
            // Shifts don't nest, and a column can't be shifted.
            if (!inner.isLiteral || inner.addDays != 0)
                refuse(QStringLiteral("DATEADD só com datas literais"), inner.pos);
            expect(TTok::RParen, ")");
            inner.addDays = days;
            return inner;
        }
        if (isWord("CAST") && peek(1).kind == TTok::LParen) {
            m_i += 2;
            TOperand inner = operand();
            if (!inner.column || inner.dayCut)
                refuse(QStringLiteral("CAST só de colunas"), inner.pos);
            expectWord("AS");
            expectWord("DATE");
            expect(TTok::RParen, ")");
            inner.dayCut = true;
            return inner;
        }
        if (t.kind == TTok::Ident || t.kind == TTok::Field) {
            // The lookup comes first, so an unknown function is refused as an unknown column; the
            // parenthesis test below catches a known column name used as a function.
            o.column = findColumn(t);
            if (!o.column)
                refuse(QStringLiteral("coluna não permitida \"%1\"").arg(t.text), t.pos);
            if (peek(1).kind == TTok::LParen)
                refuse(QStringLiteral("função não permitida \"%1\"").arg(t.text), t.pos);
            ++m_i;
            return o;
        }
        refuse(QStringLiteral("esperada coluna ou valor"), t.pos);
    }

    // The literal as a value of the column's type.
    QVariant value(const TConditionColumn &c, const TOperand &lit)
    {
        const TFieldType type = c.type;
        if (isDateLikeType(type) || type == TFieldType::ftDate)
            return dateValue(lit);
        if (lit.addDays != 0)
            refuse(QStringLiteral("DATEADD só com datas"), lit.pos);
        // A bare number is taken as its text here: E.ATIVA = 1 binds "1" when the column is a
        // text.
        if (isTextType(type)) {
            return lit.text;
        }
        // Quoted numbers are refused, and so are fractions: toLongLong() fails on "1.5". Booleans
        // are compared as integers.
        if (isIntegerType(type) || type == TFieldType::ftBoolean) {
            bool ok = false;
            const qlonglong n = lit.text.toLongLong(&ok);
            if (lit.isString || !ok)
                refuse(QStringLiteral("número inteiro esperado para %1").arg(c.fieldName), lit.pos);
            return n;
        }
        if (type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd) {
            bool ok = false;
            const double d = lit.text.toDouble(&ok);
            if (lit.isString || !ok)
                refuse(QStringLiteral("número esperado para %1").arg(c.fieldName), lit.pos);
            return d;
        }
        // The time is parsed only to check it; what is bound is the text as it came, such as
        // 08:30:00.
        if (type == TFieldType::ftTime) {
            const QTime t = QTime::fromString(lit.text, QStringLiteral("HH:mm:ss"));
            if (!lit.isString || !t.isValid())
                refuse(QStringLiteral("hora inválida"), lit.pos);
            return lit.text;
        }
        // The remaining types take no comparison with a value. IS NULL still works for them, as it
        // doesn't come through here.
        refuse(QStringLiteral("a coluna %1 não aceita condições").arg(c.fieldName), lit.pos);
    }

    // Tries "20240131 10:30:00", then "20240131", then "2024-01-31"; the last two mean midnight.
    // An invalid date makes the QDateTime invalid too, which is what lets each attempt fall to the
    // next. An unquoted number is a count of whole days in TDateTime's terms.
    QDateTime dateTimeOf(const TOperand &lit)
    {
        QDateTime dt;
        if (lit.isString) {
            dt = QDateTime::fromString(lit.text, QStringLiteral("yyyyMMdd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(lit.text, QStringLiteral("yyyyMMdd")), QTime(0, 0));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(lit.text, Qt::ISODate), QTime(0, 0));
        } else {
            bool ok = false;
            const qlonglong days = lit.text.toLongLong(&ok);
            // Bounds the number before the conversion to TDateTime; outside the range dt stays
            // invalid and is refused below.
            if (ok && days > -700000 && days < 3000000)
                dt = TDateTime(double(days)).toDateTime();
        }
        if (!dt.isValid())
            refuse(QStringLiteral("data inválida \"%1\"").arg(lit.text), lit.pos);
        return dt.addDays(lit.addDays);
    }
    QVariant dateValue(const TOperand &lit)
    {
        QDateTime dt = dateTimeOf(lit);
        if (lit.dayCut)
            dt.setTime(QTime(0, 0));
        return dt;
    }

    // Compares by whole days while leaving the column bare, which lets an index on it be used.
    // Each test becomes a limit at a midnight: for 2024-01-31, "=" is from 01-31 up to but not
    // including 02-01, ">" is from 02-01 on, and "<=" is before 02-01.
    QString dayRange(const QString &col, const QString &op, const TOperand &lit)
    {
        // The literal's own time is dropped, so '20240131 15:00:00' stands for the whole of that
        // day.
        const QDateTime day(dateTimeOf(lit).date(), QTime(0, 0));
        const QDateTime next = day.addDays(1);
        // The values are bound in the order of their marks: the arguments of one call are
        // evaluated in no fixed order.
        if (op == u"=" || op == u"<>") {
            const QString from = bind(day);
            const QString to = bind(next);
            return (op == u"=" ? QStringLiteral("(%1 >= %2 AND %1 < %3)") : QStringLiteral("(%1 < %2 OR %1 >= %3)"))
                .arg(col, from, to);
        }
        if (op == u">")
            return QStringLiteral("%1 >= %2").arg(col, bind(next));
        if (op == u">=")
            return QStringLiteral("%1 >= %2").arg(col, bind(day));
        if (op == u"<")
            return QStringLiteral("%1 < %2").arg(col, bind(day));
        // Only "<=" is left at this point.
        return QStringLiteral("%1 < %2").arg(col, bind(next));
    }

    // Keeps columns off the right side: "E.A = E.B" is refused, as is a column inside an IN list
    // or a BETWEEN.
    TOperand literal()
    {
        TOperand lit = operand();
        if (!lit.isLiteral)
            refuse(QStringLiteral("esperado um valor literal"), lit.pos);
        return lit;
    }

    QString predicate()
    {
        const TOperand left = operand();
        // The order is fixed: "1 = E.ATIVA" is refused, not turned round.
        if (!left.column)
            refuse(QStringLiteral("a condição deve começar por uma coluna"), left.pos);
        const TConditionColumn &c = *left.column;
        if (left.dayCut && !(isDateLikeType(c.type) || c.type == TFieldType::ftDate))
            refuse(QStringLiteral("%1 não é uma data").arg(c.fieldName), left.pos);
        // The provider's expression takes the place of the name in the text, which is used for the
        // lookup only.
        const QString col = c.sql;
        if (peek().kind == TTok::Op) {
            const QString op = take().text;
            const TOperand right = literal();
            // A cut on either side makes it a comparison by days.
            if (left.dayCut || right.dayCut) {
                if (!(isDateLikeType(c.type) || c.type == TFieldType::ftDate))
                    refuse(QStringLiteral("%1 não é uma data").arg(c.fieldName), right.pos);
                return dayRange(col, op, right);
            }
            return QStringLiteral("%1 %2 %3").arg(col, op, bind(value(c, right)));
        }
        if (acceptWord("IS")) {
            const bool negated = acceptWord("NOT");
            expectWord("NULL");
            return col + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        }
        const bool negated = acceptWord("NOT");
        // Carries its own trailing space, so the templates below put it right before the operator
        // with no space of their own.
        const QString notText = negated ? QStringLiteral("NOT ") : QString();
        if (acceptWord("BETWEEN")) {
            const TOperand a = literal();
            // This AND belongs to BETWEEN. Taking it here keeps andExpr() from reading it as an
            // operator, and it isn't counted as one.
            expectWord("AND");
            const TOperand b = literal();
            // Bound in a statement of its own so that the lower limit is sure to come before the
            // upper one in m_values.
            const QString va = bind(value(c, a));
            return QStringLiteral("%1 %2BETWEEN %3 AND %4").arg(col, notText, va, bind(value(c, b)));
        }
        if (acceptWord("LIKE")) {
            const TOperand pattern = literal();
            if (!isTextType(c.type) || !pattern.isString)
                refuse(QStringLiteral("LIKE só em textos"), pattern.pos);
            // Both sides must be folded alike: the column by ORB_FOLD in the engine, the pattern
            // by likePattern(). With only one folded, accented or upper-case texts would stop
            // matching.
            return QStringLiteral("ORB_FOLD(%1) %2LIKE %3 ESCAPE '\\'").arg(col, notText, bind(likePattern(pattern)));
        }
        if (acceptWord("IN"))
            return inList(c, left.dayCut, notText);
        refuse(QStringLiteral("operador esperado"), peek().pos);
    }

    // The builder's SQL Server pattern ("[%]" is a literal "%") in the ESCAPE '\' form, folded.
    QString likePattern(const TOperand &lit)
    {
        // The pattern 50[%]_A becomes 50\%_a: the bracketed % turns into an escaped literal, while
        // the bare _ stays a wildcard.
        QString out;
        const QString &p = lit.text;
        for (int i = 0; i < p.size(); ++i) {
            const QChar ch = p[i];
            if (ch == u'[') {
                // Only one character between brackets is taken. A set or range such as [a-z] has
                // no equal in the ESCAPE form and is refused.
                if (i + 2 >= p.size() || p[i + 2] != u']')
                    refuse(QStringLiteral("padrão LIKE não suportado"), lit.pos);
                const QChar inner = p[i + 1];
                if (inner == u'%' || inner == u'_' || inner == u'\\')
                    out += u'\\';
                out += inner;
                i += 2;
            } else if (ch == u'\\') {
                // A backslash is an ordinary character in the incoming pattern but the escape
                // character in the outgoing one, so it is doubled.
                out += QStringLiteral("\\\\");
            } else {
                out += ch;
            }
        }
        return TConditionParser::fold(out);
    }

    QString inList(const TConditionColumn &c, bool dayCut, const QString &notText)
    {
        expect(TTok::LParen, "(");
        QList<TOperand> items;
        for (;;) {
            // At least one item is needed: "IN ()" is refused because literal() finds the ")".
            items.append(literal());
            if (items.size() > TConditionParser::MaxValues)
                refuse(QStringLiteral("valores demais"), items.back().pos);
            if (peek().kind == TTok::Comma) {
                ++m_i;
                continue;
            }
            expect(TTok::RParen, ")");
            break;
        }
        const QString col = c.sql;
        // Each day costs two bound values, so 5000 items reach MaxBoundValues (10000) well before
        // MaxValues.
        if (dayCut) {
            QStringList ranges;
            for (const TOperand &it : items)
                ranges.append(dayRange(col, QStringLiteral("="), it));
            return notText + u'(' + ranges.join(QStringLiteral(" OR ")) + u')';
        }
        // Up to 200 items get a mark each, bound in list order.
        if (items.size() <= TConditionParser::InlineInLimit) {
            QStringList marks;
            for (const TOperand &it : items)
                marks.append(bind(value(c, it)));
            return QStringLiteral("%1 %2IN (%3)").arg(col, notText, marks.join(QStringLiteral(", ")));
        }
        // A long list: one JSON array bound once, read back by the engine's JSON table function.
        const bool numeric = isIntegerType(c.type);
        // The JSON form carries integers and texts only, so lists of dates, times or fractions
        // must stay within InlineInLimit.
        if (!numeric && !isTextType(c.type))
            refuse(QStringLiteral("lista IN longa demais para %1").arg(c.fieldName), items.front().pos);
        QJsonArray array;
        for (const TOperand &it : items) {
            // The items pass the same checks as inline ones, so a wrong literal is refused here
            // and not by the engine.
            const QVariant v = value(c, it);
            array.append(numeric ? QJsonValue(v.toLongLong()) : QJsonValue(v.toString()));
        }
        const QString json = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
        // The whole array is one bound value: 1501 items take a single "?" out of MaxBoundValues.
        if (m_dialect.isSqlite())
            return QStringLiteral("%1 %2IN (SELECT value FROM json_each(%3))").arg(col, notText, bind(json));
        // json_array_elements_text() yields texts, so integers need the cast to BIGINT to compare
        // with the column.
        return QStringLiteral(
                   "%1 %2IN (SELECT CAST(J.value AS %3) FROM json_array_elements_text(CAST(%4 AS json)) AS J(value))")
            .arg(col, notText, numeric ? QStringLiteral("BIGINT") : QStringLiteral("VARCHAR"), bind(json));
    }

    // A reference, like the dialect, the named conditions and the ids below; pointers from
    // findColumn() lead into this list.
    const QList<TConditionColumn> &m_columns;
    const TSqlDialect &m_dialect;
    QList<TToken> m_t;
    const QList<TNamedCondition> &m_named;
    const QString &m_companyId;
    const QString &m_userId;
    // Index of the next token to read.
    int m_i = 0;
    int m_depth = 0;
    // Total for the whole text, never taken back, unlike m_depth.
    int m_operators = 0;
    QVariantList m_values;
};

} // namespace

// Without named conditions findNamed() finds nothing, so a NAME(...) call ends in a refusal.
TConditionParser::TConditionParser(QList<TConditionColumn> columns, const TSqlDialect &dialect)
    : m_columns(std::move(columns)), m_dialect(dialect)
{}

TConditionParser::TConditionParser(QList<TConditionColumn> columns, const TSqlDialect &dialect,
                                   QList<TNamedCondition> named, QString companyId, QString userId)
    : m_columns(std::move(columns)), m_dialect(dialect), m_named(std::move(named)), m_companyId(std::move(companyId)),
      m_userId(std::move(userId))
{}

TSqlFragment TConditionParser::parse(const QString &where) const
{
    // The fragment has empty SQL and no values, so a caller joining it to other conditions must
    // leave it out.
    if (where.trimmed().isEmpty())
        return {};
    if (where.size() > 4 * 1024 * 1024)
        throw EConditionRefused(QStringLiteral("texto de condição longo demais"));
    // Every call gets its own parser, so nothing is carried from one text to the next. The
    // references handed over are to members of this object, which outlive the temporary.
    return TParser(m_columns, m_dialect, tokenize(where), m_named, m_companyId, m_userId).run();
}

const char16_t *TConditionParser::latin1Folds()
{
    // Built once, on the first call; C++ makes that safe between threads. The table lives as long
    // as the program, so callers may keep the pointer, but must index it with values below 256
    // only.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const QString f = fold(QString(QChar(char16_t(c))));
            // For example, the entry of "É" (0xC9) holds "e".
            t[std::size_t(c)] = f.size() == 1 ? f[0].unicode() : NotOneUnit;
        }
        return t;
    }();
    return table.data();
}

QString TConditionParser::fold(const QString &text)
{
    // Splitting comes first: "ã" becomes "a" plus a combining tilde, and the loop drops the tilde,
    // so "São" ends as "sao" however it was composed. Letters with no decomposition, such as "ø",
    // keep their form.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toLower();
}
