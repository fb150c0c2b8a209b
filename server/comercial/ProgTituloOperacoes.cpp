// The commercial service's operations on one title's insertions: deleting them (all, or those
// of a period) and rotating the title's materials over them, or a material's over every title
// it is linked to. Only insertions of breaks still writable are touched: a break that started
// (beyond the tolerance) stays as it aired unless the company programs past days.
//
// The rotation is a long job: it runs in one transaction, looks at its cancel flag and its time
// limit after every insertion and, when either fires, rolls everything back and answers a
// fault, so a cancelled rotation changes nothing.

#include "ContratosServidor.h"
#include "ProgComercialArea.h"

#include "server/Database.h"
#include "server/ScheduleEvents.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcProgTitulo, "orbenta.server.titulos")

const QString progTitServico = QStringLiteral("ComercialService");

struct TProgTitJobs
{
    QMutex mutex;
    QMultiHash<QString, std::shared_ptr<std::atomic<bool>>> cancelados; // by client id
    std::chrono::milliseconds limite = ProgComercialRegras::LimiteRodizioPadrao;
    std::function<void()> passo;
    std::optional<quint32> semente;
};

TProgTitJobs &progTitJobs()
{
    static TProgTitJobs jobs;
    return jobs;
}

// One running rotation of a client: registered while it runs, so CancelarRodizio finds it.
class TProgTitJob
{
public:
    explicit TProgTitJob(QString clientId)
        : m_clientId(std::move(clientId)), m_cancelado(std::make_shared<std::atomic<bool>>(false))
    {
        TProgTitJobs &jobs = progTitJobs();
        QMutexLocker lock(&jobs.mutex);
        jobs.cancelados.insert(m_clientId, m_cancelado);
        m_limite = jobs.limite;
        m_passo = jobs.passo;
        m_relogio.start();
    }
    ~TProgTitJob()
    {
        TProgTitJobs &jobs = progTitJobs();
        QMutexLocker lock(&jobs.mutex);
        jobs.cancelados.remove(m_clientId, m_cancelado);
    }
    TProgTitJob(const TProgTitJob &) = delete;
    TProgTitJob &operator=(const TProgTitJob &) = delete;

    // After each insertion: a cancel or the time limit ends the job (its transaction rolls back).
    void verificar() const
    {
        if (m_passo)
            m_passo();
        if (m_cancelado->load())
            ServerFaults::refuse(QStringLiteral("Rodízio de materiais cancelado."));
        if (m_relogio.elapsed() > m_limite.count())
            ServerFaults::refuse(QStringLiteral("O rodízio de materiais excedeu o tempo limite e foi desfeito."));
    }

private:
    QString m_clientId;
    std::shared_ptr<std::atomic<bool>> m_cancelado;
    std::chrono::milliseconds m_limite{};
    std::function<void()> m_passo;
    QElapsedTimer m_relogio;
};

QString progTitEmpresaDaSessao(const TSession &session)
{
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    return session.companyId;
}

void progTitExigirAlgumDireito(TDatabase &db, const TSession &session, const QString &empresa,
                               std::initializer_list<int> direitos)
{
    TUserStore users(db);
    if (users.hasFullAccess(session.userId))
        return;
    for (int d : direitos)
        if (users.hasRight(session.userId, empresa, d))
            return;
    qCWarning(lcProgTitulo, "title operation refused: no right");
    ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
}

void progTitExigirTituloDaEmpresa(TDatabase &db, const QString &tituloId, const QString &empresa)
{
    const QVariant dona =
        TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM TITULO WHERE CODIGO = ?"), {tituloId});
    if (!dona.isValid() || dona.isNull() || dona.toString().trimmed() != empresa)
        ServerFaults::refuse(QStringLiteral("Título não encontrado: %1").arg(tituloId.left(38)));
}

