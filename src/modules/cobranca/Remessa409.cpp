// Remittance of bank 409, CNAB 400: header, one detail a title, trailer. Texts as given.

#include "Remessa.h"

// Joins fixed-width pieces into lines of 400 characters: a header, one detail for each title and a
// trailer. The line counter ties them together: GerarHeader sets it to 1 and the later methods
// raise it before they read it, so the methods must run in that order. Texts are only fitted to
// their fields, with accents and letter case left alone, unlike at the other banks here.
class TBanco409CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco409CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    static QString Texto(const QString &texto, int tamanho) { return FormatarTexto(texto, tamanho); }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        const auto &b = Beneficiario();
        // The literal is exactly 18 characters, so Texto() leaves its length as it is; the agency
        // then starts at position 27.
        Adicionar400(QStringLiteral("0") + Texto(QStringLiteral("1REMESSA01COBRANCA"), 18) + QStringLiteral("00")
                     + Brancos(5) + NumeroComZeros(b.Agencia, 4) + NumeroComZeros(b.Conta, 7) + Zeros(9)
                     + Texto(b.Nome, 30) + QStringLiteral("409UNIBANCO") + Brancos(7) + DataDDMMAA(DataProcessamento)
                     + QStringLiteral("01600BPI") + Zeros(286) + Sequencial());
    }

    void GerarDetalhes() override
    {
        const auto &b = Beneficiario();
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            // Brings the payer's number to 14 positions: a number of type 01 has 11 digits and
            // gets three zeros, the other type must already have 14.
            const QString inscricao = t.TipoInscricaoSacado() == QLatin1String("01")
                                          ? QStringLiteral("000") + t.InscricaoSacado()
                                          : t.InscricaoSacado();
            // Title 123 fills ten positions as 0000000123, followed by a modulo 11 digit computed
            // over the number as stored, without the added zeros. The portfolio has a single
            // position, so it has to be one digit. The protest is split: its code goes in
            // positions 157 and 158 and its days in 392 and 393.
            Adicionar400(QStringLiteral("102") + Texto(b.CNPJ(), 14) + NumeroComZeros(b.Agencia, 4)
                         + NumeroComZeros(b.Conta, 7) + QStringLiteral("0") + Zeros(8) + Brancos(25)
                         + NumeroComZeros(t.Numero().toLongLong(), 10) + DigitoModulo11(t.Numero(), 9, QLatin1Char('0'))
                         + Brancos(34) + NumeroComZeros(t.Carteira, 1) + QStringLiteral("01") + Brancos(10)
                         + DataDDMMAA(t.Vencimento) + FormatarValor(t.Valor, 13) + QStringLiteral("40900000")
                         + CodigoEspecie(t.Especie) + QStringLiteral("N") + DataDDMMAA(t.DataEmissao)
                         + (r->DiasProtestar > 0 ? QStringLiteral("06") : QStringLiteral("00")) + QStringLiteral("00")
                         + FormatarValor(ValorDaTaxa(t.Valor, t.TaxaJurosPorDiaAtraso), 13) + Zeros(6) + Zeros(13)
                         + Brancos(13) + Zeros(13) + t.TipoInscricaoSacado() + inscricao + Texto(t.NomeSacado, 30)
                         + Brancos(10) + Texto(t.EnderecoSacado, 30) + Brancos(10) + Texto(t.BairroSacado, 12)
                         + t.CEPSacado() + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2) + Brancos(30) + Zeros(10)
                         + NumeroComZeros(r->DiasProtestar, 2) + QStringLiteral("0") + Sequencial());
        }
    }

    // Raises the counter past the last detail, so with three titles this line is number 5.
    void GerarTrailer() override
    {
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + Brancos(390) + QStringLiteral("???") + Sequencial());
    }
};

// Ties bank code 409 and the 400-character layout to a function that builds a new object on each
// call.
void RegistrarRemessa409(TRemessaFactory &f)
{
    f.RegistrarRemessa(QStringLiteral("409"), tcComRegistro400,
                       [] { return std::make_unique<TBanco409CNAB400Remessa>(); });
}
