/*
 * Builds the two datasets of the consolidated sales consult and decides which of them the module
 * offers as its own. The constructor takes the mode from a parameter or from its caller; criar
 * then defines fields, calculated columns and default views for both datasets, whatever the mode,
 * before it hands one of them to SetDataSet. In week mode DefinirSemana has to fill the query
 * parameters before the dataset is opened. Both datasets share one discount rule, while the
 * average price works with a number of seconds kept in TPrecoMedio, outside this module.
 */
#include "VendasConsolidadasData.h"

#include "data/CamposDataSet.h"

#include <algorithm>

#include "ContratoRegras.h"

#include "data/Field.h"

#include "core/ParamManager.h"

namespace {

// A missing parameter means the plain mode: HasParam is asked first, so the value is read only
// when the parameter exists.
bool vendasConsolidadasCustomizado()
{
    TParamManager &p = GetParamManager();
    return p.HasParam(QStringLiteral("VendasConsolidadasCustom"))
           && p.GetParamValue(QStringLiteral("VendasConsolidadasCustom")).toBool();
}

// Both datasets start from these columns. The key field and the prices and quantities are looked
// up by name in criar, in the OnCalcFields handlers and in the view lists, so a rename here has to
// be carried to those places.
void vendasCamposComuns(TQueryDataSet &ds)
{
    using T = TFieldType;
    ds.AddField(QStringLiteral("CONTRATOS_PRODUTOS_ID"), T::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("ID"), T::ftFixedChar, 38).SetVisible(false);
    NovoCampo(ds, "DATA", T::ftTimeStamp, 0, "Emissão");
    NovoCampo(ds, "NUMERO", T::ftString, 20, "Contrato");
    NovoCampo(ds, "PI", T::ftString, 30, "PI");
    NovoCampo(ds, "NOMEFANTASIA", T::ftString, 50, "Nome Fantasia");
    NovoCampo(ds, "RAZAOSOCIAL", T::ftString, 100, "Razão Social");
    NovoCampo(ds, "CGC_CPF", T::ftString, 18, "CNPJ / CPF");
    NovoCampo(ds, "RAMO_ATIVIDADE", T::ftString, 50, "Ramo de Atividade");
    NovoCampo(ds, "CONTATO", T::ftString, 50, "Contato");
    NovoCampo(ds, "PRODUTO_NOME", T::ftString, 50, "Produto");
    NovoCampo(ds, "QUANTIDADE_VENDIDA", T::ftInteger, 0, "Quantidade Vendida");
    NovoCampo(ds, "QUANTIDADE_BONIFICADA", T::ftInteger, 0, "Quantidade Bonificada");
    NovoCampo(ds, "QUANTIDADE_TOTAL", T::ftInteger, 0, "Quantidade Total");
    NovoCampo(ds, "PRECO_TABELA", T::ftCurrency, 0, "Preço Lista");
    NovoCampo(ds, "PRECO_UNITARIO", T::ftCurrency, 0, "Preço Unitário");
    NovoCampo(ds, "PRECO_TOTAL", T::ftCurrency, 0, "Preço Total Vendido");
}

} // namespace

QDate TTarvinSemanaUtils::InicioSemana(int Semana)
{
    // Week 1 adds 7 - 7 = 0 days, week 2 adds 7 and gives 13 May 2005, week 37 adds 252 and gives
    // 13 January 2006. Zero and negative weeks are not refused but count back from the base date.
    // Widening to qint64 before the product keeps it from overflowing an int.
    return QDate(2005, 5, 6).addDays(qint64(Semana) * 7 - 7);
}

// The setting is read once, at construction; changing it later leaves an existing module in the
// mode it was built with.
TDmVendasConsolidadasData::TDmVendasConsolidadasData(QObject *owner)
    : TDmVendasConsolidadasData(vendasConsolidadasCustomizado(), owner)
{}

TDmVendasConsolidadasData::TDmVendasConsolidadasData(bool customizado, QObject *owner)
    : TCustomDM(owner), FDataSetCustomizado(customizado)
{
    setObjectName(QStringLiteral("DmVendasConsolidadasData"));
    criar();
}

// A unit price of 80 against a list price of 100 gives (0.8 - 1) * 100 * -1 = 20. A unit price
// above the list price comes out negative: 120 against 100 gives -20.
double TDmVendasConsolidadasData::DescontoPercentual(const TCurrency &precoUnitario, const TCurrency &precoTabela)
{
    // Without a list price there is nothing to compare with, and the division below would be by
    // zero; such a row shows a discount of 0.
    if (precoTabela.isZero())
        return 0.0;
    return (precoUnitario.toDouble() / precoTabela.toDouble() - 1.0) * 100.0 * -1.0;
}

