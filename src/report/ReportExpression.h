#pragma once

// The expressions of report layouts: the bracketed parts of memo texts ("[Empresa."NOME"]",
// "Página [(<Page>)] de [(<TotalPages>)]") and a band's before-print expression. A small
// Pascal-flavoured language: literals ('text', 12, 1.5, True), field references DataSet."FIELD"
// (also inside angle brackets), variables (<Page>, TotalPages, Date, Titulo ...), function calls
// (ValorPorExtenso(<Contrato."VALOR">)), aggregates (SUM, COUNT, AVG, MIN, MAX) for footers,
// arithmetic (+ - * / div mod), comparisons and and/or/not. Money stays TCurrency throughout.
//
//   TReportExpression e = TReportExpression::parse("PreencherComZeros(<Nota.\"NUMERO\">, 6)");
//   QVariant v = e.evaluate(context);

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// A layout that cannot be used: a malformed expression or file, an unknown data set or field.
ORBENTA_EXCEPTION(EReportError, EValidationError)

struct TExprNode
{
    enum Kind { Literal, Field, Variable, Call, Aggregate, Unary, Binary };
    Kind kind = Literal;
    QVariant value; // Literal
    QString name; // Variable, Call and Aggregate (upper-case), operator of Unary/Binary
    QString dataSet; // Field
    QString field; // Field
    QList<std::shared_ptr<const TExprNode>> args;
};

// What an expression can see while it is evaluated: supplied by the report engine.
class IReportContext
{
public:
    virtual ~IReportContext() = default;
    // The field of the current record of a data set; raises EReportError when either is unknown.
    virtual QVariant fieldValue(const QString &dataSet, const QString &field) = 0;
    // A built-in or user variable; nothing when the name is not a variable.
    virtual std::optional<QVariant> variable(const QString &name) = 0;
    // The running value of an aggregate node (SUM ...) in the band being printed.
    virtual QVariant aggregateValue(const TExprNode &node);
    // The engine's columns and vertical position, for StartNewColumn and SetCurrentY.
    virtual int currentColumn() { return 0; }
    virtual int lastColumnPrinted() { return -1; }
    virtual void startNewColumn() {}
    virtual void setCurrentY(double /*mm*/) {}
    // The frame rate of the schedules, for FormatarTimeCode.
    virtual int framesPorSegundo() { return 1; }
    virtual bool dropFrame() { return false; }
};

class TReportExpression
{
public:
    TReportExpression() = default;
    // Raises EReportError with the position of the fault for a malformed expression.
    static TReportExpression parse(const QString &text);

    bool isEmpty() const { return !m_root; }
    QVariant evaluate(IReportContext &context) const;
    static QVariant evaluateNode(const TExprNode &node, IReportContext &context);
    // The aggregate nodes of the expression, so the engine can accumulate them record by record.
    void collectAggregates(QList<const TExprNode *> &out) const;
    // True when the expression names the variable (TotalPages asks for a second pass).
    bool usesVariable(const QString &name) const;

private:
    std::shared_ptr<const TExprNode> m_root;
};

// A memo text split into its literal parts and its bracketed expressions.
class TReportTemplate
{
public:
    TReportTemplate() = default;
    // Raises EReportError for an unclosed bracket or a malformed expression inside one.
    static TReportTemplate parse(const QString &text);

    bool hasExpressions() const;
    // The text with every expression replaced by its value, formatted with `format`.
    QString evaluate(IReportContext &context, const QString &format = {}, bool hideZeros = false) const;
    void collectAggregates(QList<const TExprNode *> &out) const;
    bool usesVariable(const QString &name) const;

private:
    struct Part
    {
        QString literal;
        TReportExpression expression; // empty for a literal part
    };
    QList<Part> m_parts;
};

// Value helpers shared by the evaluator, the functions and the engine.
namespace ReportValue {
bool isMoney(const QVariant &v);
bool isInteger(const QVariant &v);
bool isNumber(const QVariant &v);
bool isZero(const QVariant &v);
QVariant money(const TCurrency &c);
TCurrency toMoney(const QVariant &v);
double toDouble(const QVariant &v);
qint64 toInteger(const QVariant &v);
bool toBool(const QVariant &v);
// The value as a report shows it (pt_BR rules through the default locale).
QString toText(const QVariant &v, const QString &format = {}, bool hideZeros = false);
} // namespace ReportValue
