/*
 * Holds the data rules of the newsroom: TdmJornalismo for the news texts and their authors,
 * TEventoDM for dated events. The constructors declare the fields and attach hooks that fill new
 * records and check them before a post, so the rules apply whichever form or method edits the
 * data. Abrir and Carregar select what is shown, and the two marking methods change the current
 * text and send it on at once. Both classes take the present time from replaceable functions
 * instead of asking the system clock directly.
 */
#include "JornalismoData.h"

#include "core/Autorizacao.h"
#include "core/DataSetRoutines.h"
#include "core/NevraLib.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QLocale>

// Returns a reference to one function shared by all instances, so assigning to it changes the
// clock for new records and read marks everywhere. The double call Agora()() first gets the
// function and then runs it.
std::function<QDateTime()> &TdmJornalismo::Agora()
{
    static std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
    return agora;
}

TdmJornalismo::TdmJornalismo(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("dmJornalismo"));
    using F = TFieldType;
    cdsJornalismo = &AddDataSet(QStringLiteral("cdsJornalismo"), QStringLiteral("dspJornalismo"));
    TQueryDataSet &j = *cdsJornalismo;
    NovoCampo(j, "CODIGO", F::ftFixedChar, 38, "Código").SetVisible(false);
    // A day without time in the conditions; shown with its weekday.
    TField &data = NovoCampo(j, "DATA", F::ftTimeStamp, 0, "Data").SetRequired(true).SetTag(15);
    // Affects only the displayed text: 15/03/2025 is shown as "15/03/2025 sábado" while the field
    // keeps the date.
    data.OnGetValueText = [](const TVariant &v) {
        if (v.isNullOrUnassigned())
            return QString();
        return QLocale(QLocale::Portuguese, QLocale::Brazil)
            .toString(v.toDateTime().date(), QStringLiteral("dd/MM/yyyy dddd"));
    };
    NovoCampo(j, "HORA", F::ftFixedChar, 5, "Hora").SetRequired(true);
    NovoCampo(j, "ASSUNTO", F::ftString, 50, "Assunto").SetRequired(true);
    NovoCampo(j, "REVISADO", F::ftFixedChar, 1, "Revisado").SetRequired(true).SetTag(10);
    NovoCampo(j, "TEXTO", F::ftMemo, 0, "Texto").SetRequired(true).SetVisible(false);
    NovoCampo(j, "EMPRESA", F::ftFixedChar, 38, "Empresa").SetVisible(false);
    NovoCampo(j, "AUTOR_ID", F::ftFixedChar, 38, "Autor").SetVisible(false);
    NovoCampo(j, "AUTOR_NOME", F::ftString, 50, "Autor").SetReadOnly(true);
    NovoCampo(j, "LIDO_EM", F::ftTimeStamp, 0, "Lido em");
    j.SetPKField(QStringLiteral("CODIGO"));
    j.SetIndexFieldNames(QStringLiteral("DATA;HORA"));
    j.OnNewRecord = [](TDataSet &d) {
        // Read once so that DATA and HORA come from the same instant; two readings around midnight
        // could pair the old day with the new hour.
        const QDateTime agora = Agora()();
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        CampoDe(d, "EMPRESA").SetAsString(GetParamManager().CompanyID());
        // Stored without a time of day, because Abrir looks for DATA equal to a bare date.
        CampoDe(d, "DATA").SetAsDateTime(TDateTime::fromDate(agora.date()));
        CampoDe(d, "HORA").SetAsString(agora.time().toString(QStringLiteral("hh:mm")));
        CampoDe(d, "REVISADO").SetAsString(QStringLiteral("0"));
    };
    j.BeforePost = [](TDataSet &d) {
        const TField &revisado = CampoDe(d, "REVISADO");
        const bool novo = d.State() == TDataSetState::dsInsert;
        const TVariant antes = revisado.OldValue();
        // The condition groups as (new or no old value) ? first test : second test. A new text
        // needs the right only if it is already "1"; an existing one needs it when the mark
        // changes either way, "0" to "1" or "1" to "0". Editing a text while leaving the mark
        // alone does not ask for it.
        const bool revisao =
            novo || antes.isUnassigned() ? revisado.AsString() == u"1" : antes.toString() != revisado.AsString();
        if (revisao)
            GetAutorizacao().CheckPermission(QString::number(JornalismoDireitos::RevisarTextos),
                                             GetParamManager().CompanyID());
        if (!HorarioValido(CampoDe(d, "HORA").AsString()))
            throw EValidationError(QStringLiteral("Hora inválida."));
    };

    cdsAutores = &AddDataSet(QStringLiteral("cdsAutores"), QStringLiteral("dspAutores"));
    NovoCampo(*cdsAutores, "AUTOR_ID", F::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(*cdsAutores, "AUTOR_NOME", F::ftString, 50, "Nome");
    cdsAutores->SetPKField(QStringLiteral("AUTOR_ID"));
    cdsAutores->SetIndexFieldNames(QStringLiteral("AUTOR_NOME"));
    cdsAutores->setProperty("camposLookup", QStringList{QStringLiteral("AUTOR_NOME")});
    SetDataSet(cdsJornalismo);
}

