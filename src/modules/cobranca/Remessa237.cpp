// Remittance of bank 237, CNAB 400: header, per title one detail and, when the remittance has
// instruction lines, one message record; trailer. Texts upper-cased before their accents go.

#include "Remessa.h"

// Joins fixed-width pieces into 400-character lines, starting the line counter in GerarHeader and
// raising it before each later line. The message texts are joined once, before the titles, and the
// same 320 characters follow every title in a second record. That record repeats the account and
// the bank's number of the detail above it, both made by shared helpers so that the pair agrees.
// With two titles and messages the header is 1, the titles take 2 and 3, then 4 and 5, and the
// trailer is 6.
class TBanco237CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco237CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    // Fitting comes first, so the width is settled before the letters change. The order of the
    // other two steps affects the result for accented letters; swapping them would alter the file.
    static QString Texto(const QString &texto, int tamanho)
    {
        return TirarAcentos(MaiusculasAscii(FormatarTexto(texto, tamanho)));
    }

    // Only the day and month of the processing date enter the name: 5 March gives CB0503A1.REM in
    // whatever year.
    QString GetNomeRemessa() const override
    {
        return QStringLiteral("CB") + DataProcessamento.toString(QStringLiteral("ddMM")) + QStringLiteral("A1.REM");
    }

    // Twelve positions in both cases: zeros when the bank prints the slip, else the title's number
    // in 11 digits and a check digit. The digit also covers the two-digit portfolio, which is not
    // part of the result: title 123 of portfolio 9 is checked as 0900000000123.
    static QString NossoNumero(const TRegistroRemessa &r)
    {
        if (r.ImprimirBoletoNoBanco)
            return Zeros(12);
        const Titulo::TTitulo &t = r.Titulo();
        const QString numero = NumeroComZeros(t.Numero().toLongLong(), 11);
        return numero + DigitoModulo11(NumeroComZeros(t.Carteira, 2) + numero, 7, QLatin1Char('P'));
    }

    // Thirteen characters: five of agency, seven of account and one check digit. Detail and
    // message record both count on that width.
    QString ContaCompleta()
    {
        const auto &b = Beneficiario();
        return NumeroComZeros(b.Agencia, 5) + NumeroComZeros(b.Conta, 7) + CompletarComZeros(b.ContaDV, 1);
    }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        ValorTotal = TCurrency();
        const auto &b = Beneficiario();
        Adicionar400(QStringLiteral("01REMESSA01") + Texto(QStringLiteral("COBRANCA"), 15)
                     + CompletarComZeros(b.Codigo, 20) + Texto(b.Nome, 30) + QStringLiteral("237")
                     + Texto(QStringLiteral("BRADESCO"), 15) + DataDDMMAA(DataProcessamento) + Brancos(8)
                     + QStringLiteral("MX") + NumeroComZeros(Numero, 7) + Brancos(277) + Sequencial());
    }

    void GerarDetalhes() override
    {
        // The message record has room for four texts of 80 characters; a fifth stops the
        // remittance before the first detail is added.
        if (Mensagens.size() > 4)
            throw ECNAB(QStringLiteral("Número de mensagens acima do permitido!"));
        QString mensagens;
        for (const QString &m : std::as_const(Mensagens))
            mensagens += Texto(m, 80);
        // Fills the rest when there are fewer than four messages: two give 160 characters and the
        // field still needs 320.
        mensagens = Texto(mensagens, 320);
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            const QString nossoNumero = NossoNumero(*r);
            // Street, district and city share a single field of 40 positions. The street goes
            // first, and the 12 positions after the field stay blank.
            const QString endereco =
                t.EnderecoSacado + QLatin1Char(' ') + t.BairroSacado + QLatin1Char(' ') + t.CidadeSacado;
            // The field has 14 positions. An inscription of type 01 has 11 digits and gets three
            // zeros in front; the other type goes in as it is and must already have 14.
            const QString inscricao = t.TipoInscricaoSacado() == QLatin1String("01")
                                          ? QStringLiteral("000") + t.InscricaoSacado()
                                          : t.InscricaoSacado();
            // Positions 157 to 160 carry the protest: 5 days give 0605, none gives 0000. The fine
            // goes out as its rate in four digits, while the interest is turned into an amount by
            // ValorDaTaxa.
            Adicionar400(QStringLiteral("1") + Brancos(19) + QStringLiteral("0") + NumeroComZeros(t.Carteira, 3)
                         + ContaCompleta() + Texto(t.Numero(), 25) + QStringLiteral("000")
                         + (t.TaxaMultaPorAtraso.isZero() ? QStringLiteral("0") : QStringLiteral("2"))
                         + FormatarValor(t.TaxaMultaPorAtraso, 4) + nossoNumero + Zeros(10)
                         + (r->ImprimirBoletoNoBanco ? QStringLiteral("1") : QStringLiteral("2")) + QStringLiteral("N")
                         + Brancos(11) + QStringLiteral("2") + Brancos(2) + CodigoOcorrencia(r->Ocorrencia)
                         + Texto(t.Documento, 10) + DataDDMMAA(t.Vencimento) + FormatarValor(t.Valor, 13)
                         + QStringLiteral("00000000") + CodigoEspecie(t.Especie) + QStringLiteral("N")
                         + DataDDMMAA(t.DataEmissao)
                         + (r->DiasProtestar > 0 ? QStringLiteral("06") + NumeroComZeros(r->DiasProtestar, 2)
                                                 : QStringLiteral("0000"))
                         + FormatarValor(ValorDaTaxa(t.Valor, t.TaxaJurosPorDiaAtraso), 13) + Zeros(6) + Zeros(39)
                         + t.TipoInscricaoSacado() + inscricao + Texto(t.NomeSacado, 40) + Texto(endereco, 40)
                         + Brancos(12) + Texto(t.CEPSacado(), 8) + Brancos(60) + Sequencial());
            // The second record is a line of its own and takes its own number, so the counter has
            // to rise before Sequencial() is read again.
            if (!Mensagens.isEmpty()) {
                ++NumeroSequencial;
                Adicionar400(QStringLiteral("2") + mensagens + Zeros(6) + Zeros(13) + Zeros(6) + Zeros(13) + Brancos(7)
                             + NumeroComZeros(t.Carteira, 3) + ContaCompleta() + nossoNumero + Sequencial());
            }
        }
    }

    void GerarTrailer() override
    {
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + Brancos(393) + Sequencial());
    }
};

// Makes this class available under code 237 for the 400-character layout, with a new object for
// each call of the function.
void RegistrarRemessa237(TRemessaFactory &f)
{
    f.RegistrarRemessa(QStringLiteral("237"), tcComRegistro400,
                       [] { return std::make_unique<TBanco237CNAB400Remessa>(); });
}
