// Remittance of bank 341, CNAB 400: header, per title one detail and, when the title has a
// fine, one fine record; trailer.

#include "Remessa.h"

class TBanco341CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco341CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    static QString Texto(const QString &texto, int tamanho)
    {
        return MaiusculasAscii(TirarAcentos(FormatarTexto(texto, tamanho)));
    }

    // The portfolio field has exactly three positions: 9 becomes 009 and passes, 1000 stays at
    // four characters and is refused before it can shift the line.
    void ValidarTitulo(const Titulo::TTitulo &titulo) override
    {
        if (CompletarComZeros(QString::number(titulo.Carteira), 3).size() != 3)
            throw ECarteiraNaoSuportada(QStringLiteral("Carteira %1 não suportada!").arg(titulo.Carteira));
    }

    // The portfolios whose numbers the bank gives.
    static bool CarteiraDoBanco(int carteira)
    {
        switch (carteira) {
        case 104:
        case 112:
        case 116:
        case 117:
        case 119:
        case 134:
        case 135:
        case 136:
        case 147:
        case 188: return true;
        default: return false;
        }
    }

    // Twelve positions: agency, two zeros, the first five digits of the account and its check
    // digit. Agency 1234 with account 56789 and digit 0 gives 123400567890. The header and every
    // detail use the same text.
    QString Conta()
    {
        const auto &b = Beneficiario();
        return NumeroComZeros(b.Agencia, 4) + QStringLiteral("00")
               + CompletarComZeros(QString::number(b.Conta).left(5), 5) + CompletarComZeros(b.ContaDV, 1);
    }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        Adicionar400(QStringLiteral("01REMESSA01") + Texto(QStringLiteral("COBRANCA"), 15) + Conta() + Brancos(8)
                     + Texto(Beneficiario().Nome, 30) + QStringLiteral("341")
                     + Texto(QStringLiteral("BANCO ITAU SA"), 15) + DataDDMMAA(DataProcessamento) + Brancos(294)
                     + Sequencial());
    }

    // The records of every title, built straight into their lines (remittances of thousands of
    // titles are common at this bank).
    void GerarDetalhes() override
    {
        // The rule for texts written through TLinhaCNAB. It has to match what Texto() does, or the
        // header and the details would treat the same name differently.
        constexpr auto regra = TLinhaCNAB::SemAcentosMaiusculas;
        // Taxpayer number and account are the same in all details, so they are made once outside
        // the loop.
        const QString cnpj = Texto(Beneficiario().CNPJ(), 14);
        const QString conta = Conta();
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            ValorTotal += t.Valor;
            TLinhaCNAB l(400);
            l.Literal(QLatin1StringView("102")).Literal(cnpj).Literal(conta).Brancos(8).Texto(t.Numero(), 25, regra);
            // Eight positions in both cases: portfolio 112 sends zeros, while portfolio 109, not
            // in the list, sends title 123 as 00000123.
            if (CarteiraDoBanco(t.Carteira))
                l.Zeros(8);
            else
                l.CompletarComZeros(t.Numero(), 8);
            l.Zeros(13).Numero(t.Carteira, 3).Brancos(21).Literal(QLatin1StringView("I"));
            l.Literal(CodigoOcorrencia(r->Ocorrencia)).Texto(t.Documento, 10, regra).DataDDMMAA(t.Vencimento);
            l.Valor(t.Valor, 13).Literal(QLatin1StringView("34100000")).Literal(CodigoEspecie(t.Especie));
            l.Literal(QLatin1StringView("N")).DataDDMMAA(t.DataEmissao);
            // Only the instruction is set here; the number of days goes near the end of the line,
            // in positions 392 and 393. Both come from DiasProtestar.
            l.Literal(r->DiasProtestar != 0 ? QLatin1StringView("3400") : QLatin1StringView("0000"));
            l.Valor(ValorDaTaxa(t.Valor, t.TaxaJurosPorDiaAtraso), 13).Zeros(45).Literal(t.TipoInscricaoSacado());
            l.CompletarComZeros(t.InscricaoSacado(), 14).Texto(t.NomeSacado, 30, regra).Brancos(10);
            l.Texto(t.EnderecoSacado, 40, regra).Texto(t.BairroSacado, 12, regra).Literal(t.CEPSacado());
            l.Texto(t.CidadeSacado, 15, regra).Texto(t.UFSacado, 2, regra).Brancos(40);
            l.Numero(r->DiasProtestar, 2).Brancos(1).Numero(NumeroSequencial, 6);
            Adicionar400(l.Linha());
            // The fine's record follows its title at once and says nothing of which title it
            // belongs to, so no other line may come between them. It holds the rate itself, dated
            // the day after the due date with a four-digit year.
            if (!t.TaxaMultaPorAtraso.isZero()) {
                ++NumeroSequencial;
                TLinhaCNAB m(400);
                m.Literal(QLatin1StringView("22")).DataDDMMAAAA(t.Vencimento.addDays(1));
                m.Valor(t.TaxaMultaPorAtraso, 13).Brancos(371).Numero(NumeroSequencial, 6);
                Adicionar400(m.Linha());
            }
        }
    }

    void GerarTrailer() override
    {
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + Brancos(393) + Sequencial());
    }
};

// Registered under the bank's code and the 400-character layout; the function hands over a newly
// built object each time.
void RegistrarRemessa341(TRemessaFactory &f)
{
    f.RegistrarRemessa(QStringLiteral("341"), tcComRegistro400,
                       [] { return std::make_unique<TBanco341CNAB400Remessa>(); });
}
