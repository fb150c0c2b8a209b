/*
 * Finds sample slips by trial: each try draws a new slip number, computes the slip and keeps it
 * only when a check digit is the one wanted next. Executar reads two digits out of the digitable
 * line TFreeBoleto made and appends the hits to FFinanceiro's entries, which are saved together
 * after the loop. The free functions register the setting and decide whether an account may use
 * this.
 */
#include "HomologacaoBancaria.h"

#include "data/CamposDataSet.h"

#include "CobrancaGeradorBoletos.h"
#include "FreeBoleto.h"

#include "financeiro/CategContaData.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FormaDePagamentoData.h"

#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

namespace {

// The first record's key of a lookup copy, opened when closed.
QString homPrimeiro(TQueryDataSet &ds)
{
    if (!ds.Active())
        ds.Open();
    // An empty table gives an empty text, which Executar takes as "leave the field unset".
    ds.First();
    return ds.IsEmpty() ? QString() : CampoDe(ds, "CODIGO").AsString().trimmed();
}

} // namespace

THomologacaoBancaria::THomologacaoBancaria(QObject *owner) : QObject(owner)
{
    FFinanceiro = new TDmFinanceiro(this);
    FFormaDePagamento = GetLookup().Clonar<TDmFormaDePagamento>(FFinanceiro);
    FCategoria = GetLookup().Clonar<TCategContaDM>(FFinanceiro);
}

// conta must stand on the wanted account: its fields are read from the current record on each try.
void THomologacaoBancaria::Executar(TDmConta &conta)
{
    TQueryDataSet &c = *conta.cdsContas;
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    if (!lanc.Active())
        lanc.OpenEmpty();
    const QString tipo = homPrimeiro(*FFormaDePagamento->cds);
    const QString categoria = homPrimeiro(*FCategoria->cdsCategorias);
    const QString pessoa = GetDmEmpresa().PessoaID();
    const QDate hoje = QDate::currentDate();
    // addMonths stays inside the next month: 31 January gives the last day of February.
    const QDate vencimento = hoje.addMonths(1);
    const TCurrency valor = TCurrency::fromRaw(1'009'900); // 100.99

    const auto adicionar = [&](const TFreeBoleto &boleto, const QString &rotulo) {
        lanc.Append();
        CampoDe(lanc, "MOVIMENTO").SetAsString(QStringLiteral("C"));
        CampoDe(lanc, "EMISSAO").SetAsDateTime(TDateTime::fromDate(hoje));
        CampoDe(lanc, "VENCIMENTO").SetAsDateTime(TDateTime::fromDate(vencimento));
        CampoDe(lanc, "DESCRICAO")
            .SetAsString(
                QStringLiteral("Homologação AG(%1) CC(%2) %3")
                    .arg(CampoDe(c, "AGENCIA").AsString().trimmed(), CampoDe(c, "CONTA").AsString().trimmed(), rotulo));
        CampoDe(lanc, "NUMERO_BOLETO").SetAsInteger(boleto.NossoNumero.toLongLong());
        CampoDe(lanc, "BOLETO_EMITIDO_EM").SetAsDateTime(TDateTime::now());
        CampoDe(lanc, "VALOR").SetAsCurrency(valor);
        CampoDe(lanc, "VALORBRUTO").SetAsCurrency(valor);
        CampoDe(lanc, "CONTA").SetAsString(CampoDe(c, "CODIGO").AsString().trimmed());
        if (!tipo.isEmpty())
            CampoDe(lanc, "TIPO").SetAsString(tipo);
        if (!categoria.isEmpty())
            CampoDe(lanc, "CATEGORIA").SetAsString(categoria);
        CampoDe(lanc, "CLIENTE").SetAsString(pessoa);
        lanc.Post();
    };

    int j = 0; // the next free-field digit wanted
    int i = 0; // the next general digit wanted; 0: not started
    TFreeBoleto boleto;
    for (int tentativa = 0; tentativa < MaximoTentativas; ++tentativa) {
        boleto.Beneficiario().CodigoBanco = CampoDe(c, "CODIGOBANCO").AsString().trimmed();
        boleto.Beneficiario().Agencia = CampoDe(c, "AGENCIA").AsString().trimmed();
        boleto.Beneficiario().ContaCorrente = CampoDe(c, "CONTA").AsString().trimmed();
        boleto.Beneficiario().Codigo = CampoDe(c, "CEDENTE_CODIGO").AsString().trimmed();
        boleto.Carteira = CampoDe(c, "CARTEIRA").AsString().trimmed();
        boleto.Valor = valor;
        boleto.NossoNumero = QString::number(TCobrancaGeradorBoletos::ProximoNossoNumero());
        boleto.Vencimento = vencimento;
        boleto.Emissao = hoje;
        boleto.Preparar();
        // Indexes count from 0 in the printed layout with dots and spaces: three fields of 11, 12
        // and 12 characters, each followed by a space. The third field ends at 36 with its own
        // check digit, so 35 is the free field's last digit, and 38 is the general digit.
        const QString &linha = boleto.DadosGerados().LinhaDigitavel;
        const int campoLivre = TFreeBoleto::Digito(linha.at(35));
        // Digits are collected in ascending order: with j at 3, a slip showing 5 is passed over
        // even though 5 is still to come. The continue keeps one slip from serving both series.
        if (campoLivre == j && j < 10) {
            adicionar(boleto, QStringLiteral("DV Campo Livre %1").arg(j));
            ++j;
            continue;
        }
        // The second series starts once j reaches 10; until then i is 0 and the test below cannot
        // match.
        if (i == 0 && j >= 10)
            i = 1;
        const int geral = TFreeBoleto::Digito(linha.at(38));
        if (geral == i && i >= 1 && i <= 9) {
            adicionar(boleto, QStringLiteral("DV Geral %1").arg(i));
            ++i;
        } else if (i > 9 && j > 9) {
            break;
        }
    }
    // Nothing reaches the server before this call. Running out of tries is no error: the entries
    // found so far are saved.
    if (FFinanceiro->ApplyUpdates(0) > 0)
        throw EValidationError(QStringLiteral("Não foi possível gravar os lançamentos da homologação."));
}

void RegistrarParametrosHomologacao(TParamManager &params)
{
    const QString nome = QStringLiteral("HomologacaoBancaria");
    if (!params.HasParam(nome))
        params.RegisterParam(nome, false, ssGlobal, psRemote, peEncryptionOff);
}

bool HomologacaoDisponivel(const QString &codigoBanco)
{
    // HasParam comes first, so the value is read only when the setting is registered.
    TParamManager &params = GetParamManager();
    const QString nome = QStringLiteral("HomologacaoBancaria");
    return codigoBanco.trimmed() == QLatin1String("104") && params.HasParam(nome)
           && params.GetParamValue(nome).toBool();
}
