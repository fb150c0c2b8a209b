/*
 * Holds two linked data sets, the break lists of the current company and the breaks of one list,
 * and keeps their rules. Both constructors run montar, which declares the fields and hooks, so new
 * records get their keys and defaults and each posted break goes through validarBreak.
 * CarregarBreaks limits the breaks to one list and has to run before breaks are added or looked
 * up. InserirBreak only posts, leaving the caller to apply, while CopiarLista applies its new list
 * at once.
 */
#include "ListaBreakData.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

TDmListaBreak::TDmListaBreak(QObject *owner) : TCustomDM(owner), m_ambiente(TProgComAmbiente::DoPrograma())
{
    montar();
}

TDmListaBreak::TDmListaBreak(const TProgComAmbiente &ambiente, QObject *owner) : TCustomDM(owner), m_ambiente(ambiente)
{
    montar();
}

const QStringList &TDmListaBreak::ParametrosDiasSemana()
{
    static const QStringList nomes = {QStringLiteral("BREAKS_DOM"), QStringLiteral("BREAKS_SEG"),
                                      QStringLiteral("BREAKS_TER"), QStringLiteral("BREAKS_QUA"),
                                      QStringLiteral("BREAKS_QUI"), QStringLiteral("BREAKS_SEX"),
                                      QStringLiteral("BREAKS_SAB")};
    return nomes;
}

