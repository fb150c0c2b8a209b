// Remittance of bank 033, CNAB 400: header, one detail a title, trailer with the file's total.
// Its texts keep their accents.

#include "Remessa.h"

// Writes the bank 033 file in three steps that share two running values: NumeroSequencial,
// restarted by the header and raised for every further line, and ValorTotal, summed by the
// details. The trailer reports both, so it can only come after the details. The beneficiary is
// identified by CodigoTransmissao, which the caller must fill in and which is repeated in the
// header and in each detail. Every line has to come to 400 characters.
class TBanco033CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco033CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    static QString Texto(const QString &texto, int tamanho) { return FormatarTexto(texto, tamanho); }

    void ValidarTitulo(const Titulo::TTitulo &titulo) override
    {
        // The carteira has a single position in the detail: 5 passes and 10 is refused.
        if (CompletarComZeros(QString::number(titulo.Carteira), 1).size() != 1)
            throw ECarteiraNaoSuportada(QStringLiteral("Carteira %1 não suportada!").arg(titulo.Carteira));
    }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        const auto &b = Beneficiario();
        // The fields before the line number add up to 394 characters, so a wider one must be paid
        // for by a filler.
        Adicionar400(QStringLiteral("01") + Texto(QStringLiteral("REMESSA"), 7) + QStringLiteral("01")
                     + Texto(QStringLiteral("COBRANÇA"), 15) + CompletarComZeros(CodigoTransmissao, 20)
                     + Texto(b.Nome, 30) + QStringLiteral("033") + Texto(QStringLiteral("SANTANDER"), 15)
                     + DataDDMMAA(DataProcessamento) + Zeros(16) + Brancos(275) + QStringLiteral("000") + Sequencial());
    }

    void GerarDetalhes() override
    {
        const auto &b = Beneficiario();
        const QString conta = QString::number(b.Conta);
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            ValorTotal += t.Valor;
            // Eight positions either way: zeros when the bank numbers the title, otherwise the
            // number filled to seven digits plus one check digit calculated from the number
            // without the filling.
            const QString nossoNumero =
                r->ImprimirBoletoNoBanco
                    ? Zeros(8)
                    : CompletarComZeros(t.Numero(), 7) + DigitoModulo11(t.Numero(), 9, QLatin1Char('0'));
            // The flag "4" or "0" and the rate after it come from the same field, so they cannot
            // disagree.
            const bool multa = !t.TaxaMultaPorAtraso.isZero();
            // The date after the fine is the day after the due date, written even without a fine:
            // due on 31 January 2026, it is 1 February. Late interest goes out as the result of
            // ValorDaTaxa for this title's value, not as the rate. Near the end, "I" is followed
            // by the last digit of the account and its check digit: account 45678 with digit 9
            // gives "I89". Without protest the days are "00".
            Adicionar400(QStringLiteral("102") + Texto(b.CNPJ(), 14) + CompletarComZeros(CodigoTransmissao, 20)
                         + Texto(t.Numero(), 25) + nossoNumero + Zeros(6) + Brancos(1)
                         + (multa ? QStringLiteral("4") : QStringLiteral("0")) + FormatarValor(t.TaxaMultaPorAtraso, 4)
                         + QStringLiteral("00") + Zeros(13) + Brancos(4) + DataDDMMAA(t.Vencimento.addDays(1))
                         + NumeroComZeros(t.Carteira, 1) + CodigoOcorrencia(r->Ocorrencia) + Texto(t.Documento, 10)
                         + DataDDMMAA(t.Vencimento) + FormatarValor(t.Valor, 13) + QStringLiteral("03300000")
                         + QStringLiteral("06N") + DataDDMMAA(t.DataEmissao)
                         + (r->DiasProtestar != 0 ? QStringLiteral("06") : QStringLiteral("07")) + QStringLiteral("00")
                         + FormatarValor(ValorDaTaxa(t.Valor, t.TaxaJurosPorDiaAtraso), 13) + Zeros(6) + Zeros(39)
                         + t.TipoInscricaoSacado() + CompletarComZeros(t.InscricaoSacado(), 14)
                         + Texto(t.NomeSacado, 40) + Texto(t.EnderecoSacado, 40) + Texto(t.BairroSacado, 12)
                         + t.CEPSacado() + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2) + Brancos(30) + Brancos(1)
                         + QStringLiteral("I") + conta.right(1) + CompletarComZeros(b.ContaDV, 1) + Brancos(6)
                         + NumeroComZeros(r->DiasProtestar, 2) + Brancos(1) + Sequencial());
        }
    }

    void GerarTrailer() override
    {
        // Counts the trailer itself before writing, so the same number serves as the file's line
        // count and as this line's number: three titles give 5 in both places.
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + NumeroComZeros(NumeroSequencial, 6) + FormatarValor(ValorTotal, 13)
                     + Zeros(374) + Sequencial());
    }
};

void RegistrarRemessa033(TRemessaFactory &f)
{
    // The code must be the text callers ask for, leading zero included.
    f.RegistrarRemessa(QStringLiteral("033"), tcComRegistro400,
                       [] { return std::make_unique<TBanco033CNAB400Remessa>(); });
}