// Shows the reviewed texts of one day. Earlier parameters and conditions are removed first,
// otherwise the filter of the previous day would still apply along with the new one.
void TdmJornalismo::Abrir(const QDate &data)
{
    TQueryDataSet &j = *cdsJornalismo;
    j.DisableControls();
    try {
        j.Close();
        j.ClearParams();
        j.ClearConditions();
        j.AddCondition(QStringLiteral("DATA"), qcEqual, TVariant(TDateTime::fromDate(data)), false);
        j.AddCondition(QStringLiteral("REVISADO"), qcEqual, TVariant(QStringLiteral("1")), false);
        j.Open();
    } catch (...) {
        // Controls must be enabled again on failure too, or the bound ones would stay frozen; the
        // error then goes on to the caller.
        j.EnableControls();
        throw;
    }
    j.EnableControls();
}

void TdmJornalismo::AutoresOpen()
{
    AbrirOuAtualizar(*cdsAutores);
}

// Works on the current record, so the data set must be open and positioned on a text. The post
// passes through BeforePost: HORA must be valid, but as REVISADO does not change, an existing text
// whose old mark is known needs no review right.
void TdmJornalismo::MarcarComoLido()
{
    TQueryDataSet &j = *cdsJornalismo;
    j.Edit();
    CampoDe(j, "LIDO_EM").SetAsDateTime(TDateTime::fromDateTime(Agora()()));
    j.Post();
    ApplyUpdates(0);
}

void TdmJornalismo::MarcarComoNaoLido()
{
    TQueryDataSet &j = *cdsJornalismo;
    j.Edit();
    CampoDe(j, "LIDO_EM").Clear();
    j.Post();
    ApplyUpdates(0);
}

std::function<int()> &TEventoDM::AnoAtual()
{
    static std::function<int()> ano = [] { return QDate::currentDate().year(); };
    return ano;
}

// A year that is empty or not a number is replaced by the current one, so day 29 of month 2
// without a year passes in 2024 and is refused in 2025. Day and month have no such fallback and
// must be numbers.
void TEventoDM::ValidarData(const QString &dia, const QString &mes, const QString &ano)
{
    bool okAno = false;
    int a = ano.trimmed().toInt(&okAno);
    if (!okAno)
        a = AnoAtual()();
    bool okDia = false, okMes = false;
    const int d = dia.trimmed().toInt(&okDia);
    const int m = mes.trimmed().toInt(&okMes);
    if (!okDia || !okMes || !QDate(a, m, d).isValid())
        throw EValidationError(QStringLiteral("Data inválida."));
}

// Accepts "3" and "03" alike, both giving "Março"; text that is not a month from 1 to 12, such as
// "13", comes back unchanged.
QString NomeDoMesEvento(const QString &mes)
{
    static const char *const meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    bool ok = false;
    const int m = mes.trimmed().toInt(&ok);
    return ok && m >= 1 && m <= 12 ? QString::fromUtf8(meses[m - 1]) : mes;
}

TEventoDM::TEventoDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("EventoDM"));
    using F = TFieldType;
    cdsEventos = &AddDataSet(QStringLiteral("cdsEventos"), QStringLiteral("dspEventos"));
    TQueryDataSet &e = *cdsEventos;
    NovoCampo(e, "CODIGO", F::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(e, "DESCRICAO", F::ftString, 100, "Descrição").SetRequired(true);
    NovoCampo(e, "DIA", F::ftFixedChar, 2, "Dia").SetRequired(true);
    NovoCampo(e, "MES", F::ftFixedChar, 2, "Mês").SetRequired(true).OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : NomeDoMesEvento(v.toString());
    };
    NovoCampo(e, "ANO", F::ftFixedChar, 4, "Ano");
    e.SetPKField(QStringLiteral("CODIGO"));
    // DIA and MES are text, so this order follows the calendar only because BeforePost pads them:
    // "02" sorts before "10", while "2" would sort after it.
    e.SetIndexFieldNames(QStringLiteral("MES;DIA;ANO"));
    e.OnNewRecord = [](TDataSet &d) { CampoDe(d, "CODIGO").SetAsString(Guid::create()); };
    e.BeforePost = [](TDataSet &d) {
        // Validation comes first: once it has passed, the conversions below cannot fail and turn a
        // bad text into "00".
        ValidarData(CampoDe(d, "DIA").AsString(), CampoDe(d, "MES").AsString(), CampoDe(d, "ANO").AsString());
        // Two digits each, as the day's events are looked up.
        for (const char *campo : {"DIA", "MES"}) {
            TField &f = CampoDe(d, campo);
            f.SetAsString(QString::asprintf("%02d", f.AsString().trimmed().toInt()));
        }
    };
    SetDataSet(cdsEventos);
}

// Conditions are cleared before the one for the day's events is added, so repeated calls do not
// pile it up.
void TEventoDM::Carregar()
{
    TQueryDataSet &e = *cdsEventos;
    e.Close();
    e.ClearConditions();
    e.AddCondition(QStringLiteral("EVENTOS_HOJE()"));
    e.Open();
}
