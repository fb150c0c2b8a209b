/*
 * Loads the titles programmed on a date and their insertions into two data sets, then narrows the
 * titles in memory. The constructor declares the fields and parameters, which Consultar fills with
 * the date and the current company before opening both sets. Filtrar works on the titles already
 * loaded and does not query again; it leaves the insertions alone. The two sets are tied by
 * TITULO_ID, on which the insertions are indexed.
 */
#include "TitulosProgramadosData.h"

#include "data/CamposDataSet.h"

#include "data/DataSetTypes.h"

#include "core/ParamManager.h"

namespace {

// Creates the fields in the order of the list. The last value of each entry decides visibility:
// the ID columns are hidden from display, yet code can still read them by name.
void titulosProgramadosCampos(
    TQueryDataSet &ds,
    const std::initializer_list<std::tuple<const char *, TFieldType, int, const char *, bool>> &campos)
{
    for (const auto &[nome, tipo, tamanho, rotulo, visivel] : campos) {
        NovoCampo(ds, nome, tipo, tamanho, rotulo).SetVisible(visivel);
    }
}

} // namespace

TTitulosProgramadosDM::TTitulosProgramadosDM(QObject *owner) : TCustomDM(owner)
{
    using T = TFieldType;
    cdsTitulosProgramados =
        &AddDataSet(QStringLiteral("cdsTitulosProgramados"), QStringLiteral("dspTitulosProgramados"));
    titulosProgramadosCampos(*cdsTitulosProgramados, {
                                                         {"CLIENTE", T::ftString, 50, "Cliente", true},
                                                         {"TITULO", T::ftString, 50, "Titulo", true},
                                                         {"FORMATO", T::ftString, 50, "Formato", true},
                                                         {"CONTRATO_ID", T::ftFixedChar, 38, "CONTRATO_ID", false},
                                                         {"TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", false},
                                                         {"CONTRATADAS", T::ftInteger, 0, "Contratadas", true},
                                                         {"PROGRAMADAS", T::ftInteger, 0, "Programadas", true},
                                                         {"CALHAUS", T::ftInteger, 0, "Calhaus", true},
                                                         {"TOTAL", T::ftInteger, 0, "Total", true},
                                                         {"SEM_MATERIAL", T::ftInteger, 0, "Sem Materiais", true},
                                                     });
    // The parameters are created here because Consultar looks them up by name. They serve both
    // providers it may choose for this data set, so a new parameter has to suit the two.
    cdsTitulosProgramados->Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA"));
    cdsTitulosProgramados->Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    SetDataSet(cdsTitulosProgramados);

    cdsInsercoesTitulosProgramados =
        &AddDataSet(QStringLiteral("cdsInsercoesTitulosProgramados"), QStringLiteral("dspInsercoesTitulosProgramados"));
    titulosProgramadosCampos(*cdsInsercoesTitulosProgramados,
                             {
                                 {"COMERCIAL_ID", T::ftFixedChar, 38, "COMERCIAL_ID", false},
                                 {"HORARIO", T::ftTimeStamp, 0, "Horário", true},
                                 {"TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", false},
                                 {"TEXTO", T::ftString, 50, "Material", true},
                                 {"ARQUIVO", T::ftString, 50, "Código", true},
                             });
    // The break time as hours and minutes.
    cdsInsercoesTitulosProgramados->FieldByName(QStringLiteral("HORARIO")).OnGetValueText = [](const TVariant &v) {
        // Only the displayed text changes: the field keeps its full timestamp, and a missing time
        // shows as empty. A value at 08:05 on any date shows "08:05".
        return v.isNullOrUnassigned() ? QString() : v.toDateTime().toDateTime().toString(QStringLiteral("hh:mm"));
    };
    cdsInsercoesTitulosProgramados->Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    cdsInsercoesTitulosProgramados->Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA"));
}

void TTitulosProgramadosDM::Consultar(const QDate &Data, bool SemMaterial)
{
    const TVariant dia(TDateTime::fromDate(Data));
    const TVariant empresa(GetParamManager().CompanyID());
    // The set is closed before its provider and parameters change, so that the Open below fetches
    // rows for the new values. SemMaterial switches the provider of the titles only; the
    // insertions are loaded the same way in both cases.
    cdsTitulosProgramados->Close();
    cdsTitulosProgramados->SetProviderName(SemMaterial ? QStringLiteral("dspTitulosProgramadosSemMaterial")
                                                       : QStringLiteral("dspTitulosProgramados"));
    cdsTitulosProgramados->Params().ParamByName(QStringLiteral("PDATA")).SetValue(dia);
    cdsTitulosProgramados->Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(empresa);
    cdsTitulosProgramados->Open();
    cdsInsercoesTitulosProgramados->Close();
    cdsInsercoesTitulosProgramados->Params().ParamByName(QStringLiteral("PDATA")).SetValue(dia);
    cdsInsercoesTitulosProgramados->Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(empresa);
    cdsInsercoesTitulosProgramados->Open();
    // Orders the insertions by title, so that those of one title stand together.
    cdsInsercoesTitulosProgramados->SetIndexFieldNames(QStringLiteral("TITULO_ID"));
}

QString TTitulosProgramadosDM::MontarFiltro(const QString &Texto, bool QuantidadeErrada)
{
    QString texto = Texto.trimmed();
    if (!texto.isEmpty()) {
        // A % already typed at an end is kept, so "padaria" becomes "%padaria%" and "%padaria"
        // gains only the final one. A lone % both starts and ends the text; the size test still
        // appends a second, giving "%%".
        if (!texto.startsWith(u'%'))
            texto.prepend(u'%');
        if (!texto.endsWith(u'%') || texto.size() == 1)
            texto.append(u'%');
    }
    QString filtro;
    if (!texto.isEmpty()) {
        // Quotes inside the text are doubled so that they do not end the literal: d'agua becomes
        // '%d''agua%'.
        const QString citado = u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
        // Both values go in one arg call, which substitutes them in a single pass. With chained
        // calls, a typed 2, wrapped as "%2%", would itself be taken for the second placeholder.
        filtro = QStringLiteral("(TITULO LIKE %1 OR CLIENTE LIKE %2)").arg(citado, citado);
    }
    // The condition is joined with AND only when there is a text part. With neither, the result is
    // empty, which Filtrar takes as no filter.
    if (QuantidadeErrada) {
        if (!filtro.isEmpty())
            filtro += QStringLiteral(" AND ");
        filtro += QStringLiteral("(%1 <> %2)").arg(QStringLiteral("CONTRATADAS"), QStringLiteral("PROGRAMADAS"));
    }
    return filtro;
}

void TTitulosProgramadosDM::Filtrar(const QString &Texto, bool QuantidadeErrada)
{
    TQueryDataSet &ds = *cdsTitulosProgramados;
    // Filtering is off and the old text cleared while the options change, so the previous filter
    // is not applied under the new setting. It is turned on last, and only for a non-empty filter;
    // an empty text without QuantidadeErrada therefore shows all the loaded titles again.
    ds.SetFiltered(false);
    ds.SetFilter(QString());
    const QString filtro = MontarFiltro(Texto, QuantidadeErrada);
    ds.SetFilterOptions(foCaseInsensitive);
    ds.SetFilter(filtro);
    ds.SetFiltered(!filtro.isEmpty());
}
