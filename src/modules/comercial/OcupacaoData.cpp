/*
 * Builds the data sets behind the commercial consults and opens them on request. Each constructor
 * declares the fields, captions, display formatters and parameters of its data sets, and the
 * opening methods close a set, give it new parameters or conditions and open it again. Values the
 * provider does not deliver are filled in by OnCalcFields handlers, which combine columns of the
 * same row. The helpers in the unnamed namespace carry the steps shared by the modules, so a
 * change there reaches several consults at once. TDmIrradiacao also narrows rows that are already
 * loaded, which requires its opening method to have run first.
 */
#include "OcupacaoData.h"

#include "ContratoRegras.h"
#include "OcupacaoRegras.h"

#include "data/Field.h"

#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include <array>
#include <tuple>

namespace {

using T = TFieldType;

// One column of a declaration table. The texts are plain pointers to string literals, so an entry
// can be built inline in a constructor without owning anything.
struct TOcupacaoCampo
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
    // It also decides visibility: a null caption hides the field, which stays readable by name for
    // calculations and filters.
    const char *rotulo; // nullptr: hidden
};

// Declares the provider columns of a data set from a table. Calculated fields are not covered,
// since no field kind is passed here; the constructors add those separately with fkInternalCalc.
void ocupacaoCampos(TQueryDataSet &ds, std::initializer_list<TOcupacaoCampo> campos)
{
    for (const TOcupacaoCampo &c : campos) {
        TField &f = ds.AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        // Captions contain accented letters and are read as UTF-8, while column names are plain
        // ASCII. A hidden field takes its column name as caption, so the label is never built from
        // a null pointer.
        f.SetDisplayLabel(c.rotulo ? QString::fromUtf8(c.rotulo) : QString::fromLatin1(c.nome));
        f.SetVisible(c.rotulo != nullptr);
    }
}

// Creates the parameters with their types but without values. This has to come before
// ocupacaoDefinir, which looks them up by name.
void ocupacaoParametros(TQueryDataSet &ds, std::initializer_list<std::pair<const char *, TFieldType>> params)
{
    for (const auto &[nome, tipo] : params)
        ds.Params().CreateParam(tipo, QString::fromLatin1(nome));
}

// The name must match one given to ocupacaoParametros for the same data set, and the spelling
// differs between data sets: the company alone is EMPRESA_ID, PEMPRESA or EMPRESA.
void ocupacaoDefinir(TQueryDataSet &ds, const char *nome, const TVariant &valor)
{
    ds.Params().ParamByName(QString::fromLatin1(nome)).SetValue(valor);
}

// Turns a calendar day into the timestamp value that the period parameters are declared with. The
// date is the only input, so neither end of a period carries a time of day chosen by the caller.
TVariant ocupacaoDia(const QDate &d)
{
    return TVariant(TDateTime::fromDate(d));
}

// Frames shown as a time code; nothing for an empty value.
void ocupacaoTempo(TField &f)
{
    // Only the displayed text is replaced. The field keeps its integer number of frames, so code
    // that reads the value still gets a number and not a time code.
    f.OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : TTimeFormat::FramesToTimeCode(v.toInt());
    };
}

// Reopens a data set with its controls held, also on failure.
template <class F> void ocupacaoReabrir(std::initializer_list<TQueryDataSet *> sets, F preparar)
{
    // The controls of all the sets are held before any work starts, so linked grids do not follow
    // the intermediate states while several sets are closed, filtered and opened in turn.
    for (TQueryDataSet *ds : sets)
        ds->DisableControls();
    // Whatever preparar throws, the controls must be released before the exception goes on to the
    // caller; otherwise the grids would stay frozen after a failed opening. The bare throw passes
    // on the original exception unchanged.
    try {
        preparar();
    } catch (...) {
        for (TQueryDataSet *ds : sets)
            ds->EnableControls();
        throw;
    }
    for (TQueryDataSet *ds : sets)
        ds->EnableControls();
}

} // namespace

// ---- branches -----------------------------------------------------------------------------