QDateTime progTitLerDataHora(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return dt.isValid() ? dt : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void progTitPublicarDias(TServerContext &context, const QString &empresa, const QList<QDate> &dias,
                         const QString &clientId)
{
    if (dias.isEmpty())
        return;
    context.publishChange(QStringLiteral("dspComercial"), clientId);
    for (const QDate &d : dias)
        PublicarAlteracaoProgramacao(context, empresa, ProgComercial, d, clientId);
}

// Deletes the title's insertions of writable breaks, of the days [de, ate] when given; returns
// the days it changed.
QList<QDate> progTitExcluir(TDatabase &db, const QString &empresa, const QString &tituloId, const QDate &de,
                            const QDate &ate)
{
    const QDateTime desde = ProgComercialRegras::InicioGravavel(db, empresa);
    const QDateTime inicio = de.isValid() ? QDateTime(de, QTime(0, 0)) : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime fim =
        ate.isValid() ? QDateTime(ate.addDays(1), QTime(0, 0)) : QDateTime(QDate(9999, 1, 1), QTime(0, 0));
    const QString filtro = QStringLiteral(
        " FROM PROG_COMERCIAL WHERE EMPRESA = ? AND TITULO_ID = ? AND DATA >= ? AND DATA < ? AND HORARIO >= ?");
    const QVariantList valores{empresa, tituloId, inicio, fim, desde};
    QList<QDate> dias;
    {
        TSqlQuery q(db, QStringLiteral("SELECT DISTINCT DATA") + filtro, valores);
        while (q.next())
            dias.append(progTitLerDataHora(q.value(0)).date());
    }
    TSqlQuery::exec(db, QStringLiteral("DELETE") + filtro, valores);
    return dias;
}

// ExcluirInsercoes(in TituloID) and ExcluirInsercoesPorPeriodo(in TituloID, DataInicio,
// DataFim): right "Comercial - Programar Contratos" in the session's company, whose title it
// must be.
void progTitExcluirInsercoes(TServerContext &context, TRpcCall &call, bool porPeriodo)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progTitEmpresaDaSessao(session);
    TDatabase &db = context.db();
    progTitExigirAlgumDireito(db, session, empresa, {ProgComercialDireitos::ProgramarContratos});
    const QString titulo = call.in().asString(QStringLiteral("TituloID")).trimmed();
    QDate de, ate;
    if (porPeriodo) {
        de = call.in().asDateTime(QStringLiteral("DataInicio")).date();
        ate = call.in().asDateTime(QStringLiteral("DataFim")).date();
        if (!de.isValid() || !ate.isValid() || ate < de)
            ServerFaults::refuse(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
    }
    QList<QDate> dias;
    {
        TScopedTransaction tx(db);
        progTitExigirTituloDaEmpresa(db, titulo, empresa);
        dias = progTitExcluir(db, empresa, titulo, de, ate);
        tx.commit();
    }
    progTitPublicarDias(context, empresa, dias, call.clientId());
}

struct TProgTitMaterial
{
    QString id;
    QDate dataInicio, dataFim;
    QTime horaInicio, horaFim;
    QString dias; // Sunday first, "1" where it airs
    int quantidade = 0;
    int usados = 0;
};

bool progTitMaterialServe(const TProgTitMaterial &m, const QDateTime &quando)
{
    const QDate d = quando.date();
    const QTime t = quando.time();
    return (!m.dataInicio.isValid() || m.dataInicio <= d) && (!m.dataFim.isValid() || d <= m.dataFim)
           && (!m.horaInicio.isValid() || m.horaInicio <= t) && (!m.horaFim.isValid() || t <= m.horaFim)
           && m.dias.mid(d.dayOfWeek() % 7, 1) == u"1";
}

std::vector<TProgTitMaterial> progTitMateriais(TDatabase &db, const QString &tituloId)
{
    std::vector<TProgTitMaterial> materiais;
    TSqlQuery q(db,
                QStringLiteral("SELECT MATERIAL_ID, DATA_INICIO, DATA_FIM, HORA_INICIO, HORA_FIM,"
                               " DOM, SEG, TER, QUA, QUI, SEX, SAB, QUANTIDADE FROM TITULO_MATERIAL"
                               " WHERE TITULO_ID = ? AND ATIVO = '1' ORDER BY COALESCE(ORDEM, 0), TITULO_MATERIAL_ID"),
                {tituloId});
    while (q.next()) {
        TProgTitMaterial m;
        m.id = q.value(0).toString().trimmed();
        m.dataInicio = progTitLerDataHora(q.value(1)).date();
        m.dataFim = progTitLerDataHora(q.value(2)).date();
        const QDateTime hi = progTitLerDataHora(q.value(3)), hf = progTitLerDataHora(q.value(4));
        m.horaInicio = hi.isValid() ? hi.time() : QTime();
        m.horaFim = hf.isValid() ? hf.time() : QTime();
        for (int c = 5; c < 12; ++c)
            m.dias += q.value(c).toString().trimmed() == u"1" ? u'1' : u'0';
        m.quantidade = std::max(0, q.value(12).toInt());
        materiais.push_back(m);
    }
    return materiais;
}

// The rotation of one title: each writable contract insertion (kind "0") in airing order gets
// first a material with a quantity of its own that may air then and has insertions left (in
// ORDEM); else one of the materials without quantity that may air then, the next after the last
// one given ("S") or one drawn at random ("A"). An insertion no material may air gets none.
// Returns the days it changed.
QList<QDate> progTitRodizio(TDatabase &db, const QString &empresa, const QString &tituloId, const TProgTitJob &job,
                            QRandomGenerator &sorteio)
{
    std::vector<TProgTitMaterial> materiais = progTitMateriais(db, tituloId);
    const bool aleatorio =
        TSqlQuery::scalar(db, QStringLiteral("SELECT TIPO_RODIZIO FROM TITULO WHERE CODIGO = ?"), {tituloId})
            .toString()
            .trimmed()
        == u"A";
    struct TLinha
    {
        QString id, material;
        QDateTime horario;
    };
    std::vector<TLinha> linhas;
    {
        TSqlQuery q(
            db,
            QStringLiteral("SELECT ID, TEXTO_ID, HORARIO FROM PROG_COMERCIAL WHERE EMPRESA = ? AND TITULO_ID = ?"
                           " AND TIPO = '0' AND HORARIO >= ? ORDER BY DATA, HORARIO, POSICAO, ID"),
            {empresa, tituloId, ProgComercialRegras::InicioGravavel(db, empresa)});
        while (q.next())
            linhas.push_back({q.value(0).toString(), q.value(1).toString().trimmed(), progTitLerDataHora(q.value(2))});
    }
    QList<QDate> dias;
    std::size_t proximo = 0;
    std::vector<std::size_t> livres;
    for (const TLinha &l : linhas) {
        job.verificar();
        QString escolhido;
        for (TProgTitMaterial &m : materiais)
            if (m.quantidade > 0 && m.usados < m.quantidade && progTitMaterialServe(m, l.horario)) {
                ++m.usados;
                escolhido = m.id;
                break;
            }
        if (escolhido.isEmpty()) {
            livres.clear();
            for (std::size_t k = 0; k < materiais.size(); ++k) {
                const std::size_t i = (proximo + k) % materiais.size();
                if (materiais[i].quantidade == 0 && progTitMaterialServe(materiais[i], l.horario))
                    livres.push_back(i);
            }
            if (!livres.empty()) {
                const std::size_t i = aleatorio ? livres[sorteio.bounded(quint32(livres.size()))] : livres.front();
                escolhido = materiais[i].id;
                proximo = i + 1;
            }
        }
        if (escolhido == l.material)
            continue;
        TSqlQuery::exec(db, QStringLiteral("UPDATE PROG_COMERCIAL SET TEXTO_ID = ? WHERE ID = ?"),
                        {escolhido.isEmpty() ? QVariant() : QVariant(escolhido), l.id});
        if (!dias.contains(l.horario.date()))
            dias.append(l.horario.date());
    }
    return dias;
}

// Rotates the titles (each must be the session's company's) in one transaction.
void progTitRodarTitulos(TServerContext &context, TRpcCall &call, const QString &empresa, const QStringList &titulos)
{
    TDatabase &db = context.db();
    const TProgTitJob job(call.clientId());
    QRandomGenerator sorteio = [] {
        TProgTitJobs &jobs = progTitJobs();
        QMutexLocker lock(&jobs.mutex);
        return jobs.semente ? QRandomGenerator(*jobs.semente)
                            : QRandomGenerator(QRandomGenerator::global()->generate());
    }();
    QList<QDate> dias;
    {
        TScopedTransaction tx(db);
        for (const QString &t : titulos) {
            progTitExigirTituloDaEmpresa(db, t, empresa);
            for (const QDate &d : progTitRodizio(db, empresa, t, job, sorteio))
                if (!dias.contains(d))
                    dias.append(d);
        }
        tx.commit();
    }
    progTitPublicarDias(context, empresa, dias, call.clientId());
    call.setResult(RpcValue::fromBoolean(true));
}

// ExecutarRodizioTitulo(in Titulos): the titles of the comma text (repeated and empty ids are
// skipped). The schedule's writers (right 19) and the title placers (right 20) may run it.
void progTitExecutarRodizioTitulo(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progTitEmpresaDaSessao(session);
    progTitExigirAlgumDireito(
        context.db(), session, empresa,
        {ProgComercialDireitos::AlterarProgramacaoComercial, ProgComercialDireitos::ProgramarContratos});
    QStringList titulos;
    for (const QString &t : call.in().asString(QStringLiteral("Titulos")).split(u','))
        if (!t.trimmed().isEmpty() && !titulos.contains(t.trimmed()))
            titulos.append(t.trimmed());
    progTitRodarTitulos(context, call, empresa, titulos);
}

// ExecutarRodizioMaterial(in MaterialID): every title of the session's company the material
// is linked to.
void progTitExecutarRodizioMaterial(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progTitEmpresaDaSessao(session);
    TDatabase &db = context.db();
    progTitExigirAlgumDireito(
        db, session, empresa,
        {ProgComercialDireitos::AlterarProgramacaoComercial, ProgComercialDireitos::ProgramarContratos});
    const QString material = call.in().asString(QStringLiteral("MaterialID")).trimmed();
    QStringList titulos;
    {
        TSqlQuery q(
            db,
            QStringLiteral("SELECT DISTINCT T.CODIGO FROM TITULO_MATERIAL M JOIN TITULO T ON T.CODIGO = M.TITULO_ID"
                           " WHERE M.MATERIAL_ID = ? AND T.EMPRESA = ? ORDER BY T.CODIGO"),
            {material, empresa});
        while (q.next())
            titulos.append(q.value(0).toString().trimmed());
    }
    progTitRodarTitulos(context, call, empresa, titulos);
}

// CancelarRodizio: ends the rotations this client is running (an operation of this server
// beyond the library's interface); answers whether one was running.
void progTitCancelarRodizio(TServerContext &context, TRpcCall &call)
{
    context.requireSession(call.clientId());
    call.setResult(RpcValue::fromBoolean(ProgComercialRegras::CancelarRodizios(call.clientId())));
}

} // namespace