void TDmListaBreak::montar()
{
    setObjectName(QStringLiteral("DmListaBreak"));
    cdsListasBreaks = &AddDataSet(QStringLiteral("cdsListasBreaks"), QStringLiteral("dspListaBreaks"));
    TQueryDataSet &l = *cdsListasBreaks;
    l.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    l.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    l.AddField(QStringLiteral("ORIGEM_COPIA"), TFieldType::ftString, 38).SetVisible(false);
    l.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftString, 38).SetVisible(false);
    l.Params().CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA"));
    l.SetPKField(QStringLiteral("CODIGO"));
    l.SetIndexFieldNames(QStringLiteral("DESCRICAO"));
    // The key is made here, on the client, so the code of a new list can be read before it is
    // posted; CopiarLista depends on that.
    l.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(GetParamManager().CompanyID());
    };
    // The company is read at each opening, so reopening the lists follows the company current at
    // that moment.
    l.BeforeOpen = [](TDataSet &d) {
        static_cast<TQueryDataSet &>(d)
            .Params()
            .ParamByName(QStringLiteral("PEMPRESA"))
            .SetValue(TVariant(GetParamManager().CompanyID()));
    };

    cdsBreaksLista = &AddDataSet(QStringLiteral("cdsBreaksLista"), QStringLiteral("dspBreaks"));
    TQueryDataSet &b = *cdsBreaksLista;
    b.AddField(QStringLiteral("CODIGOLISTA"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    b.AddField(QStringLiteral("HORA"), TFieldType::ftFixedChar, 4)
        .SetRequired(true)
        .SetInKey(true)
        .SetDisplayLabel(QStringLiteral("Horário"));
    b.AddField(QStringLiteral("CONTRATO"), TFieldType::ftInteger)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Tempo (s)"));
    b.AddField(QStringLiteral("DIAS_SEMANA"), TFieldType::ftString, 7).SetVisible(false);
    b.AddField(QStringLiteral("REDE"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Local / Rede"));
    b.SetIndexFieldNames(QStringLiteral("CODIGOLISTA;HORA"));
    // A new break belongs to the current list when there is one; otherwise its list code is left
    // for the caller. The duration of 1 and the local type "0" fill the other required fields, and
    // InserirBreak overwrites them.
    b.OnNewRecord = [this](TDataSet &d) {
        if (cdsListasBreaks->Active() && !cdsListasBreaks->IsEmpty())
            d.FieldByName(QStringLiteral("CODIGOLISTA"))
                .SetValue(cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).Value());
        d.FieldByName(QStringLiteral("CONTRATO")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("REDE")).SetAsString(QStringLiteral("0"));
    };
    b.BeforePost = [this](TDataSet &d) { validarBreak(d); };
    // Linked by list code, so that the breaks are a detail of the list they belong to.
    l.AddDetail(b, &b.FieldByName(QStringLiteral("CODIGOLISTA")));
    SetDataSet(cdsListasBreaks);
}

// Searches the loaded breaks by list and time together, so the same time in another list does not
// count. Lookup gives a null or unassigned value when no row matches.
bool TDmListaBreak::horaCadastrada(const QString &lista, const QString &hora)
{
    // The stored rows only: the record being posted is not among them under its new time.
    const TVariant achado = cdsBreaksLista->Lookup(QStringLiteral("CODIGOLISTA;HORA"),
                                                   {TVariant(lista), TVariant(hora)}, QStringLiteral("HORA"));
    return !achado.isNullOrUnassigned();
}

// Runs before each post of a break. It refuses a malformed or repeated time by throwing, which
// stops the post, and refreshes the weekday marks when an existing break moves to another time. A
// change of duration alone passes without the duplicate search.
void TDmListaBreak::validarBreak(TDataSet &d)
{
    TField &hora = d.FieldByName(QStringLiteral("HORA"));
    const QString h = hora.AsString();
    bool okH = false, okM = false;
    // "0830" splits into 8 and 30 and passes; "2460" fails on both parts, and "830" fails on its
    // length.
    const int hh = h.left(2).toInt(&okH), mm = h.mid(2, 2).toInt(&okM);
    if (h.size() != 4 || !okH || !okM || hh < 0 || hh > 23 || mm < 0 || mm > 59)
        throw EValidationError(QStringLiteral("Horário inválido!"));
    const QString lista = d.FieldByName(QStringLiteral("CODIGOLISTA")).AsString();
    const bool novo = d.State() == TDataSetState::dsInsert;
    // A break inserted and not yet applied has no stored time: editing it (its duration, say)
    // moves nothing.
    const TVariant antes = hora.OldValue();
    const bool mudou = !novo && !antes.isNullOrUnassigned() && antes.toString() != h;
    if ((novo || mudou) && horaCadastrada(lista, h))
        throw EValidationError(QStringLiteral("Horário já cadastrado!"));
    if (mudou) {
        QString dias;
        // One mark per weekday, Sunday first: "1" where that day's setting names this list. A list
        // used on Sunday and Saturday gives "1000001"; without a settings function the marks are
        // all "0".
        for (const QString &p : ParametrosDiasSemana())
            dias += m_ambiente.Parametro && m_ambiente.Parametro(p).toString() == lista ? u'1' : u'0';
        d.FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(dias);
    }
}

void TDmListaBreak::CarregarBreaks(const QString &listaID)
{
    cdsBreaksLista->Close();
    // Conditions add up, so the previous list's filter has to go before the new one is set.
    cdsBreaksLista->ClearConditions();
    cdsBreaksLista->AddCondition(cdsBreaksLista->FieldByName(QStringLiteral("CODIGOLISTA")), qcEqual, TVariant(listaID),
                                 false);
    cdsBreaksLista->Open();
}

// Stores a new list that names the current one as its origin, then makes it the current record. A
// blank description is refused before anything is appended.
void TDmListaBreak::CopiarLista(const QString &descricao)
{
    if (descricao.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Informe a descrição para nova lista"));
    // Read before Append, which moves the cursor to the new, empty record. With no list to copy
    // from, the origin is null.
    const TVariant origem =
        cdsListasBreaks->IsEmpty() ? TVariant::null() : cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).Value();
    cdsListasBreaks->Append();
    cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
    cdsListasBreaks->FieldByName(QStringLiteral("ORIGEM_COPIA")).SetValue(origem);
    // Kept because the reopening below loses the position; Locate uses it to return to the new
    // list.
    const QString nova = cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
    cdsListasBreaks->Post();
    cdsListasBreaks->ApplyUpdates(0);
    cdsListasBreaks->Close();
    cdsListasBreaks->Open();
    cdsListasBreaks->Locate(QStringLiteral("CODIGO"), TVariant(nova));
}

// Adds one break to the current list, turning frames into the four digits of HORA, so ten hours'
// worth of frames becomes "1000".
void TDmListaBreak::InserirBreak(std::int64_t horario, std::int64_t tempo, bool breakRede)
{
    const QString hora = TTimeFormat::HoraMinutoSemPontos(horario);
    const QString lista = cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
    // A taken time is skipped silently, not raised as validarBreak would, so a batch of times can
    // go on past those already there.
    if (horaCadastrada(lista, hora))
        return;
    cdsBreaksLista->Append();
    cdsBreaksLista->FieldByName(QStringLiteral("CODIGOLISTA")).SetAsString(lista);
    cdsBreaksLista->FieldByName(QStringLiteral("HORA")).SetAsString(hora);
    cdsBreaksLista->FieldByName(QStringLiteral("CONTRATO")).SetAsInteger(tempo);
    cdsBreaksLista->FieldByName(QStringLiteral("REDE"))
        .SetAsString(breakRede ? QStringLiteral("1") : QStringLiteral("0"));
    cdsBreaksLista->Post();
}
