/*
 * Two parallel sets of routines build the fixed-width fields of bank records: free functions that
 * return a text per field, and TLinhaCNAB, whose chained operations write the same fields straight
 * into one fixed buffer. A writer appends fields in layout order and takes the result from Linha,
 * which also reveals whether the buffer was exceeded. The finished lines go to GravarArquivoCNAB,
 * which has ConteudoArquivoCNAB turn them into bytes and then replaces the target file. A change
 * to a field rule has to be made in both sets, or the same field would come out differently by
 * each route.
 */
#include "CNABComum.h"

#include "base/Win1252Codec.h"

#include <QSaveFile>

// The digits are weighted from the right, so "123" with base 9 sums 3x2 + 2x3 + 1x4 = 16, and 160
// mod 11 = 6 gives "6". An empty text sums to zero and gives "0".
QString DigitoModulo11(const QString &numero, int base, QChar valorSe10)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = numero.size() - 1; i >= 0; --i) {
        const QChar c = numero.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(numero));
        soma += (c.unicode() - '0') * peso;
        peso = peso >= base ? 2 : peso + 1;
    }
    const int resto = (soma * 10) % 11;
    if (resto == 10)
        return QString(valorSe10);
    return QString(QChar(u'0' + resto));
}

QString FormatarTexto(const QString &texto, int tamanho)
{
    return texto.left(tamanho).leftJustified(tamanho, QLatin1Char(' '));
}

QString FormatarValor(TCurrency valor, int tamanho)
{
    // Money is held in ten-thousandths, so the division by 100 leaves cents: 12.3456 is raw 123456
    // and becomes 1234. The sign is tested on the cents, so -0.005 comes out as plain zeros
    // without a minus.
    const qint64 centavos = valor.raw() / (TCurrency::Scale / 100);
    const QString digitos =
        QString::number(centavos < 0 ? -centavos : centavos).rightJustified(tamanho, QLatin1Char('0'));
    return centavos < 0 ? QLatin1Char('-') + digitos : digitos;
}

QString CompletarComZeros(const QString &texto, int tamanho)
{
    return texto.trimmed().rightJustified(tamanho, QLatin1Char('0'));
}

QString NumeroComZeros(qint64 numero, int tamanho)
{
    const QString digitos = QString::number(numero < 0 ? -numero : numero).rightJustified(tamanho, QLatin1Char('0'));
    return numero < 0 ? QLatin1Char('-') + digitos : digitos;
}

QString SomenteDigitos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

