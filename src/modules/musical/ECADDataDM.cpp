/*
 * Fills one data set, cdsECAD, with the songs aired or scheduled in a period, and answers two
 * checks on its rows. Both public openers store the period and go through abrir, which switches
 * the server provider, passes the parameters and marks the rows "M". The schedule path continues
 * into CalcularHorarioPrevisto, which turns durations and breaks into clock times and deletes the
 * rows it cannot use. DiasSemProgramacao and TempoInvalido read the rows that are left, so they
 * belong after an opener.
 */
#include "ECADDataDM.h"

#include "core/CampoDuracao.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <limits>

namespace {

const QString ecadCampoHorario = QStringLiteral("HORARIO");

// Fields start read-only; only TIPO_EXECUCAO, and HORARIO while the times are predicted, are
// unlocked. The returned reference lets the constructor chain further settings.
TField &ecadCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo)
{
    TField &f = ds.AddField(QString::fromLatin1(nome), tipo, tamanho);
    f.SetDisplayLabel(QString::fromUtf8(rotulo)).SetReadOnly(true);
    return f;
}

// A date-time's day and time of day in milliseconds; a null one has neither.
std::int64_t ecadMsDoDia(const TField &f)
{
    // The day can be dropped because CalcularHorarioPrevisto only compares rows that share a day
    // and hour.
    return f.AsDateTime().msOfDay();
}

} // namespace

TECADDataDM::TECADDataDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("ECADDataDM"));
    cdsECAD = &AddDataSet(QStringLiteral("cdsECAD"), ProviderProgramacao);
    TQueryDataSet &ds = *cdsECAD;
    ds.Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("EMPRESA"));
    ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATA_INICIO"));
    ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATA_FIM"));
    ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("HORA_INICIO"));
    ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("HORA_FIM"));
    TField &id = ecadCampo(ds, "ID", TFieldType::ftFixedChar, 38, "ID");
    id.SetVisible(false).SetInKey(true);
    ecadCampo(ds, "MUSICA_ID", TFieldType::ftFixedChar, 38, "Música").SetVisible(false);
    // Tag 15: shown as a date.
    ecadCampo(ds, "DATA", TFieldType::ftTimeStamp, 0, "Data").SetTag(15);
    ecadCampo(ds, "HORA", TFieldType::ftSmallint, 0, "Hora").SetVisible(false);
    TField &horario = ecadCampo(ds, "HORARIO", TFieldType::ftTimeStamp, 0, "Horário");
    // The value carries a full date and time, since the prediction writes both; only the clock
    // part is shown, and a null gives a blank cell.
    horario.OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    };
    ecadCampo(ds, "INTERPRETE", TFieldType::ftString, 250, "Intérprete");
    ecadCampo(ds, "NOME", TFieldType::ftString, 100, "Nome");
    ecadCampo(ds, "AUTOR", TFieldType::ftString, 250, "Autor(es)");
    ecadCampo(ds, "GRAVADORA", TFieldType::ftString, 30, "Gravadora");
    ecadCampo(ds, "ORIGEM", TFieldType::ftString, 30, "Origem");
    TField &tempo = ecadCampo(ds, "TEMPO", TFieldType::ftInteger, 0, "Tempo");
    MarcarDuracao(tempo, TFormatoDuracao::fdReduzido);
    ecadCampo(ds, "ANO", TFieldType::ftString, 4, "Ano");
    TField &tipo = ecadCampo(ds, "TIPO_EXECUCAO", TFieldType::ftFixedChar, 1, "Tipo de Execução");
    // Must stay writable: abrir fills it in on the rows, and the user can change it afterwards.
    tipo.SetReadOnly(false);
    ecadCampo(ds, "CODIGO_ECAD_OBRA_MUSICAL", TFieldType::ftInteger, 0, "Código ECAD da Obra Musical");
    ecadCampo(ds, "CODIGO_ECAD_FONOGRAMA", TFieldType::ftInteger, 0, "Código ECAD do Fonograma");
    ecadCampo(ds, "CODIGO_ISWC_OBRA_MUSICAL", TFieldType::ftString, 11, "Código ISWC");
    ecadCampo(ds, "CODIGO_ISRC_FONOGRAMA", TFieldType::ftString, 12, "Código ISRC");
    ecadCampo(ds, "TIPO_ITEM", TFieldType::ftFixedChar, 1, "Tipo").SetVisible(false);
    ecadCampo(ds, "CANAL", TFieldType::ftFixedChar, 1, "Canal")
        .SetVisible(false)
        .SetOrigin(QStringLiteral("ALOG.CANAL"));
    // Runs on each Post, also on those that only write HORARIO. They pass because abrir has
    // already put "M" in the row.
    ds.BeforePost = [](TDataSet &d) {
        const QString t = d.FieldByName(QStringLiteral("TIPO_EXECUCAO")).AsString();
        if (t != QLatin1String("M") && t != QLatin1String("V"))
            throw EValidationError(QStringLiteral("Execução deve ser \"Ao Vivo\" ou \"Mecânica\"."));
    };
    SetDataSet(cdsECAD);
}

