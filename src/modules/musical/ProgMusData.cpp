/*
 * Holds one company's music schedule for one day in cdsMusical and converts it to and from
 * TProgMusDia rows. Abrir reads the day and Linhas hands out a sorted copy; a changed copy returns
 * through Escrever, which stays in the data set, or Gravar, which also sends it to the server.
 * Salvar and Refresh send what is pending. Edits made straight on the data set pass the validation
 * hooks, which m_escrevendo silences during the module's own writes. Creating and deleting a
 * schedule go through small request data sets of their own.
 */
#include "ProgMusData.h"

#include "MusicalParametros.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "core/ReconcileMessages.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <set>

namespace {

Q_LOGGING_CATEGORY(lcProgMusData, "orbenta.musical.programacao")

QString progMusDataTexto(const TDataSet &ds, const char *campo)
{
    // A field that is missing and one that is null both read as empty, so a data set with fewer
    // fields can still be converted.
    const TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString() : QString();
}

std::int64_t progMusDataInteiro(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// An empty text is stored as null. Unlike the readers above, this looks the field up with
// FieldByName, as the field is expected to exist.
void progMusDataDefinir(TDataSet &ds, const char *campo, const QString &valor)
{
    TField &f = ds.FieldByName(QString::fromLatin1(campo));
    if (valor.isEmpty())
        f.Clear();
    else
        f.SetAsString(valor);
}

} // namespace

TProgMusLinha ProgMusLinhaDoRegistro(const TDataSet &ds)
{
    TProgMusLinha l;
    l.id = progMusDataTexto(ds, "ID");
    l.hora = int(progMusDataInteiro(ds, "HORA"));
    l.posicao = int(progMusDataInteiro(ds, "POSICAO"));
    const QString codigo = progMusDataTexto(ds, "CODIGO");
    // The row's kind is the first character of CODIGO; a row without one is taken as Linha.
    l.codigo = codigo.isEmpty() ? ProgMusCodigo::Linha : char(codigo.at(0).toLatin1());
    l.descricao = progMusDataTexto(ds, "DESCRICAO");
    l.musicaId = progMusDataTexto(ds, "MUSICA_ID");
    l.itemId = progMusDataTexto(ds, "ITEM_ID");
    l.perfil = progMusDataTexto(ds, "PERFIL");
    l.arquivoId = progMusDataTexto(ds, "ARQUIVO_ID");
    // horario is optional: a null field leaves it unset, which escrever turns back into null.
    if (const TField *h = ds.FindField(QStringLiteral("HORARIO")); h && !h->IsNull())
        l.horario = h->AsDateTime();
    l.tempo = progMusDataInteiro(ds, "TEMPO");
    l.breakTempo = progMusDataInteiro(ds, "BREAK_TEMPO");
    l.arquivoTempo = progMusDataInteiro(ds, "ARQUIVO_TEMPO");
    l.interprete = progMusDataTexto(ds, "MUSICA_INTERPRETE_PROGRAMA_NOME");
    l.nome = progMusDataTexto(ds, "MUSICA_NOME_ITEM_DESCRICAO");
    l.sexo = progMusDataTexto(ds, "MUSICA_SEXO");
    l.arquivoNome = progMusDataTexto(ds, "ARQUIVO_NOME");
    l.perfilDescricao = progMusDataTexto(ds, "PERFIL_DESCRICAO");
    l.cd = progMusDataTexto(ds, "MUSICA_CD");
    l.autor = progMusDataTexto(ds, "MUSICA_AUTOR");
    l.introducao = progMusDataInteiro(ds, "INTRODUCAO");
    l.ritmo = int(progMusDataInteiro(ds, "ARQUIVO_RITMO"));
    l.automatico = progMusDataTexto(ds, "AUTOMATICO") == u"1";
    l.locutor = progMusDataTexto(ds, "LOCUTOR") == u"1";
    return l;
}

TProgMusData::TProgMusData(QObject *owner) : TCustomDM(owner)
{
    cdsMusical = &AddDataSet(QStringLiteral("cdsMusical"), QStringLiteral("dspMusical"));
    cdsMusical->Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"));
    cdsMusical->Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA"));
    SetDataSet(cdsMusical);
    carregarParametros();
    // The company and the date come from the last Abrir, so a day must be open before a record is
    // appended.
    cdsMusical->OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("EMPRESA")).SetAsString(m_empresaId);
        d.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(m_data));
        d.FieldByName(QStringLiteral("AUTOMATICO")).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("0"));
    };
    // The rows' rules for edits made on the data set itself; the module's own writes carry
    // rows the rules already passed.
    cdsMusical->BeforePost = [this](TDataSet &d) {
        if (m_calculosDesativados || m_escrevendo)
            return;
        TProgMusDia dia;
        TQueryDataSet clone;
        // The day is walked on a clone, so the cursor stays on the record being posted. That
        // record's new values go to the check separately, as the first argument.
        clone.CloneCursor(*cdsMusical, true);
        for (clone.First(); !clone.Eof(); clone.Next())
            dia.push_back(ProgMusLinhaDoRegistro(clone));
        TProgMusValidacao::AntesGravar(ProgMusLinhaDoRegistro(d), d.State() == TDataSetState::dsInsert, dia, m_data,
                                       Regras());
    };
    cdsMusical->BeforeDelete = [this](TDataSet &d) {
        if (!m_calculosDesativados && !m_escrevendo)
            TProgMusValidacao::AntesExcluir(ProgMusLinhaDoRegistro(d), m_data, Regras());
    };
}

