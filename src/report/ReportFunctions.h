#pragma once

// The functions a report expression may call, matched without regard to letter case: the
// system's own (ValorPorExtenso, PreencherComZeros, the CEP/CNPJ/CPF formatters,
// FormatarTimeCode, StartNewColumn, SetCurrentY) and a few general ones (IIF, UpperCase, Copy,
// FormatDateTime ...). The domain functions are public so screens can use the same wording.
//
//   TReportFunctions::ValorPorExtenso(TCurrency::parse("1.50"))  // "(um real e cinquenta centavos)"

#include "base/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>

class IReportContext;

// A function as the layout designer lists it: its declaration, what it does, and a call that
// prints as it stands (neutral arguments) for a memo inserted from the list.
struct TReportFunctionInfo
{
    QString name;
    QString declaration;
    QString description;
    QString call;
};

class TReportFunctions
{
public:
    static bool exists(const QString &name);
    // Raises EReportError for an unknown function or a wrong number of arguments.
    static QVariant call(const QString &name, const QVariantList &args, IReportContext &context);
    // Declarations of the functions for the layout editor's list.
    static QStringList declarations();
    static QList<TReportFunctionInfo> catalog();

    // "" for zero; else the amount in Brazilian Portuguese words, in lower case, in brackets.
    static QString ValorPorExtenso(const TCurrency &valor);
    // The text left-padded with "0" to `qtdeZeros` characters; a longer text is unchanged.
    static QString PreencherComZeros(const QString &texto, int qtdeZeros);
    static QString FormatarCEP(const QString &cep);
    static QString FormatarCNPJ(const QString &cnpj);
    static QString FormatarCPF(const QString &cpf);
    static QString FormatarCPFCNPJ(const QString &cpfCnpj);
    // A frame count as "hh:mm:ss" and, above one frame per second, ".ff" (drop frame when asked).
    static QString FormatarTimeCode(qint64 frames, int framesPorSegundo, bool dropFrame);
};
