/*
 * Loads the commercial schedule of a day from a dataset into breaks and insertions, and writes the
 * edited schedule back. Loading first creates the breaks of the weekday's list, then places each
 * row in the break of its time; saving locates or appends one row per insertion and deletes the
 * removed ones. Several days can share one query: the dataset then acts as a cache, single days
 * are picked out of it by date, and the changes are applied together at the end. The dataset, its
 * current index and the cache flag are shared by all these steps.
 */
#include "ProgComData.h"

#include "DmLocutor.h"
#include "Insercao.h"
#include "ProgCom.h"
#include "VinhetaData.h"

#include "core/LookupData.h"

#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <algorithm>

namespace {

QString progDataFlag(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

// Writes only a real change: two nulls or two equal values leave the field alone, while null
// against a value counts as a difference.
void progDataSet(TField &f, const TVariant &v)
{
    const TVariant atual = f.Value();
    if (atual.isNullOrUnassigned() && v.isNullOrUnassigned())
        return;
    if (!atual.isNullOrUnassigned() && !v.isNullOrUnassigned() && atual == v)
        return;
    f.SetValue(v);
}

// Empty text is stored as null, so an unset reference does not become an empty string in the row.
TVariant progDataTexto(const QString &t)
{
    return t.isEmpty() ? TVariant::null() : TVariant(t);
}

} // namespace

TProgComData::TProgComData(QObject *owner) : TCustomDM(owner), m_ambiente(TProgComAmbiente::DoPrograma())
{
    montar();
}

TProgComData::TProgComData(const TProgComAmbiente &ambiente, QObject *owner) : TCustomDM(owner), m_ambiente(ambiente)
{
    montar();
}

TProgComData::~TProgComData() = default;

// Field and parameter names here must match the ones used for loading and saving below. The fields
// marked read-only are filled by the query and are not written by gravarInsercao; a field that is
// to be saved must not carry that mark.
void TProgComData::montar()
{
    setObjectName(QStringLiteral("ProgComData"));
    cdsComercial = &AddDataSet(QStringLiteral("cdsComercial"), QStringLiteral("dspComercial"));
    TQueryDataSet &ds = *cdsComercial;
    using F = TFieldType;
    const auto campo = [&ds](const char *nome, F tipo, int tamanho = 0) -> TField & {
        return ds.AddField(QString::fromLatin1(nome), tipo, tamanho);
    };
    campo("ID", F::ftFixedChar, 38).SetRequired(true).SetInKey(true);
    campo("DATA", F::ftTimeStamp).SetRequired(true);
    campo("POSICAO", F::ftSmallint).SetRequired(true);
    campo("TITULO_ID", F::ftString, 38);
    campo("TEXTO_ID", F::ftString, 38);
    const char *const lidos38[] = {"CONTRATO_ID", "RAMO_ID",          "TITULO",   "LOCUTOR", "FORMATO_ID",
                                   "CLIENTE_ID",  "TITULO_ASSOCIADO", "RAMO2_ID", "RAMO3_ID"};
    campo("CONTRATO_NUMERO", F::ftString, 20).SetReadOnly(true);
    for (const char *n : lidos38)
        campo(n, F::ftString, 38).SetReadOnly(true);
    for (const char *n : {"RAMO_ATIVIDADE", "TEXTO", "ARQUIVO", "LOCUTOR_NOME", "CLIENTE_NOME", "CALHAU_TEMA"})
        campo(n, F::ftString, 50).SetReadOnly(true);
    for (const char *n : {"TEMPO", "TITULO_POSICAO", "CLIENTE_COR"})
        campo(n, F::ftInteger).SetReadOnly(true);
    for (const char *n : {"REGRA_RAMO", "TITULO_CALHAU", "UTILIZAR_AUDIO", "AO_VIVO", "NAO_COLAR_VINHETA"})
        campo(n, F::ftFixedChar, 1).SetReadOnly(true);
    campo("CALHAU", F::ftFixedChar, 1).SetRequired(true);
    campo("VINHETA_ID", F::ftString, 38);
    campo("TIPO", F::ftFixedChar, 1);
    campo("EMPRESA", F::ftString, 38);
    campo("HORARIO", F::ftTimeStamp).SetRequired(true);
    campo("DETERMINADO", F::ftFixedChar, 1).SetRequired(true);
    campo("ORDEM", F::ftFixedChar, 1);
    campo("PROGRAMA_NOME", F::ftString, 30).SetReadOnly(true);
    campo("PROGRAMA_ID", F::ftString, 38);
    campo("FIXO", F::ftString, 1);
    for (const char *p : {"DATA_INICIO", "DATA_FIM", "HORARIO_INICIO", "HORARIO_FIM"})
        ds.Params().CreateParam(F::ftTimeStamp, QString::fromLatin1(p));
    ds.Params().CreateParam(F::ftString, QStringLiteral("PEMPRESA"));
    ds.SetPKField(QStringLiteral("ID"));
    // gravarInsercao depends on this: right after Append it reads the new ID back from the row.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
        d.FieldByName(QStringLiteral("CALHAU")).SetAsString(QStringLiteral("0"));
    };
    m_dmListaBreak = new TDmListaBreak(m_ambiente, this);
    m_locutores = new TDmLocutor(this);
    SetDataSet(cdsComercial);
}