TDmOcupacaoRamo::TDmOcupacaoRamo(QObject *owner) : TCustomDM(owner)
{
    cdsOcupacaoRamo = &AddDataSet(QStringLiteral("cdsOcupacaoRamo"), QStringLiteral("ProviderOcupacaoRamo"));
    ocupacaoCampos(*cdsOcupacaoRamo, {{"RAMO_ID", T::ftFixedChar, 38, nullptr},
                                      {"DESCRICAO", T::ftString, 50, "Ramo de Atividade"},
                                      {"TEMPO_OCUPADO", T::ftInteger, 0, nullptr},
                                      {"TOTAL", T::ftInteger, 0, nullptr}});
    // TEMPO_EM_HORA and PERCENTUAL do not come from the provider. They are computed per row from
    // the hidden TEMPO_OCUPADO and TOTAL, so those two columns must stay declared although no grid
    // shows them.
    cdsOcupacaoRamo->AddField(QStringLiteral("TEMPO_EM_HORA"), T::ftString, 12, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Tempo Ocupado"));
    TField &percentual =
        cdsOcupacaoRamo->AddField(QStringLiteral("PERCENTUAL"), T::ftFloat, 0, TFieldKind::fkInternalCalc);
    percentual.SetDisplayLabel(QStringLiteral("Percentual"));
    // An empty percentage gives an empty text and not 0%, which keeps "no total" apart from
    // "nothing occupied". Decimal and thousands separators follow the default locale.
    percentual.OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : QLocale().toString(v.toDouble(), 'f', 2) + u'%';
    };
    // Runs for a row and derives both visible columns from its frame counts. With TEMPO_OCUPADO
    // 4500 and TOTAL 18000 the share is 4500 * 100 / 18000 = 25, displayed with two decimals and a
    // percent sign.
    cdsOcupacaoRamo->OnCalcFields = [](TDataSet &d) {
        const std::int64_t ocupado = d.FieldByName(QStringLiteral("TEMPO_OCUPADO")).AsInteger();
        const std::int64_t total = d.FieldByName(QStringLiteral("TOTAL")).AsInteger();
        d.FieldByName(QStringLiteral("TEMPO_EM_HORA")).SetAsString(TTimeFormat::FramesToTimeCode(ocupado));
        TField &p = d.FieldByName(QStringLiteral("PERCENTUAL"));
        // A zero or negative total has no meaningful share and would be a bad divisor, so the
        // field is cleared and the formatter above shows nothing.
        if (total > 0)
            p.SetAsFloat(double(ocupado) * 100.0 / double(total));
        else
            p.Clear();
    };
    ocupacaoParametros(*cdsOcupacaoRamo, {{"PDATAI", T::ftTimeStamp}, {"PDATAF", T::ftTimeStamp}});
    SetDataSet(cdsOcupacaoRamo);
}

// The end date comes first and the start date second, as in the other opening methods of these
// modules. Both are QDate, so swapped arguments still compile and would silently reverse the
// period.
void TDmOcupacaoRamo::Abrir(const QDate &DataFim, const QDate &DataInicio)
{
    TQueryDataSet &ds = *cdsOcupacaoRamo;
    // The set is closed before its parameters change, so that Open fetches the rows of the new
    // period instead of leaving the previous ones in place.
    ds.Close();
    ocupacaoDefinir(ds, "PDATAI", ocupacaoDia(DataInicio));
    ocupacaoDefinir(ds, "PDATAF", ocupacaoDia(DataFim));
    ds.Open();
}

// ---- titles -------------------------------------------------------------------------------

