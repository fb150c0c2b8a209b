// The server's work on whole days of the music schedule and on models: a day built from a
// model, a day's rows deleted, a model copied, and the music service's ExisteProgMusical and
// CopiarModelo.

#include "ProgMusicalArea.h"

#include "server/Database.h"
#include "server/ScheduleEvents.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "base/Guid.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The database hands back a null with its column's type attached. Flattening it to a plain
// QVariant() gives copied values one form of "no value", which the inserts then bind as NULL.
QVariant progMusOpLido(const QVariant &v)
{
    return v.isNull() ? QVariant() : v;
}

// Accepts a column that arrives either as a QDateTime or as text. Text is tried as ISO first, then
// with the space-separated pattern. Null or unreadable text gives an invalid QDateTime, so a
// caller that needs a moment must test isValid().
QDateTime progMusOpDataHora(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return dt.isValid() ? dt : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The bind values for "EMPRESA = ? AND DATA >= ? AND DATA < ?", in that order. The range is half
// open: for the 3rd of a month it runs from the 3rd at 00:00 up to, but not including, the 4th at
// 00:00, so a DATA with a time part still falls in its day. Callers that add hour limits append
// them after these three.
QVariantList progMusOpDia(const QString &empresa, const QDate &dia)
{
    return {empresa, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))};
}

// The insert of a day's rows, prepared once for all the rows of a day being built.
class TProgMusOpInsercao
{
public:
    // A failed prepare throws here, so an object that exists has a statement ready to run.
    explicit TProgMusOpInsercao(TDatabase &db) : m_query(db.connection())
    {
        if (!m_query.prepare(sql()))
            throwStatementError(m_query.lastError(), sql());
    }

    // Writes one row under a new ID. The order of `valores` must follow the column list in sql():
    // thirteen values for thirteen question marks, with LOCUTOR fixed at '0' in the text itself. A
    // column added to one has to be added at the same place in the other.
    void operator()(const QString &empresa, const QDate &dia, int hora, int posicao, const QString &codigo,
                    const QVariant &descricao, const QVariant &musica, const QVariant &item, const QVariant &perfil,
                    const QVariant &horario, const QVariant &tempo, const char *automatico)
    {
        const QVariantList valores{Guid::create(),
                                   empresa,
                                   QDateTime(dia, QTime(0, 0)),
                                   hora,
                                   posicao,
                                   codigo,
                                   descricao,
                                   musica,
                                   item,
                                   perfil,
                                   horario,
                                   tempo,
                                   QString::fromLatin1(automatico)};
        for (int i = 0; i < valores.size(); ++i)
            m_query.bindValue(i, valores[i]);
        if (!m_query.exec())
            throwStatementError(m_query.lastError(), sql());
        // Ends this execution but keeps the statement prepared, so the next row only binds and
        // runs again.
        m_query.finish();
    }

private:
    static QString sql()
    {
        // Kept in one function so that the text prepared and the text reported with an error
        // cannot differ.
        return QStringLiteral(
            "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, DESCRICAO, MUSICA_ID,"
            " ITEM_ID, PERFIL, HORARIO, TEMPO, AUTOMATICO, LOCUTOR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "'0')");
    }

    // Tied to the connection given to the constructor, so the object must not outlive it.
    QSqlQuery m_query;
};

// Positions 1..n after each hour's header, in the stored order.
void progMusOpRenumerar(TDatabase &db, const QString &empresa, const QDate &dia)
{
    struct TLinha
    {
        QString id;
        int hora, posicao;
        bool cabecalho;
    };
    // The rows are read in full and the query leaves scope before the first UPDATE, so the
    // renumbering does not change a result that is still being read.
    std::vector<TLinha> linhas;
    {
        TSqlQuery q(
            db,
            QStringLiteral(
                "SELECT ID, HORA, POSICAO, CODIGO FROM PROGRAMACAO_MUSICAL WHERE EMPRESA = ? AND DATA >= ? AND DATA < ?"
                " ORDER BY HORA, POSICAO"),
            progMusOpDia(empresa, dia));
        while (q.next())
            linhas.push_back(
                {q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString() == u"H"});
    }
    // No row has hour -1, so the first one always opens a new hour. Example: an hour with its
    // header at 0 and rows at 2 and 5 ends as 0, 1, 2. With distinct positions, and only the
    // header at 0, going upwards moves each row to a place that is already free, so the updates do
    // not collide on the way.
    int hora = -1, esperada = 0;
    for (const TLinha &l : linhas) {
        if (l.hora != hora) {
            hora = l.hora;
            esperada = 1;
        }
        // The header stays at 0 and uses up no number. An H row found at another position is
        // numbered like the rest.
        if (l.cabecalho && l.posicao == 0)
            continue;
        // Rows already in place cost no UPDATE, so a day without gaps is only read.
        if (l.posicao != esperada)
            TSqlQuery::exec(db, QStringLiteral("UPDATE PROGRAMACAO_MUSICAL SET POSICAO = ? WHERE ID = ?"),
                            {esperada, l.id});
        ++esperada;
    }
}