// The hours cut only the two ends of the period, not each day: from the 3rd at 06:00 to the 5th at
// 0 covers everything from 06:00 on the 3rd to 23:59:59.999 on the 5th. The dataset is closed
// first, so that Open runs with the new parameters.
void TProgComData::CarregarDataSetInsercoesPeriodo(const QDate &inicio, const QDate &fim, TDateTime horarioInicio,
                                                   TDateTime horarioFim)
{
    cdsComercial->Close();
    TParams &p = cdsComercial->Params();
    p.ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    p.ParamByName(QStringLiteral("DATA_INICIO")).SetValue(TVariant(TDateTime::fromDate(inicio)));
    p.ParamByName(QStringLiteral("DATA_FIM")).SetValue(TVariant(TDateTime::fromDate(fim)));
    // HORARIO holds the day with the time, so the window starts on the first day and ends on
    // the last; an end of 0 is the end of the day.
    p.ParamByName(QStringLiteral("HORARIO_INICIO"))
        .SetValue(TVariant(TDateTime::compose(inicio, horarioInicio.time())));
    const QTime ateFim = horarioFim.value() == 0 ? QTime(23, 59, 59, 999) : horarioFim.time();
    p.ParamByName(QStringLiteral("HORARIO_FIM")).SetValue(TVariant(TDateTime::compose(fim, ateFim)));
    cdsComercial->Open();
}

// In cache mode nothing is queried and the hours are ignored; the day only has to lie within the
// cached range. The dataset then still holds the rows of the other days, and the caller must
// filter by date.
void TProgComData::CarregarDataSetInsercoesData(const QDate &data, TDateTime horarioInicio, TDateTime horarioFim)
{
    if (m_cacheHabilitado) {
        if (data < m_cacheInicio || data > m_cacheFim)
            throw EValidationError(
                QStringLiteral("Dia %1 não está em cache!").arg(data.toString(QStringLiteral("dd/MM/yyyy"))));
        return;
    }
    CarregarDataSetInsercoesPeriodo(data, data, horarioInicio, horarioFim);
    m_data = data;
}

// The index on CODIGO is what FindKey in preencherLocutor searches, so this has to run before rows
// are turned into insertions.
void TProgComData::abrirLocutores()
{
    TQueryDataSet &l = *m_locutores->cdsLocutores;
    if (!l.Active())
        l.Open();
    l.SetIndexFieldNames(QStringLiteral("CODIGO"));
}

// A code missing from the register is kept on the insertion, without name, sex or the ignore flag.
// The sex is set last because it may be refused, and by then the name and flag are already in
// place.
void TProgComData::preencherLocutor(TInsercao &ins, const QString &codigo)
{
    if (codigo.isEmpty())
        return;
    TQueryDataSet &l = *m_locutores->cdsLocutores;
    TLocutor &loc = ins.Locutor();
    loc.SetCodigo(codigo);
    if (!l.FindKey({TVariant(codigo)}))
        return;
    loc.SetNome(l.FieldByName(QStringLiteral("LOCUTOR")).AsString());
    loc.SetIgnorarChoque(l.FieldByName(QStringLiteral("IGNORARCHOQUE")).AsString().trimmed() == u"1");
    try {
        loc.SetSexo(l.FieldByName(QStringLiteral("SEXO")).AsString().trimmed());
    } catch (const EValidationError &e) {
        // One bad register row must not keep the day from loading.
        const QString linha = QStringLiteral("Locutor %1 (%2): %3").arg(codigo, loc.Nome(), e.message());
        TLog::Instance().LogWarning(linha);
        // A refused presenter used in twenty rows is logged twenty times but listed once.
        if (!m_locutoresRecusados.contains(linha))
            m_locutoresRecusados.append(linha);
    }
}

