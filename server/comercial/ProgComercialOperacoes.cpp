// The commercial service's operations on a whole day's schedule: whether the session's company
// has one for a date, and its deletion (right "Comercial - Excluir Programação"; the breaks
// already past stay, unless the company programs past days).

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

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcProgComercial, "orbenta.server.programacao")

const QString progComServico = QStringLiteral("ComercialService");

QString progComEmpresaDaSessao(const TSession &session)
{
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    return session.companyId;
}

// ExisteProgComercial(in AData): whether the session's company has insertions on that day.
void progComExiste(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progComEmpresaDaSessao(session);
    const QDate dia = call.in().asDateTime(QStringLiteral("AData")).date();
    const QVariant n = TSqlQuery::scalar(context.db(),
                                         QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL WHERE EMPRESA = ? AND DATA >= ? AND DATA < ?"),
                                         {empresa, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))});
    call.setResult(RpcValue::fromBoolean(n.toInt() > 0));
}

bool progComParametroEmpresa(TDatabase &db, const QString &empresa, const char *nome)
{
    const QString t = TSqlQuery::scalar(db, QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
                                        {QString::fromLatin1(nome), empresa})
                          .toString()
                          .trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1";
}

// ExcluirProgramacao(in AData): deletes the session's company's schedule of that day. A day
// before today is refused unless past days may be programmed; today, at a station with breaks,
// the rows of breaks that started more than the tolerance ago stay.
void progComExcluir(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progComEmpresaDaSessao(session);
    TDatabase &db = context.db();
    TUserStore users(db);
    if (!users.hasFullAccess(session.userId)
        && !users.hasRight(session.userId, empresa, ProgComercialDireitos::ExcluirProgramacaoComercial)) {
        qCWarning(lcProgComercial, "ExcluirProgramacao refused: no right");
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
    const QDate dia = call.in().asDateTime(QStringLiteral("AData")).date();
    const QDateTime agora = ProgComercialRegras::Agora();
    const bool retroativa = progComParametroEmpresa(db, empresa, "ProgramarComDataRetroativa");
    if (dia < agora.date() && !retroativa)
        ServerFaults::refuse(QStringLiteral("Breaks no passado não podem ser alterados!"));
    QDateTime desde(dia, QTime(0, 0));
    if (dia == agora.date() && !retroativa && !progComParametroEmpresa(db, empresa, "ProgramacaoComercialSemBreaks"))
        desde = agora.addSecs(-ProgComercialRegras::ToleranciaSegundos);
    {
        TScopedTransaction tx(db);
        TSqlQuery::exec(db, QStringLiteral("DELETE FROM PROG_COMERCIAL WHERE EMPRESA = ? AND DATA >= ? AND DATA < ? AND HORARIO >= ?"),
                        {empresa, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), desde});
        tx.commit();
    }
    context.publishChange(QStringLiteral("dspComercial"), call.clientId());
    PublicarAlteracaoProgramacao(context, empresa, ProgComercial, dia, call.clientId());
}

struct TProgComMaterial
{
    QString id;
    QDate dataInicio, dataFim;
    QTime horaInicio, horaFim;
    QString dias; // Sunday first, "1" where it airs
};

