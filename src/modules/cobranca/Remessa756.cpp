// Remittances of bank 756: CNAB 400 (header, one detail a title, trailer) and CNAB 240 (segments
// P, Q, R and S a title).

#include "Remessa756.h"

// Works on the decimal text of the portfolio, so the digit is the leftmost one, whatever the
// length of the number.
QString TBanco756Utils::Carteira(const TRegistroRemessa &registro)
{
    return CompletarComZeros(QString::number(registro.Titulo().Carteira).left(1), 1);
}

QString TBanco756Utils::Modalidade(const TRegistroRemessa &registro)
{
    // Takes the second and third digits as text, which keeps a zero in front: 101 gives "01", not
    // "1". A portfolio of one digit has nothing there and is filled up with zeros.
    return CompletarComZeros(QString::number(registro.Titulo().Carteira).mid(1, 2), 2);
}

QString TBanco756Utils::NossoNumeroComDV(const TRemessa &remessa, const TRegistroRemessa &registro)
{
    const auto &b = remessa.Beneficiario();
    const QString numero = registro.Titulo().Numero();
    // Agency and code are cut to their widths before they are padded, so a long value loses its
    // last digits. The number is padded but not cut, because a cut number would name another
    // title.
    const QString digitos = CompletarComZeros(QString::number(b.Agencia).left(4), 4)
                            + CompletarComZeros(b.Codigo.left(10), 10) + CompletarComZeros(numero, 7);
    static const QString pesos = QStringLiteral("319731973197319731973");
    // With agency and code held to 4 and 10 digits, a number longer than 7 is what breaks the
    // length of 21. The loop below relies on this check, since it reads one weight for each digit.
    if (digitos.size() != pesos.size())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(numero));
    int soma = 0;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        const QChar c = digitos.at(i);
        // The beneficiary code and the number are free text; a letter, dash or blank would
        // otherwise enter the sum as a meaningless value.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digitos));
        soma += (c.unicode() - '0') * (pesos.at(i).unicode() - '0');
    }
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    // For agency 1, code 1 and number 21 the sum is 7 + 1 + 14 + 3 = 25, the remainder 3 and the
    // digit 8.
    const int resto = soma % 11;
    const int digito = resto <= 1 ? 0 : 11 - resto;
    // The number goes back as it came, without the padding used for the sum: 21 becomes "218". The
    // callers pad it to their own field, 12 wide in CNAB 400 and 10 in CNAB 240.
    return numero + QString::number(digito);
}

namespace {

// Agency with its digit: the digits of the agency (padded to four, where zeros on the left do
// not change the digit) and its modulo-11 digit.
QString agenciaComDigito(int agencia)
{
    const QString a = NumeroComZeros(agencia, 4);
    return a + DigitoModulo11(a, 9, QLatin1Char('0'));
}

} // namespace

