// Remittance of bank 748, CNAB 400: header, one detail a title, trailer; the file is named
// after the beneficiary code, the month and the day (".CRM").

#include "Remessa.h"

// NumeroSequencial ties the records together: the header sets it to 1, then every title and the
// trailer raise it by one before their record is built, so three titles give records 1 to 5. The
// field widths in each Adicionar400 call add up to 400; a field made wider or narrower shifts
// whatever follows it.
class TBanco748CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco748CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    static QString Texto(const QString &texto, int tamanho) { return TirarAcentos(FormatarTexto(texto, tamanho)); }

    QString GetNomeRemessa() const override
    {
        // The month takes one character, looked up from index 0: March gives "3", October "O",
        // November "N" and December "D". Code 12345 processed on 7 October is named 12345O07.CRM.
        // DataProcessamento has to be a valid date.
        static const char meses[] = "123456789OND";
        const int mes = DataProcessamento.month();
        return CompletarComZeros(Beneficiario().Codigo, 5) + QLatin1Char(meses[mes - 1])
               + DataProcessamento.toString(QStringLiteral("dd")) + QStringLiteral(".CRM");
    }

    // Builds nine characters: two digits of the issue year, a fixed "2", the title's number in
    // five digits and a check digit. Title 123 issued in 2024 gives 24200123 plus the digit. The
    // digit also covers agency, account and beneficiary code, in that order, ahead of those eight
    // digits.
    QString NossoNumero(const Titulo::TTitulo &t)
    {
        const auto &b = Beneficiario();
        const QString numero =
            t.DataEmissao.toString(QStringLiteral("yy")) + QStringLiteral("2") + CompletarComZeros(t.Numero(), 5);
        return numero
               + DigitoModulo11(NumeroComZeros(b.Agencia, 4) + NumeroComZeros(b.Conta, 2)
                                    + CompletarComZeros(b.Codigo, 5) + numero,
                                9, QLatin1Char('0'));
    }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        const auto &b = Beneficiario();
        Adicionar400(QStringLiteral("01REMESSA01") + Texto(QStringLiteral("COBRANCA"), 15) + Texto(b.Codigo, 5)
                     + Texto(b.CNPJ(), 14) + Brancos(31) + QStringLiteral("748") + Texto(QStringLiteral("SICREDI"), 15)
                     + DataAAAAMMDD(DataProcessamento) + Brancos(8) + CompletarComZeros(QString::number(Numero), 7)
                     + Brancos(273) + QStringLiteral("2.00") + Sequencial());
    }

    void GerarDetalhes() override
    {
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            ValorTotal += t.Valor;
            // A payer's registration of 11 digits is a CPF and gets type "1"; another length,
            // empty included, gets "2". The protest code changes at 3 days: 3 writes "06" and
            // "03", 2 writes "00" and "02".
            Adicionar400(QStringLiteral("1AAA") + Brancos(12) + QStringLiteral("AAB") + Brancos(28) + NossoNumero(t)
                         + Brancos(6) + DataAAAAMMDD(DataProcessamento) + QStringLiteral(" N ")
                         + (r->ImprimirBoletoNoBanco ? QStringLiteral("A") : QStringLiteral("B"))
                         + QStringLiteral("0000") + Brancos(4) + Zeros(10) + FormatarValor(t.TaxaMultaPorAtraso, 4)
                         + Brancos(12) + QStringLiteral("01") + Texto(t.Numero(), 10) + DataDDMMAA(t.Vencimento)
                         + FormatarValor(t.Valor, 13) + Brancos(9) + QStringLiteral("AN") + DataDDMMAA(t.DataEmissao)
                         + (r->DiasProtestar > 2 ? QStringLiteral("06") : QStringLiteral("00"))
                         + NumeroComZeros(r->DiasProtestar, 2) + FormatarValor(t.TaxaJurosPorDiaAtraso, 13) + Zeros(6)
                         + Zeros(39) + (t.InscricaoSacado().size() == 11 ? QStringLiteral("1") : QStringLiteral("2"))
                         + QStringLiteral("0") + CompletarComZeros(t.InscricaoSacado(), 14) + Texto(t.NomeSacado, 40)
                         + Texto(t.EnderecoSacado, 40) + Zeros(11) + Brancos(1) + t.CEPSacado() + Zeros(5) + Brancos(55)
                         + Sequencial());
        }
    }

    void GerarTrailer() override
    {
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("91748") + Texto(Beneficiario().Codigo, 5) + Brancos(384) + Sequencial());
    }
};

void RegistrarRemessa748(TRemessaFactory &f)
{
    // The function makes a new writer whenever it is called, so no counter or total passes from
    // one remittance to the next.
    f.RegistrarRemessa(QStringLiteral("748"), tcComRegistro400,
                       [] { return std::make_unique<TBanco748CNAB400Remessa>(); });
}
