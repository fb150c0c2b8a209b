// CNAB 400 return readers of banks 001, 033 and 104.

#include "Retorno.h"
#include "RetornoLeitores.h"

namespace {

// Positions shared by the three banks: the event's date at 111 and the value at 254.
void retornoComuns(const QString &l, TRegistroRetorno &r)
{
    // Neither read depends on the event: a date of zeros stays null and a blank value counts as
    // zero.
    r.DataOcorrencia = RetornoData400(l, 111);
    r.ValorFinal = RetornoValor(l, 254, 13);
}

class TRetornoBanco001 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        // The lists are static, so their text is parsed once, on the first conversion, and not
        // again for each line.
        static const QList<int> confirmada{2}, rejeitada{3},
            liquidacao = RetornoCodigos("05, 06, 15"),
            ignorar = RetornoCodigos("09, 10, 14, 16, 19, 21-25, 28, 31, 33, 35-37, 39, 73, 85, 96-98");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        r.SetNumeroBanco(RetornoCampo(l, 64, 17));
        r.SetNumero(RetornoCampo(l, 39, 25));
        // A title without a number of its own goes by the bank's number, so NumeroBanco has to be
        // set first.
        if (r.Numero().isEmpty())
            r.SetNumero(r.NumeroBanco());
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        // The credit date below needs both results: Ocorrencia chooses its source, and
        // DataOcorrencia, set here, is what an event other than a payment gets.
        retornoComuns(l, r);
        // A payment is credited on the day at 176; every other event on its own day.
        r.DataCredito = r.Ocorrencia == TOcorrenciaRetorno::orLiquidacao ? RetornoData400(l, 176) : r.DataOcorrencia;
    }
};

class TRetornoBanco033 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        // Here 17 counts as a payment beside 6, while 15 and 16 fall in the ignored range 12-16.
        static const QList<int> confirmada{2}, rejeitada{3}, liquidacao{6, 17},
            ignorar = RetornoCodigos("04, 05, 09, 10, 12-16, 21, 22, 24-27, 35-39, 61-63, 93, 94");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        r.SetNumero(RetornoCampo(l, 38, 25));
        r.SetNumeroBanco(RetornoCampo(l, 63, 8));
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        retornoComuns(l, r);
        r.DataCredito = RetornoData400(l, 296);
    }
};

// True for text that is blank, holds a character other than a digit, or is zero: "0000" and "12A4"
// both count as empty.
bool retornoNumeroVazio(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return true;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return true;
    // toLongLong gives 0 when the digits exceed a qint64, so a field of 25 nines counts as empty
    // too.
    return t.toLongLong() == 0;
}

class TRetornoBanco104 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        // This bank numbers its events differently: 2, 3 and 6, which the two readers above take
        // as entry, rejection and payment, are ignored here.
        static const QList<int> confirmada{1}, rejeitada{99}, liquidacao{21, 22},
            ignorar = RetornoCodigos("02-12, 20, 23, 25-38, 51-53");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        // The carteira at 107 chooses where the numbers are.
        const QString carteira = RetornoCampo(l, 107, 2);
        if (carteira == u"01" || carteira == u"02") {
            r.SetNumeroBanco(RetornoCampo(l, 59, 15));
            const QString numero = RetornoCampo(l, 32, 25);
            r.SetNumero(retornoNumeroVazio(numero) ? RetornoCampo(l, 59, 15) : numero);
        } else if (carteira == u"11" || carteira == u"12" || carteira == u"14" || carteira == u"41") {
            r.SetNumeroBanco(RetornoCampo(l, 63, 11));
            r.SetNumero(RetornoCampo(l, 38, 25));
            // The fallback is the bank's number without its first and last characters:
            // "90000012345" at 63 gives "000001234", which ends as "1234" below.
            if (r.Numero().isEmpty())
                r.SetNumero(RetornoCampo(l, 64, 9));
        } else {
            throw ECarteiraNaoSuportada(QStringLiteral("Carteira \"%1\" não suportada").arg(carteira));
        }
        bool ok = false;
        const qint64 numero = r.Numero().toLongLong(&ok);
        // toLongLong accepts a leading sign, so signs are refused apart; empty text, letters and
        // numbers beyond a qint64 fail through ok.
        if (!ok || r.Numero().startsWith(u'-') || r.Numero().startsWith(u'+'))
            throw EConvertError(QStringLiteral("\"%1\" não é um número de boleto.").arg(r.Numero()));
        // Written back without leading zeros, so "000123" and "123" name the same title.
        r.SetNumero(QString::number(numero));
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        retornoComuns(l, r);
        r.DataCredito = RetornoData400(l, 294);
    }
};

} // namespace

// The reader classes are local to this file; outside it they are reached through these lambdas,
// each of which builds a new reader when called.
void RegistrarRetorno001033104(TLeitorRetornoFactory &fabrica)
{
    using F = TLeitorRetornoFactory;
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("001"), [] { return std::make_unique<TRetornoBanco001>(); }, F::tcCNAB400);
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("033"), [] { return std::make_unique<TRetornoBanco033>(); }, F::tcCNAB400);
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("104"), [] { return std::make_unique<TRetornoBanco104>(); }, F::tcCNAB400);
}
