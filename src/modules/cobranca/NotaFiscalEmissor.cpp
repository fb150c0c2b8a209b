/*
 * Builds a new invoice from a contract and its open financial entries, on the datasets of the
 * invoice module it is given. Executar loads the contract, appends the header, turns entries into
 * due dates while adding up gross and net totals, then writes the service items from those totals.
 * The item texts come from a template whose tags are filled with contract data, the product and
 * format lists being queried through callbacks. Those callbacks use the contract module and ID
 * that Executar stored, so they work only after it has set them. A separate function supplies
 * sample template texts.
 */
#include "NotaFiscalEmissor.h"

#include "NotaFiscalData.h"

#include "comercial/ContratoData.h"
#include "financeiro/FinanceiroData.h"

#include "core/DmEmpresa.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

namespace {

TField &emF(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// A null date gives empty text. Otherwise the day comes first: 5 March 2024 becomes 05/03/2024.
QString emData(const TField &f)
{
    return f.IsNull() ? QString() : f.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Constructor and destructor are defined here, where TContratoDM and TDmFinanceiro are complete
// types, as std::unique_ptr requires when it deletes what it owns.
TNotaFiscalEmissor::TNotaFiscalEmissor() = default;
TNotaFiscalEmissor::~TNotaFiscalEmissor() = default;

TTagTemplate::TTags TNotaFiscalEmissor::TagsDaNotaFiscal(const QString &modelo, const TDadosContrato &dados)
{
    // Calls the callback only when the template contains the tag, in upper or lower case, so a
    // template without the lists costs no query. An absent tag, an unset callback and an empty
    // list all give Remover.
    const auto lista = [&modelo](const char *tag, const std::function<QString()> &valor) {
        if (!modelo.contains(QString::fromLatin1(tag), Qt::CaseInsensitive) || !valor)
            return TTagTemplate::Remover;
        const QString v = valor();
        return v.isEmpty() ? TTagTemplate::Remover : v;
    };
    return {
        {QStringLiteral("{CONTRATO}"), dados.numero},
        {QStringLiteral("{PI}"), dados.pi},
        {QStringLiteral("{AGENCIA}"), dados.agencia},
        {QStringLiteral("{DESCRICAO}"), dados.descricaoLancamento},
        {QStringLiteral("{DESCRICAO_CONTRATO}"), dados.descricaoContrato},
        {QStringLiteral("{EMPRESA}"), dados.empresa},
        {QStringLiteral("{CONTRATO_INICIO}"), dados.inicio},
        {QStringLiteral("{CONTRATO_FIM}"), dados.fim},
        {QStringLiteral("{CONTRATO_PRODUTOS}"), lista("{CONTRATO_PRODUTOS}", dados.produtos)},
        {QStringLiteral("{CONTRATO_FORMATOS}"), lista("{CONTRATO_FORMATOS}", dados.formatos)},
    };
}

QStringList TNotaFiscalEmissor::ItensDoModelo(const QString &modelo, const TDadosContrato &dados)
{
    // Tags are filled before the text is divided, so line breaks brought in by the product and
    // format lists are already part of what LinhasDoItem receives.
    return TTagTemplate::LinhasDoItem(TTagTemplate::Preencher(modelo, TagsDaNotaFiscal(modelo, dados)));
}

// Needs the contract dataset positioned on the contract, since the products are fetched as its
// detail. Every product starts with its own line break and two spaces, so the list begins below
// the text before the tag; 10 sold plus 2 bonus units print as 12. No products give an empty
// string.
QString TNotaFiscalEmissor::listaProdutos()
{
    TContratoDM &c = *FContratoDM;
    TQueryDataSet &p = *c.cdsContratosProdutos;
    c.cdsContratos->FetchDetail(p);
    QString texto;
    for (p.First(); !p.Eof(); p.Next())
        texto += QStringLiteral("\r\n  %1 - %2")
                     .arg(emF(p, "QUANTIDADE_VENDIDA").AsInteger() + emF(p, "QUANTIDADE_BONIFICADA").AsInteger())
                     .arg(emF(p, "PRODUTO_NOME").AsString());
    p.Close();
    return texto;
}

QString TNotaFiscalEmissor::listaFormatos()
{
    TQueryDataSet &f = *FContratoDM->cdsFormatosContrato;
    // Closed first so that Open runs the query with this contract's ID, not an earlier one.
    f.Close();
    f.Params().ParamByName(QStringLiteral("CONTRATO_ID")).SetValue(TVariant(FContratoID));
    f.Open();
    QString texto;
    for (f.First(); !f.Eof(); f.Next())
        texto +=
            QStringLiteral("\r\n  %1 - %2").arg(emF(f, "QUANTIDADE").AsInteger()).arg(emF(f, "FORMATO").AsString());
    f.Close();
    return texto;
}

// Leaves the header unposted: saving it, or cancelling it when an exception comes after the
// Append, is up to the caller.
void TNotaFiscalEmissor::Executar(const QString &ContratoID, TNotaFiscalDM *NotaFiscalDM)
{
    ORBENTA_ASSERT(NotaFiscalDM);
    FNotaFiscalDM = NotaFiscalDM;
    // Zero, or text that is not a number, means no limit on the due dates.
    FQuantidadeDuplicatas = GetParamManager().GetParamValue(QStringLiteral("QuantidadeDuplicatas")).toInt();
    FContratoID = ContratoID.trimmed();
    if (FContratoID.isEmpty())
        throw EValidationError(QStringLiteral("Não é possível emitir Nota Fiscal para lançamentos sem contrato."));
    FContratoDM = std::make_unique<TContratoDM>();
    TQueryDataSet &contrato = *FContratoDM->cdsContratos;
    contrato.GetRecordByPK(TVariant(FContratoID));

    TQueryDataSet &nf = *FNotaFiscalDM->cdsNF;
    // Opened empty only when inactive, so invoices already loaded stay in the dataset.
    if (!nf.Active())
        nf.OpenEmpty();
    for (TQueryDataSet *d : {FNotaFiscalDM->cdsItens, FNotaFiscalDM->cdsVencimentos})
        if (!d->Active())
            d->OpenEmpty();
    nf.Append();
    emF(nf, "CLIENTE").SetValue(emF(contrato, "CLIENTE").Value());
    // Changing this key makes the invoice module copy the agency's registry data, which the
    // {AGENCIA} tag reads further down as AC_RAZAOSOCIAL.
    emF(nf, "AGENCIA_ID").SetValue(emF(contrato, "AGENCIA").Value());
    emF(nf, "CONTRATO_ID").SetAsString(FContratoID);
    emF(nf, "CONTRATO_NUMERO").SetValue(emF(contrato, "NUMERO").Value());
    emF(nf, "CONTRATO_PI").SetValue(emF(contrato, "PI").Value());
    emF(nf, "CONTRATO_DATA_INICIO").SetValue(emF(contrato, "DATAI").Value());
    emF(nf, "CONTRATO_DATA_FIM").SetValue(emF(contrato, "DATAF").Value());

    FTotalBruto = FTotalLiquido = TCurrency();
    emF(nf, "VALORTOTAL").SetAsCurrency(TCurrency());
    FLancamentos = std::make_unique<TDmFinanceiro>();
    TQueryDataSet &l = *FLancamentos->cdsLanc;
    l.Close();
    l.ClearConditions();
    l.AddCondition(emF(l, "EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()));
    l.AddCondition(emF(l, "CONTRATO"), qcEqual, TVariant(FContratoID));
    // Entries already tied to an invoice are left out, so none is billed twice.
    l.AddCondition(emF(l, "NF_ID"), qcIsNull);
    l.AddCondition(emF(l, "LIQUIDADO"), qcIsNull);
    l.AddCondition(emF(l, "FATURAR"), qcEqual, TVariant(QStringLiteral("1")));
    l.AddCondition(emF(l, "EXCLUIDO"), qcEqual, TVariant(QStringLiteral("0")));
    l.Open();
    // Due date order matters because of the limit below: with a limit of 3 and five entries, the
    // three earliest are taken and the other two stay unbilled.
    l.SetIndexFieldNames(QStringLiteral("VENCIMENTO"));
    if (l.IsEmpty())
        throw EValidationError(
            QStringLiteral("Não existem lançamentos a faturar neste contrato. Isso acontece quando: |Todos os "
                           "lançamentos do contrato já foram faturados;\r\nLançamentos não faturados usando \"Tipo de "
                           "Conta\" com opção \"Faturar\" desmarcada."));

    TQueryDataSet &venc = *FNotaFiscalDM->cdsVencimentos;
    for (l.First(); !l.Eof(); l.Next()) {
        // Checked before the Append, so entries beyond the limit enter neither the due dates nor
        // the totals.
        if (FQuantidadeDuplicatas > 0 && venc.RecordCount() >= FQuantidadeDuplicatas)
            break;
        if (FDescricaoLancamento.isEmpty())
            FDescricaoLancamento = emF(l, "DESCRICAO").AsString();
        venc.Append();
        emF(venc, "NF_VENCIMENTO_ID").SetAsString(Guid::create());
        emF(venc, "LANC_ID").SetValue(emF(l, "CODIGO").Value());
        // Due dates carry the net value; the gross value goes only into the total used for the
        // items.
        emF(venc, "VALOR").SetAsCurrency(emF(l, "VALOR").AsCurrency());
        emF(venc, "DATA").SetValue(emF(l, "VENCIMENTO").Value());
        venc.Post();
        FTotalBruto += emF(l, "VALORBRUTO").AsCurrency();
        FTotalLiquido += emF(l, "VALOR").AsCurrency();
    }
    venc.First();

    TQueryDataSet &itens = *FNotaFiscalDM->cdsItens;
    const auto item = [&itens](const QString &descricao, TCurrency valor) {
        itens.Append();
        emF(itens, "CODIGO").SetAsString(Guid::create());
        emF(itens, "DESCRICAO").SetAsString(descricao);
        emF(itens, "VALOR").SetAsCurrency(valor);
        itens.Post();
    };
    const QString modelo = GetParamManager().GetParamValue(QStringLiteral("DESCRICAO_NF")).toString();
    if (modelo.isEmpty())
        item(QStringLiteral("Veiculação de comerciais"), FTotalBruto);
    else {
        TDadosContrato dados;
        dados.numero = emF(contrato, "NUMERO").AsString();
        dados.pi = emF(contrato, "PI").AsString();
        dados.agencia = emF(nf, "AC_RAZAOSOCIAL").AsString();
        dados.descricaoLancamento = FDescricaoLancamento;
        dados.descricaoContrato = emF(contrato, "DESCRICAO").AsString();
        dados.empresa = GetDmEmpresa().EmpresaNomePorID(emF(contrato, "EMPRESA").AsString().trimmed());
        dados.inicio = emData(emF(contrato, "DATAI"));
        dados.fim = emData(emF(contrato, "DATAF"));
        // Passed as callbacks so that the queries run only if the template asks for them.
        dados.produtos = [this] { return listaProdutos(); };
        dados.formatos = [this] { return listaFormatos(); };
        bool primeiro = true;
        for (const QString &linha : ItensDoModelo(modelo, dados)) {
            // The first line carries the whole gross amount and the others zero, so a template of
            // four lines still adds up to the gross once.
            item(linha, primeiro ? FTotalBruto : TCurrency());
            primeiro = false;
        }
    }
    // This item brings the sum of the items down to the sum of the due dates. With 1000 gross and
    // 800 net it is worth -200, and 1000 - 200 = 800.
    if (FTotalBruto != FTotalLiquido)
        item(GetParamManager().GetParamValue(QStringLiteral("NF_DescontoAgencia")).toString(),
             FTotalLiquido - FTotalBruto);
    FNotaFiscalDM->ValidarCliente();
}

// Lines are joined with CR LF; a type without a case gives an empty string.
QString ExemploPreenchimentoTags(TTipoTags tipo)
{
    QStringList linhas;
    switch (tipo) {
    case ttItensNotaFiscal:
        // Shows all ten tags that TagsDaNotaFiscal fills, so a tag added there belongs here too.
        linhas = {QStringLiteral("Veiculação de Publicidade"),
                  QStringLiteral("Contrato: {CONTRATO}"),
                  QStringLiteral("Pedido de Inserção: {PI} - Agência: {AGENCIA}"),
                  QStringLiteral("Período: {CONTRATO_INICIO} - {CONTRATO_FIM}"),
                  QStringLiteral("Emissora: {EMPRESA}"),
                  QStringLiteral("{DESCRICAO}"),
                  QStringLiteral("{DESCRICAO_CONTRATO}"),
                  QStringLiteral("Produto(s): {CONTRATO_PRODUTOS}"),
                  QStringLiteral("Formato(s): {CONTRATO_FORMATOS}")};
        break;
    case ttInfoAdicional:
        linhas = {QStringLiteral("Isento de AIDF conforme artigo 2º, inciso I da portaria CAT 79/2003;"),
                  QStringLiteral("Não incidência de ICMS, conforme Art. 155, inciso II, § 2º, inciso X alinea \"d\" da "
                                 "Constituição Federal."),
                  QString(),
                  QStringLiteral("Valor aproximado dos tributos: [<Cabeçalho da Nota.\"Valor Total\"> * 3.65 / 100 ] "
                                 "(PIS/PASEP 0,65% + COFINS 3,00%)")};
        break;
    case ttRecibo:
        // {VENCTO} and {NF} get no value from TagsDaNotaFiscal, so this sample does not suit the
        // invoice item template.
        linhas = {QStringLiteral("Lançamento: {DESCRICAO}"), QStringLiteral("Vencimento: {VENCTO}"),
                  QStringLiteral("Contrato: {CONTRATO}"),    QStringLiteral("{DESCRICAO_CONTRATO}"),
                  QStringLiteral("Empresa: {EMPRESA}"),      QStringLiteral("Nota Fiscal: {NF}")};
        break;
    case ttCobranca:
        linhas = {QStringLiteral("Protestar após {DIAS_PROTESTAR} dias do vencimento"),
                  QStringLiteral("Cobrar multa de {MULTA_POR_ATRASO}"),
                  QStringLiteral("Cobrar juros de {JUROS_POR_DIA_ATRASO} por dia de atraso")};
        break;
    }
    return linhas.join(QStringLiteral("\r\n"));
}