// These options are read once, at construction, and Linhas uses them for its time calculation.
void TProgMusData::carregarParametros()
{
    m_opcoes.zerarBlocos = MusicalParametros::Ligado("MusicalZerarPrevisaoBlocos");
    m_opcoes.alinharBlocos = MusicalParametros::Ligado("MusicalAlinharPrevisaoBlocos");
}

// Built anew for each check, so a changed parameter or a day that turned at midnight counts at
// once.
TProgMusRegras TProgMusData::Regras() const
{
    return {MusicalParametros::Ligado("ProgramacaoMusicalRetroativa"), QDate::currentDate()};
}

// An empty company means the current one. Both values are kept, because new records, the rules and
// Refresh use them later.
void TProgMusData::Abrir(const QDate &data, const QString &empresaId)
{
    m_data = data;
    m_empresaId = empresaId.isEmpty() ? GetParamManager().CompanyID() : empresaId;
    cdsMusical->Close();
    cdsMusical->Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDate(data)));
    cdsMusical->Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(m_empresaId));
    cdsMusical->Open();
    // The data has just been read, so an earlier request to refresh is met.
    m_precisaAtualizar = false;
    // Past days, days without rows and a module with calculations turned off are left as they were
    // read.
    if (m_calculosDesativados || cdsMusical->RecordCount() == 0 || data < QDate::currentDate())
        return;
    // Keeps the validation hooks quiet while sincronizar posts and deletes below.
    const TEscrevendo escrevendo(m_escrevendo);
    TProgMusDia linhas = Linhas();
    TProgMusPosicoes::VerificarHorasPosicoes(linhas, data);
    // Corrections to the rows become pending changes in the data set; nothing is sent to the
    // server here.
    sincronizar(linhas);
}

// The result is a copy, so changes to it have no effect until Escrever or Gravar. Sorting comes
// before the time calculation, which runs over the rows in their final order. Reading through a
// clone leaves the cursor of cdsMusical in place.
TProgMusDia TProgMusData::Linhas() const
{
    TProgMusDia out;
    TQueryDataSet clone;
    clone.CloneCursor(*cdsMusical, true);
    for (clone.First(); !clone.Eof(); clone.Next())
        out.push_back(ProgMusLinhaDoRegistro(clone));
    TProgMusPosicoes::Ordenar(out);
    if (!m_calculosDesativados)
        TProgMusPrevisao::CalcularDiaTodo(out, m_opcoes);
    return out;
}

