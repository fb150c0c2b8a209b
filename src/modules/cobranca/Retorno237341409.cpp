// CNAB 400 return readers of banks 237, 341 and 409.

#include "Retorno.h"
#include "RetornoLeitores.h"

namespace {

class TRetornoBanco237 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        // A 24 is a rejection here just as 3 is, which is why the ignored range stops at 23 and
        // resumes at 27.
        static const QList<int> confirmada{2}, rejeitada{3, 24}, liquidacao{6, 15, 17},
            ignorar = RetornoCodigos("09, 10, 12-14, 16, 19-23, 27-30, 32-35");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        // Carteira 6 (at 108): the bank's number is the title's own, without its leading zeros.
        if (RetornoCampo(l, 108, 1) == u"6") {
            // Going through an integer drops the zeros: "00000000123" becomes "123" and a field of
            // zeros "0". A blank field or one with a letter raises EConvertError.
            const QString numero = QString::number(RetornoInteiro(l, 71, 11));
            r.SetNumeroBanco(numero);
            r.SetNumero(numero);
        } else {
            r.SetNumero(RetornoCampo(l, 38, 25));
            // One character longer than the field of carteira 6, and kept as text, so leading
            // zeros and a last character that is not a digit survive.
            r.SetNumeroBanco(RetornoCampo(l, 71, 12));
        }
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        r.DataOcorrencia = RetornoData400(l, 111);
        r.DataCredito = RetornoData400(l, 296);
        r.ValorFinal = RetornoValor(l, 254, 13);
    }
};

// Differs from the other readers in ValorFinal, which is worked out from three amounts of the line
// instead of being read from one.
class TRetornoBanco341 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        static const QList<int> confirmada{2}, rejeitada{3}, liquidacao{6, 8},
            ignorar = RetornoCodigos("04, 05, 09, 10, 12-21, 23, 24, 26-30, 32-48, 51-57, 59-65, 69, 71-83, 85-94");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        r.SetNumero(RetornoCampo(l, 38, 25));
        // The fallback comes from 63, not from the field at 86 that fills NumeroBanco.
        if (r.Numero().isEmpty())
            r.SetNumero(RetornoCampo(l, 63, 8));
        r.SetNumeroBanco(RetornoCampo(l, 86, 8));
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        r.DataOcorrencia = RetornoData400(l, 111);
        r.DataCredito = RetornoData400(l, 296);
        // The bank credits the paid value less its fee: the title's value is the two together,
        // or its nominal value when the fee exceeds what was paid.
        const TCurrency nominal = RetornoValor(l, 153, 13);
        const TCurrency pago = RetornoValor(l, 254, 13);
        const TCurrency tarifa = RetornoValor(l, 176, 13);
        // A payment of 98.50 with a fee of 1.50 gives 100.00. With nothing paid and a fee of 3.00,
        // a title of 100.00 gives its nominal 100.00. When paid value and fee are both blank the
        // result is zero, not the nominal value, because the fee must be strictly greater.
        r.ValorFinal = tarifa > pago ? nominal : pago + tarifa;
    }
};

class TRetornoBanco409 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        // The ignored list is empty: a code other than 2, 3 or 6 reaches ClassePorListas without
        // being in any list.
        static const QList<int> confirmada{2}, rejeitada{3}, liquidacao{6}, ignorar;
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        r.SetNumero(RetornoCampo(l, 38, 25));
        r.SetNumeroBanco(RetornoCampo(l, 63, 11));
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        r.DataOcorrencia = RetornoData400(l, 111);
        // The credit date is a copy of the event's date, so it must follow that read and is null
        // whenever that one is.
        r.DataCredito = r.DataOcorrencia;
        r.ValorFinal = RetornoValor(l, 254, 13);
    }
};

} // namespace

// The code given here is the bank a reader is registered under; the classes themselves never check
// which bank a line came from.
void RegistrarRetorno237341409(TLeitorRetornoFactory &fabrica)
{
    using F = TLeitorRetornoFactory;
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("237"), [] { return std::make_unique<TRetornoBanco237>(); }, F::tcCNAB400);
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("341"), [] { return std::make_unique<TRetornoBanco341>(); }, F::tcCNAB400);
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("409"), [] { return std::make_unique<TRetornoBanco409>(); }, F::tcCNAB400);
}
