/*
 * Keeps one day's breaks and does the work that spans them: totals, searches, moving and taking
 * out insertions, log checks and running the server's rotation. A change in a break arrives
 * through TProgComObsvr::Update, passes UpdateBreakCom and notificar, and reaches the schedule's
 * own observers unless an update is open. The breaks hold the insertions, so finding one walks
 * through them break by break. The date must be set before breaks are added, because a change of
 * date empties the day.
 */
#include "ProgCom.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <algorithm>

void TProgComObsvr::Update(TObservavel *subject)
{
    if (dynamic_cast<TBreakCom *>(subject))
        m_progCom->UpdateBreakCom(subject);
}

TProgCom::TProgCom(TProgComAmbiente ambiente) : m_ambiente(std::move(ambiente)) {}

TProgCom::TProgCom(const QDate &data, TProgComAmbiente ambiente) : TProgCom(std::move(ambiente))
{
    SetData(data);
}

TProgCom::~TProgCom()
{
    // The breaks' subjects go with them; nothing must call the observer meanwhile.
    m_breaks.clear();
}

void TProgCom::SetData(const QDate &data)
{
    if (data == m_data)
        return;
    // Stored before Clear, which reads m_data to build the day break.
    m_data = data;
    Clear();
}

TBreakCom &TProgCom::Break(int index) const
{
    ORBENTA_ASSERT(index >= 0 && index < BreakCount());
    return *m_breaks[std::size_t(index)];
}

std::int64_t TProgCom::TempoMax() const
{
    std::int64_t t = 0;
    for (const auto &b : m_breaks)
        t += b->TempoMax();
    return t;
}

std::int64_t TProgCom::TempoDisponivel() const
{
    // An overfilled break is negative here and cancels free time elsewhere: 10 s free in one break
    // and 10 s over in another total 0, though neither is exactly full.
    std::int64_t t = 0;
    for (const auto &b : m_breaks)
        t += b->TempoDisponivel();
    return t;
}

TTempoOcupado TProgCom::TempoOcupado() const
{
    TTempoOcupado t;
    for (const auto &b : m_breaks)
        t += b->TempoOcupado();
    return t;
}

// Also forgets deletions not yet saved. At a station without breaks a valid date gets its day
// break again at once, so that LocalizarBreak finds Break(0).
void TProgCom::Clear()
{
    m_breaks.clear();
    m_excluidas.Clear();
    if (m_ambiente.ProgramacaoSemBreaks && m_data.isValid()) {
        auto dia = std::make_unique<TBreakCom>(m_data, 0, m_ambiente);
        dia->SetTempoMax(TTimeFormat::FramesPorDia());
        AdicionarBreak(std::move(dia));
    }
}

TBreakCom &TProgCom::AdicionarBreak(std::unique_ptr<TBreakCom> bk)
{
    bk->Subject().Attach(&m_observer);
    m_breaks.push_back(std::move(bk));
    return *m_breaks.back();
}

TBreakCom *TProgCom::LocalizarBreak(std::int64_t horario) const
{
    if (m_ambiente.ProgramacaoSemBreaks)
        return &Break(0);
    for (const auto &b : m_breaks)
        if (b->Horario() == horario)
            return b.get();
    return nullptr;
}

void TProgCom::OrdenarBreaks()
{
    // Stable, so breaks of equal time keep the order they were added in; LocalizarBreak returns
    // the first of them.
    std::stable_sort(m_breaks.begin(), m_breaks.end(),
                     [](const auto &a, const auto &b) { return a->Horario() < b->Horario(); });
}

TBreakCom *TProgCom::BreakDaInsercao(const TInsercao *ins) const
{
    for (const auto &b : m_breaks)
        if (b->Insercoes().IndexOf(ins) >= 0)
            return b.get();
    return nullptr;
}

void TProgCom::MoverInsercao(TBreakCom *bkOrigem, int posOrigem, TBreakCom *bkDestino, int posDestino)
{
    ORBENTA_ASSERT(bkOrigem && bkDestino);
    bkOrigem->CheckSomenteLeitura();
    bkDestino->CheckSomenteLeitura();
    TInsercao *ins = bkOrigem->Insercoes().Items(posOrigem);
    // RemoverInsercao only detaches the insertion, which is used again on the next line. Within a
    // single break posDestino therefore counts in the list already shortened by one.
    bkOrigem->RemoverInsercao(ins);
    bkDestino->AdicionarNovaInsercao(ins, posDestino);
    notificar();
}

void TProgCom::ExcluirInsercao(TInsercao *ins)
{
    TBreakCom *bk = BreakDaInsercao(ins);
    if (!bk)
        return;
    bk->RemoverInsercao(ins);
    // An insertion without ID is freed here, so callers must read what they need from it before
    // the call.
    if (!ins->ID.isEmpty())
        m_excluidas.Add(ins);
    else
        delete ins;
    notificar();
}

QStringList TProgCom::RetirarInsercoesBreakExcluido(TBreakCom &bk, bool &determinadaFicou)
{
    QStringList titulos;
    determinadaFicou = false;
    int i = 0;
    // The index moves on only past an insertion that stays, since each exclusion shifts the next
    // one into place. From a fixed-time contract, a contract with title T1 and a calhau, the first
    // stays, the other two both go from index 1, and the result is T1. The break must belong to
    // this schedule: ExcluirInsercao ignores insertions of others and the count would not fall.
    while (i < bk.Insercoes().Count()) {
        TInsercao *ins = bk.Insercoes()[i];
        if (ins->Tipo() == tiContrato && ins->Determinado) {
            determinadaFicou = true;
            ++i;
            continue;
        }
        if (ins->Tipo() == tiContrato && !ins->TituloID.isEmpty())
            titulos << ins->TituloID;
        ExcluirInsercao(ins);
    }
    return titulos;
}

