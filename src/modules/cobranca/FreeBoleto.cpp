/*
 * Turns a bill's data into what a boleto shows: bar code, typed line, formatted bank fields and
 * finished instructions. Preparar drives it: it looks up the bank's rule object by class name in a
 * registry filled on first look-up, then lets that object check the bill, set defaults and supply
 * the free field. The bar code is built next, and the typed line is cut from it and from the same
 * free field, so that order is fixed. Bad input ends in an exception, EFreeBoleto for bill data
 * and EConvertError for text that is not a number.
 */
#include "FreeBoleto.h"

#include <mutex>

namespace {

// Function-local so the map exists at its first use, even when a registration runs during static
// initialisation. It has no lock of its own.
QMap<QString, TFreeBancoRegistro::Fabrica> &registroBancos()
{
    static QMap<QString, TFreeBancoRegistro::Fabrica> registro;
    return registro;
}

// The bank rules the program knows, registered once before the first look-up.
void garantirBancosRegistrados()
{
    // If the registration throws, the flag stays unset and the next look-up tries again. The
    // registration must not itself call Criar or Classes, as that would re-enter the same
    // call_once.
    static std::once_flag feito;
    std::call_once(feito, [] { RegistrarBancosBoleto(); });
}

// Stands in for a value that is absent or zero. ProcessarInstrucoes drops each line that holds it,
// so an instruction typed with this text disappears too.
const QString kRemover = QStringLiteral("{REMOVER}");

// The rate as the general number format with the local decimal separator: 2 -> "2", 0.1 -> "0,1".
QString formatarTaxa(TCurrency taxa)
{
    return QString::asprintf("%g", taxa.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
}

// 128 bits: an amount times a rate, both with four decimals, can pass 64 bits.
__extension__ using TInt128 = __int128;

// taxa percent of valor, exact, rounded half away from zero to cents.
TCurrency percentualEmCentavos(TCurrency valor, TCurrency taxa)
{
    const TInt128 produto = static_cast<TInt128>(valor.raw()) * taxa.raw(); // 8 decimals, times 100
    // Example: 100.00 at 2 is 1000000 * 20000 = 2 * 10^10, and dividing by 10^8 gives 200 cents.
    const TInt128 divisor = static_cast<TInt128>(100) * TCurrency::Scale * 100; // to cents
    const TInt128 abs = produto < 0 ? -produto : produto;
    // Half the divisor is added to the absolute value, as integer division truncates: 0.25 at 2
    // percent is half a cent and becomes 1 cent. The sign returns afterwards.
    TInt128 centavos = (abs + divisor / 2) / divisor;
    if (produto < 0)
        centavos = -centavos;
    return TCurrency::fromRaw(static_cast<std::int64_t>(centavos) * 100);
}

} // namespace

void TFreeBancoRegistro::Registrar(const QString &nomeClasse, Fabrica fabrica)
{
    // Keys are kept in upper case, which makes look-up case-insensitive. A second registration
    // under the same name replaces the first.
    registroBancos().insert(nomeClasse.toUpper(), std::move(fabrica));
}

// Returns null for an unknown class, and Preparar turns that into its own error. The caller owns
// the object.
std::unique_ptr<TFreeClasseBanco> TFreeBancoRegistro::Criar(const QString &nomeClasse)
{
    garantirBancosRegistrados();
    const auto it = registroBancos().constFind(nomeClasse.toUpper());
    if (it == registroBancos().constEnd())
        return nullptr;
    return (*it)();
}

// Names come back in upper case and sorted, as the map stores them.
QStringList TFreeBancoRegistro::Classes()
{
    garantirBancosRegistrados();
    QStringList nomes;
    for (auto it = registroBancos().cbegin(); it != registroBancos().cend(); ++it)
        nomes << it.key();
    return nomes;
}

void TFreeClasseBanco::ChecarDadosIniciais(TFreeBoleto &boleto)
{
    if (boleto.NossoNumero.isEmpty())
        throw EFreeBoleto(QStringLiteral("Nosso Número não informado!"));
    if (!boleto.Vencimento.isValid())
        throw EFreeBoleto(QStringLiteral("Data de vencimento não informada!"));
    if (boleto.Instrucoes.size() >= 8)
        throw EFreeBoleto(QStringLiteral("Instruções não pode ter mais de %1 linhas").arg(7));
}

TFreeBoleto::TFreeBoleto() : LocalPagamento(QStringLiteral("Pagável em qualquer banco até o vencimento")) {}

// Accepts only ASCII 0 to 9, so digits of other scripts throw instead of giving a wrong sum.
int TFreeBoleto::Digito(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
    return c.unicode() - '0';
}

// Surrounding spaces are ignored; empty text and values beyond 64 bits throw.
qint64 TFreeBoleto::Numero(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

// Pads but never cuts: text already longer than largura comes back whole, so callers needing an
// exact width must check it.
QString TFreeBoleto::CompletarAEsquerda(const QString &texto, int largura, QChar caractere)
{
    const QString t = texto.trimmed();
    if (t.size() >= largura)
        return t;
    return QString(largura - t.size(), caractere) + t;
}

// Weights alternate 2, 1 from the right, and a two-digit product counts as the sum of its digits,
// which equals the product less 9. Example "18": 8 * 2 = 16 gives 7, plus 1 is 8, so the digit is
// 2.
QString TFreeBoleto::Modulo10(const QString &digitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const int produto = Digito(digitos.at(i)) * peso;
        soma += produto > 9 ? produto - 9 : produto;
        peso = peso == 2 ? 1 : 2;
    }
    const int r = soma % 10;
    return QString::number(r == 0 ? 0 : 10 - r);
}

// Weights run from 2 up to pesoMaximo from the right, then restart. A remainder of 1 returns "10",
// two characters; resto, when given, receives the raw remainder for callers that treat such cases
// apart.
QString TFreeBoleto::Modulo11(const QString &digitos, int pesoMaximo, int *resto)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += Digito(digitos.at(i)) * peso;
        peso = peso >= pesoMaximo ? 2 : peso + 1;
    }
    const int r = soma % 11;
    if (resto)
        *resto = r;
    return r == 0 ? QStringLiteral("0") : QString::number(11 - r);
}