// The rows passed must be the whole day, since records whose id is not among them are deleted.
// With records A, B and C, passing A and a changed C deletes B, writes C and leaves A alone. A
// changed row without the alterada mark is not written.
void TProgMusData::sincronizar(const TProgMusDia &linhas)
{
    std::set<QString> ficam;
    for (const TProgMusLinha &l : linhas)
        ficam.insert(l.id);
    // No Next after Delete, because the following record takes the deleted one's place and would
    // be skipped.
    for (cdsMusical->First(); !cdsMusical->Eof();)
        if (!ficam.count(cdsMusical->FieldByName(QStringLiteral("ID")).AsString()))
            cdsMusical->Delete();
        else
            cdsMusical->Next();
    for (const TProgMusLinha &l : linhas)
        if (l.alterada)
            escrever(l);
}

void TProgMusData::escrever(const TProgMusLinha &l)
{
    // Locate also moves the cursor to the record, which is what Edit then works on.
    const bool novo = l.id.isEmpty() || !cdsMusical->Locate(QStringLiteral("ID"), TVariant(l.id));
    if (novo) {
        cdsMusical->Append();
        // An id already given by the caller is kept, so that the row can be found again under it;
        // this replaces the one OnNewRecord made.
        cdsMusical->FieldByName(QStringLiteral("ID")).SetAsString(l.id.isEmpty() ? Guid::create() : l.id);
        cdsMusical->FieldByName(QStringLiteral("EMPRESA")).SetAsString(m_empresaId);
        cdsMusical->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(m_data));
    } else {
        cdsMusical->Edit();
    }
    cdsMusical->FieldByName(QStringLiteral("HORA")).SetAsInteger(l.hora);
    cdsMusical->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(l.posicao);
    cdsMusical->FieldByName(QStringLiteral("CODIGO")).SetAsString(QString(QLatin1Char(l.codigo)));
    progMusDataDefinir(*cdsMusical, "DESCRICAO", l.descricao);
    progMusDataDefinir(*cdsMusical, "MUSICA_ID", l.musicaId);
    progMusDataDefinir(*cdsMusical, "ITEM_ID", l.itemId);
    progMusDataDefinir(*cdsMusical, "PERFIL", l.perfil);
    progMusDataDefinir(*cdsMusical, "ARQUIVO_ID", l.arquivoId);
    if (l.horario)
        cdsMusical->FieldByName(QStringLiteral("HORARIO")).SetAsDateTime(*l.horario);
    else
        cdsMusical->FieldByName(QStringLiteral("HORARIO")).Clear();
    // The duration is stored for breaks alone; on other rows the record's TEMPO is left as it is.
    if (l.codigo == ProgMusCodigo::Break)
        cdsMusical->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(l.tempo);
    cdsMusical->FieldByName(QStringLiteral("AUTOMATICO"))
        .SetAsString(l.automatico ? QStringLiteral("1") : QStringLiteral("0"));
    cdsMusical->FieldByName(QStringLiteral("LOCUTOR"))
        .SetAsString(l.locutor ? QStringLiteral("1") : QStringLiteral("0"));
    cdsMusical->Post();
}

// Returns the number of refused items, 0 when everything was stored. The refused changes stay in
// the data set, unlike in Salvar, and the messages are in m_erros.
int TProgMusData::Gravar(const TProgMusDia &linhas)
{
    m_erros.clear();
    const TEscrevendo escrevendo(m_escrevendo);
    sincronizar(linhas);
    try {
        const int recusados = aplicar(*cdsMusical, 0);
        if (recusados > 0)
            m_erros << QStringLiteral("%1 item(ns) da programação não foram gravados.").arg(recusados);
        return recusados;
    } catch (const EError &e) {
        qCWarning(lcProgMusData, "Erro no ApplyUpdates: %s", qPrintable(e.message()));
        m_erros << e.message();
        // At least 1, so that an error is not mistaken for success when no change is pending.
        return std::max(1, cdsMusical->ChangeCount());
    }
}