QDateTime progComLerDataHora(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return dt.isValid() ? dt : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool progComMaterialServe(const TProgComMaterial &m, const QDateTime &quando)
{
    const QDate d = quando.date();
    const QTime t = quando.time();
    return (!m.dataInicio.isValid() || m.dataInicio <= d) && (!m.dataFim.isValid() || d <= m.dataFim)
           && (!m.horaInicio.isValid() || m.horaInicio <= t) && (!m.horaFim.isValid() || t <= m.horaFim)
           && m.dias.mid(d.dayOfWeek() % 7, 1) == u"1";
}

// The material rotation of titles: every writable contract insertion (kind "0") of each title
// of the session's company, in airing order, gets the next of the title's active materials
// whose window (dates, hours, weekday) holds it, the title's materials taken in their order
// and starting again after the last; an insertion no material may air gets none. Returns the
// days it changed.
QList<QDate> progComRodizio(TDatabase &db, const QString &empresa, const QString &tituloId)
{
    std::vector<TProgComMaterial> materiais;
    {
        TSqlQuery q(db, QStringLiteral("SELECT MATERIAL_ID, DATA_INICIO, DATA_FIM, HORA_INICIO, HORA_FIM,"
                                       " DOM, SEG, TER, QUA, QUI, SEX, SAB FROM TITULO_MATERIAL"
                                       " WHERE TITULO_ID = ? AND ATIVO = '1' ORDER BY COALESCE(ORDEM, 0), TITULO_MATERIAL_ID"),
                    {tituloId});
        while (q.next()) {
            TProgComMaterial m;
            m.id = q.value(0).toString().trimmed();
            m.dataInicio = progComLerDataHora(q.value(1)).date();
            m.dataFim = progComLerDataHora(q.value(2)).date();
            const QDateTime hi = progComLerDataHora(q.value(3)), hf = progComLerDataHora(q.value(4));
            m.horaInicio = hi.isValid() ? hi.time() : QTime();
            m.horaFim = hf.isValid() ? hf.time() : QTime();
            for (int c = 5; c < 12; ++c)
                m.dias += q.value(c).toString().trimmed() == u"1" ? u'1' : u'0';
            materiais.push_back(m);
        }
    }
    const QDateTime agora = ProgComercialRegras::Agora();
    const bool retroativa = progComParametroEmpresa(db, empresa, "ProgramarComDataRetroativa");
    QDateTime desde = agora.addSecs(-ProgComercialRegras::ToleranciaSegundos);
    if (retroativa)
        desde = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    else if (progComParametroEmpresa(db, empresa, "ProgramacaoComercialSemBreaks"))
        desde = QDateTime(agora.date(), QTime(0, 0));
    struct TLinha
    {
        QString id, material;
        QDateTime horario;
    };
    std::vector<TLinha> linhas;
    {
        TSqlQuery q(db, QStringLiteral("SELECT ID, TEXTO_ID, HORARIO FROM PROG_COMERCIAL WHERE EMPRESA = ? AND TITULO_ID = ?"
                                       " AND TIPO = '0' AND HORARIO >= ? ORDER BY DATA, HORARIO, POSICAO"),
                    {empresa, tituloId, desde});
        while (q.next())
            linhas.push_back({q.value(0).toString(), q.value(1).toString().trimmed(), progComLerDataHora(q.value(2))});
    }
    QList<QDate> dias;
    std::size_t proximo = 0;
    for (const TLinha &l : linhas) {
        QString escolhido;
        for (std::size_t k = 0; k < materiais.size(); ++k) {
            const std::size_t i = (proximo + k) % materiais.size();
            if (progComMaterialServe(materiais[i], l.horario)) {
                escolhido = materiais[i].id;
                proximo = i + 1;
                break;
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

// ExecutarRodizioTitulo(in Titulos): the rotation of the titles of the comma text (repeated
// and empty ids are skipped; titles of other companies are refused). The schedule's writers
// (right 19) and the title placers (right 20) may run it.
void progComExecutarRodizioTitulo(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progComEmpresaDaSessao(session);
    TDatabase &db = context.db();
    TUserStore users(db);
    if (!users.hasFullAccess(session.userId)
        && !users.hasRight(session.userId, empresa, ProgComercialDireitos::AlterarProgramacaoComercial)
        && !users.hasRight(session.userId, empresa, ProgComercialDireitos::ProgramarContratos))
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    QStringList titulos;
    for (const QString &t : call.in().asString(QStringLiteral("Titulos")).split(u','))
        if (!t.trimmed().isEmpty() && !titulos.contains(t.trimmed()))
            titulos.append(t.trimmed());
    QList<QDate> dias;
    {
        TScopedTransaction tx(db);
        for (const QString &t : std::as_const(titulos)) {
            const QVariant dona = TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM TITULO WHERE CODIGO = ?"), {t});
            if (!dona.isValid() || dona.toString().trimmed() != empresa)
                ServerFaults::refuse(QStringLiteral("Título não encontrado: %1").arg(t));
            for (const QDate &d : progComRodizio(db, empresa, t))
                if (!dias.contains(d))
                    dias.append(d);
        }
        tx.commit();
    }
    if (!dias.isEmpty())
        context.publishChange(QStringLiteral("dspComercial"), call.clientId());
    for (const QDate &d : std::as_const(dias))
        PublicarAlteracaoProgramacao(context, empresa, ProgComercial, d, call.clientId());
    call.setResult(RpcValue::fromBoolean(true));
}

} // namespace

std::vector<TAreaOperation> progComercialOperacoes()
{
    return {{progComServico, QStringLiteral("ExisteProgComercial"), progComExiste},
            {progComServico, QStringLiteral("ExcluirProgramacao"), progComExcluir},
            {progComServico, QStringLiteral("ExecutarRodizioTitulo"), progComExecutarRodizioTitulo}};
}
