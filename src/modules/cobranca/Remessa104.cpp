// Remittance of bank 104, CNAB 400, in two variants chosen by the first title's portfolio:
// A for portfolios 1 and 2, B for 11 and 12.

#include "Remessa.h"

// Builds a remittance by joining fixed-width pieces in order, so the widths in every line have to
// add up to 400. GerarHeader starts the line counter at 1, GerarDetalhes raises it before each
// title and GerarTrailer raises it once more, so they have to run in that order: with three titles
// the header is 1, the details are 2 to 4 and the trailer is 5. Header and details both take their
// layout from Variante(), and ComumFinal and Protesto serve both detail layouts, so a change in
// either reaches both variants.
class TBanco104CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco104CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    enum TVariante { vA, vB };

    // The text is fitted to the field before accents go and letters are upper-cased. Bank 237 does
    // these last two steps in the other order, so the two helpers are not interchangeable.
    static QString Texto(const QString &texto, int tamanho)
    {
        return MaiusculasAscii(TirarAcentos(FormatarTexto(texto, tamanho)));
    }

    // The first title decides; a portfolio outside both variants has no layout at this bank.
    TVariante Variante() const
    {
        // Needs at least one title, because front() has no meaning on an empty list.
        const int carteira = m_registros.front()->Titulo().Carteira;
        if (carteira == 1 || carteira == 2)
            return vA;
        if (carteira == 11 || carteira == 12)
            return vB;
        throw ECarteiraNaoSuportada(QStringLiteral("Carteira %1 não suportada!").arg(carteira));
    }

    void ValidarTitulo(const Titulo::TTitulo &titulo) override
    {
        // Every title shares the account's portfolio; a code of seven digits below 1100000 has
        // no place in variant A's six-digit form.
        if (titulo.Carteira != 1 && titulo.Carteira != 2 && titulo.Carteira != 11 && titulo.Carteira != 12)
            throw ECarteiraNaoSuportada(QStringLiteral("Carteira %1 não suportada!").arg(titulo.Carteira));
        // Code 1000000 is below the limit but still seven characters long after padding to six, so
        // it is refused. 123456 fits the six-digit form and 1100000 goes out in the seven-digit
        // one. Without this check the extra character would shift the later fields of the line.
        if (titulo.Carteira <= 2 && CodigoNumerico() < 1100000
            && CompletarComZeros(Beneficiario().Codigo, 6).size() > 6)
            throw ECNAB(QStringLiteral("Código do beneficiário %1 não cabe no leiaute da carteira %2.")
                            .arg(Beneficiario().Codigo)
                            .arg(titulo.Carteira));
    }

    // toLongLong() gives 0 for text that is not a whole number, so such a code counts as a short
    // one.
    qint64 CodigoNumerico() { return Beneficiario().Codigo.trimmed().toLongLong(); }
    bool CodigoLongo() { return CodigoNumerico() >= 1100000; }
    // At most 15 characters of the code are kept and the modulo 11 digit is computed over those
    // same characters, so code and digit together fit 16 positions. Variant B uses this in the
    // header and in the details, which keeps the two equal.
    QString CodigoComDigito()
    {
        const QString codigo = Beneficiario().Codigo.left(15);
        return Texto(codigo + DigitoModulo11(codigo, 9, QLatin1Char('0')), 16);
    }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        const auto &b = Beneficiario();
        if (Variante() == vA) {
            // Both forms fill seven positions. A short code has its blank after it here but before
            // it in the detail: 123456 gives "123456 " in the header and " 123456" in the title's
            // line.
            const QString codigo =
                CodigoLongo() ? CompletarComZeros(b.Codigo, 7) : CompletarComZeros(b.Codigo, 6) + Brancos(1);
            Adicionar400(QStringLiteral("01REMESSA01") + Texto(QStringLiteral("COBRANCA"), 15)
                         + NumeroComZeros(b.Agencia, 4) + codigo + Brancos(9) + Texto(b.Nome, 30)
                         + QStringLiteral("104") + Texto(QStringLiteral("C ECON FEDERAL"), 15)
                         + DataDDMMAA(DataProcessamento) + (CodigoLongo() ? QStringLiteral("007") : Brancos(3))
                         + Brancos(286) + NumeroComZeros(Numero, 5) + Sequencial());
        } else {
            Adicionar400(QStringLiteral("01REMESSA01") + Texto(QStringLiteral("COBRANCA"), 15) + CodigoComDigito()
                         + Brancos(4) + Texto(b.Nome, 30) + QStringLiteral("104")
                         + Texto(QStringLiteral("C ECON FEDERAL"), 15) + DataDDMMAA(DataProcessamento) + Brancos(289)
                         + NumeroComZeros(Numero, 5) + Sequencial());
        }
    }

    // Fills positions 151 to 351 of the detail, 201 characters from the issue date to the payer's
    // state. Both variants go on at 352, so the total width must stay the same. The 01 or 02 after
    // the issue date depends on the same test as Protesto, and the two have to agree.
    QString ComumFinal(const TRegistroRemessa &r)
    {
        const Titulo::TTitulo &t = r.Titulo();
        return DataDDMMAA(t.DataEmissao) + (r.DiasProtestar >= 1 ? QStringLiteral("01") : QStringLiteral("02"))
               + QStringLiteral("00") + FormatarValor(ValorDaTaxa(t.Valor, t.TaxaJurosPorDiaAtraso), 13) + Zeros(6)
               + Zeros(39) + t.TipoInscricaoSacado() + CompletarComZeros(t.InscricaoSacado(), 14)
               + Texto(t.NomeSacado, 40) + Texto(t.EnderecoSacado, 40) + Texto(t.BairroSacado, 12)
               + Texto(t.CEPSacado(), 8) + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2);
    }

    // Two digits for positions 392 and 393: 5 days give 05, while zero or fewer give 90.
    static QString Protesto(const TRegistroRemessa &r)
    {
        return r.DiasProtestar >= 1 ? NumeroComZeros(r.DiasProtestar, 2) : QStringLiteral("90");
    }

    void GerarDetalhes() override
    {
        const auto &b = Beneficiario();
        const TVariante variante = Variante();
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            if (variante == vA) {
                const QString codigo =
                    CodigoLongo() ? CompletarComZeros(b.Codigo, 7) : Brancos(1) + CompletarComZeros(b.Codigo, 6);
                const bool banco = r->ImprimirBoletoNoBanco;
                // With a zero rate the fine's date is six zeros. Otherwise the fine starts the day
                // after the due date: due on 10 March, it is dated 11 March.
                const bool multa = !t.TaxaMultaPorAtraso.isZero();
                // Positions 57 to 73 hold 17 zeros when the bank prints the slip, else 14 and the
                // title's number in 15 digits: title 123 gives 14000000000000123.
                Adicionar400(QStringLiteral("102") + Texto(b.CNPJ(), 14) + QStringLiteral("000") + codigo
                             + (banco ? QStringLiteral("12") : QStringLiteral("20")) + QStringLiteral("00")
                             + Texto(t.Numero(), 25)
                             + (banco ? Zeros(17) : QStringLiteral("14") + NumeroComZeros(t.Numero().toLongLong(), 15))
                             + Brancos(2) + QStringLiteral("1") + Brancos(1) + DataDDMMAA(t.Vencimento)
                             + QStringLiteral("0") + Brancos(22) + NumeroComZeros(t.Carteira, 2)
                             + CodigoOcorrencia(r->Ocorrencia) + Texto(t.Numero(), 10) + DataDDMMAA(t.Vencimento)
                             + FormatarValor(t.Valor, 13) + QStringLiteral("10400000") + QStringLiteral("03N")
                             + ComumFinal(*r) + (multa ? DataDDMMAA(t.Vencimento.addDays(1)) : Zeros(6))
                             + FormatarValor(ValorDaTaxa(t.Valor, t.TaxaMultaPorAtraso), 10) + Brancos(22)
                             + QStringLiteral("00") + Protesto(*r) + QStringLiteral("1") + Sequencial());
            } else {
                // ValidarTitulo also accepts portfolios 1 and 2, so a remittance whose first title
                // is in 11 or 12 can still contain one. It stops here instead of going out in the
                // wrong layout.
                if (t.Carteira != 11 && t.Carteira != 12)
                    throw ECNAB(QStringLiteral("Carteira %1 não suportada!").arg(t.Carteira));
                QString nossoNumero = Zeros(11);
                // Portfolio 12 sends its own number: title 123 becomes 9000000123, and the modulo
                // 11 digit over those ten digits makes eleven. Portfolio 11 keeps the eleven
                // zeros.
                if (t.Carteira == 12) {
                    const QString base = QStringLiteral("9") + NumeroComZeros(t.Numero().toLongLong(), 9);
                    nossoNumero = base + DigitoModulo11(base, 9, QLatin1Char('0'));
                }
                Adicionar400(QStringLiteral("102") + Texto(b.CNPJ(), 14) + CodigoComDigito() + Brancos(2)
                             + QStringLiteral("00") + Texto(t.Numero(), 25) + nossoNumero + Brancos(3) + Brancos(30)
                             + NumeroComZeros(t.Carteira, 2) + QStringLiteral("01") + Texto(t.Documento, 10)
                             + DataDDMMAA(t.Vencimento) + FormatarValor(t.Valor, 13) + QStringLiteral("10400000")
                             + CodigoEspecie(t.Especie) + QStringLiteral("N") + ComumFinal(*r) + Zeros(6) + Zeros(10)
                             + Brancos(22) + QStringLiteral("00") + Protesto(*r) + QStringLiteral("1") + Sequencial());
            }
        }
    }

    void GerarTrailer() override
    {
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + Brancos(393) + Sequencial());
    }
};

// The factory receives a function, not an object; each call of it builds a new remittance with its
// own counter.
void RegistrarRemessa104(TRemessaFactory &f)
{
    f.RegistrarRemessa(QStringLiteral("104"), tcComRegistro400,
                       [] { return std::make_unique<TBanco104CNAB400Remessa>(); });
}
