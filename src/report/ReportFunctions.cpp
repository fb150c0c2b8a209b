/*
 * Gives report expressions their callable functions from one constant table, where an entry joins
 * a name, its argument limits, the texts the designer shows and the code to run.
 * TReportFunctions::call finds the entry, checks the number of arguments and then runs its body on
 * values that are already worked out. The bodies convert those values with ReportValue and either
 * finish the work on the spot or hand it to a public static method. Whatever depends on the
 * running report, such as the column or the frame rate, comes from the IReportContext passed in.
 * The same table feeds exists, declarations and catalog.
 */
#include "ReportFunctions.h"

#include "ReportExpression.h"

#include "core/StringUtils.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <array>
#include <cmath>
#include <functional>

namespace {

using TFunction = std::function<QVariant(const QVariantList &, IReportContext &)>;

// One row of the table. The body indexes its arguments without checking the list's size, so
// minArgs must cover each index it reads; call enforces the limits before running it.
struct TFunctionDef
{
    const char *name;
    int minArgs;
    int maxArgs;
    const char *declaration;
    const char *description;
    TFunction body;
};

// The argument must exist: at() does no recovery for an index past the end, and the bodies rely on
// the count check made in call.
QString arg(const QVariantList &a, int i)
{
    return ReportValue::toText(a.at(i));
}

// Words of 1..999 in Brazilian Portuguese.
QString centena(int n)
{
    // Indexed by the number itself up to 19, as Portuguese has a separate word for each of them;
    // from 20 on the tens and the unit are joined instead. The empty entries hold the places of
    // values that are not spoken.
    static const std::array<const char *, 20> unidades{
        "",    "um",   "dois", "três",  "quatro",   "cinco",  "seis",      "sete",      "oito",    "nove",
        "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
    static const std::array<const char *, 10> dezenas{"",          "",         "vinte",   "trinta",  "quarenta",
                                                      "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
    static const std::array<const char *, 10> centenas{
        "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
        "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
    // Exactly 100 is "cem", while 101 to 199 begin with "cento": 101 gives "cento e um".
    if (n == 100)
        return QStringLiteral("cem");
    // Collects the spoken parts and joins them with " e ", so a missing hundred, ten or unit
    // leaves no stray connector. 234 gives "duzentos", "trinta", "quatro" and so "duzentos e
    // trinta e quatro"; 0 gives an empty text.
    QStringList parts;
    if (n >= 100)
        parts << QString::fromUtf8(centenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        parts << QString::fromUtf8(dezenas[resto / 10]);
        if (resto % 10)
            parts << QString::fromUtf8(unidades[resto % 10]);
    } else if (resto > 0) {
        parts << QString::fromUtf8(unidades[resto]);
    }
    return parts.join(QStringLiteral(" e "));
}

// Words of a whole number; `de` tells whether the currency name takes "de" ("um milhão de reais").
QString inteiroPorExtenso(quint64 n, bool &de)
{
    static const std::array<std::pair<const char *, const char *>, 6> escalas{{{"", ""},
                                                                               {"mil", "mil"},
                                                                               {"milhão", "milhões"},
                                                                               {"bilhão", "bilhões"},
                                                                               {"trilhão", "trilhões"},
                                                                               {"quatrilhão", "quatrilhões"}}};
    // Splits the number into groups of three digits, the lowest first: 1,234,567 becomes 567, 234,
    // 1 with count 3. Zero leaves count at 0, so the result is an empty text.
    std::array<int, 7> grupos{};
    int count = 0;
    for (quint64 v = n; v > 0 && count < 7; v /= 1000)
        grupos[count++] = static_cast<int>(v % 1000);
    // True for whole millions alone: 2,000,000 reads "dois milhões de reais", but 1,500,000 reads
    // "um milhão e quinhentos mil reais".
    de = n >= 1'000'000 && n % 1'000'000 == 0;
    QString out;
    // Speaks the groups from the highest to the lowest. An empty group is skipped together with
    // its scale word, so 1,000,005 does not mention "mil".
    for (int k = count - 1; k >= 0; --k) {
        const int g = grupos[k];
        if (g == 0)
            continue;
        QString piece;
        // One thousand is "mil", not "um mil"; the higher scales do keep the "um", as in "um
        // milhão".
        if (k == 1 && g == 1)
            piece = QStringLiteral("mil");
        else if (k == 0)
            piece = centena(g);
        else
            piece = centena(g) + u' ' + QString::fromUtf8(g == 1 ? escalas[k].first : escalas[k].second);
        // A later group takes " e " when it is below 100 or a round hundred, and a plain space
        // otherwise: 1,050 is "mil e cinquenta", 1,200 is "mil e duzentos", 1,234 is "mil duzentos
        // e trinta e quatro".
        if (!out.isEmpty())
            out += (g < 100 || g % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(" ");
        out += piece;
    }
    return out;
}

// Built on the first call and never changed afterwards, which is why find may return pointers into
// it. The order here is the order of the designer's list. The declaration text is more than
// documentation: catalog parses it to build the sample call, so its parameters must keep the form
// "A, B: Type; C: Type".
const QList<TFunctionDef> &functions()
{
    static const QList<TFunctionDef> defs{
        {"ValorPorExtenso", 1, 1, "function ValorPorExtenso(Valor: Currency): string",
         "Retorna a descrição por extenso do valor <Valor>.",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             return TReportFunctions::ValorPorExtenso(ReportValue::toMoney(a.at(0)));
         }},
        {"PreencherComZeros", 2, 2, "function PreencherComZeros(Texto: String; QtdeZeros: Integer): String",
         "Preeche o texto com zeros a esquerda.",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             return TReportFunctions::PreencherComZeros(arg(a, 0), int(ReportValue::toInteger(a.at(1))));
         }},
        {"FormatarCEP", 1, 1, "function FormatarCEP(const CEP: string): string", "Formata o valor do CEP",
         [](const QVariantList &a, IReportContext &) -> QVariant { return TReportFunctions::FormatarCEP(arg(a, 0)); }},
        {"FormatarCNPJ", 1, 1, "function FormatarCNPJ(const CNPJ: string): string", "Formata o valor do CNPJ",
         [](const QVariantList &a, IReportContext &) -> QVariant { return TReportFunctions::FormatarCNPJ(arg(a, 0)); }},
        {"FormatarCPF", 1, 1, "function FormatarCPF(const CPF: string): string", "Formata o valor do CPF",
         [](const QVariantList &a, IReportContext &) -> QVariant { return TReportFunctions::FormatarCPF(arg(a, 0)); }},
        {"FormatarCPFCNPJ", 1, 1, "function FormatarCPFCNPJ(const CPFCNPJ: string)", "Formata o valor do CPF ou CNPJ",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             return TReportFunctions::FormatarCPFCNPJ(arg(a, 0));
         }},
        {"FormatarTimeCode", 1, 1, "function FormatarTimeCode(const TimeCode: integer): string",
         "Formata um numero inteiro como timecode",
         [](const QVariantList &a, IReportContext &c) -> QVariant {
             // The frame rate and the drop-frame choice come from the report, so an expression
             // passes just the frame count.
             return TReportFunctions::FormatarTimeCode(ReportValue::toInteger(a.at(0)), c.framesPorSegundo(),
                                                       c.dropFrame());
         }},
        {"StartNewColumn", 0, 0, "function StartNewColumn: Integer",
         "Inicia a impressão em uma nova coluna se a atual contiver valores. Retorna o número da nova coluna.",
         [](const QVariantList &, IReportContext &c) -> QVariant {
             // Moves on only if something was printed in the current column, so repeated calls
             // with no printing between them do not skip columns. The number returned is read
             // after the move.
             if (c.lastColumnPrinted() == c.currentColumn())
                 c.startNewColumn();
             return qint64(c.currentColumn());
         }},
        {"SetCurrentY", 1, 1, "function SetCurrentY(Y: Extended): Extended", "Altera posição Y de impressão",
         [](const QVariantList &a, IReportContext &c) -> QVariant {
             // The position is also the function's result, because a call within an expression has
             // to yield a value.
             const double y = ReportValue::toDouble(a.at(0));
             c.setCurrentY(y);
             return y;
         }},
        {"IIF", 3, 3, "function IIF(Condicao: Boolean; Verdadeiro, Falso: Variant): Variant",
         "Retorna <Verdadeiro> quando a condição vale e <Falso> quando não.",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             // Both alternatives arrive as finished values, so choosing one does not keep the
             // other from having been evaluated.
             return ReportValue::toBool(a.at(0)) ? a.at(1) : a.at(2);
         }},
        {"UpperCase", 1, 1, "function UpperCase(Texto: String): String", "Retorna o texto em letras maiúsculas.",
         [](const QVariantList &a, IReportContext &) -> QVariant { return QLocale().toUpper(arg(a, 0)); }},
        {"LowerCase", 1, 1, "function LowerCase(Texto: String): String", "Retorna o texto em letras minúsculas.",
         [](const QVariantList &a, IReportContext &) -> QVariant { return QLocale().toLower(arg(a, 0)); }},
        {"Trim", 1, 1, "function Trim(Texto: String): String", "Retorna o texto sem os espaços do início e do fim.",
         [](const QVariantList &a, IReportContext &) -> QVariant { return arg(a, 0).trimmed(); }},
        {"Length", 1, 1, "function Length(Texto: String): Integer", "Retorna o número de caracteres do texto.",
         [](const QVariantList &a, IReportContext &) -> QVariant { return qint64(arg(a, 0).size()); }},
        {"Copy", 3, 3, "function Copy(Texto: String; Inicio, Quantidade: Integer): String",
         "Retorna <Quantidade> caracteres do texto a partir da posição <Inicio> (a primeira é 1).",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             // Positions count from 1 while mid counts from 0: Copy('abcdef', 2, 3) becomes mid(1,
             // 3), "bcd". A start below 1 is taken as 1. The count is held at 0 or more because
             // mid reads a negative length as "up to the end".
             const qint64 start = qMax<qint64>(1, ReportValue::toInteger(a.at(1)));
             const qint64 n = qMax<qint64>(0, ReportValue::toInteger(a.at(2)));
             return arg(a, 0).mid(start - 1, n);
         }},
        {"FormatFloat", 2, 2, "function FormatFloat(Formato: String; Valor: Extended): String",
         "Formata o valor com as casas decimais do formato (\"#,##0.00\": duas, agrupadas).",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             // Only the decimals of the Delphi mask count: "#,##0.00" shows two, grouped.
             const QString mask = arg(a, 0);
             // The decimals are the characters after the first dot: "#,##0.00" has 8 characters
             // with the dot at index 5, so 8 - 5 - 1 = 2 and the format becomes "n2". A mask
             // without a dot gives none, and more than four are cut to four.
             const qsizetype dot = mask.indexOf(u'.');
             const int decimals = dot < 0 ? 0 : int(mask.size() - dot - 1);
             return ReportValue::toText(ReportValue::money(ReportValue::toMoney(a.at(1))),
                                        QStringLiteral("n%1").arg(qBound(0, decimals, 4)));
         }},
        {"FormatDateTime", 2, 2, "function FormatDateTime(Formato: String; Data: TDateTime): String",
         "Formata a data e a hora pelo formato (dd/mm/yyyy hh:nn).",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             // Delphi's letters: m month (n minute after an hour), h hour.
             QString pattern = arg(a, 0);
             // The order matters. Months must become "M" before "n" becomes "m", or the minutes
             // would be turned into months too: "dd/mm/yyyy hh:nn" ends as "dd/MM/yyyy HH:mm".
             pattern.replace(u'm', u'M').replace(u'n', u'm').replace(u'h', u'H');
             // A plain date has no time of day, so it is taken at the start of that day and any
             // hour in the pattern has something to show.
             const QDateTime dt =
                 a.at(1).typeId() == QMetaType::QDate ? a.at(1).toDate().startOfDay() : a.at(1).toDateTime();
             return QLocale().toString(dt, pattern);
         }},
        {"DateToStr", 1, 1, "function DateToStr(Data: TDateTime): String", "Retorna a data como dd/mm/aaaa.",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             return ReportValue::toText(a.at(0), QStringLiteral("date:dd/MM/yyyy"));
         }},
        {"TimeToStr", 1, 1, "function TimeToStr(Hora: TDateTime): String", "Retorna a hora como hh:mm:ss.",
         [](const QVariantList &a, IReportContext &) -> QVariant {
             return ReportValue::toText(a.at(0), QStringLiteral("time"));
         }},
    };
    return defs;
}