void TECADDataDM::AbrirAutomacao(const QDate &DataInicio, const QDate &DataFim, int HoraInicio, int HoraFim,
                                 bool CarregarCanaisAuxiliares)
{
    m_dataInicio = DataInicio;
    m_dataFim = DataFim;
    m_horaInicio = HoraInicio;
    m_horaFim = HoraFim;
    m_carregarCanaisAuxiliares = CarregarCanaisAuxiliares;
    // An empty condition loads all channels; otherwise the server filters on the column that the
    // CANAL field names as its origin.
    abrir(ProviderAutomacao, CarregarCanaisAuxiliares ? QString() : QStringLiteral("ALOG.CANAL = 'P'"));
}

void TECADDataDM::AbrirMusical(const QDate &DataInicio, const QDate &DataFim, int HoraInicio, int HoraFim)
{
    m_dataInicio = DataInicio;
    m_dataFim = DataFim;
    m_horaInicio = HoraInicio;
    m_horaFim = HoraFim;
    abrir(ProviderProgramacao, QString());
    TField &horario = cdsECAD->FieldByName(ecadCampoHorario);
    // HORARIO is unlocked only while the prediction writes it. Both the normal and the failing
    // path lock it again and re-enable the controls, so a new exit from this method must do the
    // same.
    horario.SetReadOnly(false);
    cdsECAD->DisableControls();
    try {
        CalcularHorarioPrevisto();
    } catch (...) {
        cdsECAD->EnableControls();
        horario.SetReadOnly(true);
        throw;
    }
    cdsECAD->EnableControls();
    horario.SetReadOnly(true);
}