// Builds one insertion from the current row and returns it as a raw pointer for the caller to
// place in a break. Texts are trimmed because fixed-width columns may come padded, which would
// break comparisons of IDs and of the "1" flags.
TInsercao *TProgComData::insercaoDaLinha()
{
    TQueryDataSet &ds = *cdsComercial;
    const auto s = [&ds](const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)).AsString().trimmed(); };
    const auto flag = [&s](const char *nome) { return s(nome) == u"1"; };
    auto *i = new TInsercao;
    i->ID = s("ID");
    i->Data = ds.FieldByName(QStringLiteral("DATA")).AsDateTime().date();
    i->Horario = TTimeFormat::DateTimeToFrames(ds.FieldByName(QStringLiteral("HORARIO")).AsDateTime());
    i->TituloID = s("TITULO_ID");
    i->MaterialID = s("TEXTO_ID");
    i->NumContrato = s("CONTRATO_NUMERO");
    i->ContratoID = s("CONTRATO_ID");
    i->RamoID = s("RAMO_ID");
    i->RamoDescricao = s("RAMO_ATIVIDADE");
    i->Titulo = s("TITULO");
    i->Tempo = ds.FieldByName(QStringLiteral("TEMPO")).AsInteger();
    i->MaterialDescricao = s("TEXTO");
    i->CalhauDeTitulo = flag("CALHAU");
    i->CodigoVinheta = s("VINHETA_ID");
    // The kind must be set before the client name and the vignette step below, since both ask for
    // it.
    i->SetTipo(TipoInsercaoDeTexto(s("TIPO")));
    i->Determinado = flag("DETERMINADO");
    i->FormatoID = s("FORMATO_ID");
    i->ClienteID = s("CLIENTE_ID");
    // The vignette kinds name the client themselves.
    if (!TipoEhVinheta(i->Tipo()) || !s("CLIENTE_NOME").isEmpty())
        i->ClienteNome = s("CLIENTE_NOME");
    i->ChoqueRamo = TChoqueRamo::DeTexto(s("REGRA_RAMO"));
    i->Posicionamento = TOPECUtils::Posicionamento(s("ORDEM"));
    i->ProgramaNome = s("PROGRAMA_NOME");
    i->ProgramaID = s("PROGRAMA_ID");
    i->TituloAssociado = s("TITULO_ASSOCIADO");
    i->TituloPosicao = int(ds.FieldByName(QStringLiteral("TITULO_POSICAO")).AsInteger());
    i->TituloDisponivelParaCalhau = flag("TITULO_CALHAU");
    i->Fixo = flag("FIXO");
    i->AoVivo = flag("AO_VIVO");
    i->NaoColarVinheta = flag("NAO_COLAR_VINHETA");
    // A null colour is skipped so that the insertion keeps its own default instead of a colour
    // made from an empty field.
    if (!ds.FieldByName(QStringLiteral("CLIENTE_COR")).IsNull())
        i->SetCorFundo(std::uint32_t(ds.FieldByName(QStringLiteral("CLIENTE_COR")).AsInteger()));
    i->CalhauTema = s("CALHAU_TEMA");
    i->Ramo2ID = s("RAMO2_ID");
    i->Ramo3ID = s("RAMO3_ID");
    preencherLocutor(*i, s("LOCUTOR"));
    if (TipoEhVinheta(i->Tipo())) {
        // completarVinheta can throw; the guard frees the insertion then, and gives it up only on
        // success.
        std::unique_ptr<TInsercao> guarda(i);
        completarVinheta(*i);
        return guarda.release();
    }
    // A live insertion gets its audio file only when UTILIZAR_AUDIO is on. Vignettes have already
    // returned above, so the row's ARQUIVO is not used for them.
    if (!i->AoVivo || flag("UTILIZAR_AUDIO"))
        i->Arquivo = s("ARQUIVO");
    return i;
}

