// Remittance of bank 133, CNAB 240: file header, one batch with segments P, Q and R a title,
// batch and file trailers.

#include "Remessa.h"

// Writes 240-character lines, with a header and a trailer for the file and for its single batch
// and three segments for each title between them. The segment methods first call their base
// versions and then start their lines with Segmento(), which fills the 17 characters that P, Q and
// R share. The trailers do not count the lines as they are written: they work the totals out from
// the number of titles, so the number of segments per title and the formulas in the trailers have
// to change together.
class TBanco133CNAB240Remessa : public TRemessa240
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco133CNAB240Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    static QString Texto(const QString &texto, int tamanho) { return TirarAcentos(FormatarTexto(texto, tamanho)); }

    // "1" for a CPF, "2" for a CNPJ; the bank has no code for anything else.
    static QString TipoInscricao(const QString &inscricao)
    {
        if (inscricao.size() == 11)
            return QStringLiteral("1");
        if (inscricao.size() == 14)
            return QStringLiteral("2");
        throw EDadosInvalidos(QStringLiteral("Tipo de documento inválido"));
    }

    // Thirteen positions: the first 12 digits of the account, filled with zeros on the left, and
    // the check digit. Account 12345 with digit 6 gives 0000000123456.
    QString ContaCorrente()
    {
        const auto &b = Beneficiario();
        return CompletarComZeros(QString::number(b.Conta).left(12), 12) + CompletarComZeros(b.ContaDV, 1);
    }

    // Positions 1 to 17 of a segment. It reads SegmentoNumero() at the moment of the call, so it
    // has to come after the base method of the segment.
    QString Segmento(const TRegistroRemessa &r, QChar segmento)
    {
        return QStringLiteral("13300013") + SegmentoNumero() + segmento + QLatin1Char(' ')
               + CodigoOcorrencia(r.Ocorrencia);
    }

    void GerarHeaderArquivo() override
    {
        const auto &b = Beneficiario();
        // The time field is taken from the start of the processing day, not from the clock, so
        // building the same remittance again gives the same header.
        Adicionar240(QStringLiteral("13300000") + Brancos(9) + TipoInscricao(b.CNPJ()) + Texto(b.CNPJ(), 14)
                     + CompletarComZeros(QString::number(b.Conta), 20)
                     + CompletarComZeros(QString::number(b.Agencia), 5) + QStringLiteral("0") + ContaCorrente()
                     + Brancos(1) + Texto(b.Nome, 30) + Texto(QStringLiteral("Cresol"), 30) + Brancos(10)
                     + QStringLiteral("1") + DataDDMMAAAA(DataProcessamento)
                     + DataProcessamento.startOfDay().toString(QStringLiteral("hhmmss")) + Zeros(6)
                     + QStringLiteral("084") + Zeros(5) + Brancos(69));
    }

    void GerarHeaderLote() override
    {
        // The base step runs before the total is cleared and before this bank's line is added.
        TRemessa240::GerarHeaderLote();
        ValorTotal = TCurrency();
        const auto &b = Beneficiario();
        const QString agencia = QString::number(b.Agencia);
        // Agency and account appear twice in different widths: first within the 20 positions from
        // 34 to 53, then from 54 on with the agency's own modulo 11 digit. The remittance's number
        // goes into this line, in eight digits, and not into the file header.
        Adicionar240(QStringLiteral("13300011R01") + Brancos(2) + QStringLiteral("042") + Brancos(1)
                     + TipoInscricao(b.CNPJ()) + CompletarComZeros(b.CNPJ(), 15) + QStringLiteral("0000009")
                     + NumeroComZeros(b.Agencia, 5) + NumeroComZeros(b.Conta, 7) + CompletarComZeros(b.ContaDV, 1)
                     + CompletarComZeros(agencia, 5) + DigitoModulo11(agencia, 9, QLatin1Char('0')) + ContaCorrente()
                     + Brancos(1) + Texto(b.Nome, 30) + Texto(b.Nome, 40) + Texto(b.Nome, 40)
                     + CompletarComZeros(QString::number(Numero), 8) + DataDDMMAAAA(DataProcessamento) + Zeros(8)
                     + Brancos(33));
    }

    void GerarSegmentoP(const TRegistroRemessa &r) override
    {
        // The base call has to come first, since the line below writes the segment's number.
        // GerarSegmentoS, which leaves the base call out, takes no number for the same reason.
        TRemessa240::GerarSegmentoP(r);
        const Titulo::TTitulo &t = r.Titulo();
        const bool banco = r.ImprimirBoletoNoBanco;
        // The same digit fills positions 61 and 62: 1 when the bank prints the slip, 2 when the
        // beneficiary does.
        const QString um = banco ? QStringLiteral("1") : QStringLiteral("2");
        QString nossoNumero = Zeros(12);
        // Twelve zeros stay when the bank prints the slip. Otherwise the portfolio enters the
        // check digit but not the field: title 123 of portfolio 9 has its digit computed over
        // 0900000000123, while the field holds 00000000123 and that digit.
        if (!banco) {
            const QString numero = NumeroComZeros(t.Numero().toLongLong(), 11);
            nossoNumero = numero + DigitoModulo11(NumeroComZeros(t.Carteira, 2) + numero, 7, QLatin1Char('P'));
        }
        Adicionar240(Segmento(r, QLatin1Char('P')) + CompletarComZeros(QString::number(Beneficiario().Agencia), 5)
                     + Brancos(1) + ContaCorrente() + Brancos(1) + Zeros(8) + nossoNumero + QStringLiteral("000") + um
                     + um + Texto(t.Numero(), 15) + DataDDMMAAAA(t.Vencimento) + FormatarValor(t.Valor, 15) + Zeros(5)
                     + Brancos(1) + QStringLiteral("02N") + DataDDMMAAAA(DataProcessamento) + QStringLiteral("1")
                     + DataDDMMAAAA(t.Vencimento.addDays(1)) + FormatarValor(t.TaxaJurosPorDiaAtraso, 15)
                     + QStringLiteral("0") + Zeros(8) + Zeros(45) + Texto(t.Numero(), 25)
                     + (r.DiasProtestar != 0 ? QStringLiteral("1") : QStringLiteral("3"))
                     + NumeroComZeros(r.DiasProtestar, 2) + QStringLiteral("0") + Brancos(3) + QStringLiteral("09")
                     + Zeros(11));
    }

    void GerarSegmentoQ(const TRegistroRemessa &r) override
    {
        TRemessa240::GerarSegmentoQ(r);
        const Titulo::TTitulo &t = r.Titulo();
        // The postcode is added as it comes, without Texto(), so it has to be eight characters
        // long already for the line to reach 240.
        Adicionar240(Segmento(r, QLatin1Char('Q')) + TipoInscricao(t.InscricaoSacado())
                     + CompletarComZeros(t.InscricaoSacado(), 15) + Texto(t.NomeSacado, 40)
                     + Texto(t.EnderecoSacado, 40) + Texto(t.BairroSacado, 15) + t.CEPSacado()
                     + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2) + QStringLiteral("0")
                     + CompletarComZeros(t.InscricaoSacado(), 15) + Brancos(40) + QStringLiteral("000") + Brancos(28));
    }

    void GerarSegmentoR(const TRegistroRemessa &r) override
    {
        TRemessa240::GerarSegmentoR(r);
        const Titulo::TTitulo &t = r.Titulo();
        // Written for each title, even one without a fine. The fine goes out as the stored rate,
        // not as an amount worked out from the title's value, and is dated the day after the due
        // date.
        Adicionar240(Segmento(r, QLatin1Char('R')) + QStringLiteral("0") + Zeros(23) + QStringLiteral("0") + Zeros(23)
                     + QStringLiteral("2") + DataDDMMAAAA(t.Vencimento.addDays(1))
                     + FormatarValor(t.TaxaMultaPorAtraso, 15) + Brancos(110) + Zeros(16) + Brancos(1) + Zeros(12)
                     + Brancos(2) + QStringLiteral("0") + Brancos(9));
    }

    // No segment S at this bank: it takes no number either.
    void GerarSegmentoS(const TRegistroRemessa &) override {}

    void GerarTrailerLote() override
    {
        // Three segments a title plus the batch's own header and trailer: 10 titles give 32.
        Adicionar240(QStringLiteral("13300015") + Brancos(9) + NumeroComZeros(3 * qint64(m_registros.size()) + 2, 6)
                     + Zeros(92) + Brancos(125));
    }

    void GerarTrailerArquivo() override
    {
        // The batch's lines plus the file's header and trailer: 10 titles give 34, two more than
        // the batch trailer says.
        Adicionar240(QStringLiteral("13399999") + Brancos(9) + QStringLiteral("000001")
                     + NumeroComZeros(3 * qint64(m_registros.size()) + 4, 6) + Zeros(6) + Brancos(205));
    }
};

// Bank code and layout together form the registration, here the 240-character one; the function
// builds a new object on each call.
void RegistrarRemessa133(TRemessaFactory &f)
{
    f.RegistrarRemessa(QStringLiteral("133"), tcComRegistro240,
                       [] { return std::make_unique<TBanco133CNAB240Remessa>(); });
}
