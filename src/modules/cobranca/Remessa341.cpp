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

    void GerarDetalhes() override
    {
        const QString cnpj = Texto(Beneficiario().CNPJ(), 14);
        const QString conta = Conta();
        for (const auto &r : m_registros) {
            const Titulo::TTitulo &t = r->Titulo();
            ++NumeroSequencial;
            ValorTotal += t.Valor;
            const QString nossoNumero = CarteiraDoBanco(t.Carteira) ? Zeros(8) : CompletarComZeros(t.Numero(), 8);
            QString linha;
            linha.reserve(400);
            linha += QStringLiteral("102");
            linha += cnpj;
            linha += conta;
            linha += Brancos(8);
            linha += Texto(t.Numero(), 25);
            linha += nossoNumero;
            linha += Zeros(13);
            linha += CompletarComZeros(QString::number(t.Carteira), 3);
            linha += Brancos(21);
            linha += QLatin1Char('I');
            linha += CodigoOcorrencia(r->Ocorrencia);
            linha += Texto(t.Documento, 10);
            linha += DataDDMMAA(t.Vencimento);
            linha += FormatarValor(t.Valor, 13);
            linha += QStringLiteral("34100000");
            linha += CodigoEspecie(t.Especie);
            linha += QLatin1Char('N');
            linha += DataDDMMAA(t.DataEmissao);
            linha += r->DiasProtestar != 0 ? QStringLiteral("34") : QStringLiteral("00");
            linha += QStringLiteral("00");
            linha += FormatarValor(ValorDaTaxa(t.Valor, t.TaxaJurosPorDiaAtraso), 13);
            linha += Zeros(45);
            linha += t.TipoInscricaoSacado();
            linha += CompletarComZeros(t.InscricaoSacado(), 14);
            linha += Texto(t.NomeSacado, 30);
            linha += Brancos(10);
            linha += Texto(t.EnderecoSacado, 40);
            linha += Texto(t.BairroSacado, 12);
            linha += t.CEPSacado();
            linha += Texto(t.CidadeSacado, 15);
            linha += Texto(t.UFSacado, 2);
            linha += Brancos(40);
            linha += NumeroComZeros(r->DiasProtestar, 2);
            linha += QLatin1Char(' ');
            linha += Sequencial();
            Adicionar400(linha);
            if (!t.TaxaMultaPorAtraso.isZero()) {
                ++NumeroSequencial;
                Adicionar400(QStringLiteral("22") + DataDDMMAAAA(t.Vencimento.addDays(1))
                             + FormatarValor(t.TaxaMultaPorAtraso, 13) + Brancos(371) + Sequencial());
            }
        }
    }

    void GerarTrailer() override
    {
        ++NumeroSequencial;
        Adicionar400(QStringLiteral("9") + Brancos(393) + Sequencial());
    }
};

void RegistrarRemessa341(TRemessaFactory &f)
{
    f.RegistrarRemessa(QStringLiteral("341"), tcComRegistro400,
                       [] { return std::make_unique<TBanco341CNAB400Remessa>(); });
}
