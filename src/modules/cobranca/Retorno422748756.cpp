// CNAB 400 return readers of banks 422, 748 and 756.

#include "Retorno.h"
#include "RetornoLeitores.h"

namespace {

class TRetornoBanco422 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        // The ignored codes step over 41, between 40 and 42, because it is a payment here.
        static const QList<int> confirmada{2}, rejeitada{3}, liquidacao{6, 15, 41},
            ignorar = RetornoCodigos("04, 05, 09-14, 19-21, 23, 40, 42-45, 51-54, 56-58");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        // There is no fallback for this bank: a blank field at 63 leaves the title's number blank.
        r.SetNumero(RetornoCampo(l, 63, 10));
        r.SetNumeroBanco(RetornoCampo(l, 127, 9));
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        r.DataOcorrencia = RetornoData400(l, 111);
        r.DataCredito = RetornoData400(l, 296);
        r.ValorFinal = RetornoValor(l, 254, 13);
    }
};

class TRetornoBanco748 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        static const QList<int> confirmada{2}, rejeitada{3, 24}, liquidacao{6, 15, 17},
            ignorar = RetornoCodigos("07, 09, 10, 12-14, 19, 20, 23, 27, 28, 30, 32-35, 78-84");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    // The credit date is cut into parts because RetornoData400 expects the day first: "240315" at
    // 331 is 15 March 2024. The position passed last serves the error message.
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        // The character at 14 tells the bank's two layouts of the detail apart.
        const QString layout = RetornoCampo(l, 14, 1);
        if (layout == u"C") {
            // The title's number lies inside the bank's: with "241234567" at 48, the five
            // characters from 51 are "23456".
            r.SetNumero(RetornoCampo(l, 51, 5));
            r.SetNumeroBanco(RetornoCampo(l, 48, 9));
        } else if (layout == u"A") {
            r.SetNumero(RetornoCampo(l, 117, 10));
            r.SetNumeroBanco(RetornoCampo(l, 48, 15));
            // mid counts from 0, so for a number that fills its field from 48 this takes the same
            // characters, 51 to 55, that layout C reads. It relies on NumeroBanco having been set
            // just above.
            if (r.Numero().isEmpty())
                r.SetNumero(r.NumeroBanco().mid(3, 5));
        } else {
            // Any other character, a blank included, stops the record here, before its event,
            // dates and value are read.
            throw ECNAB(QStringLiteral("Erro ao processar retorno, verifique a documentação CNAB 400 do banco."));
        }
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        r.DataOcorrencia = RetornoData400(l, 111);
        // The credit date is written year, month, day.
        r.DataCredito =
            RetornoDataPartes(RetornoCampo(l, 335, 2), RetornoCampo(l, 333, 2), RetornoCampo(l, 331, 2), 331);
        r.ValorFinal = RetornoValor(l, 254, 13);
    }
};

class TRetornoBanco756 : public TLeitorRetorno400
{
public:
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override
    {
        // As in the bank's CNAB 240 events, 5, 6 and 15 are payments; 17, a payment there, is in
        // none of these lists.
        static const QList<int> confirmada{2}, rejeitada{3}, liquidacao{5, 6, 15},
            ignorar = RetornoCodigos("04, 09-14, 19-28, 30, 96-98");
        return ClassePorListas(codigo, confirmada, rejeitada, liquidacao, ignorar);
    }
    void LerDetalhe(const QString &l, TRegistroRetorno &r) override
    {
        r.SetNumero(RetornoCampo(l, 38, 25));
        r.SetNumeroBanco(RetornoCampo(l, 63, 12));
        r.Ocorrencia = ConverterOcorrencia(CodigoOcorrencia(l));
        r.DataOcorrencia = RetornoData400(l, 111);
        // The credit date of this bank is at 176, not at 296 as for 422, and is read whatever the
        // event is.
        r.DataCredito = RetornoData400(l, 176);
        r.ValorFinal = RetornoValor(l, 254, 13);
    }
};

} // namespace

// Bank 756 is registered here for CNAB 400 only; its CNAB 240 reader is registered by
// RegistrarRetorno240.
void RegistrarRetorno422748756(TLeitorRetornoFactory &fabrica)
{
    using F = TLeitorRetornoFactory;
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("422"), [] { return std::make_unique<TRetornoBanco422>(); }, F::tcCNAB400);
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("748"), [] { return std::make_unique<TRetornoBanco748>(); }, F::tcCNAB400);
    fabrica.RegistrarLeitorRetorno(
        QStringLiteral("756"), [] { return std::make_unique<TRetornoBanco756>(); }, F::tcCNAB400);
}