// A source set from outside wins. Otherwise a vignette module is created at the first need and
// kept: a clone through the lookup when TDmVinheta or a class derived from it is registered there,
// else a plain one.
IFonteVinhetas &TProgComData::fonteVinhetas()
{
    if (m_fonteVinhetas)
        return *m_fonteVinhetas;
    if (!m_dmVinheta) {
        const auto &classes = GetLookup().ClassesRegistradas();
        const bool registrada = std::any_of(classes.begin(), classes.end(), [](const QMetaObject *c) {
            return c->inherits(&TDmVinheta::staticMetaObject);
        });
        m_dmVinheta = registrada ? GetLookup().Clonar<TDmVinheta>(this) : new TDmVinheta(this);
        m_dmVinheta->OpenLookups();
        m_dmVinheta->cdsVinhetas->SetIndexFieldNames(QStringLiteral("CODIGO"));
    }
    return *m_dmVinheta;
}

// A vignette without a code gets one chosen by its kind, day and time; an existing code is kept.
// The details are filled in from the source in both cases. Data and Horario must be set before the
// call, and a kind other than the three below is refused when the code is empty.
void TProgComData::completarVinheta(TInsercao &ins)
{
    IFonteVinhetas &fonte = fonteVinhetas();
    if (ins.CodigoVinheta.isEmpty()) {
        QChar letra;
        switch (ins.Tipo()) {
        case tiVinhetaIntra: letra = u'I'; break;
        case tiVinhetaAbre: letra = u'A'; break;
        case tiVinhetaFecha: letra = u'F'; break;
        default: throw EValidationError(QStringLiteral("Tipo inválido para vinheta!"));
        }
        ins.CodigoVinheta = fonte.ObterVinheta(letra, ins.Data, TTimeFormat::HoraMinutoSemPontos(ins.Horario));
    }
    fonte.Preencher(ins);
}

// Replaces the whole content of prog. If a step throws after Clear, prog stays with what was
// loaded up to then; the catch only makes sure that BeginUpdate is matched by EndUpdate.
void TProgComData::Carregar(TProgCom &prog)
{
    if (!prog.Data().isValid() || prog.Data() < dateTimeEpoch())
        throw EValidationError(QStringLiteral("Data inválida!"));
    m_locutoresRecusados.clear();
    abrirLocutores();
    prog.BeginUpdate();
    try {
        prog.Clear();
        const QDate dia = prog.Data();
        // For a Sunday dayOfWeek() is 7 and 7 % 7 gives index 0; Monday gives 1 and Saturday 6.
        // Without breaks no list is read, and breaks come from the rows alone.
        if (!prog.ProgramacaoSemBreaks()) {
            // Sunday first: Qt counts Monday 1 ... Sunday 7.
            const QString parametro = TDmListaBreak::ParametrosDiasSemana().at(dia.dayOfWeek() % 7);
            const QString lista =
                m_ambiente.Parametro ? m_ambiente.Parametro(parametro).toString().trimmed() : QString();
            prog.SetCodigoLista(lista);
            TQueryDataSet &listas = *m_dmListaBreak->cdsListasBreaks;
            if (!listas.Active())
                listas.Open();
            // With no list configured, or a code that is not registered, no break is created here
            // and the row loop below creates the ones it needs.
            if (!lista.isEmpty() && listas.Locate(QStringLiteral("CODIGO"), TVariant(lista))) {
                m_dmListaBreak->CarregarBreaks(lista);
                TQueryDataSet &b = *m_dmListaBreak->cdsBreaksLista;
                for (b.First(); !b.Eof(); b.Next()) {
                    const QString hora = b.FieldByName(QStringLiteral("HORA")).AsString();
                    // HORA is read as four digits without a separator: "0730" gives 07 and 30.
                    const std::int64_t horario =
                        TTimeFormat::DateTimeToFrames(QTime(hora.left(2).toInt(), hora.mid(2, 2).toInt()));
                    auto bk = std::make_unique<TBreakCom>(dia, horario, prog.Ambiente());
                    bk->SetTempoMax(b.FieldByName(QStringLiteral("CONTRATO")).AsInteger());
                    bk->SetRede(b.FieldByName(QStringLiteral("REDE")).AsString() == u"1");
                    prog.AdicionarBreak(std::move(bk));
                }
            }
        }
        CarregarDataSetInsercoesData(dia, TDateTime(0), TDateTime(0));
        TQueryDataSet &ds = *cdsComercial;
        // Rows are added to their break in the order they are read, so this index decides the
        // order inside the break. It also brings rows of one time together, which lets the loop
        // keep using `atual`.
        ds.SetIndexFieldNames(prog.ProgramacaoSemBreaks() ? QStringLiteral("DATA;POSICAO")
                                                          : QStringLiteral("DATA;HORARIO;POSICAO"));
        TBreakCom *atual = nullptr;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // A cached dataset holds the rows of several days.
            if (ds.FieldByName(QStringLiteral("DATA")).AsDateTime().date() != dia)
                continue;
            const std::int64_t horario =
                TTimeFormat::DateTimeToFrames(ds.FieldByName(QStringLiteral("HORARIO")).AsDateTime());
            // Breaks are told apart by hour and minute: rows at 10:30:00 and 10:30:20 share one
            // break, and a new lookup happens only when the minute changes.
            if (!atual
                || TTimeFormat::HoraMinutoSemPontos(atual->Horario()) != TTimeFormat::HoraMinutoSemPontos(horario)) {
                atual = prog.LocalizarBreak(horario);
                if (!atual) {
                    auto bk = std::make_unique<TBreakCom>(dia, horario, prog.Ambiente());
                    // The rows' time is not in the break list; the break is created all the same,
                    // marked as excluded, so that its insertions still show up in the schedule.
                    bk->SetExcluido(true);
                    atual = &prog.AdicionarBreak(std::move(bk));
                }
            }
            atual->AdicionarInsercao(insercaoDaLinha(), -1);
        }
        // Breaks created from rows were added after those of the list, so the day has to be put in
        // time order again.
        prog.OrdenarBreaks();
    } catch (...) {
        prog.EndUpdate();
        throw;
    }
    prog.EndUpdate();
}

