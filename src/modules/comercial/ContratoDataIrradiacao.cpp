// The contract module's proof and forecast of broadcast and its contracts per month: the
// fields the screens show, and the queries by contract, title and period.

#include "ContratoData.h"

#include "data/CamposDataSet.h"

#include "data/Field.h"

namespace {

// DATA and HORA: the date and the time of DATAHORA, for the grids and the report.
void contratoIrradiacaoCampos(TQueryDataSet &ds, bool previsao)
{
    using T = TFieldType;
    // Each field gets its type, size, label and visibility in one call. Fields tagged with
    // previsao exist only in the forecast, so code shared by both sets must not ask the proof set
    // for TITULO, POSICAO or EMPRESA_ID.
    const auto campo = [&](const char *nome, T tipo, int tamanho, const char *rotulo, bool visivel) {
        NovoCampo(ds, nome, tipo, tamanho, rotulo).SetVisible(visivel);
    };
    campo("ID", T::ftFixedChar, 38, "ID", false);
    if (previsao) {
        campo("TITULO", T::ftString, 50, "Título", true);
        campo("TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", false);
    }
    // The raw timestamp is shown in the proof only; the forecast hides it and leaves the DATA and
    // HORA columns to show the moment.
    campo("DATAHORA", T::ftTimeStamp, 0, "Data/Hora", !previsao);
    if (previsao)
        campo("POSICAO", T::ftSmallint, 0, "POSICAO", false);
    campo("TEXTO_ID", T::ftFixedChar, 38, "TEXTO_ID", false);
    if (previsao)
        campo("EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID", false);
    campo("MATERIAL_DESCRICAO", T::ftString, 50, "Material", true);
    campo("FORMATO_DESCRICAO", T::ftString, 50, "Formato", true);
    campo("CONTRATO", T::ftFixedChar, 38, "CONTRATO", false);
    ds.AddField(QStringLiteral("DATA"), T::ftTimeStamp, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Data"));
    ds.AddField(QStringLiteral("HORA"), T::ftTimeStamp, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Hora"));
    ds.SetPKField(QStringLiteral("ID"));
    // Splits one moment in two: 2024-03-05 14:30 gives DATA 2024-03-05 and HORA 14:30. A row
    // without DATAHORA leaves both unset.
    ds.OnCalcFields = [](TDataSet &d) {
        const TField &dataHora = d.FieldByName(QStringLiteral("DATAHORA"));
        if (dataHora.IsNull())
            return;
        const QDateTime quando = dataHora.AsDateTime().toDateTime();
        d.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(quando.date()));
        d.FieldByName(QStringLiteral("HORA")).SetAsDateTime(TDateTime::fromTime(quando.time()));
    };
}

// The whole days of a period: from the start's midnight to the end's last second.
std::vector<TVariant> contratoPeriodoInteiro(const QDate &inicio, const QDate &fim)
{
    // A period of 1 to 31 March becomes 1 March 00:00:00 to 31 March 23:59:59. With a bare end
    // date, the insertions aired during the last day would fall outside the range.
    return {TVariant(TDateTime::fromDate(inicio)), TVariant(TDateTime::compose(fim, QTime(23, 59, 59)))};
}

} // namespace

void TContratoDM::criarIrradiacao()
{
    contratoIrradiacaoCampos(*cdsComprovanteDeIrradiacao, false);
    contratoIrradiacaoCampos(*cdsPrevisaoDeIrradiacao, true);
    cdsContratosPorMes->AddField(QStringLiteral("DESCONTO_MEDIO"), TFieldType::ftFloat)
        .SetDisplayLabel(QStringLiteral("Desconto Médio"));
}

void TContratoDM::AbrirComprovanteDeIrradiacaoPorPeriodo(const QDate &DataInicio, const QDate &DataFim)
{
    TQueryDataSet &ds = *cdsComprovanteDeIrradiacao;
    ds.Close();
    ds.ClearConditions();
    // Takes the contract from the current row of cdsContratos, so that set must be open and
    // standing on the wanted contract.
    ds.AddCondition(QStringLiteral("CONTRATO"), qcEqual, cdsContratos->FieldByName(QStringLiteral("ID")).Value(),
                    false);
    ds.AddCondition(QStringLiteral("DATAHORA"), qcBetween, contratoPeriodoInteiro(DataInicio, DataFim), false);
    ds.Open();
    // Puts the rows in airing order once they are loaded.
    ds.SetIndexFieldNames(QStringLiteral("DATAHORA"));
}

void TContratoDM::AbrirPrevisaoDeIrradiacaoPorContratoComPeriodo(const QString &Contrato, const QDate &DataInicio,
                                                                 const QDate &DataFim)
{
    TQueryDataSet &ds = *cdsPrevisaoDeIrradiacao;
    ds.Close();
    // The query by title uses this same set. Its TITULO_ID condition has to go first, or it would
    // go on narrowing the contract's result.
    ds.ClearConditions();
    ds.AddCondition(QStringLiteral("CONTRATO"), qcEqual, TVariant(Contrato), false);
    ds.AddCondition(QStringLiteral("DATAHORA"), qcBetween, contratoPeriodoInteiro(DataInicio, DataFim), false);
    ds.Open();
}

void TContratoDM::AbrirPrevisaoDeIrradiacaoPorTitulo(const QString &Titulo)
{
    TQueryDataSet &ds = *cdsPrevisaoDeIrradiacao;
    ds.Close();
    // Drops the contract and period conditions of the other forecast query, so the title's
    // insertions come whatever their date.
    ds.ClearConditions();
    ds.AddCondition(QStringLiteral("TITULO_ID"), qcEqual, TVariant(Titulo), false);
    ds.Open();
}

void TContratoDM::AbrirContratosPorMes(const QStringList &Empresas, const QDate &DataInicio, const QDate &DataFim)
{
    Q_ASSERT(!Empresas.isEmpty());
    QStringList ids;
    // The ids end up inside one quoted argument, joined by commas: A and B become 'A,B'. A quote
    // within an id is doubled so that it does not end that argument early.
    for (QString id : Empresas)
        ids << id.trimmed().replace(u'\'', QStringLiteral("''"));
    TQueryDataSet &ds = *cdsContratosPorMes;
    ds.Close();
    ds.ClearConditions();
    // The three values are filled in by a single arg call, so a percent sign followed by a digit
    // in an id is not taken for a placeholder. Dates go as ISO text, such as 2024-03-05.
    ds.AddCondition(QStringLiteral("CONTRATOS_DO_PERIODO('%1', '%2', '%3')")
                        .arg(ids.join(u','), DataInicio.toString(Qt::ISODate), DataFim.toString(Qt::ISODate)));
    ds.Open();
}