// The changes stay pending in the data set until Salvar, Gravar or Refresh sends them.
void TProgMusData::Escrever(const TProgMusDia &linhas)
{
    const TEscrevendo escrevendo(m_escrevendo);
    sincronizar(linhas);
}

// Sends the pending changes, and when any is refused gives up those still pending, so the data set
// returns to its stored state. Other errors than EValidationError go to the caller before anything
// is cancelled.
int TProgMusData::Salvar()
{
    m_erros.clear();
    if (!TemAlteracoes())
        return 0;
    int recusados = 0;
    try {
        // With -1 there is no limit on refusals: the remaining items are still tried after one
        // fails.
        recusados = aplicar(*cdsMusical, -1);
    } catch (const EValidationError &e) {
        m_erros << e.message();
        recusados = std::max(1, cdsMusical->ChangeCount());
    }
    if (recusados > 0) {
        // The general message is added only when no more precise one was collected.
        if (m_erros.isEmpty())
            m_erros << QStringLiteral("%1 item(ns) da programação não foram gravados.").arg(recusados);
        cdsMusical->CancelUpdates();
    }
    return recusados;
}

// Returns false, with nothing written, when no row is at that hour and position or when MoverItem
// declines the move.
bool TProgMusData::mover(int hora, int posicao, bool paraCima)
{
    TProgMusDia linhas = Linhas();
    int i = TProgMusPosicoes::Localizar(linhas, hora, posicao);
    if (i < 0 || !TProgMusPosicoes::MoverItem(linhas, i, paraCima))
        return false;
    Escrever(linhas);
    return true;
}

// The destination is passed on as an index into this same copy, so it must be looked up after
// Linhas and before the rows change. Without a destination nothing happens.
void TProgMusData::TrocarPosicao(int horaOrigem, int posicaoOrigem, int horaDestino, int posicaoDestino)
{
    TProgMusDia linhas = Linhas();
    const int destino = TProgMusPosicoes::Localizar(linhas, horaDestino, posicaoDestino);
    if (destino < 0)
        return;
    TProgMusPosicoes::TrocarPosicao(linhas, horaOrigem, posicaoOrigem, destino);
    Escrever(linhas);
}

int TProgMusData::aplicar(TQueryDataSet &ds, int maxErros)
{
    // A worker's module applies through its own provider: the program's connection (what
    // ApplyUpdates takes) belongs to the window's thread.
    if (m_provedor)
        return TProviderConnection(*m_provedor).ApplyCDS({&ds}, maxErros);
    return ds.ApplyUpdates(maxErros);
}

// The provider is not owned and must outlive its use here. Set it before Abrir, so that reading
// and applying both go through it; with null, aplicar returns to ApplyUpdates.
void TProgMusData::UsarProvedor(IDataSetProvider *provedor)
{
    m_provedor = provedor;
    for (TClientDataSet *ds : DataSets())
        ds->SetProvider(provedor);
}