// progs must be non-empty and in date order, since the first and last day set the range of the
// query; a day outside that range makes its own load throw.
void TProgComData::Carregar(const std::vector<TProgCom *> &progs)
{
    ORBENTA_ASSERT(!progs.empty());
    // Off until the query has succeeded, so a failed load does not leave an enabled cache without
    // rows. It stays on after this method returns, which also changes how Salvar for a single day
    // behaves.
    m_cacheHabilitado = false;
    m_cacheInicio = progs.front()->Data();
    m_cacheFim = progs.back()->Data();
    CarregarDataSetInsercoesPeriodo(m_cacheInicio, m_cacheFim, TDateTime(0), TDateTime(0));
    m_cacheHabilitado = true;
    for (TProgCom *p : progs)
        Carregar(*p);
}

// An insertion with an ID must already have its row in the dataset, or saving stops with an error.
// One without an ID is appended and receives the new row's ID, so the next save updates that row
// instead of adding another.
void TProgComData::gravarInsercao(TInsercao &ins, const QDate &diaDoBreak, int posicao, bool semBreaks)
{
    if (!ins.Data.isValid())
        ins.Data = diaDoBreak;
    TQueryDataSet &ds = *cdsComercial;
    if (!ins.ID.isEmpty()) {
        if (!ds.Locate(QStringLiteral("ID"), TVariant(ins.ID)))
            throw EValidationError(QStringLiteral("Inserção não encontrada para salvar!"));
        ds.Edit();
    } else {
        ds.Append();
        ins.ID = ds.FieldByName(QStringLiteral("ID")).AsString();
    }
    const auto f = [&ds](const char *nome) -> TField & { return ds.FieldByName(QString::fromLatin1(nome)); };
    progDataSet(f("TEXTO_ID"), progDataTexto(ins.MaterialID));
    progDataSet(f("PROGRAMA_ID"), progDataTexto(ins.ProgramaID));
    // An insertion without a title leaves the stored TITULO_ID as it is, unlike the two fields
    // above, which are set to null when empty.
    if (!ins.TituloID.isEmpty())
        progDataSet(f("TITULO_ID"), TVariant(ins.TituloID));
    if (TipoEhVinheta(ins.Tipo()))
        progDataSet(f("VINHETA_ID"), progDataTexto(ins.CodigoVinheta));
    progDataSet(f("ORDEM"), TVariant(TOPECUtils::Posicionamento(int(ins.Posicionamento))));
    progDataSet(f("POSICAO"), TVariant(std::int64_t(posicao)));
    std::int64_t horario = ins.Horario;
    // Without breaks, an insertion that has no fixed time is stored at its expected time. If the
    // schedule runs over and that time reaches 24:00 or later, 23:59 is stored, which keeps the
    // row within its own day. ins.Horario itself is not changed.
    if (semBreaks && !ins.Determinado)
        horario =
            ins.Previsao < TTimeFormat::FramesPorDia() ? ins.Previsao : TTimeFormat::DateTimeToFrames(QTime(23, 59));
    // The day with the time of day (timestamps of 1899 do not survive every database driver).
    progDataSet(f("HORARIO"), TVariant(TDateTime::compose(ins.Data, TTimeFormat::FramesToDateTime(horario).time())));
    progDataSet(f("DETERMINADO"), TVariant(progDataFlag(ins.Determinado)));
    progDataSet(f("CALHAU"), TVariant(progDataFlag(ins.CalhauDeTitulo)));
    progDataSet(f("FIXO"), TVariant(progDataFlag(ins.Fixo)));
    progDataSet(f("DATA"), TVariant(TDateTime::fromDate(ins.Data)));
    progDataSet(f("TIPO"), TVariant(TipoInsercaoParaTexto(ins.Tipo())));
    ds.CheckBrowseMode();
}