void TDmVendasConsolidadasData::criar()
{
    using T = TFieldType;
    cdsVendasConsolidadas =
        &AddDataSet(QStringLiteral("cdsVendasConsolidadas"), QStringLiteral("dspVendasConsolidadas"));
    vendasCamposComuns(*cdsVendasConsolidadas);
    NovoCampo(*cdsVendasConsolidadas, "DESCONTO_PERCENTUAL", T::ftFloat, 0, "Desconto", TFieldKind::fkInternalCalc);
    NovoCampo(*cdsVendasConsolidadas, "PRECO_TOTAL_BONIFICADA", T::ftCurrency, 0, "Preço Total Bonificado",
              TFieldKind::fkInternalCalc);
    cdsVendasConsolidadas->SetPKField(QStringLiteral("CONTRATOS_PRODUTOS_ID"));
    // The bonus quantity is valued at the list price, not at the unit price: a list price of 50.00
    // and 3 bonus units give 150.00.
    cdsVendasConsolidadas->OnCalcFields = [](TDataSet &d) {
        const TCurrency tabela = d.FieldByName(QStringLiteral("PRECO_TABELA")).AsCurrency();
        d.FieldByName(QStringLiteral("DESCONTO_PERCENTUAL"))
            .SetAsFloat(DescontoPercentual(d.FieldByName(QStringLiteral("PRECO_UNITARIO")).AsCurrency(), tabela));
        d.FieldByName(QStringLiteral("PRECO_TOTAL_BONIFICADA"))
            .SetAsCurrency(tabela * d.FieldByName(QStringLiteral("QUANTIDADE_BONIFICADA")).AsInteger());
    };

    TQueryDataSet &w = *(cdsVendasConsolidadasCustom = &AddDataSet(QStringLiteral("cdsVendasConsolidadasCustom"),
                                                                   QStringLiteral("dspVendasConsolidadasCustom")));
    vendasCamposComuns(w);
    w.FieldByName(QStringLiteral("PRECO_TOTAL")).SetDisplayLabel(QStringLiteral("Preço Total"));
    NovoCampo(w, "DATAI", T::ftTimeStamp, 0, "Contrato Início");
    NovoCampo(w, "DATAF", T::ftTimeStamp, 0, "Contrato Fim");
    NovoCampo(w, "SEMANA", T::ftString, 25, "Semana");
    NovoCampo(w, "PREMIERE", T::ftInteger, 0, "Premiere");
    w.FieldByName(QStringLiteral("PREMIERE")).SetTag(10);
    NovoCampo(w, "PRECO_MEDIO", T::ftCurrency, 0, "PRECO_MEDIO");
    w.FieldByName(QStringLiteral("PRECO_MEDIO")).SetVisible(false);
    // The same seven names are summed in OnCalcFields below, so the two lists must stay equal. The
    // label keeps the first letter and lowers the rest: "SEX" becomes "Sex".
    for (const char *dia : {"SEX", "SAB", "DOM", "SEG", "TER", "QUA", "QUI"}) {
        const QString nome = QString::fromLatin1(dia);
        w.AddField(nome, T::ftInteger).SetDisplayLabel(nome.left(1) + nome.mid(1).toLower());
    }
    NovoCampo(w, "SALDO_VENDAS_DISTRIBUICOES", T::ftInteger, 0, "Saldo (Vendas - Distribuições)",
              TFieldKind::fkInternalCalc);
    NovoCampo(w, "DESCONTO_PERCENTUAL", T::ftCurrency, 0, "Desconto", TFieldKind::fkInternalCalc);
    // The week mode's average price is for the seconds of the company's own setting, whatever
    // another screen set before.
    if (FDataSetCustomizado) {
        // A missing parameter, or a value below 1, counts as 1 second. The seconds are set before
        // ObterDisplayLabel is called for the calculated column below; in plain mode they are left
        // as they were.
        TParamManager &params = GetParamManager();
        const QString nome = QStringLiteral("SegundosParaPrecoMedio");
        TPrecoMedio::DefinirSegundos(std::max(1, params.HasParam(nome) ? params.GetParamValue(nome).toInt() : 1));
    }
    w.AddField(QStringLiteral("PRECO_MEDIO_CALCULADO"), T::ftCurrency, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(TPrecoMedio::ObterDisplayLabel());
    w.SetPKField(QStringLiteral("CONTRATOS_PRODUTOS_ID"));
    // The first and last week are separate parameters, so the query takes a range; DefinirSemana
    // narrows it to one week.
    for (const char *p : {"SEMANA_INICIO", "SEMANA_FIM"})
        w.Params().CreateParam(T::ftInteger, QString::fromLatin1(p));
    w.Params().CreateParam(T::ftString, QStringLiteral("EMPRESA_ID"));
    w.Params().CreateParam(T::ftTimeStamp, QStringLiteral("SEMANA_DATA_INICIO"));
    // The balance is the total quantity less the sum of the seven days: 20 in total with 15
    // distributed leaves 5. It turns negative when more was distributed than sold.
    w.OnCalcFields = [](TDataSet &d) {
        qint64 distribuidas = 0;
        for (const char *dia : {"SEX", "SAB", "DOM", "SEG", "TER", "QUA", "QUI"})
            distribuidas += d.FieldByName(QString::fromLatin1(dia)).AsInteger();
        d.FieldByName(QStringLiteral("SALDO_VENDAS_DISTRIBUICOES"))
            .SetAsInteger(d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).AsInteger() - distribuidas);
        // The discount column is ftCurrency in this dataset and ftFloat in the plain one, hence
        // the conversion from double.
        d.FieldByName(QStringLiteral("DESCONTO_PERCENTUAL"))
            .SetAsCurrency(
                TCurrency::fromDouble(DescontoPercentual(d.FieldByName(QStringLiteral("PRECO_UNITARIO")).AsCurrency(),
                                                         d.FieldByName(QStringLiteral("PRECO_TABELA")).AsCurrency())));
        // A row without an average price gets no calculated one, so null is never passed on to
        // Calcular.
        if (!d.FieldByName(QStringLiteral("PRECO_MEDIO")).IsNull())
            TPrecoMedio::Calcular(d.FieldByName(QStringLiteral("PRECO_MEDIO")),
                                  d.FieldByName(QStringLiteral("PRECO_MEDIO_CALCULADO")));
    };
    // The views come last because FieldList names fields, calculated ones included, that must have
    // been added already.
    cdsVendasConsolidadas->CreateView(QStringLiteral("Padrão"),
                                      cdsVendasConsolidadas->FieldList(QStringLiteral(
                                          "DATA;NUMERO;NOMEFANTASIA;RAMO_ATIVIDADE;CONTATO;PRODUTO_NOME;"
                                          "QUANTIDADE_VENDIDA;QUANTIDADE_BONIFICADA;QUANTIDADE_TOTAL;PRECO_UNITARIO;"
                                          "DESCONTO_PERCENTUAL;PRECO_TOTAL")));
    w.CreateView(QStringLiteral("Padrão"),
                 w.FieldList(QStringLiteral(
                     "DATA;NUMERO;NOMEFANTASIA;RAMO_ATIVIDADE;CONTATO;SEMANA;PREMIERE;PRODUTO_NOME;"
                     "SEX;SAB;DOM;SEG;TER;QUA;QUI;QUANTIDADE_VENDIDA;QUANTIDADE_BONIFICADA;QUANTIDADE_TOTAL;"
                     "SALDO_VENDAS_DISTRIBUICOES;PRECO_TABELA;PRECO_UNITARIO;DESCONTO_PERCENTUAL;PRECO_TOTAL;"
                     "PRECO_MEDIO_CALCULADO")));
    SetDataSet(FDataSetCustomizado ? cdsVendasConsolidadasCustom : cdsVendasConsolidadas);
}

// Only the week dataset's parameters are set; nothing is opened or refreshed here, so the caller
// does that afterwards. The company is read again on each call.
void TDmVendasConsolidadasData::DefinirSemana(int Semana)
{
    TParams &p = cdsVendasConsolidadasCustom->Params();
    p.ParamByName(QStringLiteral("SEMANA_INICIO")).SetValue(TVariant(std::int64_t(Semana)));
    p.ParamByName(QStringLiteral("SEMANA_FIM")).SetValue(TVariant(std::int64_t(Semana)));
    p.ParamByName(QStringLiteral("EMPRESA_ID")).SetValue(TVariant(GetParamManager().CompanyID()));
    p.ParamByName(QStringLiteral("SEMANA_DATA_INICIO"))
        .SetValue(TVariant(TDateTime::fromDate(TTarvinSemanaUtils::InicioSemana(Semana))));
}