// The session's company, or a refusal when none is selected. Callers count on refuse() and deny()
// not returning: no code after them tests the failure again.
QString progMusOpEmpresa(const TSession &session)
{
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    return session.companyId;
}

// The session and its company, refused without the right there.
std::pair<TSession, QString> progMusOpExigirDireito(TServerContext &context, TRpcCall &call, int direito)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progMusOpEmpresa(session);
    TUserStore users(context.db());
    // Full access makes the right unnecessary. Otherwise the right must be held in the session's
    // own company, whatever company the call's parameters name.
    if (!users.hasFullAccess(session.userId) && !users.hasRight(session.userId, empresa, direito))
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    return {session, empresa};
}

// Cheapest tests first: the session's company and full access settle most calls without walking
// the user's list of companies. An empty name is not given a meaning here, so callers replace it
// with the session's company beforehand.
bool progMusOpPodeEmpresa(TUserStore &users, const TSession &session, const QString &empresa)
{
    if (empresa == session.companyId || users.hasFullAccess(session.userId))
        return true;
    for (const TCompanyRecord &c : users.availableCompanies(session.userId, 0))
        if (c.codigo == empresa)
            return true;
    return false;
}

// ExisteProgMusical(in Data, in EmpresaID): the company named must be the session's or one the
// user may work in; empty means the session's.
void progMusOpExiste(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    QString empresa = call.in().asString(QStringLiteral("EmpresaID")).trimmed();
    if (empresa.isEmpty())
        empresa = progMusOpEmpresa(session);
    TUserStore users(context.db());
    // Checked before the day is counted, so the answer never tells whether a company closed to
    // this user has a schedule. No right is required here beyond a session and access to the
    // company.
    if (!progMusOpPodeEmpresa(users, session, empresa))
        ServerFaults::deny(QStringLiteral("Registro de outra empresa: acesso negado."));
    const QDate dia = call.in().asDateTime(QStringLiteral("Data")).date();
    call.setResult(RpcValue::fromBoolean(ProgMusicalServidor::Existe(context.db(), empresa, dia)));
}

// CopiarModelo(in CodigoOrigem, in NomeModelo), right "Acesso ao Orbenta Musical".
void progMusOpCopiarModelo(TServerContext &context, TRpcCall &call)
{
    const QString empresa = progMusOpExigirDireito(context, call, ProgMusicalServidor::DireitoMusical).second;
    TDatabase &db = context.db();
    {
        // The new model and its items are separate inserts. One transaction around them means that
        // a failure halfway leaves no model with part of its items.
        TScopedTransaction tx(db);
        ProgMusicalServidor::CopiarModelo(db, empresa, call.in().asString(QStringLiteral("CodigoOrigem")),
                                          call.in().asString(QStringLiteral("NomeModelo")));
        tx.commit();
    }
    // Sent after the transaction's block has ended, so a client that reads the models again on
    // this notice finds the new one.
    context.publishChange(QStringLiteral("dspModelo"), call.clientId());
}

