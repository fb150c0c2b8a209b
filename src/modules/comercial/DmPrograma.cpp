/*
 * Builds the program data module: an editable list of programs and a plain list of their time
 * slots, both wired up in the constructor with fields, defaults and handlers. The time questions
 * copy rows into plain records and leave the decision to TProgramaRegras. HorarioDentroDoPrograma
 * opens its own slot list when needed, while ObterPrograma walks cdsProgramas as it stands, so
 * that one has to be opened first, for instance through OpenLookups. The running module decides
 * which programs are asked for, which columns show and whether a save is checked.
 */
#include "DmPrograma.h"
#include "DmItemPrograma.h"

#include "ProgramaRegras.h"

#include "core/DataSetHelpers.h"
#include "core/ModuloAtual.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QStringList>

namespace {

// Keeps the time of day and drops the date part of the stored timestamp. Null becomes 00:00, so
// callers that must tell a missing hour from midnight test IsNull first. The remainder keeps the
// count below 86,400,000, because QTime gives an invalid time for anything outside one day.
QTime dmProgramaHora(const TField &f)
{
    return f.IsNull() ? QTime(0, 0) : QTime::fromMSecsSinceStartOfDay(int(f.AsDateTime().msOfDay() % 86'400'000));
}

QTime dmProgramaHora(TDateTime t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t.msOfDay() % 86'400'000));
}

// Reads the record the data set currently stands on. The id is trimmed here and again in
// HorarioDentroDoPrograma, so padding on either side cannot spoil the comparison.
THorarioPrograma dmProgramaSlot(TDataSet &ds)
{
    return {ds.FieldByName(QStringLiteral("PROGRAMA_ID")).AsString().trimmed(),
            ds.FieldByName(QStringLiteral("DIAS_SEMANA")).AsString(),
            dmProgramaHora(ds.FieldByName(QStringLiteral("HORA_INICIO"))),
            dmProgramaHora(ds.FieldByName(QStringLiteral("HORA_FIM")))};
}

} // namespace