class TBanco756CNAB400Remessa : public TRemessa400
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco756CNAB400Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    static QString Texto(const QString &texto, int tamanho) { return TirarAcentos(FormatarTexto(texto, tamanho)); }

    void ValidarTitulo(const Titulo::TTitulo &titulo) override
    {
        // Modalidade reads the second and third digits, so the portfolio must have exactly three:
        // 101 passes, while 1 and 1001 are refused here.
        if (QString::number(titulo.Carteira).size() != 3)
            throw ECarteiraNaoSuportada(QStringLiteral("A carteira deve ter %1 caracteres!").arg(3));
    }

    void GerarHeader() override
    {
        NumeroSequencial = 1;
        const auto &b = Beneficiario();
        // "COBRANÇA" does not go through Texto, so it keeps its cedilla. It counts as 8
        // characters, which with the 7 blanks fill a field of 15.
        Adicionar400(QStringLiteral("01REMESSA01") + QStringLiteral("COBRANÇA") + Brancos(7)
                     + agenciaComDigito(b.Agencia) + CompletarComZeros(b.Codigo.left(9), 9) + Brancos(6)
                     + Texto(b.Nome, 30) + Texto(QStringLiteral("756BANCOOBCED"), 18) + DataDDMMAA(DataProcessamento)
                     + CompletarComZeros(QString::number(Numero), 7) + Brancos(287) + Sequencial());
    }

    void GerarDetalhes() override
    {
        const auto &b = Beneficiario();
        const QString agencia = agenciaComDigito(b.Agencia);
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            ValorTotal += t.Valor;
            // One flag drives three fields of the record: when the bank prints the slip, the nosso
            // número is twelve zeros and both marks are "1"; otherwise the number with its digit
            // is written and both marks are "2".
            const bool banco = r->ImprimirBoletoNoBanco;
            const QString um = banco ? QStringLiteral("1") : QStringLiteral("2");
            // The interest is kept per day and written for 30 days, and both rates are scaled by
            // 100: 0.05 a day becomes 0.05 * 3000 = 150, and a fine of 2 becomes 200. The field
            // widths add up to 400 with a two-character TipoInscricaoSacado().
            Adicionar400(
                QStringLiteral("102") + Texto(b.CNPJ(), 14) + agencia
                + CompletarComZeros(QString::number(b.Conta).left(8), 8) + CompletarComZeros(b.ContaDV, 1) + Zeros(6)
                + Brancos(25) + (banco ? Zeros(12) : CompletarComZeros(TBanco756Utils::NossoNumeroComDV(*this, *r), 12))
                + QStringLiteral("0100") + Brancos(3) + QStringLiteral("A") + Brancos(3) + Zeros(16) + Brancos(4) + um
                + TBanco756Utils::Modalidade(*r) + QStringLiteral("01") + Texto(t.Documento, 10)
                + DataDDMMAA(t.Vencimento) + FormatarValor(t.Valor, 13) + QStringLiteral("756") + agencia
                + QStringLiteral("010") + DataDDMMAA(t.DataEmissao) + QStringLiteral("0000")
                + FormatarValor(t.TaxaJurosPorDiaAtraso * 3000, 6) + FormatarValor(t.TaxaMultaPorAtraso * 100, 6) + um
                + Zeros(19) + QStringLiteral("1") + Zeros(25) + t.TipoInscricaoSacado()
                + CompletarComZeros(t.InscricaoSacado(), 14) + Texto(t.NomeSacado, 40) + Texto(t.EnderecoSacado, 37)
                + Texto(t.BairroSacado, 15) + t.CEPSacado() + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2)
                + Texto(b.Nome, 40) + NumeroComZeros(r->DiasProtestar, 2) + Brancos(1) + Sequencial());
        }
    }

    void GerarTrailer() override
    {
        // The trailer counts itself: after the header and three titles NumeroSequencial stands at
        // 4, and this makes it 5.
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + Brancos(393) + Sequencial());
    }
};

class TBanco756CNAB240Remessa : public TRemessa240
{
public:
    QString NomeClasse() const override { return QStringLiteral("TBanco756CNAB240Remessa"); }
    bool SuportaProtesto() const override { return true; }

protected:
    // Unlike the CNAB 400 writer's version, this one leaves accents in the text.
    static QString Texto(const QString &texto, int tamanho) { return FormatarTexto(texto, tamanho); }

    // Agency (5), its digit, account (12) and the account's digit, 19 characters in all; the
    // callers add one more character to complete the block. The digit is taken over the agency
    // without padding and agrees with agenciaComDigito, because zeros on the left do not change
    // it.
    QString Conta()
    {
        const auto &b = Beneficiario();
        return CompletarComZeros(QString::number(b.Agencia), 5)
               + DigitoModulo11(QString::number(b.Agencia), 9, QLatin1Char('0'))
               + CompletarComZeros(QString::number(b.Conta).left(12), 12) + CompletarComZeros(b.ContaDV, 1);
    }