TOcupacaoTituloDataDM::TOcupacaoTituloDataDM(QObject *owner) : TCustomDM(owner)
{
    cdsOcupacaoTitulo = &AddDataSet(QStringLiteral("cdsOcupacaoTitulo"), QStringLiteral("dspOcupacaoTitulo"));
    ocupacaoCampos(*cdsOcupacaoTitulo, {{"TITULO_ID", T::ftFixedChar, 38, nullptr},
                                        {"PROGRAMA_ID", T::ftFixedChar, 38, nullptr},
                                        {"CLIENTE", T::ftString, 50, "Cliente"},
                                        {"TITULO", T::ftString, 50, "Título"},
                                        {"PROGRAMA", T::ftString, 30, "Programa"},
                                        {"RAMO", T::ftString, 50, "Ramo"},
                                        {"FORMATO", T::ftString, 50, "Formato"},
                                        {"ASSOCIADO", T::ftString, 50, nullptr},
                                        {"QUANTIDADE", T::ftInteger, 0, "Quantidade"},
                                        {"TEMPO", T::ftInteger, 0, "Tempo"},
                                        {"TEMPOTOTAL", T::ftInteger, 0, "Tempo Total"}});
    // Here an empty value is handed to IntegerToString as nullopt, so that function decides the
    // text for it. This differs from ocupacaoTempo, which returns an empty text itself.
    for (const char *nome : {"TEMPO", "TEMPOTOTAL"})
        cdsOcupacaoTitulo->FieldByName(QString::fromLatin1(nome)).OnGetValueText = [](const TVariant &v) {
            return TTimeFormat::IntegerToString(v.isNullOrUnassigned() ? std::nullopt
                                                                       : std::optional<std::int64_t>(v.toInt()));
        };
    ocupacaoParametros(*cdsOcupacaoTitulo,
                       {{"EMPRESA_ID", T::ftString}, {"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}});
    SetDataSet(cdsOcupacaoTitulo);
}

void TOcupacaoTituloDataDM::Abrir(const QDate &DataFim, const QDate &DataInicio)
{
    TQueryDataSet &ds = *cdsOcupacaoTitulo;
    ds.Close();
    // The parameter list is thrown away and created again before values are assigned. The names
    // and types therefore stand both here and in the constructor, and a new parameter has to be
    // added in both places or it is lost at the first opening.
    ds.Params().Clear();
    ocupacaoParametros(ds,
                       {{"EMPRESA_ID", T::ftString}, {"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}});
    ocupacaoDefinir(ds, "EMPRESA_ID", TVariant(GetParamManager().CompanyID()));
    ocupacaoDefinir(ds, "DATA_INICIO", ocupacaoDia(DataInicio));
    ocupacaoDefinir(ds, "DATA_FIM", ocupacaoDia(DataFim));
    ds.Open();
}

// ---- broadcast verification ---------------------------------------------------------------

TDmIrradiacao::TDmIrradiacao(QObject *owner) : TCustomDM(owner)
{
    cdsVerificarIrradiacao =
        &AddDataSet(QStringLiteral("cdsVerificarIrradiacao"), QStringLiteral("dspVerificarIrradiacao"));
    ocupacaoCampos(*cdsVerificarIrradiacao, {{"FORMATO", T::ftString, 50, "Formato"},
                                             {"DATA", T::ftTimeStamp, 0, "Data"},
                                             {"TEXTO_ID", T::ftFixedChar, 38, nullptr},
                                             {"MATERIAL", T::ftString, 50, "Material"},
                                             {"TITULOS", T::ftInteger, 0, "Titulos"},
                                             {"INSERCOES", T::ftInteger, 0, "C"},
                                             {"CALHAUS", T::ftInteger, 0, "B"},
                                             {"TOTAL", T::ftInteger, 0, "P"},
                                             {"IRRADIADO", T::ftInteger, 0, "I"},
                                             {"DESCRICAO", T::ftString, 50, "Cliente"},
                                             {"CLIENTE_ID", T::ftFixedChar, 38, nullptr}});
    ocupacaoParametros(*cdsVerificarIrradiacao,
                       {{"PEMPRESA", T::ftString}, {"PINICIO", T::ftTimeStamp}, {"PFIM", T::ftTimeStamp}});

    // The rows behind the scheduled figures. CLIENTE_ID and DATA are hidden but must remain,
    // because the filter in FiltrarHorarios names both.
    cdsProgramado = &AddDataSet(QStringLiteral("cdsProgramado"), QStringLiteral("dspProgramado"));
    ocupacaoCampos(*cdsProgramado, {{"ID", T::ftFixedChar, 38, nullptr},
                                    {"HORARIO", T::ftTimeStamp, 0, "Programado"},
                                    {"CONTRATO_ID", T::ftFixedChar, 38, nullptr},
                                    {"CONTRATO_NUMERO", T::ftString, 20, "Contrato"},
                                    {"TITULO_ID", T::ftFixedChar, 38, nullptr},
                                    {"TITULO", T::ftString, 50, "Título"},
                                    {"FORMATO", T::ftString, 50, "Formato"},
                                    {"TEXTO_ID", T::ftFixedChar, 38, nullptr},
                                    {"TEXTO", T::ftString, 50, "Material"},
                                    {"DATA", T::ftTimeStamp, 0, nullptr},
                                    {"CLIENTE_ID", T::ftFixedChar, 38, nullptr},
                                    {"ARQUIVO", T::ftString, 50, "Arquivo"}});
    // Only the time of day is shown, in 24-hour form; the date part stays in the value.
    cdsProgramado->FieldByName(QStringLiteral("HORARIO")).OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    };
    ocupacaoParametros(*cdsProgramado,
                       {{"PEMPRESA", T::ftString}, {"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}});

    // The rows actually aired. They have a single DATAHORA column in place of separate date and
    // time columns, which is why FiltrarHorarios selects their day by a range.
    cdsIrradiado = &AddDataSet(QStringLiteral("cdsIrradiado"), QStringLiteral("dspVerificarIrradiado"));
    ocupacaoCampos(*cdsIrradiado, {{"DATAHORA", T::ftTimeStamp, 0, "Horário"},
                                   {"TEXTO", T::ftString, 50, "Material"},
                                   {"FORMATO", T::ftString, 50, "Formato"},
                                   {"CLIENTE_ID", T::ftFixedChar, 38, nullptr},
                                   {"TEXTO_ID", T::ftFixedChar, 38, nullptr},
                                   {"ARQUIVO", T::ftString, 50, "Arquivo"}});
    // The company parameter is called EMPRESA in this set and PEMPRESA in the other two; the
    // opening method pairs each set with its own name.
    ocupacaoParametros(*cdsIrradiado,
                       {{"EMPRESA", T::ftString}, {"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}});
    // Of the three sets, the summary is the one registered as the module's data set; the two
    // detail sets are reached through their own pointers.
    SetDataSet(cdsVerificarIrradiacao);
}

// Loads the summary and both detail sets for the same company and period, so the details can later
// be narrowed to one client and day without going back to the provider.
void TDmIrradiacao::AbrirVerificarIrradiacao(const QDate &DataFim, const QDate &DataInicio)
{
    TLog::Instance().LogMessage(QStringLiteral("TDmIrradiacao.AbrirVerificarIrradiacao"));
    // Read once, so that the three sets are opened for the same company.
    const TVariant empresa(GetParamManager().CompanyID());
    // The lambda captures by reference, which is sound because ocupacaoReabrir runs it before
    // returning. If one opening throws, the sets after it are not reopened, and the controls of
    // all three are released.
    ocupacaoReabrir({cdsVerificarIrradiacao, cdsProgramado, cdsIrradiado}, [&] {
        cdsVerificarIrradiacao->Close();
        ocupacaoDefinir(*cdsVerificarIrradiacao, "PEMPRESA", empresa);
        ocupacaoDefinir(*cdsVerificarIrradiacao, "PINICIO", ocupacaoDia(DataInicio));
        ocupacaoDefinir(*cdsVerificarIrradiacao, "PFIM", ocupacaoDia(DataFim));
        cdsVerificarIrradiacao->Open();
        for (auto [ds, param] : {std::pair{cdsProgramado, "PEMPRESA"}, std::pair{cdsIrradiado, "EMPRESA"}}) {
            ds->Close();
            // Switches off the filter left by an earlier FiltrarHorarios, which would otherwise
            // hide rows of the new period. Until that method is called again, both detail sets
            // show the rows of all clients.
            ds->SetFiltered(false);
            ocupacaoDefinir(*ds, param, empresa);
            ocupacaoDefinir(*ds, "DATA_INICIO", ocupacaoDia(DataInicio));
            ocupacaoDefinir(*ds, "DATA_FIM", ocupacaoDia(DataFim));
            ds->Open();
        }
    });
}

// Works on the rows loaded by AbrirVerificarIrradiacao and opens nothing. A day outside the loaded
// period therefore leaves both sets without visible rows.
void TDmIrradiacao::FiltrarHorarios(const QString &ClienteID, const QDate &Data)
{
    // Makes a quoted literal for the filter expression, doubling inner quotes so that the id
    // cannot end the literal early: A'B becomes 'A''B'. The outer quotes are already included,
    // hence the unquoted %1 in the filters below.
    const QString cliente = u'\'' + QString(ClienteID).replace(u'\'', QStringLiteral("''")) + u'\'';
    const QString dia = Data.toString(QStringLiteral("yyyy-MM-dd"));
    // The following day serves as an exclusive upper limit. Using addDays keeps the step right at
    // the end of a month or year.
    const QString dia1 = Data.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // Nothing is reopened in this call; the helper serves to hold the controls while the two
    // filters change, so that the grids move to the new client and day together.
    ocupacaoReabrir({cdsProgramado, cdsIrradiado}, [&] {
        // DATA is matched by equality with the day. Both values go into one arg call, which
        // replaces the markers in a single pass, so a percent sign inside an id is not taken for a
        // marker.
        cdsProgramado->SetFilter(QStringLiteral("(CLIENTE_ID = %1) AND (DATA = '%2')").arg(cliente, dia));
        cdsProgramado->SetFiltered(true);
        // DATAHORA includes the time, so equality with a day would miss nearly every row. The
        // half-open range takes a row aired at 23:59:59 and leaves one at the next midnight to the
        // following day.
        cdsIrradiado->SetFilter(
            QStringLiteral("(CLIENTE_ID = %1) AND (DATAHORA >= '%2') AND (DATAHORA < '%3')").arg(cliente, dia, dia1));
        cdsIrradiado->SetFiltered(true);
    });
}

// ---- sold airtime -------------------------------------------------------------------------

TDmTempoVendido::TDmTempoVendido(QObject *owner) : TCustomDM(owner)
{
    cdsMateriais = &AddDataSet(QStringLiteral("cdsMateriais"), QStringLiteral("dspTempoVendidoMaterial"));
    ocupacaoCampos(*cdsMateriais, {{"DATA", T::ftTimeStamp, 0, "Data"},
                                   {"TEXTO_ID", T::ftFixedChar, 38, nullptr},
                                   {"TEMPO_FORMATO", T::ftInteger, 0, nullptr},
                                   {"CLIENTE_RAZAO", T::ftString, 50, "Razão Social"},
                                   {"CLIENTE_FANTASIA", T::ftString, 50, "Nome Fantasia"},
                                   {"DESCRICAO", T::ftString, 50, "Material"},
                                   {"TEMPOVEICULADO", T::ftInteger, 0, "Tempo Veiculado"},
                                   {"TEMPOVENDIDO", T::ftInteger, 0, "Tempo Vendido"},
                                   {"DIFERENCA", T::ftInteger, 0, "Diferença por Inserção"},
                                   {"INSERCOES", T::ftInteger, 0, "Inserções"},
                                   {"TOTAL", T::ftInteger, 0, "Diferença Total"}});
    // These four hold frames and are shown as time codes. INSERCOES is a plain count and keeps its
    // number.
    for (const char *nome : {"TEMPOVEICULADO", "TEMPOVENDIDO", "DIFERENCA", "TOTAL"})
        ocupacaoTempo(cdsMateriais->FieldByName(QString::fromLatin1(nome)));
    ocupacaoParametros(*cdsMateriais,
                       {{"EMPRESA_ID", T::ftString}, {"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}});
    // Rows are ordered by day whatever order the provider returns them in.
    cdsMateriais->SetIndexFieldNames(QStringLiteral("DATA"));
    SetDataSet(cdsMateriais);
}

void TDmTempoVendido::Abrir(const QDate &DataFim, const QDate &DataInicio)
{
    TQueryDataSet &ds = *cdsMateriais;
    ds.Close();
    ocupacaoDefinir(ds, "DATA_INICIO", ocupacaoDia(DataInicio));
    ocupacaoDefinir(ds, "DATA_FIM", ocupacaoDia(DataFim));
    ds.Open();
}

// ---- client situation ---------------------------------------------------------------------

TDmClienteSituacao::TDmClienteSituacao(QObject *owner) : TCustomDM(owner)
{
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspClienteSituacao"));
    ocupacaoCampos(*cds, {{"CODIGO", T::ftFixedChar, 38, nullptr},
                          {"RAZAOSOCIAL", T::ftString, 100, "Razão Social"},
                          {"NOMEFANTASIA", T::ftString, 50, "Nome Fantasia"},
                          {"CIDADE", T::ftString, 50, "Cidade"},
                          {"CONTATO", T::ftString, 50, "Contato"},
                          {"RAMO_ATIVIDADE", T::ftString, 50, "Ramo de Atividade"},
                          {"EMPRESA", T::ftFixedChar, 38, nullptr},
                          {"EMPRESA_NOME", T::ftString, 50, "Empresa"},
                          {"SITUACAO", T::ftString, 43, "Situação"},
                          {"CONTRATO_QTDE", T::ftInteger, 0, "Contratos"},
                          {"PRIMEIRO_CONTRATO", T::ftTimeStamp, 0, "Primeiro Contrato"},
                          {"ULTIMO_CONTRATO", T::ftTimeStamp, 0, "Último Contrato"},
                          {"ULTIMO_CONTRATO_INICIO", T::ftTimeStamp, 0, "Último Contrato (Início)"},
                          {"ULTIMO_CONTRATO_FIM", T::ftTimeStamp, 0, "Último Contrato (Fim)"},
                          {"CONTRATO_PRECO_MEDIO_MIN", T::ftCurrency, 0, nullptr},
                          {"CONTRATO_PRECO_MEDIO_MAX", T::ftCurrency, 0, nullptr},
                          {"CONTRATO_VALOR_MIN", T::ftCurrency, 0, "Menor Valor de Contrato"},
                          {"CONTRATO_VALOR_MAX", T::ftCurrency, 0, "Maior Valor de Contrato"}});
    // The hidden provider columns hold the source prices and these two hold the values to show.
    // Keeping them apart means a calculation always starts from the provider's figure and not from
    // an earlier result.
    for (const char *nome : {"CONTRATO_PRECO_MEDIO_MIN_CALC", "CONTRATO_PRECO_MEDIO_MAX_CALC"})
        cds->AddField(QString::fromLatin1(nome), T::ftCurrency, 0, TFieldKind::fkInternalCalc);
    // The captions are obtained from TPrecoMedio instead of being fixed texts, so they are set in
    // one place and can be refreshed whenever the prices are calculated.
    const auto rotulos = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CONTRATO_PRECO_MEDIO_MIN_CALC"))
            .SetDisplayLabel(TPrecoMedio::ObterDisplayLabel(QStringLiteral("Min")));
        d.FieldByName(QStringLiteral("CONTRATO_PRECO_MEDIO_MAX_CALC"))
            .SetDisplayLabel(TPrecoMedio::ObterDisplayLabel(QStringLiteral("Max")));
    };
    // Sets the captions once now, since no row has been calculated yet and an empty result would
    // otherwise leave the columns without them.
    rotulos(*cds);
    // The label function is captured by copy, because the local variable ends with the constructor
    // while the handler lives on with the data set.
    cds->OnCalcFields = [rotulos](TDataSet &d) {
        TPrecoMedio::Calcular(d.FieldByName(QStringLiteral("CONTRATO_PRECO_MEDIO_MIN")),
                              d.FieldByName(QStringLiteral("CONTRATO_PRECO_MEDIO_MIN_CALC")));
        TPrecoMedio::Calcular(d.FieldByName(QStringLiteral("CONTRATO_PRECO_MEDIO_MAX")),
                              d.FieldByName(QStringLiteral("CONTRATO_PRECO_MEDIO_MAX_CALC")));
        // Refreshed together with the prices, so that caption and value come from the same state
        // of TPrecoMedio.
        rotulos(d);
    };
    // Groups the clients by situation and orders them by trade name within each one.
    cds->SetIndexFieldNames(QStringLiteral("SITUACAO;NOMEFANTASIA"));
    SetDataSet(cds);
}

// This consult has no period and no parameters; the chosen companies are its only restriction,
// given as a condition on the hidden EMPRESA field.
void TDmClienteSituacao::Abrir(const QStringList &Empresas)
{
    TQueryDataSet &ds = *cds;
    ocupacaoReabrir({cds}, [&] {
        ds.Close();
        // Conditions stay with the data set between openings, so those of the previous call are
        // removed first; otherwise the old and new company lists would both apply.
        ds.ClearConditions();
        ds.AddCondition(ds.FieldByName(QStringLiteral("EMPRESA")), Empresas, false);
        ds.Open();
    });
}

// ---- occupancy per client -----------------------------------------------------------------

TOcupacaoPorClienteDataDM::TOcupacaoPorClienteDataDM(QObject *owner) : TCustomDM(owner)
{
    cdsOcupacaoPorCliente =
        &AddDataSet(QStringLiteral("cdsOcupacaoPorCliente"), QStringLiteral("dspOcupacaoPorCliente"));
    TQueryDataSet &ds = *cdsOcupacaoPorCliente;
    ocupacaoCampos(ds, {{"CLIENTE_ID", T::ftFixedChar, 38, nullptr},
                        {"FORMATO_ID", T::ftFixedChar, 38, nullptr},
                        {"NOMEFANTASIA", T::ftString, 50, "Cliente"},
                        {"FORMATO_DESCRICAO", T::ftString, 50, "Formato"},
                        {"RAMO_PRINCIPAL", T::ftString, 50, "Ramo de Atividade"},
                        {"DATA", T::ftTimeStamp, 0, "Programação"}});
    // The day is shown with the short weekday name in the language of the default locale.
    ds.FieldByName(QStringLiteral("DATA")).OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString()
                                      : QLocale().toString(v.toDateTime().date(), QStringLiteral("dd/MM/yyyy ddd"));
    };
    // One column per hour, named with two digits and captioned without padding: hour 7 is field
    // "07" with the label "7h". The calculation below rebuilds the same names, so both formats
    // must change together.
    for (int h = 0; h < 24; ++h) {
        TField &f = ds.AddField(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), T::ftInteger, 0);
        f.SetDisplayLabel(QStringLiteral("%1h").arg(h));
        // An hour without insertions shows nothing.
        f.OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() || v.toInt() == 0 ? QString() : QString::number(v.toInt());
        };
    }
    ds.AddField(QStringLiteral("TOTAL"), T::ftInteger, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Total (Dia)"));
    ds.AddField(QStringLiteral("TOTAL_FAIXA"), T::ftInteger, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Total (Faixa)"));
    TField &percentual = ds.AddField(QStringLiteral("PERCENTUAL_FAIXA"), T::ftFloat, 0, TFieldKind::fkInternalCalc);
    percentual.SetDisplayLabel(QStringLiteral("Percentual"));
    // An empty percentage is shown as zero here, unlike the branch consult, where it stays blank.
    percentual.OnGetValueText = [](const TVariant &v) {
        return QLocale().toString(v.isNullOrUnassigned() ? 0.0 : v.toDouble(), 'f', 2) + u'%';
    };
    // The handler captures this and reads the hour range at calculation time, so it uses the range
    // of the latest Abrir and not the one in force at construction.
    ds.OnCalcFields = [this](TDataSet &d) {
        std::array<int, 24> horas{};
        for (int h = 0; h < 24; ++h)
            horas[std::size_t(h)] = d.FieldByName(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'))).AsInteger();
        // The row total covers all 24 hours, while the range total and percentage cover only the
        // hours between the two limits, both included.
        const OcupacaoRegras::TTotaisFaixa t = OcupacaoRegras::TotaisFaixa(horas, m_faixaInicio, m_faixaFim);
        d.FieldByName(QStringLiteral("TOTAL")).SetAsInteger(t.Total);
        d.FieldByName(QStringLiteral("TOTAL_FAIXA")).SetAsInteger(t.TotalFaixa);
        d.FieldByName(QStringLiteral("PERCENTUAL_FAIXA")).SetAsFloat(t.Percentual);
    };
    ocupacaoParametros(ds,
                       {{"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}, {"EMPRESA_ID", T::ftString}});
    SetDataSet(cdsOcupacaoPorCliente);
}

void TOcupacaoPorClienteDataDM::Abrir(int FaixaInicio, int FaixaFim, const QDate &DataFim, const QDate &DataInicio)
{
    // The range must be stored before Open, because calculating the rows depends on it. It is kept
    // as given: TotaisFaixa limits it to 0 to 23 for the sums, so FaixaFim() still returns 30 if
    // 30 was passed.
    m_faixaInicio = FaixaInicio;
    m_faixaFim = FaixaFim;
    TQueryDataSet &ds = *cdsOcupacaoPorCliente;
    ds.Close();
    // As in the titles consult, the parameters are created anew, and this list must match the
    // constructor's.
    ds.Params().Clear();
    ocupacaoParametros(ds,
                       {{"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}, {"EMPRESA_ID", T::ftString}});
    ocupacaoDefinir(ds, "EMPRESA_ID", TVariant(GetParamManager().CompanyID()));
    ocupacaoDefinir(ds, "DATA_INICIO", ocupacaoDia(DataInicio));
    ocupacaoDefinir(ds, "DATA_FIM", ocupacaoDia(DataFim));
    ds.Open();
}

// ---- political-airtime compensation -------------------------------------------------------

TRessarcimentoHorarioPoliticoDM::TRessarcimentoHorarioPoliticoDM(QObject *owner) : TCustomDM(owner)
{
    cdsRessarcimentoHorarioPolitico = &AddDataSet(QStringLiteral("cdsRessarcimentoHorarioPolitico"),
                                                  QStringLiteral("dspRessarcimentoHorarioPolitico"));
    ocupacaoCampos(*cdsRessarcimentoHorarioPolitico, {{"DATA", T::ftTimeStamp, 0, "Data"},
                                                      {"HORA", T::ftInteger, 0, "Hora"},
                                                      {"QTDE_INSERCOES", T::ftInteger, 0, "Qtde Inserções"}});
    // Ordered by hour alone, so the rows of one hour on different dates stand together.
    cdsRessarcimentoHorarioPolitico->SetIndexFieldNames(QStringLiteral("HORA"));
    ocupacaoParametros(*cdsRessarcimentoHorarioPolitico,
                       {{"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}, {"EMPRESA_ID", T::ftString}});
    SetDataSet(cdsRessarcimentoHorarioPolitico);
}

// Builds the condition text without touching the data set, which lets it be called without an
// instance. Ids " A1 " and "B2" with format "F3" give RAMOS_E_FORMATOS('A1,B2', 'F3').
QString TRessarcimentoHorarioPoliticoDM::Condicao(const QStringList &Ramos, const QStringList &Formatos)
{
    // Joins the ids into one comma-separated argument. Quotes are removed because the list stands
    // inside a quoted literal, and commas because they separate the ids; an id containing one
    // would otherwise count as two. An empty list gives an empty argument, and duplicates are
    // kept.
    const auto lista = [](const QStringList &ids) {
        QStringList limpos;
        for (const QString &id : ids)
            limpos << QString(id).trimmed().remove(u'\'').remove(u',');
        return limpos.join(u',');
    };
    return QStringLiteral("RAMOS_E_FORMATOS('%1', '%2')").arg(lista(Ramos), lista(Formatos));
}

void TRessarcimentoHorarioPoliticoDM::Abrir(const QStringList &Ramos, const QStringList &Formatos, const QDate &DataFim,
                                            const QDate &DataInicio)
{
    TQueryDataSet &ds = *cdsRessarcimentoHorarioPolitico;
    ds.Close();
    ds.Params().Clear();
    // Both parameters and conditions are reset, since the branch and format choice travels as a
    // condition and the one from the previous call would remain beside the new one.
    ds.ClearConditions();
    ocupacaoParametros(ds,
                       {{"DATA_INICIO", T::ftTimeStamp}, {"DATA_FIM", T::ftTimeStamp}, {"EMPRESA_ID", T::ftString}});
    ocupacaoDefinir(ds, "EMPRESA_ID", TVariant(GetParamManager().CompanyID()));
    ocupacaoDefinir(ds, "DATA_INICIO", ocupacaoDia(DataInicio));
    ocupacaoDefinir(ds, "DATA_FIM", ocupacaoDia(DataFim));
    // Has to be added after ClearConditions and before Open to take part in this fetch.
    ds.AddCondition(Condicao(Ramos, Formatos));
    ds.Open();
}