void TProgCom::ExcluirInsercaoPorID(const QString &id)
{
    // An empty id would match the first insertion not yet saved.
    ORBENTA_ASSERT(!id.isEmpty());
    for (const auto &b : m_breaks)
        for (TInsercao *i : b->Insercoes())
            if (i->ID == id) {
                ExcluirInsercao(i);
                // Must leave at once: the exclusion has changed the list being iterated and may
                // have freed i.
                return;
            }
}

void TProgCom::ObterInsercoesTitulo(const QString &tituloID, TInsercaoList &insercoes, bool limparLista) const
{
    if (limparLista)
        insercoes.Clear();
    for (const auto &b : m_breaks)
        for (TInsercao *i : b->Insercoes())
            if (i->TituloID == tituloID)
                insercoes.Add(i);
}

void TProgCom::ObterInsercoesCliente(const QString &clienteID, TInsercaoList &insercoes, bool limparLista) const
{
    if (limparLista)
        insercoes.Clear();
    for (const auto &b : m_breaks)
        for (TInsercao *i : b->Insercoes())
            if (i->ClienteID == clienteID)
                insercoes.Add(i);
}

void TProgCom::EndUpdate()
{
    // A flag, not a counter: with nested updates the first EndUpdate already lets notifications
    // through. The one sent here goes out even if nothing changed.
    m_updating = false;
    m_subject.Notify();
}

void TProgCom::UpdateBreakCom(TObservavel *)
{
    notificar();
}

void TProgCom::notificar()
{
    if (!m_updating)
        m_subject.Notify();
}

void TProgCom::LogarInsercoesSemMaterial(QStringList &log) const
{
    for (const auto &b : m_breaks)
        for (const TInsercao *i : b->Insercoes())
            if (i->Tipo() == tiContrato && i->MaterialID.isEmpty())
                log.append(QStringLiteral("- Sem Material: %1 %2 %3")
                               .arg(TTimeFormat::HoraMinutoComPontos(i->Horario), i->ClienteNome, i->Titulo));
}

void TProgCom::LogarBreakDeRedeComTempoDisponivelDiferenteDeZero(QStringList &log) const
{
    const std::int64_t umSegundo = TTimeFormat::FramesPorSegundo();
    for (const auto &b : m_breaks) {
        if (!b->Rede())
            continue;
        const std::int64_t disponivel = b->TempoDisponivel();
        // Whole seconds, truncated toward zero.
        const std::int64_t segundos = disponivel / umSegundo;
        const QString hora = TTimeFormat::HoraMinutoComPontos(b->Horario());
        // A deviation of up to one second either way is tolerated: 1.5 s free is reported as 1
        // second, exactly 1 s is not reported.
        if (disponivel > umSegundo)
            log.append(QStringLiteral("- Break de Rede %1 está com %2 segundos abaixo do tempo máximo")
                           .arg(hora)
                           .arg(segundos));
        else if (disponivel < -umSegundo)
            log.append(QStringLiteral("- Break de Rede %1 está com %2 segundos acima do tempo máximo")
                           .arg(hora)
                           .arg(-segundos));
    }
}

QString TProgCom::TitulosDoDia() const
{
    QStringList ids;
    for (const auto &b : m_breaks)
        for (const TInsercao *i : b->Insercoes())
            ids.append(i->TituloID);
    return ids.join(u',');
}

void TProgCom::ExecutarRodizioTodosTitulos(const TRodizioServidor &servidor, QStringList *log,
                                           const std::function<bool()> &cancelado) const
{
    TLogMethod metodo(QStringLiteral("TProgCom"), QStringLiteral("ExecutarRodizioTodosTitulos"));
    const QString titulos = TitulosDoDia();
    servidor.ManterConexao();
    servidor.Iniciar(titulos);
    int esperas = 0;
    // Seconds still waited for the server's answer once a cancel was asked; -1 before.
    int esperaCancelamento = -1;
    while (!servidor.Respondeu()) {
        // The negative test lets the cancel be asked once. The loop then goes on waiting, so the
        // server's answer still reaches Recolher.
        if (esperaCancelamento < 0 && cancelado && cancelado()) {
            const QString linha = QStringLiteral("Rodízio: cancelamento pedido ao servidor");
            TLog::Instance().LogMessage(linha);
            if (log)
                log->append(linha);
            if (servidor.Cancelar)
                servidor.Cancelar();
            // Counts down by one before each wait of 1000 ms: 30 waits, then one last look at
            // Respondeu before the exception.
            esperaCancelamento = 30;
        }
        if (esperaCancelamento == 0)
            throw EExpectedError(QStringLiteral("O servidor não respondeu ao cancelamento do rodízio de materiais."));
        if (esperaCancelamento > 0)
            --esperaCancelamento;
        servidor.Esperar(1000);
        ++esperas;
        const QString linha = QStringLiteral("Rodízio: Aguardando processamento pelo servidor");
        TLog::Instance().LogMessage(linha);
        if (log)
            log->append(linha);
        if (esperas > 10) {
            servidor.ManterConexao();
            esperas = 0;
        }
    }
    // Collected, so a failure of the server is not taken for a rotation done.
    servidor.Recolher();
}