bool ProgComercialRegras::CancelarRodizios(const QString &clientId)
{
    TProgTitJobs &jobs = progTitJobs();
    QMutexLocker lock(&jobs.mutex);
    const auto lista = jobs.cancelados.values(clientId);
    for (const auto &flag : lista)
        flag->store(true);
    return !lista.isEmpty();
}

void ProgComercialRegras::DefinirLimiteRodizio(std::chrono::milliseconds limite, std::function<void()> aCadaInsercao)
{
    TProgTitJobs &jobs = progTitJobs();
    QMutexLocker lock(&jobs.mutex);
    jobs.limite = limite;
    jobs.passo = std::move(aCadaInsercao);
}

void ProgComercialRegras::DefinirSementeRodizio(std::optional<quint32> semente)
{
    TProgTitJobs &jobs = progTitJobs();
    QMutexLocker lock(&jobs.mutex);
    jobs.semente = semente;
}

std::vector<TAreaOperation> progTituloOperacoes()
{
    // A contract whose period shrinks loses its titles' insertions of the days it gave up, in
    // the same transaction as its own row; only writable breaks, as every deletion here.
    static std::once_flag registrado;
    std::call_once(registrado, [] {
        ContratosServidor::AdicionarExclusaoForaDoPeriodo(
            [](TDatabase &db, const QString &tituloId, TDateTime inicio, TDateTime fim) {
                const QString empresa =
                    TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM TITULO WHERE CODIGO = ?"), {tituloId})
                        .toString()
                        .trimmed();
                if (empresa.isEmpty())
                    return;
                TSqlQuery::exec(
                    db,
                    QStringLiteral(
                        "DELETE FROM PROG_COMERCIAL WHERE EMPRESA = ? AND TITULO_ID = ? AND DATA >= ? AND DATA < ?"
                        " AND HORARIO >= ?"),
                    {empresa, tituloId, QDateTime(inicio.date(), QTime(0, 0)), QDateTime(fim.date(), QTime(0, 0)),
                     ProgComercialRegras::InicioGravavel(db, empresa)});
            });
    });
    return {{progTitServico, QStringLiteral("ExcluirInsercoes"),
             [](TServerContext &c, TRpcCall &call) { progTitExcluirInsercoes(c, call, false); }},
            {progTitServico, QStringLiteral("ExcluirInsercoesPorPeriodo"),
             [](TServerContext &c, TRpcCall &call) { progTitExcluirInsercoes(c, call, true); }},
            {progTitServico, QStringLiteral("ExecutarRodizioTitulo"), progTitExecutarRodizioTitulo},
            {progTitServico, QStringLiteral("ExecutarRodizioMaterial"), progTitExecutarRodizioMaterial},
            {progTitServico, QStringLiteral("CancelarRodizio"), progTitCancelarRodizio}};
}
