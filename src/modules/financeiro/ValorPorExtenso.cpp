/*
 * Turns a currency amount into Portuguese words. ExtensoDeValor rounds to cents, splits the amount
 * into reais and centavos and passes each part to Inteiro, which cuts it into groups of three
 * digits, words each group through Trinca and adds the scale name. ValorPorExtenso adds the
 * parentheses. The functions share nothing but constant word tables.
 */
#include "ValorPorExtenso.h"

#include <QStringList>

#include <cstdint>

namespace {

// Indexed by the number itself, 0 to 19. The blank at 0 keeps the positions aligned and is not
// reached by Trinca.
const char *const Unidades[] = {"",         "um",     "dois",      "três",      "quatro",  "cinco",   "seis",
                                "sete",     "oito",   "nove",      "dez",       "onze",    "doze",    "treze",
                                "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Indexed by the tens digit; 0 and 1 are blank because remainders below twenty come from Unidades.
const char *const Dezenas[] = {"",          "",         "vinte",   "trinta",  "quarenta",
                               "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char *const Centenas[] = {"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1..999 in words ("cem" alone, "cento e ..." otherwise).
QString Trinca(int n)
{
    if (n == 100)
        return QStringLiteral("cem");
    // Hundreds, tens and units are joined by " e ": 345 gives "trezentos e quarenta e cinco", 212
    // gives "duzentos e doze".
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf8(Centenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        partes << QString::fromUtf8(Dezenas[resto / 10]);
        if (resto % 10)
            partes << QString::fromUtf8(Unidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf8(Unidades[resto]);
    }
    return partes.join(QStringLiteral(" e "));
}

struct TEscala
{
    const char *singular;
    const char *plural;
};

// Index 0 is the units' group; the thousands have no singular "um mil".
const TEscala Escalas[] = {{"", ""},
                           {"mil", "mil"},
                           {"milhão", "milhões"},
                           {"bilhão", "bilhões"},
                           {"trilhão", "trilhões"},
                           {"quatrilhão", "quatrilhões"},
                           {"quintilhão", "quintilhões"}};

// A whole number in words, with whether it ends on a round million or above (which takes "de"
// before the currency: "um milhão de reais").
QString Inteiro(std::uint64_t n, bool *terminaEmMilhao)
{
    *terminaEmMilhao = false;
    if (n == 0)
        return QString();
    // Least significant group first: 1250 becomes {250, 1}. Seven groups are enough, since the
    // largest 64-bit value has twenty digits.
    int grupos[7] = {};
    int quantos = 0;
    while (n > 0) {
        grupos[quantos++] = static_cast<int>(n % 1000);
        n /= 1000;
    }
    int menorNaoZero = 0;
    // Ends within the array because n was not zero, so at least one group isn't either.
    while (grupos[menorNaoZero] == 0)
        ++menorNaoZero;
    *terminaEmMilhao = menorNaoZero >= 2;

    QString texto;
    for (int i = quantos - 1; i >= 0; --i) {
        const int g = grupos[i];
        if (g == 0)
            continue;
        QString parte;
        if (i == 1 && g == 1)
            parte = QStringLiteral("mil");
        else if (i == 0)
            parte = Trinca(g);
        else
            parte = Trinca(g) + QLatin1Char(' ') + QString::fromUtf8(g == 1 ? Escalas[i].singular : Escalas[i].plural);
        // For 1250 the last group, 250, is neither below a hundred nor a round hundred, so a blank
        // gives "mil duzentos e cinquenta". For 1500 the group 500 is round: "mil e quinhentos".
        if (!texto.isEmpty()) {
            // "e" joins the last group when it is below a hundred or a round hundred
            // ("mil e cem", "mil e cinco"); otherwise the groups follow with a blank
            // ("mil duzentos e cinquenta").
            const bool ultimo = i == menorNaoZero;
            const bool redondo = g < 100 || g % 100 == 0;
            texto += (ultimo && redondo) ? QStringLiteral(" e ") : QStringLiteral(" ");
        }
        texto += parte;
    }
    return texto;
}

} // namespace

QString ExtensoDeValor(TCurrency valor)
{
    std::int64_t centavosTotais = valor.roundedToCents().raw() / (TCurrency::Scale / 100);
    if (centavosTotais == 0)
        return QString();
    const bool negativo = centavosTotais < 0;
    // Adding 1 before the negation keeps the lowest 64-bit value from overflowing: -250 becomes
    // 249, then 250.
    const std::uint64_t absoluto =
        negativo ? static_cast<std::uint64_t>(-(centavosTotais + 1)) + 1 : static_cast<std::uint64_t>(centavosTotais);
    const std::uint64_t reais = absoluto / 100;
    const int centavos = static_cast<int>(absoluto % 100);

    QString texto;
    if (reais > 0) {
        bool deMilhao = false;
        texto = Inteiro(reais, &deMilhao);
        // 2000000 reads "dois milhões de reais", but 1500000 ends on the thousands and reads "um
        // milhão e quinhentos mil reais".
        if (deMilhao)
            texto += QStringLiteral(" de");
        texto += reais == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    if (centavos > 0) {
        bool ignorado = false;
        // Below one real there is nothing to join: 0.05 reads just "cinco centavos".
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += Inteiro(static_cast<std::uint64_t>(centavos), &ignorado);
        texto += centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos");
    }
    return negativo ? QStringLiteral("menos ") + texto : texto;
}

QString ValorPorExtenso(TCurrency valor)
{
    const QString texto = ExtensoDeValor(valor);
    return texto.isEmpty() ? QString() : QLatin1Char('(') + texto + QLatin1Char(')');
}