// CopiarProgramacao(in EmpresaOrigem, in DataOrigem, in HoraInicioOrigem, in HoraFimOrigem,
// in EmpresaDestino, in DataDestino, in HoraInicioDestino, in Bloco): right 86 in the session's
// company, and both companies the user's.
void progMusOpCopiarProgramacao(TServerContext &context, TRpcCall &call)
{
    const auto [session, empresa] = progMusOpExigirDireito(context, call, ProgMusicalServidor::DireitoCopiaProgramacao);
    TDatabase &db = context.db();
    TUserStore users(db);
    ProgMusicalServidor::TCopiaProgramacao c;
    const auto &in = call.in();
    c.empresaOrigem = in.asString(QStringLiteral("EmpresaOrigem")).trimmed();
    c.empresaDestino = in.asString(QStringLiteral("EmpresaDestino")).trimmed();
    // The defaults are filled in before the access check below, so both companies are checked in
    // their final form.
    if (c.empresaOrigem.isEmpty())
        c.empresaOrigem = empresa;
    if (c.empresaDestino.isEmpty())
        c.empresaDestino = empresa;
    for (const QString &e : {c.empresaOrigem, c.empresaDestino})
        if (!progMusOpPodeEmpresa(users, session, e))
            ServerFaults::deny(QStringLiteral("Registro de outra empresa: acesso negado."));
    c.dataOrigem = in.asDateTime(QStringLiteral("DataOrigem")).date();
    c.dataDestino = in.asDateTime(QStringLiteral("DataDestino")).date();
    c.horaInicioOrigem = in.asInteger(QStringLiteral("HoraInicioOrigem"));
    c.horaFimOrigem = in.asInteger(QStringLiteral("HoraFimOrigem"));
    c.horaInicioDestino = in.asInteger(QStringLiteral("HoraInicioDestino"));
    c.bloco = in.asBoolean(QStringLiteral("Bloco"));
    // CopiarProgramacao compares this with the target company to decide whether it may create a
    // missing day there.
    c.empresaSessao = empresa;
    {
        TScopedTransaction tx(db);
        // A database error becomes a refusal the user can read, with the detail kept in the log.
        // Leaving this way skips the commit, so a target day created for the copy goes as well.
        try {
            ProgMusicalServidor::CopiarProgramacao(db, c);
        } catch (const EDatabaseError &e) {
            // The target day could not take the rows (its places, a reference): nothing is kept.
            qWarning("CopiarProgramacao: %s", qPrintable(e.message()));
            ServerFaults::refuse(QStringLiteral("Erro ao salvar programação destino!"));
        }
        tx.commit();
    }
    // Only the target day is announced, because the origin is only read.
    PublicarAlteracaoProgramacao(context, c.empresaDestino, ProgMusical, c.dataDestino, call.clientId());
}

// A company-wide setting, the row without a user. "true" in any case or "1" turns it on; a missing
// row or any other text means that past days stay closed.
bool progMusOpRetroativa(TDatabase &db, const QString &empresa)
{
    const QString t =
        TSqlQuery::scalar(db,
                          QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'ProgramacaoMusicalRetroativa'"
                                         " AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
                          {empresa})
            .toString()
            .trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1";
}

// The model of the date's weekday in the company's settings ("ModeloMusicalDomingo" ...).
QString progMusOpModeloDoDia(TDatabase &db, const QString &empresa, const QDate &dia)
{
    // Ordered as QDate counts weekdays, Monday 1 to Sunday 7. A Sunday gives nomes[6] and so
    // "ModeloMusicalDomingo". An invalid date has weekday 0 and would index before the array, so
    // the date must be checked before this call.
    static const char *const nomes[] = {"Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado", "Domingo"};
    const QString nome = QStringLiteral("ModeloMusical") + QLatin1String(nomes[dia.dayOfWeek() - 1]);
    return TSqlQuery::scalar(
               db, QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
               {nome, empresa})
        .toString()
        .trimmed();
}

} // namespace

