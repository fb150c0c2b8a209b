/*
 * Adds up a client's overdue and protested titles and turns the two totals into a warning label.
 * CarregarTitulosEmAtraso reads the setting, closes the previous rows, queries the client when a
 * warning is possible and hands the sums to Calcular. Calcular touches no dataset, so the rules of
 * the label depend on its four arguments alone. The rows stay open after a load, ready for the
 * list that a click on the label shows.
 */
#include "ClienteEmAtraso.h"

#include "core/DataSetHelpers.h"
#include "core/ParamManager.h"

namespace {

// Reads by row number and does not step the cursor. A closed dataset gives 0, and a null count
// adds 0.
int clienteAtrasoSoma(const TQueryDataSet &ds, const char *campo)
{
    if (!ds.Active())
        return 0;
    const TField &f = ds.FieldByName(QString::fromLatin1(campo));
    std::int64_t soma = 0;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        const TVariant v = ds.ValueAt(row, f);
        soma += v.isNullOrUnassigned() ? 0 : v.toInt();
    }
    return int(soma);
}

} // namespace

TAvisoClienteEmAtraso TAvisoClienteEmAtraso::Calcular(int diasNotificar, bool clienteEscolhido, int atrasados,
                                                      int protestados)
{
    TAvisoClienteEmAtraso a;
    // The label returned here still has its default of not visible, so a setting of 0 or no chosen
    // client shows no warning at all.
    if (diasNotificar <= 0 || !clienteEscolhido)
        return a;
    a.visivel = true;
    // Stays in the default green and not clickable unless one of the counts replaces it below.
    a.texto = QStringLiteral("Cliente em dia (nenhum título em atraso ou protestado)");
    if (atrasados == 0 && protestados == 0)
        return a;
    // Protested titles alone still read as "0 títulos em atraso e ...": the good-standing text
    // must never be extended with protested titles.
    a.texto = atrasados == 1 ? QStringLiteral("Cliente possui %1 título em atraso").arg(atrasados)
                             : QStringLiteral("Cliente possui %1 títulos em atraso").arg(atrasados);
    a.cor = Laranja;
    a.clicavel = true;
    // Extends the overdue text: 1 overdue and 2 protested give "Cliente possui 1 título em atraso
    // e 2 títulos protestados". Red replaces orange whenever there is a protest.
    if (protestados != 0) {
        a.texto = protestados == 1 ? QStringLiteral("%1 e %2 título protestado").arg(a.texto).arg(protestados)
                                   : QStringLiteral("%1 e %2 títulos protestados").arg(a.texto).arg(protestados);
        a.cor = Vermelho;
    }
    return a;
}

TDmClienteEmAtraso::TDmClienteEmAtraso(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmClienteEmAtraso"));
    cdsClienteEmAtraso = &AddDataSet(QStringLiteral("cdsClienteEmAtraso"), QStringLiteral("dspClienteEmAtraso"));
    TQueryDataSet &ds = *cdsClienteEmAtraso;
    // Both parameters have to exist before CarregarTitulosEmAtraso looks them up by name.
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("PCLIENTE"));
    ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("PDIAS"));
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("EMPRESA"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Empresa"));
    ds.AddField(QStringLiteral("TITULOS_ATRASADOS"), TFieldType::ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Títulos Atrasados"));
    ds.AddField(QStringLiteral("TITULOS_PROTESTADOS"), TFieldType::ftInteger, 0)
        .SetDisplayLabel(QStringLiteral("Títulos Protestados"));
    ds.SetPKField(QStringLiteral("EMPRESA_ID"));
    SetDataSet(cdsClienteEmAtraso);
}

TAvisoClienteEmAtraso TDmClienteEmAtraso::CarregarTitulosEmAtraso(const QString &clienteId)
{
    const TParamManager &params = GetParamManager();
    const QString nome = QStringLiteral("DiasNotificarClienteEmAtraso");
    // A setting that does not exist counts as 0, which switches the warning off.
    const int dias = params.HasParam(nome) ? params.GetParamValue(nome).toInt() : 0;
    TQueryDataSet &ds = *cdsClienteEmAtraso;
    // Closed before the early return, so the rows of the previous client do not stay behind when
    // nothing is queried.
    ds.Close();
    if (dias <= 0 || clienteId.trimmed().isEmpty())
        return TAvisoClienteEmAtraso::Calcular(dias, !clienteId.trimmed().isEmpty(), 0, 0);
    ds.Params().ParamByName(QStringLiteral("PCLIENTE")).SetValue(TVariant(clienteId));
    ds.Params().ParamByName(QStringLiteral("PDIAS")).SetValue(TVariant(dias));
    ds.Open();
    return TAvisoClienteEmAtraso::Calcular(dias, true, TitulosAtrasados(), TitulosProtestados());
}

int TDmClienteEmAtraso::TitulosAtrasados() const
{
    return clienteAtrasoSoma(*cdsClienteEmAtraso, "TITULOS_ATRASADOS");
}

int TDmClienteEmAtraso::TitulosProtestados() const
{
    return clienteAtrasoSoma(*cdsClienteEmAtraso, "TITULOS_PROTESTADOS");
}
