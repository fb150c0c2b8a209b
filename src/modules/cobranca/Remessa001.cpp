// Remittance of bank 001, CNAB 400: header, one detail a title, trailer.

#include "Remessa.h"

// Writes the bank 001 file as one header, one detail per title and one trailer, each exactly 400
// characters. The small helpers build the agency, account and agreement fields that header and
// details share, and Texto fits free text to its field. NumeroSequencial runs through the three
// steps, so they depend on the order TRemessa400 calls them in. ValidarTitulo has already run for
// every title by then.
class TBanco001CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco001CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    static QString Texto(const QString &texto, int tamanho)
    {
        return MaiusculasAscii(TirarAcentos(FormatarTexto(texto, tamanho)));
    }
    QString Prefixo() { return NumeroComZeros(Beneficiario().Agencia, 4).left(4); }
    QString DigitoPrefixo() { return DigitoModulo11(Prefixo(), 9, QLatin1Char('0')); }
    // At most seven characters of the code are used, and a shorter one is filled with zeros:
    // "12345" becomes "0012345".
    QString Convenio() { return CompletarComZeros(Beneficiario().Codigo.left(7), 7); }
    QString ContaZeros() { return CompletarComZeros(QString::number(Beneficiario().Conta), 8); }

    void ValidarTitulo(const Titulo::TTitulo &titulo) override
    {
        // The detail has two positions for the carteira: 8 fits as "08" and 17 as it is, while 109
        // is refused before any line is written.
        if (CompletarComZeros(QString::number(titulo.Carteira), 2).size() != 2)
            throw ECarteiraNaoSuportada(QStringLiteral("Carteira %1 não suportada!").arg(titulo.Carteira));
    }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        const auto &b = Beneficiario();
        // The widths add up to 394 before the six-digit line number; changing one field means
        // adjusting a filler by the same amount.
        Adicionar400(QStringLiteral("01REMESSA01COBRANCA") + Brancos(7) + Prefixo() + DigitoPrefixo() + ContaZeros()
                     + CompletarComZeros(b.ContaDV, 1) + Zeros(6) + Texto(b.Nome, 30)
                     + Texto(QStringLiteral("001BANCODOBRASIL "), 18) + DataDDMMAA(DataProcessamento)
                     + CompletarComZeros(QString::number(Numero), 7) + Brancos(22) + Convenio() + Brancos(258)
                     + Sequencial());
    }

    void GerarDetalhes() override
    {
        const auto &b = Beneficiario();
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            ValorTotal += t.Valor;
            // In these cases the number field goes out as 17 zeros. Otherwise it is the agreement
            // plus the title number in ten digits: "1234567" and 42 give "12345670000000042".
            const bool semNossoNumero =
                t.Carteira == 11 || t.Carteira == 31 || t.Carteira == 51 || r->ImprimirBoletoNoBanco;
            const QString nossoNumero = semNossoNumero ? Zeros(17) : Convenio() + CompletarComZeros(t.Numero(), 10);
            // Zero, the field's default, counts as not set and is replaced by 19, written "019".
            const int variacao = b.VariacaoCarteira == 0 ? 19 : b.VariacaoCarteira;
            // DiasProtestar is used twice and both places must agree: 5 days give the code "06"
            // here and "05" near the end of the line, 0 gives "07" and two blanks.
            Adicionar400(QStringLiteral("702") + Texto(b.CNPJ(), 14) + Prefixo() + DigitoPrefixo() + ContaZeros()
                         + CompletarComZeros(b.ContaDV, 1) + Convenio() + Texto(t.Numero(), 25) + nossoNumero
                         + QStringLiteral("0000") + Brancos(7) + NumeroComZeros(variacao, 3) + QStringLiteral("0000000")
                         + Brancos(5) + NumeroComZeros(t.Carteira, 2) + QStringLiteral("01") + Texto(t.Numero(), 10)
                         + DataDDMMAA(t.Vencimento) + FormatarValor(t.Valor, 13) + QStringLiteral("0010000")
                         + Brancos(1) + CodigoEspecie(t.Especie) + QStringLiteral("N") + DataDDMMAA(t.DataEmissao)
                         + (r->DiasProtestar != 0 ? QStringLiteral("06") : QStringLiteral("07")) + QStringLiteral("00")
                         + FormatarValor(t.TaxaJurosPorDiaAtraso, 13) + Zeros(6) + Zeros(39) + t.TipoInscricaoSacado()
                         + CompletarComZeros(t.InscricaoSacado(), 14) + Texto(t.NomeSacado, 37) + Brancos(3)
                         + Texto(t.EnderecoSacado, 40) + Texto(t.BairroSacado, 12) + Texto(t.CEPSacado(), 8)
                         + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2) + Brancos(40)
                         + (r->DiasProtestar != 0 ? NumeroComZeros(r->DiasProtestar, 2) : Brancos(2)) + Brancos(1)
                         + Sequencial());
        }
    }

    void GerarTrailer() override
    {
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + Brancos(393) + Sequencial());
    }
};

void RegistrarRemessa001(TRemessaFactory &f)
{
    // Registered under this billing type alone, so a request for another type searches another
    // list. Each call creates a new writer with its counter, total and lines at their start.
    f.RegistrarRemessa(QStringLiteral("001"), tcComRegistro400,
                       [] { return std::make_unique<TBanco001CNAB400Remessa>(); });
}