    // The 17 characters that open every segment, with the segment's letter at position 14. The
    // segment methods fill the remaining 223.
    QString Segmento(const TRegistroRemessa &r, QChar segmento)
    {
        return QStringLiteral("75600013") + SegmentoNumero() + segmento + QLatin1Char(' ')
               + CodigoOcorrencia(r.Ocorrencia);
    }

    void GerarHeaderArquivo() override
    {
        const auto &b = Beneficiario();
        // DataProcessamento carries no time of day, so the time field holds the start of that day,
        // normally 000000.
        Adicionar240(QStringLiteral("75600000") + Brancos(9) + QStringLiteral("2") + Texto(b.CNPJ(), 14) + Brancos(20)
                     + Conta() + QStringLiteral("0") + Texto(b.Nome, 30) + Texto(QStringLiteral("SICOOB"), 30)
                     + Brancos(10) + QStringLiteral("1") + DataDDMMAAAA(DataProcessamento)
                     + DataProcessamento.startOfDay().toString(QStringLiteral("hhmmss")) + QStringLiteral("000001")
                     + QStringLiteral("081") + Zeros(5) + Brancos(69));
    }

    void GerarHeaderLote() override
    {
        TRemessa240::GerarHeaderLote();
        // The total starts again at zero with the batch, before any segment is built.
        ValorTotal = TCurrency();
        const auto &b = Beneficiario();
        Adicionar240(QStringLiteral("75600011R01") + Brancos(2) + QStringLiteral("040") + Brancos(1)
                     + QStringLiteral("2") + CompletarComZeros(b.CNPJ(), 15) + Brancos(20) + Conta() + Brancos(1)
                     + Texto(b.Nome, 30) + Texto(b.Nome, 40) + Texto(b.Nome, 40)
                     + CompletarComZeros(QString::number(Numero), 8) + DataDDMMAAAA(DataProcessamento) + Zeros(8)
                     + Brancos(33));
    }

    void GerarSegmentoP(const TRegistroRemessa &r) override
    {
        // The inherited step comes first in all four segment methods. Keep it ahead of the record,
        // because Segmento() takes the segment's number from the inherited SegmentoNumero() while
        // the record is being built.
        TRemessa240::GerarSegmentoP(r);
        const Titulo::TTitulo &t = r.Titulo();
        const bool banco = r.ImprimirBoletoNoBanco;
        const QString um = banco ? QStringLiteral("1") : QStringLiteral("2");
        // Interest runs from the day after the due date, so a title due on 31 January gets 1
        // February, and the daily amount is written for 30 days: 0.05 becomes 1.50. Any number of
        // protest days other than 0 selects "1"; 0 selects "3".
        Adicionar240(Segmento(r, QLatin1Char('P')) + Conta() + Brancos(1)
                     + (banco ? Zeros(10) : CompletarComZeros(TBanco756Utils::NossoNumeroComDV(*this, r), 10))
                     + QStringLiteral("01") + TBanco756Utils::Modalidade(r) + QStringLiteral("4") + Brancos(5)
                     + TBanco756Utils::Carteira(r) + QStringLiteral("0") + Brancos(1) + um + um + Texto(t.Numero(), 15)
                     + DataDDMMAAAA(t.Vencimento) + FormatarValor(t.Valor, 15) + Zeros(5) + Brancos(1)
                     + QStringLiteral("04N") + DataDDMMAAAA(DataProcessamento) + QStringLiteral("2")
                     + DataDDMMAAAA(t.Vencimento.addDays(1)) + FormatarValor(t.TaxaJurosPorDiaAtraso * 30, 15)
                     + QStringLiteral("0") + Zeros(8) + Zeros(45) + Texto(t.Numero(), 25)
                     + (r.DiasProtestar != 0 ? QStringLiteral("1") : QStringLiteral("3"))
                     + NumeroComZeros(r.DiasProtestar, 2) + QStringLiteral("0") + Brancos(3) + QStringLiteral("09")
                     + Zeros(10) + Brancos(1));
    }