// Expects the whole code with a placeholder at index 4; that position is skipped without using up
// a weight. Results of 10 and 11 become 1, so the digit is never 0.
QString TFreeBoleto::DigitoCodigoBarras(const QString &codigoBarras)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = codigoBarras.size() - 1; i >= 0; --i) {
        if (i == 4)
            continue; // the place of the digit itself
        soma += Digito(codigoBarras.at(i)) * peso;
        peso = peso >= 9 ? 2 : peso + 1;
    }
    const int d = 11 - soma % 11;
    return (d == 0 || d == 1 || d > 9) ? QStringLiteral("1") : QString::number(d);
}

QString TFreeBoleto::FatorVencimento(const QDate &data)
{
    static const QDate base(1997, 10, 7);
    if (!data.isValid() || data < base)
        throw EFreeBoleto(QStringLiteral("O vencimento do boleto deve ser superior à 07 de Outubro de1997"));
    qint64 n = base.daysTo(data);
    if (n > 9999)
        n -= 9000; // 22 February 2025 starts again at 1000
    // The one rollover ends on 14 October 2049, where the factor would take five digits and
    // the bar code 45: refused rather than printed wrong.
    if (n > 9999)
        throw EFreeBoleto(QStringLiteral("O vencimento do boleto deve ser anterior a 14 de Outubro de 2049"));
    // Dates soon after the base need the zeros: 8 October 1997 gives "0001".
    return CompletarAEsquerda(QString::number(n), 4);
}

void TFreeBoleto::Preparar()
{
    const QString codigo = CompletarAEsquerda(m_beneficiario.CodigoBanco, 3);
    std::unique_ptr<TFreeClasseBanco> banco = TFreeBancoRegistro::Criar(QStringLiteral("TFreeBanco") + codigo);
    if (!banco) {
        if (m_beneficiario.CodigoBanco.isEmpty())
            throw EFreeBoleto(QStringLiteral("Conta bancária não possui banco definido!"));
        throw EFreeBoleto(
            QStringLiteral("Impressão de boleto não é suportada para o banco %1!").arg(m_beneficiario.CodigoBanco));
    }
    // Declared after banco, so it is destroyed first: m_banco is cleared before the object it
    // points to is freed, also when a step below throws.
    struct Liberar
    {
        TFreeClasseBanco *&ref;
        ~Liberar() { ref = nullptr; }
    } liberar{m_banco};
    m_banco = banco.get();

    m_banco->ChecarDadosIniciais(*this);
    m_banco->InicializaDadosPadroes(*this);
    GerarCodigoBarras();
    GerarLinhaDigitavel();
    ProcessarInstrucoes();
    m_dados.AgenciaCodigoBeneficiario = m_banco->GetAgenciaCodigoBeneficiario(*this);
    m_dados.NossoNumero = m_banco->GetNossoNumero(*this);
    m_dados.NomeDoBanco = m_banco->GetNomeBanco();
    m_dados.CodigoBancoComDigito = m_banco->GetCodigoBancoComDigito();
}

