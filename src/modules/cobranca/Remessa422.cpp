// Remittance of bank 422, CNAB 400: header, one detail a title, trailer with the count and total.
// The file's number is repeated at the end of every line.

#include "Remessa.h"

// Writes 400-character lines in the order header, details, trailer, and carries two running values
// through them: the line counter, started in the header, and the sum of the titles' values, built
// up in the details. The trailer reports that sum along with the number of titles, so it has to
// come after the details. Numero fills positions 392 to 394 of every line, just before the
// counter, and so has to stay within three digits.
class TBanco422CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco422CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

    // The two instruction codes of a title (positions 157-160).
    static QString Instrucoes(const TRegistroRemessa &r)
    {
        const Titulo::TTitulo &t = r.Titulo();
        const bool j = t.TaxaJurosPorDiaAtraso > TCurrency();
        const bool m = t.TaxaMultaPorAtraso > TCurrency();
        const bool d = r.DiasProtestar > 0;
        if (t.Carteira == 1) {
            if (j && m && !d)
                return QStringLiteral("0116");
            if (j && !m && d)
                return QStringLiteral("0110");
            // Reached with or without interest, since the two tests above have taken only the
            // cases where either the fine or the protest is missing.
            if (m && d)
                return QStringLiteral("1610");
            // The bank's table has no row for the rest: no instruction, as in portfolio 2.
            return QStringLiteral("0000");
        }
        if (t.Carteira == 2)
            return QString(!t.TaxaJurosPorDiaAtraso.isZero() ? QStringLiteral("01") : QStringLiteral("00"))
                   + (!t.TaxaMultaPorAtraso.isZero() ? QStringLiteral("16") : QStringLiteral("00"));
        return QStringLiteral("0000");
    }

protected:
    static QString Texto(const QString &texto, int tamanho) { return TirarAcentos(FormatarTexto(texto, tamanho)); }

    // Cut to 14 characters and then filled to 14, so a longer or a shorter code keeps the line's
    // width.
    QString Codigo() { return CompletarComZeros(Beneficiario().Codigo.left(14), 14); }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        Adicionar400(QStringLiteral("01REMESSA01") + Texto(QStringLiteral("COBRANCA"), 8) + Brancos(7) + Codigo()
                     + Brancos(6) + Texto(Beneficiario().Nome, 30) + QStringLiteral("422")
                     + Texto(QStringLiteral("BANCO SAFRA"), 11) + Brancos(4) + DataDDMMAA(DataProcessamento)
                     + Brancos(291) + NumeroComZeros(Numero, 3) + Sequencial());
    }

    void GerarDetalhes() override
    {
        const auto &b = Beneficiario();
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            // Summed in the same loop that writes the lines, so the trailer's total covers exactly
            // the titles sent.
            ValorTotal += t.Valor;
            // Ten positions in both cases: six for the day after the due date and four for the
            // rate. A title due on 10 March 2025 starts this field with 110325.
            const QString multa = t.TaxaMultaPorAtraso.isZero()
                                      ? Zeros(10)
                                      : DataDDMMAA(t.Vencimento.addDays(1)) + FormatarValor(t.TaxaMultaPorAtraso, 4);
            // When the bank prints the slip the title's number goes out as nine zeros. The
            // postcode is added without Texto() and has to be eight characters long already.
            Adicionar400(QStringLiteral("102") + Texto(b.CNPJ(), 14) + Codigo() + Brancos(6) + Texto(t.Numero(), 25)
                         + (r->ImprimirBoletoNoBanco ? Zeros(9) : CompletarComZeros(t.Numero(), 9)) + Brancos(30)
                         + QStringLiteral("000") + Brancos(1) + NumeroComZeros(r->DiasProtestar, 2)
                         + NumeroComZeros(t.Carteira, 1) + CodigoOcorrencia(r->Ocorrencia) + Texto(t.Documento, 10)
                         + DataDDMMAA(t.Vencimento) + FormatarValor(t.Valor, 13) + QStringLiteral("422")
                         + NumeroComZeros(b.Agencia, 5) + CodigoEspecie(t.Especie) + QStringLiteral("N")
                         + DataDDMMAA(t.DataEmissao) + Instrucoes(*r)
                         + FormatarValor(ValorDaTaxa(t.Valor, t.TaxaJurosPorDiaAtraso), 13) + Zeros(6) + Zeros(26)
                         + multa + QStringLiteral("000") + t.TipoInscricaoSacado()
                         + CompletarComZeros(t.InscricaoSacado(), 14) + Texto(t.NomeSacado, 40)
                         + Texto(t.EnderecoSacado, 40) + Texto(t.BairroSacado, 10) + Brancos(2) + t.CEPSacado()
                         + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2) + Brancos(37) + QStringLiteral("422")
                         + NumeroComZeros(Numero, 3) + Sequencial());
        }
    }

    void GerarTrailer() override
    {
        ++NumeroSequencial;
        // The count is of titles, not of lines: three titles give 00000003 here, while the line
        // itself is number 5.
        Adicionar400(QStringLiteral("9") + Brancos(367) + NumeroComZeros(qint64(m_registros.size()), 8)
                     + FormatarValor(ValorTotal, 15) + NumeroComZeros(Numero, 3) + Sequencial());
    }
};

// Offers this class under code 422 in the 400-character layout; since each call builds a new
// object, neither the counter nor the total passes from one object to another.
void RegistrarRemessa422(TRemessaFactory &f)
{
    f.RegistrarRemessa(QStringLiteral("422"), tcComRegistro400,
                       [] { return std::make_unique<TBanco422CNAB400Remessa>(); });
}