// Compares without regard to case and returns the first match, so a second entry differing only in
// case would never be reached. Null means the name is unknown.
const TFunctionDef *find(const QString &name)
{
    for (const TFunctionDef &f : functions())
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

// Uses the same search as call, so a name accepted here is not refused there as unknown.
bool TReportFunctions::exists(const QString &name)
{
    return find(name) != nullptr;
}

QVariant TReportFunctions::call(const QString &name, const QVariantList &args, IReportContext &context)
{
    // The lookup and the count check come before the body, which trusts both. The count error
    // quotes the table's spelling of the name, the unknown-name error the caller's.
    const TFunctionDef *f = find(name);
    if (!f)
        throw EReportError(QStringLiteral("Função desconhecida: %1.").arg(name));
    if (args.size() < f->minArgs || args.size() > f->maxArgs)
        throw EReportError(QStringLiteral("Número de argumentos inválido em %1.").arg(QLatin1String(f->name)));
    return f->body(args, context);
}

QList<TReportFunctionInfo> TReportFunctions::catalog()
{
    // Derives the sample call from the declaration text, so a new table entry needs no separate
    // example.
    QList<TReportFunctionInfo> out;
    for (const TFunctionDef &f : functions()) {
        TReportFunctionInfo info{
            QString::fromLatin1(f.name), QString::fromUtf8(f.declaration), QString::fromUtf8(f.description), {}};
        // The call with a neutral value of each parameter's type, so the inserted memo prints
        // at once: "function Copy(Texto: String; Inicio, Quantidade: Integer)" gives
        // "Copy('', 0, 0)".
        const QString decl = info.declaration;
        // With no brackets, as in "function StartNewColumn: Integer", no arguments are collected
        // and the call is the bare name.
        const qsizetype open = decl.indexOf(u'('), close = decl.indexOf(u')');
        QStringList args;
        if (open >= 0 && close > open) {
            // A group may declare several names of one type, and each needs its own value.
            // "Condicao: Boolean; Verdadeiro, Falso: Variant" gives True once and '' twice, so
            // "IIF(True, '', '')".
            for (const QString &group : decl.mid(open + 1, close - open - 1).split(u';')) {
                const QString type = group.section(u':', 1).trimmed().toLower();
                // Types not named here, such as Integer, Currency and Extended, fall through to
                // "0". A new parameter type that cannot take a number needs its own case.
                const QString value = type == QLatin1String("string") || type == QLatin1String("variant")
                                          ? QStringLiteral("''")
                                      : type == QLatin1String("boolean")   ? QStringLiteral("True")
                                      : type == QLatin1String("tdatetime") ? QStringLiteral("Date")
                                                                           : QStringLiteral("0");
                const qsizetype names = group.section(u':', 0, 0).split(u',').size();
                for (qsizetype i = 0; i < names; ++i)
                    args << value;
            }
        }
        info.call = args.isEmpty() ? info.name : info.name + u'(' + args.join(QStringLiteral(", ")) + u')';
        out << info;
    }
    return out;
}

QStringList TReportFunctions::declarations()
{
    QStringList out;
    for (const TFunctionDef &f : functions())
        out << QString::fromUtf8(f.declaration);
    return out;
}

QString TReportFunctions::ValorPorExtenso(const TCurrency &valor)
{
    // Rounding comes first so that an amount that rounds to nothing is treated as zero and returns
    // "", rather than a pair of empty brackets.
    const TCurrency cents = valor.roundedToCents();
    if (cents.isZero())
        return {};
    const bool negative = cents.raw() < 0;
    // The sign is set aside so the divisions work on a positive number. raw() counts
    // ten-thousandths: 1.50 is 15000, which gives 150 centavos, then 1 real and 50 centavos.
    const quint64 totalCentavos = static_cast<quint64>(negative ? -cents.raw() : cents.raw()) / 100;
    const quint64 reais = totalCentavos / 100;
    const int centavos = static_cast<int>(totalCentavos % 100);
    QString out;
    // Either part may be missing: 0.50 reads "(cinquenta centavos)" and 2.00 reads "(dois reais)".
    // The " e " is added when both are there.
    if (reais > 0) {
        bool de = false;
        out = inteiroPorExtenso(reais, de);
        out += reais == 1 ? QStringLiteral(" real") : de ? QStringLiteral(" de reais") : QStringLiteral(" reais");
    }
    if (centavos > 0) {
        if (!out.isEmpty())
            out += QStringLiteral(" e ");
        out += centena(centavos) + (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    if (negative)
        out = QStringLiteral("menos ") + out;
    return u'(' + out.toLower() + u')';
}

QString TReportFunctions::PreencherComZeros(const QString &texto, int qtdeZeros)
{
    // The zeros go on the left, whatever the text holds: "abc" to 5 gives "00abc". A zero or
    // negative length returns the text as it came.
    return texto.size() >= qtdeZeros ? texto : texto.rightJustified(qtdeZeros, u'0');
}

QString TReportFunctions::FormatarCEP(const QString &cep)
{
    return TStringUtils::FormatarCEP(cep);
}

QString TReportFunctions::FormatarCPF(const QString &cpf)
{
    return TStringUtils::FormatarCPF(cpf);
}

QString TReportFunctions::FormatarCNPJ(const QString &cnpj)
{
    return TStringUtils::FormatarCNPJ(cnpj);
}

QString TReportFunctions::FormatarCPFCNPJ(const QString &cpfCnpj)
{
    return TStringUtils::FormatarCPFCNPJ(cpfCnpj);
}

QString TReportFunctions::FormatarTimeCode(qint64 frames, int framesPorSegundo, bool dropFrame)
{
    // A rate of zero or less counts as one frame per second, which keeps the divisions below from
    // dividing by zero. Being 64-bit, it also keeps the products in 64 bits.
    const qint64 fps = qMax(1, framesPorSegundo);
    const qint64 porMinuto = fps * 60;
    qint64 f = frames;
    if (dropFrame)
        f = f + 2 * (f / porMinuto) - 2 * (f / (10 * porMinuto));
    // The sign is printed once in front and the parts come from the absolute value. Hours are not
    // wrapped at 24. At 25 frames per second, 1530 frames give 1 minute, 1 second and 5 frames:
    // "00:01:01.05".
    const qint64 a = f < 0 ? -f : f;
    QString out = QString::asprintf("%s%02lld:%02lld:%02lld", f < 0 ? "-" : "", a / (fps * 3600),
                                    (a % (fps * 3600)) / porMinuto, (a % porMinuto) / fps);
    if (fps > 1) {
        // Wide enough for the highest frame number, fps - 1: 10 frames per second need one digit
        // (0 to 9), 25 or 30 need two, 101 need three. At one frame per second the part is left
        // out, as it could only be 0.
        const int digits = static_cast<int>(std::trunc(std::log10(double(fps - 1)))) + 1;
        out += QStringLiteral(".%1").arg(a % fps, digits, 10, QChar(u'0'));
    }
    return out;
}