namespace ProgMusicalServidor {

// Copies hours of one day onto another in one of two ways: as a block, which replaces the rows of
// the target hours, or song by song, which only fills places the target already has. Returns true
// when the target day did not exist and was built here first. It writes as it goes and refuses
// midway when places run out, so the caller must hold a transaction.
bool CopiarProgramacao(TDatabase &db, const TCopiaProgramacao &c)
{
    // The target's last hour follows from the length of the origin range: 8 to 10 copied to 14
    // gives tf = 16. The same range copied to 22 would give 24 and is refused, so a copy never
    // runs past midnight.
    const int hi = c.horaInicioOrigem, hf = c.horaFimOrigem, ti = c.horaInicioDestino;
    const int tf = ti + (hf - hi);
    if (hi < 0 || hf > 23 || hf < hi || ti < 0 || tf > 23)
        ServerFaults::refuse(QStringLiteral("Faixa horária inválida! Elas precisam ser do mesmo tamanho!"));
    if (!c.dataOrigem.isValid() || !c.dataDestino.isValid())
        ServerFaults::refuse(QStringLiteral("Data inválida."));
    // Only the target is written, so its company's setting decides; an origin in the past is
    // always allowed.
    if (c.dataDestino < QDate::currentDate() && !progMusOpRetroativa(db, c.empresaDestino))
        ServerFaults::refuse(QStringLiteral("Data não pode ser no passado!"));
    if (c.bloco && hi != ti)
        ServerFaults::refuse(QStringLiteral("A cópia em bloco exige a mesma hora inicial na origem e no destino."));
    if (!Existe(db, c.empresaOrigem, c.dataOrigem))
        ServerFaults::refuse(QStringLiteral("Não existe programação origem!"));
    bool criado = false;
    // A missing target day is created only in the session's company, from the model set for that
    // weekday. The copy then has headers and slots to work on.
    if (!Existe(db, c.empresaDestino, c.dataDestino)) {
        if (c.empresaDestino != c.empresaSessao)
            ServerFaults::refuse(QStringLiteral(
                "Não existe programação na empresa destino. Você precisa criar uma programação lá antes de copiar."));
        const QString modelo = progMusOpModeloDoDia(db, c.empresaDestino, c.dataDestino);
        if (modelo.isEmpty())
            ServerFaults::refuse(QStringLiteral("Programação destino não existe e modelo não definido para criação! "
                                                "Verifique as configurações dos modelos."));
        CriarDoModelo(db, c.empresaDestino, c.dataDestino, modelo);
        criado = true;
    }
    struct TLinha
    {
        QString id;
        int hora, posicao;
        QString codigo;
        // The index used further down is the position in this list: valores[5] is MUSICA_ID and
        // valores[8] is PERFIL.
        QVariantList valores; // DESCRICAO, AUTOMATICO, LOCUTOR, ITEM_ID, ARQUIVO_ID, MUSICA_ID, HORARIO, TEMPO, PERFIL
    };
    // Reads the rows of a day between two hours, both included. Result columns 4 to 12 become
    // valores[0] to valores[8], so the SELECT list and the order noted in TLinha must change
    // together.
    const auto ler = [&db](const QString &empresa, const QDate &dia, int de, int ate) {
        std::vector<TLinha> out;
        QVariantList p = progMusOpDia(empresa, dia);
        p << de << ate;
        TSqlQuery q(
            db,
            QStringLiteral(
                "SELECT ID, HORA, POSICAO, CODIGO, DESCRICAO, AUTOMATICO, LOCUTOR, ITEM_ID, ARQUIVO_ID, MUSICA_ID,"
                " HORARIO, TEMPO, PERFIL FROM PROGRAMACAO_MUSICAL WHERE EMPRESA = ? AND DATA >= ? AND DATA < ?"
                " AND HORA >= ? AND HORA <= ? ORDER BY HORA, POSICAO"),
            p);
        while (q.next()) {
            TLinha l{
                q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString().trimmed(), {}};
            for (int i = 4; i <= 12; ++i)
                l.valores << progMusOpLido(q.value(i));
            out.push_back(l);
        }
        return out;
    };
    // Both sides are held in memory before any row is changed, so a copy within the same day still
    // works from the rows as they were. The target is read after a possible CriarDoModelo and so
    // includes the rows just created.
    const std::vector<TLinha> origem = ler(c.empresaOrigem, c.dataOrigem, hi, hf);
    std::vector<TLinha> destino = ler(c.empresaDestino, c.dataDestino, ti, tf);
    const bool mesmaEmpresa = c.empresaOrigem == c.empresaDestino;
    if (c.bloco) {
        // The target's first hour needs at least one row, normally its header. Without one the
        // copy stops before anything is deleted.
        const auto inicio =
            std::find_if(destino.begin(), destino.end(), [ti](const TLinha &l) { return l.hora == ti; });
        if (inicio == destino.end())
            ServerFaults::refuse(QStringLiteral("%1: Registro não encontrado!").arg(ti));
        // The target keeps its own headers, and the loop below skips those of the origin, so no
        // hour ends with two or none. Everything else in the range makes way, which frees the
        // positions the copied rows bring along.
        for (const TLinha &l : destino)
            if (l.codigo != u"H")
                TSqlQuery::exec(db, QStringLiteral("DELETE FROM PROGRAMACAO_MUSICAL WHERE ID = ?"), {l.id});
        for (const TLinha &o : origem) {
            if (o.codigo == u"H")
                continue;
            const QVariantList &v = o.valores;
            // A block copy requires hi == ti, so the hour computed here equals the origin's and
            // the time of day in HORARIO still fits it. Missing flags become '0'. The profile is
            // carried over only within one company and is left null between two.
            TSqlQuery::exec(
                db,
                QStringLiteral(
                    "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, DESCRICAO, AUTOMATICO,"
                    " LOCUTOR, ITEM_ID, ARQUIVO_ID, MUSICA_ID, HORARIO, TEMPO, PERFIL)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {Guid::create(), c.empresaDestino, QDateTime(c.dataDestino, QTime(0, 0)), ti + (o.hora - hi), o.posicao,
                 o.codigo, v[0], v[1].isNull() ? QVariant(QStringLiteral("0")) : v[1],
                 v[2].isNull() ? QVariant(QStringLiteral("0")) : v[2], v[3], v[4], v[5],
                 // A time moves with its hour onto the target day.
                 v[6].isNull() ? QVariant() : QVariant(QDateTime(c.dataDestino, progMusOpDataHora(v[6]).time())), v[7],
                 mesmaEmpresa ? v[8] : QVariant()});
        }
        return criado;
    }
    // Song by song: each origin song takes the next slot or song of its target hour on; a song
    // never overwrites one this copy has already written (the hour that overflowed into the
    // next one keeps its place there).
    std::vector<bool> escrita(destino.size(), false);
    // Only moves forward. If origin hour 8 has three songs and target hour 14 two places, the
    // third song takes the first place of hour 15, and the songs of origin hour 9 start after it.
    std::size_t atual = 0;
    int horaOrigem = -1;
    for (const TLinha &o : origem) {
        if (o.codigo != u"M")
            continue;
        // At a new origin hour the search jumps to the first row of the matching target hour. The
        // max() keeps it from stepping back when the previous hour has already gone beyond that
        // point.
        if (o.hora != horaOrigem) {
            horaOrigem = o.hora;
            const int alvo = ti + (o.hora - hi);
            std::size_t i = 0;
            while (i < destino.size() && destino[i].hora < alvo)
                ++i;
            atual = std::max(atual, i);
        }
        // Only songs (M) and empty slots (U) can receive a song; headers and other codes are
        // passed over and stay as they are.
        while (atual < destino.size()
               && (escrita[atual] || (destino[atual].codigo != u"M" && destino[atual].codigo != u"U")))
            ++atual;
        if (atual >= destino.size())
            ServerFaults::refuse(QStringLiteral("Espaços insuficientes no destino. Cópia não pode ser realizada!"));
        // Only the code and the song change. The place keeps its own position, profile, times and
        // AUTOMATICO flag.
        TSqlQuery::exec(db, QStringLiteral("UPDATE PROGRAMACAO_MUSICAL SET CODIGO = 'M', MUSICA_ID = ? WHERE ID = ?"),
                        {o.valores[5], destino[atual].id});
        escrita[atual] = true;
        ++atual;
    }
    return criado;
}

// Adds the user to the schedule's change text. The result depends only on company, day and user,
// so the same change by one user gives the same text and can be compared to drop repeats.
QString TextoEvento(const QString &empresaId, const QDate &dia, const QString &usuarioId)
{
    return TextoAlteracaoProgramacao(empresaId, ProgMusical, dia) + QStringLiteral(",Usuario=") + usuarioId;
}

// A model that does not exist and one of another company get the same answer, so the caller cannot
// tell them apart. The id comes from the request and is cut to 38 characters for the message.
void ExigirModeloDaEmpresa(TDatabase &db, const QString &empresaId, const QString &modeloId)
{
    const QVariant dono =
        TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA_ID FROM MODELOS WHERE CODIGO = ?"), {modeloId});
    if (dono.isNull() || dono.toString() != empresaId)
        ServerFaults::refuse(QStringLiteral("Modelo não encontrado: %1").arg(modeloId.left(38)));
}

// Any row counts, hour headers included: a day emptied of everything but its headers still exists,
// and only removing those too makes it free to be created again.
bool Existe(TDatabase &db, const QString &empresaId, const QDate &dia)
{
    return TSqlQuery::scalar(
               db,
               QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE EMPRESA = ? AND DATA >= ? AND DATA < ?"),
               progMusOpDia(empresaId, dia))
               .toInt()
           > 0;
}

// Builds the whole day: a header for each of the 24 hours and the model's items after it. Returns
// the rows written, headers included, so a model with 30 usable items gives 54. The rows are
// inserted one at a time, so the caller's transaction is what keeps a failure from leaving part of
// a day.
int CriarDoModelo(TDatabase &db, const QString &empresaId, const QDate &dia, const QString &modeloId)
{
    if (modeloId.trimmed().isEmpty())
        ServerFaults::refuse(QStringLiteral("Modelo não especificado para criação da programação!"));
    ExigirModeloDaEmpresa(db, empresaId, modeloId);
    // A model is never merged into an existing day, since its rows would claim positions already
    // taken.
    if (Existe(db, empresaId, dia))
        ServerFaults::refuse(
            QStringLiteral("Já existe programação musical em %1!").arg(dia.toString(QStringLiteral("dd/MM/yyyy"))));
    struct TItem
    {
        int hora;
        QString codigo;
        QVariant descricao, musica, item, perfil, horario, tempo;
    };
    std::vector<TItem> itens;
    {
        // POSICAO only sorts the items. It is not copied, because the loop below numbers them
        // again from 1 in each hour.
        TSqlQuery q(
            db,
            QStringLiteral(
                "SELECT HORA, CODIGO, DESCRICAO, MUSICA_ID, ITEM_ID, PERFIL_ID, HORARIO, TEMPO FROM ITENS_MODELO"
                " WHERE CODIGOMODELO = ? ORDER BY HORA, POSICAO"),
            {modeloId});
        while (q.next()) {
            TItem i{q.value(0).toInt(),
                    q.value(1).toString().trimmed(),
                    progMusOpLido(q.value(2)),
                    progMusOpLido(q.value(3)),
                    progMusOpLido(q.value(4)),
                    progMusOpLido(q.value(5)),
                    QVariant(),
                    progMusOpLido(q.value(7))};
            // The model's times are times of day; the day's rows carry them on the day itself.
            const QDateTime h = progMusOpDataHora(q.value(6));
            // An item without a readable time keeps a null HORARIO.
            if (h.isValid())
                i.horario = QDateTime(dia, h.time());
            // Headers are left out because the loop below writes its own. The hour limit also
            // protects that loop: it advances only when an item's hour matches the one being
            // built, so an item with hour -1 at the front would hold back all those behind it.
            if (i.hora >= 0 && i.hora <= 23 && i.codigo != u"H" && !i.codigo.isEmpty())
                itens.push_back(i);
        }
    }
    int escritas = 0;
    std::size_t proximo = 0;
    TProgMusOpInsercao inserir(db);
    // Walks the hours and the sorted items side by side. With items at hours 0, 0 and 2, hour 0
    // gets its header and positions 1 and 2, hour 1 only a header, and hour 2 a header and
    // position 1: 27 rows in all.
    for (int hora = 0; hora < 24; ++hora) {
        inserir(empresaId, dia, hora, 0, QStringLiteral("H"),
                QStringLiteral("Hora %1").arg(hora, 2, 10, QLatin1Char('0')), {}, {}, {}, {}, {}, "1");
        ++escritas;
        int posicao = 1;
        for (; proximo < itens.size() && itens[proximo].hora == hora; ++proximo, ++posicao, ++escritas) {
            const TItem &i = itens[proximo];
            // A fixed song of the model is the station's choice, as if placed by hand; the
            // rest is the model's frame, which deleting the generated songs leaves alone.
            inserir(empresaId, dia, hora, posicao, i.codigo, i.descricao, i.musica, i.item, i.perfil, i.horario,
                    i.tempo, i.codigo == u"M" ? "0" : "1");
        }
    }
    return escritas;
}

// Works out a song's last play again from the schedule rows, so it can move backwards as well as
// forwards. `semLinha` leaves out a row about to change or go, which the table still holds, and
// `mais` adds a moment that the table does not hold yet.
void AtualizarUltimaExecucao(TDatabase &db, const QString &musicaId, const QString &semLinha, const QDateTime &mais)
{
    if (musicaId.trimmed().isEmpty())
        return;
    QDateTime ultima = mais;
    {
        QVariantList valores{musicaId};
        QString sem;
        if (!semLinha.isEmpty()) {
            sem = QStringLiteral(" AND ID <> ?");
            valores << semLinha;
        }
        TSqlQuery q(db,
                    QStringLiteral("SELECT DATA, HORA FROM PROGRAMACAO_MUSICAL WHERE MUSICA_ID = ? AND CODIGO = 'M'")
                        + sem + QStringLiteral(" ORDER BY DATA DESC, HORA DESC LIMIT 1"),
                    valores);
        if (q.next()) {
            // The moment of a play is its day plus the whole hour of its row; the position within
            // the hour is not considered.
            const QDateTime tocada(progMusOpDataHora(q.value(0)).date(), QTime(q.value(1).toInt(), 0));
            if (!ultima.isValid() || ultima < tocada)
                ultima = tocada;
        }
    }
    // With no row left and no extra moment, the song goes back to having no last play.
    TSqlQuery::exec(db, QStringLiteral("UPDATE MUSICAS SET ULTIMA_EXECUCAO = ? WHERE CODIGO = ?"),
                    {ultima.isValid() ? QVariant(ultima) : QVariant(), musicaId});
}

// The cheap counterpart of AtualizarUltimaExecucao: it reads one stored value instead of searching
// the schedule, and only ever moves it forward. It suits a play that was added, not one that was
// removed or made earlier.
void AvancarUltimaExecucao(TDatabase &db, const QString &musicaId, const QDateTime &tocada)
{
    if (musicaId.trimmed().isEmpty() || !tocada.isValid())
        return;
    const QVariant atual =
        TSqlQuery::scalar(db, QStringLiteral("SELECT ULTIMA_EXECUCAO FROM MUSICAS WHERE CODIGO = ?"), {musicaId});
    const QDateTime ultima = progMusOpDataHora(atual);
    if (ultima.isValid() && !(ultima < tocada))
        return;
    TSqlQuery::exec(db, QStringLiteral("UPDATE MUSICAS SET ULTIMA_EXECUCAO = ? WHERE CODIGO = ?"), {tocada, musicaId});
}

// Clears hours of a day in one of three ways. A manual deletion of hours 0 to 23 removes every
// row, headers too; of fewer hours, everything but the headers; an automatic one touches only
// generated songs. Each way ends by refreshing the last play of the songs involved.
int Excluir(TDatabase &db, const QString &empresaId, const QDate &dia, bool automatica, int horaInicio, int horaFim)
{
    QVariantList faixa = progMusOpDia(empresaId, dia);
    faixa << horaInicio << horaFim;
    const QString onde = QStringLiteral(" WHERE EMPRESA = ? AND DATA >= ? AND DATA < ? AND HORA >= ? AND HORA <= ?");
    // The songs that leave the day get their last play from the rows that stay.
    QStringList musicas;
    {
        // Collected before anything is deleted, because afterwards no row would tell which songs
        // had been there.
        TSqlQuery q(db,
                    QStringLiteral("SELECT DISTINCT MUSICA_ID FROM PROGRAMACAO_MUSICAL") + onde
                        + (automatica ? QStringLiteral(" AND CODIGO = 'M' AND AUTOMATICO = '1'") : QString())
                        + QStringLiteral(" AND MUSICA_ID IS NOT NULL"),
                    faixa);
        while (q.next())
            musicas << q.value(0).toString();
    }
    // Must run after the rows have changed: it reads the last play from the table, and run earlier
    // it would find the very rows that are leaving.
    const auto atualizar = [&] {
        for (const QString &m : std::as_const(musicas))
            AtualizarUltimaExecucao(db, m);
    };
    int antes = TSqlQuery::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL") + onde, faixa).toInt();
    if (!automatica && horaInicio == 0 && horaFim == 23) {
        TSqlQuery::exec(db, QStringLiteral("DELETE FROM PROGRAMACAO_MUSICAL") + onde, faixa);
        atualizar();
        return antes;
    }
    // The headers stay, so the day still exists for Existe() and its hours can be filled again.
    if (!automatica) {
        TSqlQuery::exec(
            db, QStringLiteral("DELETE FROM PROGRAMACAO_MUSICAL") + onde + QStringLiteral(" AND CODIGO <> 'H'"), faixa);
    } else {
        // A generated song goes back to the empty slot of its profile; one without a profile goes.
        const QString gerada = QStringLiteral(" AND CODIGO = 'M' AND AUTOMATICO = '1'");
        antes = TSqlQuery::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL") + onde + gerada, faixa)
                    .toInt();
        // The order of the two statements matters. Songs with a profile turn into 'U' first and no
        // longer match the filter, so the DELETE finds only those without one. The other way
        // round, every generated song would be deleted and no slot kept.
        TSqlQuery::exec(db,
                        QStringLiteral("UPDATE PROGRAMACAO_MUSICAL SET CODIGO = 'U', MUSICA_ID = NULL") + onde + gerada
                            + QStringLiteral(" AND PERFIL IS NOT NULL"),
                        faixa);
        TSqlQuery::exec(db, QStringLiteral("DELETE FROM PROGRAMACAO_MUSICAL") + onde + gerada, faixa);
    }
    // Closes the gaps left by the deleted rows. It goes over the whole day, but hours without gaps
    // are not written.
    progMusOpRenumerar(db, empresaId, dia);
    atualizar();
    return antes;
}

// Copies a model and its items within one company and returns the new model's id. The items get
// ids of their own but point at the same songs, program items and profiles. The caller supplies
// the transaction.
QString CopiarModelo(TDatabase &db, const QString &empresaId, const QString &origemId, const QString &nome)
{
    const QString descricao = nome.trimmed();
    if (descricao.isEmpty())
        ServerFaults::refuse(QStringLiteral("Informe o nome do novo modelo."));
    if (descricao.size() > 50)
        ServerFaults::refuse(QStringLiteral("O nome do modelo pode ter no máximo 50 caracteres."));
    ExigirModeloDaEmpresa(db, empresaId, origemId);
    const QString novo = Guid::create();
    // The model's row goes in before its items, which refer to it by this id.
    TSqlQuery::exec(db, QStringLiteral("INSERT INTO MODELOS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, ?)"),
                    {novo, empresaId, descricao});
    struct TItem
    {
        QVariantList valores;
    };
    std::vector<TItem> itens;
    {
        TSqlQuery q(
            db,
            QStringLiteral("SELECT HORA, POSICAO, CODIGO, DESCRICAO, MUSICA_ID, ITEM_ID, PERFIL_ID, HORARIO, TEMPO"
                           " FROM ITENS_MODELO WHERE CODIGOMODELO = ? ORDER BY HORA, POSICAO"),
            {origemId});
        while (q.next()) {
            QVariantList v{Guid::create(), novo};
            // The nine columns read follow the new ID and the new model's id, which makes the
            // eleven values of the INSERT below in its column order. The SELECT list and that
            // column list must stay in step.
            for (int i = 0; i < 9; ++i)
                v << progMusOpLido(q.value(i));
            itens.push_back({v});
        }
    }
    for (const TItem &i : itens)
        TSqlQuery::exec(
            db,
            QStringLiteral(
                "INSERT INTO ITENS_MODELO (ID, CODIGOMODELO, HORA, POSICAO, CODIGO, DESCRICAO, MUSICA_ID, ITEM_ID,"
                " PERFIL_ID, HORARIO, TEMPO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            i.valores);
    return novo;
}

} // namespace ProgMusicalServidor

// Ties the names that clients call to the handlers above. Renaming a string here breaks the
// callers even though everything still compiles.
std::vector<TAreaOperation> progMusicalOperations()
{
    const QString servico = QStringLiteral("MusicalService");
    return {{servico, QStringLiteral("ExisteProgMusical"), progMusOpExiste},
            {servico, QStringLiteral("CopiarModelo"), progMusOpCopiarModelo},
            {servico, QStringLiteral("CopiarProgramacao"), progMusOpCopiarProgramacao}};
}