// Writes every break that is not read-only; the position stored for an insertion is its index in
// the break.
void TProgComData::Salvar(TProgCom &prog)
{
    abrirLocutores();
    TQueryDataSet &ds = *cdsComercial;
    // A schedule can be saved without having been loaded; the dataset then opens without rows and
    // just takes the new ones.
    if (!ds.Active())
        ds.OpenEmpty();
    // The load order is built on HORARIO and POSICAO, which are rewritten here; ID stays fixed
    // while the rows are edited.
    ds.SetIndexFieldNames(QStringLiteral("ID"));
    bool excluidasFeitas = false;
    for (const auto &bk : prog.Breaks()) {
        if (bk->SomenteLeitura())
            continue;
        for (int i = 0; i < bk->Insercoes().Count(); ++i) {
            TInsercao *ins = bk->Insercoes()[i];
            if (TipoEhVinheta(ins->Tipo())) {
                // Taken out and put back at its place, so the break counts the time the
                // register gives the vignette.
                if (!ins->Data.isValid())
                    ins->Data = bk->Data();
                bk->RemoverInsercao(ins);
                try {
                    completarVinheta(*ins);
                } catch (...) {
                    // At this point the insertion belongs to no break; it goes back to its old
                    // index before the error travels on, so a failed save does not lose it.
                    bk->AdicionarInsercao(ins, i);
                    throw;
                }
                bk->AdicionarInsercao(ins, i);
            }
            gravarInsercao(*ins, bk->Data(), i, prog.ProgramacaoSemBreaks());
        }
        // Removed insertions are deleted once, after the first break that is not read-only.
        // Clearing the list afterwards keeps a second save from looking for rows that are already
        // gone.
        if (!excluidasFeitas) {
            excluidasFeitas = true;
            for (TInsercao *e : prog.Excluidas()) {
                if (!ds.Locate(QStringLiteral("ID"), TVariant(e->ID)))
                    throw EValidationError(QStringLiteral("Inserção inválida para excluir!"));
                ds.Delete();
            }
            prog.Excluidas().Clear();
        }
    }
    // In cache mode the changes wait in the dataset until the save of several days applies them.
    if (!m_cacheHabilitado)
        ApplyUpdates(0);
}

// With the cache on, nothing is applied until every day has been written to the dataset, so an
// error in one day stops the save before the shared ApplyUpdates.
void TProgComData::Salvar(const std::vector<TProgCom *> &progs)
{
    for (TProgCom *p : progs)
        Salvar(*p);
    ApplyUpdates(0);
}