TDmPrograma::TDmPrograma(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmPrograma"));
    cdsProgramas = &AddDataSet(QStringLiteral("cdsProgramas"), QStringLiteral("dspProgramas"));
    TQueryDataSet &ds = *cdsProgramas;
    // The parameter has to exist before definirModulo looks it up by name further down.
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("PMODULO"));
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA"));
    ds.AddField(QStringLiteral("PROGRAMA_ID"), TFieldType::ftString, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 30)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftString, 38).SetVisible(false);
    ds.AddField(QStringLiteral("HORA_INICIO"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Hora Início"));
    ds.AddField(QStringLiteral("HORA_FIM"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Hora Fim"));
    // One "1" or "0" per weekday, Sunday first; lists show the days that air by name.
    ds.AddField(QStringLiteral("DIAS_SEMANA"), TFieldType::ftFixedChar, 7)
        .SetDisplayLabel(QStringLiteral("Semana"))
        .OnGetValueText = [](const TVariant &v) {
        // A null or unassigned value goes in as an empty string, which comes back as an empty
        // text.
        return TDmPrograma::DiasPorExtenso(v.isNullOrUnassigned() ? QString() : v.toString());
    };
    ds.AddField(QStringLiteral("ROTATIVO"), TFieldType::ftString, 1)
        .SetVisible(false)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Rotativo"));
    ds.AddField(QStringLiteral("MODULO"), TFieldType::ftFixedChar, 1).SetVisible(false);
    // Shown only when the station's playout system is Sagax.
    ds.AddField(QStringLiteral("SAGAX_ABREVIACAO"), TFieldType::ftString, 12)
        .SetVisible(TItemProgramaPlayout::Atual().sagax)
        .SetDisplayLabel(QStringLiteral("Abreviação Sagax"));
    ds.AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Ativo"));
    for (const char *hora : {"HORA_INICIO", "HORA_FIM"})
        ds.FieldByName(QString::fromLatin1(hora)).OnGetText = [](const TField &f) {
            // Null is tested first because dmProgramaHora would turn it into midnight and the list
            // would show "00:00" for an hour nobody entered.
            return f.IsNull() ? QString() : dmProgramaHora(f).toString(QStringLiteral("HH:mm"));
        };
    ds.SetPKField(QStringLiteral("PROGRAMA_ID"));
    ds.AddErrorMessage(QStringLiteral("CHK_PROGRAMAS_ROTATIVO"),
                       QStringLiteral("Já existe outro programa marcado como rotativo!"));

    // An empty module code leaves PMODULO with whatever it held before. The cast holds because
    // this handler is attached to cdsProgramas alone, which is a TQueryDataSet.
    const auto definirModulo = [](TDataSet &d) {
        const QString modulo = ModuloDoPrograma(ModuloAtual());
        if (!modulo.isEmpty())
            static_cast<TQueryDataSet &>(d).Params().ParamByName(QStringLiteral("PMODULO")).SetValue(TVariant(modulo));
    };
    // The module is looked up again at each opening; the direct call below fills the parameter
    // already at construction.
    ds.BeforeOpen = definirModulo;
    definirModulo(ds);
    // A new program spans 00:00 to 23:59 but airs on no day, so in module 2 it cannot be saved
    // until a day is marked.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("PROGRAMA_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("ROTATIVO")).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(QStringLiteral("0000000"));
        d.FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(TDateTime::fromTime(QTime(0, 0)));
        d.FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(QTime(23, 59)));
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        const int modulo = ModuloAtual();
        if (modulo == 1)
            d.FieldByName(QStringLiteral("MODULO")).SetAsString(QStringLiteral("M"));
        else if (modulo == 2 || modulo == 7)
            d.FieldByName(QStringLiteral("MODULO")).SetAsString(QStringLiteral("C"));
    };
    // The checks apply to module 2 alone; the exception they raise leaves the handler before the
    // record is posted.
    ds.BeforePost = [](TDataSet &d) {
        if (ModuloAtual() == 2)
            ValidarProgramaComercial(d);
    };
    // This overrides the visibility set field by field above, so it has to come after the last
    // AddField of this data set.
    if (ModuloAtual() == 1)
        for (int i = 0; i < ds.FieldCount(); ++i)
            ds.Fields(i).SetVisible(ds.Fields(i).FieldName() == u"DESCRICAO");

    // These four fields are the ones dmProgramaSlot reads by name; renaming one here means
    // changing it there and in cdsProgramas.
    cdsHorariosGeral = &AddDataSet(QStringLiteral("cdsHorariosGeral"), QStringLiteral("dspHorariosGeral"));
    TQueryDataSet &h = *cdsHorariosGeral;
    h.AddField(QStringLiteral("PROGRAMA_ID"), TFieldType::ftString, 38);
    h.AddField(QStringLiteral("DIAS_SEMANA"), TFieldType::ftFixedChar, 7);
    h.AddField(QStringLiteral("HORA_INICIO"), TFieldType::ftTimeStamp);
    h.AddField(QStringLiteral("HORA_FIM"), TFieldType::ftTimeStamp);
    SetDataSet(cdsProgramas);
}

QString TDmPrograma::ModuloDoPrograma(int moduloAtual)
{
    switch (moduloAtual) {
    case 1: return QStringLiteral("M");
    case 2:
    case 7:
    case 8: return QStringLiteral("C");
    default: return QString();
    }
}

// Stops at the first failed check. The null tests come before the comparison because
// dmProgramaHora reads null as 00:00.
void TDmPrograma::ValidarProgramaComercial(TDataSet &ds)
{
    const TField &inicio = ds.FieldByName(QStringLiteral("HORA_INICIO"));
    const TField &fim = ds.FieldByName(QStringLiteral("HORA_FIM"));
    if (inicio.IsNull())
        throw EValidationError(QStringLiteral("Hora início inválida"));
    if (fim.IsNull())
        throw EValidationError(QStringLiteral("Hora fim inválida"));
    // Equal hours pass, but a range across midnight does not: 22:00 to 02:00 is refused because
    // 02:00 is earlier in the day.
    if (dmProgramaHora(fim) < dmProgramaHora(inicio))
        throw EValidationError(QStringLiteral("Faixa horária inválida"));
    if (ds.FieldByName(QStringLiteral("DIAS_SEMANA")).AsString() == u"0000000")
        throw EValidationError(QStringLiteral("Você precisa informar um dia da semana"));
}

bool TDmPrograma::HorarioDentroDoPrograma(const QString &programaId, TDateTime horario, TDateTime data)
{
    // Opened on the first question and left open, so later calls walk the rows already loaded.
    if (!cdsHorariosGeral->Active())
        cdsHorariosGeral->Open();
    std::vector<THorarioPrograma> horarios;
    TDataSetHelper::ForEach(*cdsHorariosGeral, [&] { horarios.push_back(dmProgramaSlot(*cdsHorariosGeral)); });
    // Only the time of horario and only the date of data count; the other half of each is dropped.
    return TProgramaRegras::HorarioDentroDoPrograma(horarios, programaId.trimmed(), dmProgramaHora(horario),
                                                    data.date());
}

// Walks cdsProgramas and not the slot list because the rule also needs MODULO and ATIVO, which
// only this data set carries.
QString TDmPrograma::ObterPrograma(TDateTime horario, TDateTime data)
{
    std::vector<TProgramaInfo> programas;
    TDataSetHelper::ForEach(*cdsProgramas, [&] {
        programas.push_back({dmProgramaSlot(*cdsProgramas),
                             cdsProgramas->FieldByName(QStringLiteral("MODULO")).AsString(),
                             cdsProgramas->FieldByName(QStringLiteral("ATIVO")).AsString()});
    });
    return TProgramaRegras::ObterPrograma(programas, dmProgramaHora(horario), data.date());
}

void TDmPrograma::OpenLookups()
{
    if (!cdsProgramas->Active())
        cdsProgramas->Open();
}

void TDmPrograma::CompanyChanged(bool &Destroy)
{
    // Asks for the module to be discarded when the company changes, so rows of the former company
    // are not kept.
    Destroy = true;
}

// The base constructor has already created cdsProgramas, so the preset can point at it here.
TDmProgramaLookup::TDmProgramaLookup(QObject *owner) : TDmPrograma(owner)
{
    setObjectName(QStringLiteral("DmProgramaLookup"));
    m_lookupItem.ListSource = cdsProgramas;
    m_lookupItem.KeyFieldNames = QStringLiteral("PROGRAMA_ID");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO")};
}

// Position decides the day: "1000001" gives "Dom, Sáb". A shorter text counts its absent days as
// off, characters after the seventh are ignored, and no marked day gives an empty text.
QString TDmPrograma::DiasPorExtenso(const QString &dias)
{
    static const char *const nomes[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
    QStringList texto;
    for (int i = 0; i < 7; ++i)
        if (i < dias.size() && dias.at(i) == u'1')
            texto << QString::fromUtf8(nomes[i]);
    return texto.size() == 7 ? QStringLiteral("Todos") : texto.join(QStringLiteral(", "));
}