void TFreeBoleto::GerarCodigoBarras()
{
    m_campoLivre = m_banco->GetCampoLivre(*this);
    const auto soDigitos = [](const QString &t) {
        for (QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return !t.isEmpty();
    };
    // A free field of other than 25 digits (a layout the bank rules do not know) and a bank code
    // of other than 3 digits would give a bar code no bank reads: refused.
    if (m_campoLivre.size() != 25 || !soDigitos(m_campoLivre))
        throw EFreeBoleto(QStringLiteral("O campo livre do boleto do banco %1 ficou inválido (\"%2\"): "
                                         "verifique carteira, convênio, agência, conta e nosso número.")
                              .arg(m_beneficiario.CodigoBanco, m_campoLivre));
    if (m_beneficiario.CodigoBanco.size() != 3 || !soDigitos(m_beneficiario.CodigoBanco))
        throw EFreeBoleto(
            QStringLiteral("O código do banco deve ter 3 dígitos (\"%1\").").arg(m_beneficiario.CodigoBanco));
    // The limit is what ten digits hold, 99,999,999.99. An amount of 1234.56 is written as
    // 0000123456.
    const qint64 centavos = Valor.raw() / 100; // truncated toward zero
    if (centavos < 0 || centavos > 9'999'999'999LL)
        throw EFreeBoleto(QStringLiteral("Valor do boleto inválido: %1.").arg(Valor.toString()));
    QString codigo = m_beneficiario.CodigoBanco + Moeda + QLatin1Char('0') + FatorVencimento(Vencimento)
                     + CompletarAEsquerda(QString::number(centavos), 10) + m_campoLivre;
    // The '0' placed at index 4 above only keeps the later positions in place until the real digit
    // is known.
    codigo[4] = DigitoCodigoBarras(codigo).at(0);
    m_dados.CodigoBarras = codigo;
}

// The first three fields carry their own modulo 10 digit, computed before the dot goes in because
// Digito rejects it. The last two are the bar code's check digit and its 14 digits of due factor
// and amount.
void TFreeBoleto::GerarLinhaDigitavel()
{
    const QString &cb = m_dados.CodigoBarras;
    const auto campo = [](QString t) {
        t += Modulo10(t);
        t.insert(5, QLatin1Char('.'));
        return t;
    };
    const QString c1 = campo(m_beneficiario.CodigoBanco + Moeda + m_campoLivre.mid(0, 5));
    const QString c2 = campo(m_campoLivre.mid(5, 10));
    const QString c3 = campo(m_campoLivre.mid(15, 10));
    m_dados.LinhaDigitavel = QStringList{c1, c2, c3, cb.mid(4, 1), cb.mid(5, 14)}.join(QLatin1Char(' '));
}

// Overwrites Instrucoes with the final text, so the placeholders are gone afterwards and a later
// change of rate or amount has no effect on those lines.
void TFreeBoleto::ProcessarInstrucoes()
{
    QString texto = Instrucoes.join(QLatin1Char('\n'));
    texto.replace(QStringLiteral("{DIAS_PROTESTAR}"), DiasProtestar != 0 ? QString::number(DiasProtestar) : kRemover);
    if (ExibirTaxaMultaJurosEmReais) {
        // The test for zero comes after rounding: 0.01 percent of 10.00 is a tenth of a cent, so
        // the line is dropped although the rate is not zero.
        const TCurrency multa = percentualEmCentavos(Valor, TaxaMultaPorAtraso);
        texto.replace(QStringLiteral("{MULTA_POR_ATRASO}"), multa.isZero() ? kRemover : FormatarMoedaBoleto(multa));
        const TCurrency juros = percentualEmCentavos(Valor, TaxaJurosPorDiaAtraso);
        texto.replace(QStringLiteral("{JUROS_POR_DIA_ATRASO}"), juros.isZero() ? kRemover : FormatarMoedaBoleto(juros));
    } else {
        texto.replace(QStringLiteral("{MULTA_POR_ATRASO}"),
                      TaxaMultaPorAtraso.isZero() ? kRemover : formatarTaxa(TaxaMultaPorAtraso) + QLatin1Char('%'));
        texto.replace(QStringLiteral("{JUROS_POR_DIA_ATRASO}"),
                      TaxaJurosPorDiaAtraso.isZero() ? kRemover
                                                     : formatarTaxa(TaxaJurosPorDiaAtraso) + QLatin1Char('%'));
    }
    QStringList linhas;
    if (!texto.isEmpty())
        for (const QString &linha : texto.split(QLatin1Char('\n')))
            if (!linha.contains(kRemover) && !linha.trimmed().isEmpty())
                linhas << linha;
    Instrucoes = linhas;
}

QString FormatarMoedaBoleto(TCurrency valor)
{
    const TCurrency v = valor.roundedToCents();
    const qint64 centavos = v.raw() / 100;
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    QString inteiros = QString::number(absoluto / 100);
    // Working from the right keeps the remaining positions valid: "1234567" becomes "1234.567",
    // then "1.234.567". Stopping at 0 avoids a leading dot.
    for (qsizetype i = inteiros.size() - 3; i > 0; i -= 3)
        inteiros.insert(i, QLatin1Char('.'));
    const QString texto = QStringLiteral("R$ %1,%2").arg(inteiros).arg(absoluto % 100, 2, 10, QLatin1Char('0'));
    return centavos < 0 ? QStringLiteral("-") + texto : texto;
}