namespace {

// TirarAcentos for one character: every letter of its table lies in U+00C0..U+00FF.
struct TTabelaAcentos
{
    // Each slot first holds its own character, then the accented letters are overwritten, so a
    // character such as "×" passes through unchanged. The two texts in the constructor pair up by
    // position and must stay equally long and in the same order.
    char16_t sem[64];
    TTabelaAcentos()
    {
        const QString com = QStringLiteral("áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙäëïöüÄËÏÖÜãõÃÕâêîôûÂÊÎÔÛçÇñÑ");
        const QString base = QStringLiteral("aeiouAEIOUaeiouAEIOUaeiouAEIOUaoAOaeiouAEIOUcCnN");
        for (int i = 0; i < 64; ++i)
            sem[i] = char16_t(0xC0 + i);
        for (qsizetype i = 0; i < com.size(); ++i)
            sem[com.at(i).unicode() - 0xC0] = base.at(i).unicode();
    }
};

inline char16_t semAcento(char16_t c)
{
    static const TTabelaAcentos tabela;
    return c >= 0xC0 && c <= 0xFF ? tabela.sem[c - 0xC0] : c;
}

inline char16_t maiuscula(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

} // namespace

TLinhaCNAB &TLinhaCNAB::Literal(QLatin1StringView texto)
{
    if (Cabe(texto.size())) {
        for (const char c : texto)
            m_buf[m_n++] = char16_t(static_cast<unsigned char>(c));
    }
    return *this;
}

TLinhaCNAB &TLinhaCNAB::Literal(QStringView texto)
{
    if (Cabe(texto.size())) {
        std::copy(texto.utf16(), texto.utf16() + texto.size(), m_buf + m_n);
        m_n += texto.size();
    }
    return *this;
}

// Cuts or pads to exactly tamanho, converting each character on the way.
TLinhaCNAB &TLinhaCNAB::Texto(QStringView texto, int tamanho, TRegra regra)
{
    if (!Cabe(tamanho))
        return *this;
    const qsizetype k = std::min<qsizetype>(texto.size(), tamanho);
    const char16_t *origem = texto.utf16();
    char16_t *p = m_buf + m_n;
    for (qsizetype i = 0; i < k; ++i) {
        char16_t c = origem[i];
        // The order of the two conversions shows on accented lower-case letters: "ç" becomes "C"
        // when the accent goes first, but "c" when the ASCII-only upper case runs first and finds
        // nothing to change.
        switch (regra) {
        case SemAcentos: c = semAcento(c); break;
        case SemAcentosMaiusculas: c = maiuscula(semAcento(c)); break;
        case MaiusculasSemAcentos: c = semAcento(maiuscula(c)); break;
        case Nenhuma: break;
        }
        p[i] = c;
    }
    std::fill(p + k, p + tamanho, u' ');
    m_n += tamanho;
    return *this;
}

TLinhaCNAB &TLinhaCNAB::CompletarComZeros(QStringView texto, int tamanho)
{
    const QStringView t = texto.trimmed();
    if (t.size() < tamanho)
        Zeros(int(tamanho - t.size()));
    return Literal(t);
}

TLinhaCNAB &TLinhaCNAB::Numero(qint64 numero, int tamanho)
{
    char16_t digitos[24];
    int n = 0;
    const bool negativo = numero < 0;
    // Negating in unsigned arithmetic keeps the smallest qint64 defined, where negating the signed
    // value would overflow.
    quint64 v = negativo ? quint64(0) - quint64(numero) : quint64(numero);
    do {
        digitos[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    const int zeros = std::max(0, tamanho - n);
    // The room is checked for sign, zeros and digits together, because the writes below go to the
    // buffer unchecked. The digits were produced from the last to the first and are copied back in
    // reverse.
    if (!Cabe((negativo ? 1 : 0) + zeros + n))
        return *this;
    if (negativo)
        m_buf[m_n++] = u'-';
    Zeros(zeros);
    while (n)
        m_buf[m_n++] = digitos[--n];
    return *this;
}

TLinhaCNAB &TLinhaCNAB::Valor(TCurrency valor, int tamanho)
{
    return Numero(valor.raw() / (TCurrency::Scale / 100), tamanho);
}

TLinhaCNAB &TLinhaCNAB::DataDDMMAA(const QDate &data)
{
    int a = 0, m = 0, d = 0;
    data.getDate(&a, &m, &d);
    // An invalid date adds no characters, as the text version gives an empty string, so the record
    // ends up six characters short.
    if (!data.isValid())
        return *this;
    return Numero(d, 2).Numero(m, 2).Numero(a % 100, 2);
}

TLinhaCNAB &TLinhaCNAB::DataDDMMAAAA(const QDate &data)
{
    int a = 0, m = 0, d = 0;
    data.getDate(&a, &m, &d);
    if (!data.isValid())
        return *this;
    return Numero(d, 2).Numero(m, 2).Numero(a, 4);
}

QString TLinhaCNAB::Linha() const
{
    // Operations that do not fit are skipped and just set the flag; 513 blanks stand in for the
    // partial line so that its length gives it away.
    if (m_excedeu)
        return QString(Capacidade + 1, QLatin1Char(' '));
    return QString(reinterpret_cast<const QChar *>(m_buf), m_n);
}

QString TirarAcentos(const QString &texto)
{
    static const QString com = QStringLiteral("áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙäëïöüÄËÏÖÜãõÃÕâêîôûÂÊÎÔÛçÇñÑ");
    static const QString sem = QStringLiteral("aeiouAEIOUaeiouAEIOUaeiouAEIOUaoAOaeiouAEIOUcCnN");
    QString r = texto;
    for (QChar &c : r) {
        if (c.unicode() < 0x80)
            continue;
        const qsizetype i = com.indexOf(c);
        if (i >= 0)
            c = sem.at(i);
    }
    return r;
}

QString MaiusculasAscii(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

namespace {
__extension__ typedef __int128 TInt128;
} // namespace

// The 128-bit product cannot overflow where 64 bits could: 1000.00 at 2.5 is 10000000 x 25000, and
// over 1000000 gives raw 250000, that is 25.0000.
TCurrency ValorDaTaxa(TCurrency valor, TCurrency taxa)
{
    // raw x raw is in units of 10^-8; the result in 10^-4 is that over 10^4 x 100.
    const TInt128 produto = static_cast<TInt128>(valor.raw()) * taxa.raw();
    const TInt128 divisor = static_cast<TInt128>(TCurrency::Scale) * 100;
    TInt128 q = produto / divisor;
    const TInt128 r = produto % divisor;
    const TInt128 dobro = (r < 0 ? -r : r) * 2;
    // Comparing twice the remainder with the divisor finds the exact half. At 1 percent, 0.0050
    // yields half a unit and stays at 0, while 0.0150 yields one and a half and goes to 2. The
    // step takes the product's sign because q may already be zero.
    if (dobro > divisor || (dobro == divisor && (q % 2) != 0))
        q += produto < 0 ? -1 : 1;
    return TCurrency::fromRaw(static_cast<std::int64_t>(q));
}

QString DataDDMMAA(const QDate &data)
{
    return data.toString(QStringLiteral("ddMMyy"));
}

QString DataDDMMAAAA(const QDate &data)
{
    return data.toString(QStringLiteral("ddMMyyyy"));
}

QString DataAAAAMMDD(const QDate &data)
{
    return data.toString(QStringLiteral("yyyyMMdd"));
}

QByteArray ConteudoArquivoCNAB(const QStringList &linhas)
{
    qsizetype total = 0;
    for (const QString &l : linhas)
        total += l.size() + 2;
    QByteArray bytes;
    bytes.reserve(total);
    for (const QString &l : linhas) {
        // ASCII is the same bytes in Windows-1252 (the usual line: Qt's own vector conversion);
        // other characters go through the code page's table.
        bytes += QtPrivate::isAscii(l) ? l.toLatin1() : TWin1252Codec::encode(l);
        bytes += "\r\n";
    }
    return bytes;
}

void GravarArquivoCNAB(const QString &arquivo, const QStringList &linhas)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EErroAbrirArquivo(
            QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = ConteudoArquivoCNAB(linhas);
    // commit is reached after a complete write and is what puts the new content under the final
    // name; leaving by the exception before it discards the temporary file.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw EErroAbrirArquivo(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
}