// Reopens the data set for the stored period, so the openers must set the date and hour members
// before calling it. On failure the controls are enabled again and the exception goes on to the
// caller.
void TECADDataDM::abrir(const QString &provider, const QString &condicao)
{
    TQueryDataSet &ds = *cdsECAD;
    ds.DisableControls();
    try {
        ds.Close();
        // Without this, the channel condition of an earlier AbrirAutomacao would still filter a
        // later AbrirMusical.
        ds.ClearConditions();
        if (!condicao.isEmpty())
            ds.AddCondition(condicao);
        ds.SetProviderName(provider);
        m_providerName = provider;
        ds.Params().ParamByName(QStringLiteral("EMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
        ds.Params().ParamByName(QStringLiteral("DATA_INICIO")).SetValue(TVariant(TDateTime::fromDate(m_dataInicio)));
        ds.Params().ParamByName(QStringLiteral("DATA_FIM")).SetValue(TVariant(TDateTime::fromDate(m_dataFim)));
        ds.Params().ParamByName(QStringLiteral("HORA_INICIO")).SetValue(TVariant(std::int64_t(m_horaInicio)));
        ds.Params().ParamByName(QStringLiteral("HORA_FIM")).SetValue(TVariant(std::int64_t(m_horaFim)));
        ds.Open();
        TField &tipo = ds.FieldByName(QStringLiteral("TIPO_EXECUCAO"));
        // The execution type is written row by row through Edit and Post, which moves the cursor
        // to the end; the First after the loop brings it back.
        ds.First();
        while (!ds.Eof()) {
            ds.Edit();
            tipo.SetAsString(QStringLiteral("M"));
            ds.Post();
            ds.Next();
        }
        ds.First();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// Deletes the rows for which remover returns true. The callback takes no argument: it reads the
// fields of the current row, so the cursor has to stand on the row being tested.
void TECADDataDM::removerLinhas(const std::function<bool()> &remover)
{
    TQueryDataSet &ds = *cdsECAD;
    ds.First();
    while (!ds.Eof()) {
        // Next is called only for a kept row. Delete is relied on to bring the following row under
        // the cursor, and advancing as well would skip it untested.
        if (remover())
            ds.Delete();
        else
            ds.Next();
    }
}

// Needs an open data set in schedule order with HORARIO writable, which AbrirMusical arranges.
// Breaks must survive the first two passes, as they correct the running time and limit the songs
// before them; only then are they deleted.
void TECADDataDM::CalcularHorarioPrevisto()
{
    TLogMethod metodo(QStringLiteral("TECADDataDM"), QStringLiteral("CalcularHorarioPrevisto"));
    TLog &log = TLog::Instance();
    TQueryDataSet &ds = *cdsECAD;
    TField &data = ds.FieldByName(QStringLiteral("DATA"));
    TField &hora = ds.FieldByName(QStringLiteral("HORA"));
    TField &horario = ds.FieldByName(ecadCampoHorario);
    TField &tempo = ds.FieldByName(QStringLiteral("TEMPO"));
    TField &item = ds.FieldByName(QStringLiteral("TIPO_ITEM"));
    const auto ehBreak = [&item] { return item.AsString() == QLatin1String("B"); };
    // Day and hour together, so 08:00 on one day and 08:00 on the next count as different hours
    // even when their rows are adjacent.
    const auto chaveHora = [&] { return std::make_pair(data.AsDateTime().days(), hora.AsInteger()); };
    log.LogMessage(QStringLiteral("Início: %1 linhas").arg(ds.RecordCount()));

    // 1. Predicted times: the running time restarts at each hour and at each break.
    log.LogMessage(QStringLiteral("Calcular horário das músicas"));
    const std::int64_t umaHora = TTimeFormat::FramesPorHora();
    // No row has this day and hour: the first row starts an hour.
    const std::pair<std::int64_t, std::int64_t> nenhuma{std::numeric_limits<std::int64_t>::min(), -1};
    std::pair<std::int64_t, std::int64_t> horaAtual = nenhuma;
    std::int64_t corrente = 0;
    ds.First();
    while (!ds.Eof()) {
        if (horaAtual != chaveHora()) {
            horaAtual = chaveHora();
            corrente = 0;
        }
        if (ehBreak()) {
            // A break has a fixed time, so it replaces the running time instead of adding to it. A
            // break at 08:15 lasting 2 minutes sets it to 17 minutes, and a 3-minute song after it
            // gets 08:20:00. Only the minute of the break is used, not its seconds.
            const QTime t = horario.AsDateTime().time();
            corrente = t.minute() * TTimeFormat::FramesPorMinuto() + tempo.AsInteger();
        } else {
            // Adding before writing makes the time the song's end: in hour 8, songs of 3 and 4
            // minutes get 08:03:00 and 08:07:00.
            corrente += tempo.AsInteger();
            // A song that would end at or past the full hour is not written and keeps the HORARIO
            // it came with, but its length still counts for the songs after it.
            if (corrente < umaHora) {
                const TDateTime inicio = TDateTime::compose(data.AsDateTime().date(), QTime(int(hora.AsInteger()), 0));
                // Frames become milliseconds; multiplying before dividing keeps the fraction of a
                // second.
                const std::int64_t ms = corrente * 1000 / TTimeFormat::FramesPorSegundo();
                ds.Edit();
                horario.SetAsDateTime(inicio.addMs(ms));
                ds.Post();
            }
        }
        ds.Next();
    }

    // 2. A song predicted to end after the next break's time in its hour loses its time.
    log.LogMessage(QStringLiteral("Remover horário das músicas quando a previsão for maior que o proximo break"));
    constexpr std::int64_t fimDoDia = TDateTime::MsPerDay;
    // One more than any time of day can reach, so songs with no later break in their hour are
    // never cleared.
    std::int64_t referencia = fimDoDia;
    horaAtual = nenhuma;
    ds.Last();
    // Walking backwards means the next break has been seen before the songs it limits. With a
    // break at 08:15:00, a song predicted for 08:16:00 is cleared and one at exactly 08:15:00
    // stays.
    while (!ds.Bof()) {
        if (horaAtual != chaveHora()) {
            horaAtual = chaveHora();
            referencia = fimDoDia;
        }
        if (!horario.IsNull()) {
            if (ehBreak()) {
                referencia = ecadMsDoDia(horario);
            } else if (ecadMsDoDia(horario) > referencia) {
                ds.Edit();
                horario.Clear();
                ds.Post();
            }
        }
        ds.Prior();
    }

    // 3. and 4.
    log.LogMessage(QStringLiteral("Excluir músicas sem horário"));
    // Breaks are exempt here, even without a time; the second call removes them.
    removerLinhas([&] { return !ehBreak() && horario.IsNull(); });
    log.LogMessage(QStringLiteral("Excluir breaks"));
    removerLinhas(ehBreak);
    ds.First();
    log.LogMessage(QStringLiteral("Fim: %1 linhas").arg(ds.RecordCount()));
}

// Checks the whole month of the current row, not just the opened period; rows of other months are
// ignored. The empty string means either no rows or no missing day, and the count is 0 in both
// cases.
QString TECADDataDM::DiasSemProgramacao()
{
    TQueryDataSet &ds = *cdsECAD;
    m_qtdeDiasSemProgramacao = 0;
    if (!ds.Active() || ds.IsEmpty())
        return QString();
    const QDate mes = ds.FieldByName(QStringLiteral("DATA")).AsDateTime().date();
    QSet<int> comLinhas;
    const TField &data = ds.FieldByName(QStringLiteral("DATA"));
    // ValueAt reads by index, so the cursor and the user's current row do not move.
    for (int i = 0; i < ds.RecordCount(); ++i) {
        const QDate d = ds.ValueAt(i, data).toDateTime().date();
        if (d.year() == mes.year() && d.month() == mes.month())
            comLinhas.insert(d.day());
    }
    QStringList dias;
    // In a 30-day month with rows on all days but 5 and 17, this gives "05" and "17", and a count
    // of 2.
    for (int dia = 1; dia <= mes.daysInMonth(); ++dia)
        if (!comLinhas.contains(dia))
            dias << QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0'));
    m_qtdeDiasSemProgramacao = int(dias.size());
    return dias.join(QStringLiteral(", "));
}

// Stops at the first row with a zero duration. A closed data set gives false, so that answer alone
// does not prove that rows were checked.
bool TECADDataDM::TempoInvalido()
{
    TQueryDataSet &ds = *cdsECAD;
    if (!ds.Active())
        return false;
    const TField &tempo = ds.FieldByName(QStringLiteral("TEMPO"));
    for (int i = 0; i < ds.RecordCount(); ++i)
        if (ds.ValueAt(i, tempo).toInt() == 0)
            return true;
    return false;
}