// The request is a data set with a single row, and applying its insert asks the server to create
// the day. cdsMusical is not touched, so the new schedule shows after the next Abrir or Refresh.
// The notice to the editors is sent from the main thread only.
void TProgMusData::CriarProgramacao(const QDate &data, const QString &modelo)
{
    // The open model editors save first, so that the server reads the model as edited.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        TNotificationService::Instance().SendMessage(this, MsgProgramacaoMusicalCriada);
    TQueryDataSet cdsCriar;
    cdsCriar.SetProvider(m_provedor ? m_provedor : TCustomDM::DefaultProvider());
    cdsCriar.SetProviderName(QStringLiteral("dspCriarProgramacao"));
    cdsCriar.AddField(QStringLiteral("DATA"), TFieldType::ftTimeStamp);
    cdsCriar.AddField(QStringLiteral("MODELO"), TFieldType::ftString, 38);
    cdsCriar.CreateDataSet();
    cdsCriar.Append();
    cdsCriar.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(data));
    cdsCriar.FieldByName(QStringLiteral("MODELO")).SetAsString(modelo);
    cdsCriar.Post();
    // The handlers must be connected before the apply whose refusals they are to receive.
    TReconcileHandlers::Ligar(cdsCriar);
    aplicar(cdsCriar, 0);
}

// Works like CriarProgramacao: the inserted row carries the day, the automatic flag and the hours
// to the server. An open cdsMusical keeps its rows until it is read again.
void TProgMusData::ExcluirProgramacao(const QDate &data, bool automatica, int horaInicio, int horaFim)
{
    TQueryDataSet cdsExcluir;
    cdsExcluir.SetProvider(m_provedor ? m_provedor : TCustomDM::DefaultProvider());
    cdsExcluir.SetProviderName(QStringLiteral("dspExcluirProgramacao"));
    cdsExcluir.AddField(QStringLiteral("DATA"), TFieldType::ftTimeStamp);
    cdsExcluir.AddField(QStringLiteral("AUTOMATICA"), TFieldType::ftBoolean);
    cdsExcluir.AddField(QStringLiteral("HORA_INICIO"), TFieldType::ftInteger);
    cdsExcluir.AddField(QStringLiteral("HORA_FIM"), TFieldType::ftInteger);
    cdsExcluir.CreateDataSet();
    cdsExcluir.Append();
    cdsExcluir.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(data));
    cdsExcluir.FieldByName(QStringLiteral("AUTOMATICA")).SetAsBoolean(automatica);
    cdsExcluir.FieldByName(QStringLiteral("HORA_INICIO")).SetAsInteger(horaInicio);
    cdsExcluir.FieldByName(QStringLiteral("HORA_FIM")).SetAsInteger(horaFim);
    cdsExcluir.Post();
    TReconcileHandlers::Ligar(cdsExcluir);
    aplicar(cdsExcluir, 0);
}

// An accepted event just sets a mark, and the reading waits for the next Refresh, so an arriving
// event does not reopen the data set under the user. A refused event leaves an earlier mark in
// place.
void TProgMusData::RefreshDataTable(const QString &texto)
{
    QString motivo;
    const bool aceito = ProgMusAceitarEvento(texto, m_data, m_empresaId, GetParamManager().UserID(), &motivo);
    qCDebug(lcProgMusData, "ProgMusData: Recebido Evento RefreshDataTable(%s) [%s]", qPrintable(texto),
            qPrintable(motivo));
    if (aceito)
        m_precisaAtualizar = true;
}

// A programmed refresh does nothing unless an event asked for it; other kinds always go ahead.
// False means that the day was not read again, either for lack of need or because sending failed,
// in which case m_erros has the message.
bool TProgMusData::Refresh(TTipoAtualizacao tipo)
{
    if (tipo == taAtualizacaoProgramada && !m_precisaAtualizar)
        return false;
    m_erros.clear();
    // Pending changes are sent first, because Abrir closes the data set and reads it anew.
    if (cdsMusical->ChangeCount() > 0) {
        try {
            aplicar(*cdsMusical, 0);
        } catch (const EError &e) {
            // The refused changes stay for the user to see and correct.
            qCWarning(lcProgMusData, "Erro no ApplyUpdates: %s", qPrintable(e.message()));
            m_erros << e.message();
            return false;
        }
    }
    // Clears the refresh mark as well, so the next programmed refresh waits for a new event.
    Abrir(m_data, m_empresaId);
    return true;
}