    void GerarSegmentoQ(const TRegistroRemessa &r) override
    {
        TRemessa240::GerarSegmentoQ(r);
        const Titulo::TTitulo &t = r.Titulo();
        const QString tipo = t.InscricaoSacado().size() == 11 ? QStringLiteral("1") : QStringLiteral("2");
        // The payer's type, registration and name are written twice, the second time in the block
        // after the address. An 11-digit registration gets type "1" and four zeros in front; any
        // other length gets "2".
        Adicionar240(Segmento(r, QLatin1Char('Q')) + tipo + CompletarComZeros(t.InscricaoSacado(), 15)
                     + Texto(t.NomeSacado, 40) + Texto(t.EnderecoSacado, 40) + Texto(t.BairroSacado, 15) + t.CEPSacado()
                     + Texto(t.CidadeSacado, 15) + Texto(t.UFSacado, 2) + tipo
                     + CompletarComZeros(t.InscricaoSacado(), 15) + Texto(t.NomeSacado, 40) + QStringLiteral("000")
                     + Brancos(28));
    }

    void GerarSegmentoR(const TRegistroRemessa &r) override
    {
        TRemessa240::GerarSegmentoR(r);
        const Titulo::TTitulo &t = r.Titulo();
        // The fine starts the day after the due date, like the interest in segment P. Its rate is
        // written as it stands, without the factor of 100 used in CNAB 400.
        Adicionar240(Segmento(r, QLatin1Char('R')) + QStringLiteral("0") + Zeros(23) + QStringLiteral("0") + Zeros(23)
                     + QStringLiteral("2") + DataDDMMAAAA(t.Vencimento.addDays(1))
                     + FormatarValor(t.TaxaMultaPorAtraso, 15) + Brancos(110) + Zeros(16) + Brancos(1) + Zeros(12)
                     + Brancos(2) + QStringLiteral("0") + Brancos(9));
    }

    void GerarSegmentoS(const TRegistroRemessa &r) override
    {
        TRemessa240::GerarSegmentoS(r);
        // This segment carries no data of the title beyond the common opening, yet it counts as a
        // record in both trailers.
        Adicionar240(Segmento(r, QLatin1Char('S')) + QStringLiteral("3") + Brancos(200) + Brancos(22));
    }

    void GerarTrailerLote() override
    {
        const qint64 titulos = qint64(m_registros.size());
        // Four segments a title plus the batch's own header and trailer: 3 titles give 4 * 3 + 2 =
        // 14 records. Adding or dropping a segment means changing the 4 here and in the file
        // trailer.
        Adicionar240(QStringLiteral("75600015") + Brancos(9) + NumeroComZeros(4 * titulos + 2, 6)
                     + NumeroComZeros(titulos, 6) + Zeros(17) + Zeros(6) + Zeros(17) + Zeros(6) + Zeros(17) + Zeros(6)
                     + Zeros(17) + Brancos(8) + Brancos(117));
    }

    void GerarTrailerArquivo() override
    {
        // Counts the batch's records plus the file header and this trailer, so 3 titles give 4 * 3
        // + 4 = 16.
        Adicionar240(QStringLiteral("75699999") + Brancos(9) + QStringLiteral("000001")
                     + NumeroComZeros(4 * qint64(m_registros.size()) + 4, 6) + Zeros(6) + Brancos(205));
    }
};

void RegistrarRemessa756(TRemessaFactory &f)
{
    // Both writers are registered under the same bank code, and the billing type tells them apart.
    f.RegistrarRemessa(QStringLiteral("756"), tcComRegistro400,
                       [] { return std::make_unique<TBanco756CNAB400Remessa>(); });
    f.RegistrarRemessa(QStringLiteral("756"), tcComRegistro240,
                       [] { return std::make_unique<TBanco756CNAB240Remessa>(); });
}
