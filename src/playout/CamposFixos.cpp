/*
 * Builds the fixed-width text fields of the playout files. Formatar walks a printf-style format
 * from left to right and takes the next argument for each conversion, while Campo makes a single
 * field of an exact width. Both pass text through LimparTexto before measuring it.
 */
#include "CamposFixos.h"

#include "base/Exceptions.h"

QString TCamposFixos::LimparTexto(const QString &texto)
{
    // Each character is replaced one for one, never removed, so the length is unchanged. Tabs, CR
    // and LF are all in the control category.
    QString limpo = texto;
    for (QChar &c : limpo) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return limpo;
}

QString TCamposFixos::Campo(const QString &texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    // The justify calls pad but do not cut, so left() has to come first. At width 3, "ABCDE"
    // becomes "ABC", and "7" right-aligned with '0' becomes "007".
    const QString limpo = LimparTexto(texto).left(largura);
    return alinharEsquerda ? limpo.leftJustified(largura, preenchimento) : limpo.rightJustified(largura, preenchimento);
}

QString TCamposFixos::Formatar(const QString &formato, const QVariantList &argumentos)
{
    QString saida;
    qsizetype proximo = 0;
    qsizetype i = 0;
    // Only builds the exception; the places that detect an error throw it.
    auto invalido = [&formato] { return EError(QStringLiteral("Formato de campo inválido: ") + formato); };
    while (i < formato.size()) {
        const QChar c = formato.at(i);
        if (c != QLatin1Char('%')) {
            saida += c;
            ++i;
            continue;
        }
        ++i;
        if (i < formato.size() && formato.at(i) == QLatin1Char('%')) {
            saida += QLatin1Char('%');
            ++i;
            continue;
        }
        bool esquerda = false;
        bool zeros = false;
        // Flags may come in any order, and a 0 here is a flag rather than part of the width:
        // "%05d" reads as zeros, then width 5.
        while (i < formato.size() && (formato.at(i) == QLatin1Char('-') || formato.at(i) == QLatin1Char('0'))) {
            (formato.at(i) == QLatin1Char('-') ? esquerda : zeros) = true;
            ++i;
        }
        int largura = 0;
        while (i < formato.size() && formato.at(i).isDigit())
            largura = largura * 10 + formato.at(i++).digitValue();
        // -1 means no precision was given. A lone "." means 0, so "%.s" writes an empty text.
        int precisao = -1;
        if (i < formato.size() && formato.at(i) == QLatin1Char('.')) {
            ++i;
            precisao = 0;
            while (i < formato.size() && formato.at(i).isDigit())
                precisao = precisao * 10 + formato.at(i++).digitValue();
        }
        // Both bounds are checked before the reads below. Arguments left over at the end are
        // ignored.
        if (i >= formato.size() || proximo >= argumentos.size())
            throw invalido();
        const QChar tipo = formato.at(i++).toLower();
        const QVariant &arg = argumentos.at(proximo++);
        QString campo;
        if (tipo == QLatin1Char('s')) {
            campo = LimparTexto(arg.toString());
            if (precisao >= 0)
                campo = campo.left(precisao);
            zeros = false;
        } else if (tipo == QLatin1Char('d')) {
            bool ok = false;
            const qlonglong n = arg.toLongLong(&ok);
            if (!ok)
                throw invalido();
            campo = QString::number(n < 0 ? -n : n);
            // The precision counts digits without the sign: "%.3d" turns -7 into "007", then
            // "-007".
            if (precisao > campo.size())
                campo = campo.rightJustified(precisao, QLatin1Char('0'));
            // Leaves room for the sign added below: "%05d" with -42 pads to 4 digits, "0042", and
            // ends as "-0042". As in printf, a "-" flag or a precision switches the zeros off.
            if (zeros && !esquerda && precisao < 0)
                campo = campo.rightJustified(largura - (n < 0 ? 1 : 0), QLatin1Char('0'));
            if (n < 0)
                campo.prepend(QLatin1Char('-'));
        } else {
            throw invalido();
        }
        // The width only pads: "%3d" with 12345 writes all five digits. A text needs a precision
        // too, as in "%-30.30s", to keep its column.
        saida += esquerda ? campo.leftJustified(largura) : campo.rightJustified(largura);
    }
    return saida;
}
