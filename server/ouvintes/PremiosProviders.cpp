// The listener desk's prizes with their stock movements and the winners with their delivery
// state; OuvintesService.AtualizarEstoque lets the prizes not collected in time lapse.

#include "PremiosArea.h"
#include "PremiosServidor.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "rpc/RpcServer.h"

#include "base/Guid.h"

#include <QDateTime>

namespace PremiosServidor {

// Reads a parameter of one company as trimmed text and leaves its meaning to the caller:
// ParametroLigado takes it as a switch, atualizarEstoque as a number of days.
QString Parametro(TDatabase &db, const QString &nome, const QString &empresa)
{
    return TSqlQuery::scalar(
               db, QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
               {nome, empresa})
        .toString()
        .trimmed();
}

// Only "true", in any letter case, and "1" count as on. Anything else, an empty text included, is
// off.
bool ParametroLigado(TDatabase &db, const QString &nome, const QString &empresa)
{
    const QString t = Parametro(db, nome, empresa);
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1";
}

// Brings the stock movement of one winner into line with his delivery state. An award out of stock
// has one movement of -1; any other state has none. With 5 units received, an award leaves a sum
// of 4, and its lapse brings it back to 5. It opens no transaction, so the caller's must cover
// both the state and the movement.
void AcertarMovimento(TDatabase &db, const QString &sorteado, const QString &entregue)
{
    // "0" is a prize still waiting to be collected and "1" one delivered. In both cases the unit
    // is no longer available.
    const bool foraDoEstoque = entregue == u"0" || entregue == u"1";
    if (!foraDoEstoque) {
        // An award that has no movement passes through here without effect, so going from one
        // returned state to another does not add stock twice.
        TSqlQuery::exec(db, QStringLiteral("DELETE FROM PREMIOS_MOVIMENTOS WHERE SORTEADO_ID = ?"), {sorteado});
        return;
    }
    // An existing movement is reused, so that going from "0" to "1" does not take a second unit
    // out of stock.
    if (TSqlQuery::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PREMIOS_MOVIMENTOS WHERE SORTEADO_ID = ?"),
                          {sorteado})
            .toInt()
        > 0) {
        // Only the state changes; the quantity and the date stay those of the moment the prize
        // left the stock.
        TSqlQuery::exec(db, QStringLiteral("UPDATE PREMIOS_MOVIMENTOS SET ENTREGUE = ? WHERE SORTEADO_ID = ?"),
                        {entregue, sorteado});
        return;
    }
    // Reached for a new award and for one that had gone back to stock and is taken out again,
    // whose old movement was deleted. The prize is found through the winner's raffle.
    TSqlQuery q(db,
                QStringLiteral("SELECT S.PREMIO_ID, S.AUTOMATICO FROM SORTEADOS SD"
                               " JOIN SORTEIOS S ON S.SORTEIO_ID = SD.SORTEIO_ID WHERE SD.CODIGO = ?"),
                {sorteado});
    // Without a stored winner nothing is written and no error is raised, so the winner's row must
    // be inserted before this is called.
    if (!q.next())
        return;
    // AUTOMATICO "0" marks an award made by hand; any other value is described as a raffle.
    const QString descricao =
        q.value(1).toString() == u"0" ? QStringLiteral("Premiação Manual") : QStringLiteral("Sorteio");
    // The -1 is the single unit awarded. SORTEADO_ID ties the movement to the winner and is also
    // what later bars it from being edited by hand.
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO PREMIOS_MOVIMENTOS (CODIGO, IDPREMIO, DESCRICAO, DATA, QUANTIDADE,"
                                   " SORTEADO_ID, ENTREGUE) VALUES (?, ?, ?, ?, -1, ?, ?)"),
                    {Guid::create(), q.value(0), descricao, QDateTime::currentDateTime(), sorteado, entregue});
}

namespace {

using namespace ProviderDecl;
namespace D = PremiosDireitosServidor;

// This constant and the helpers below share names with those of OuvintesProviders.cpp; the
// anonymous namespace keeps the two sets apart.
const TProviderParam sessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

TAccess right(int code)
{
    return TAccess{TAccess::akRight, code};
}

TProviderColumn dateCol(const char *field, const char *sql, const char *label)
{
    return labelled(col(field, sql, T::ftTimeStamp, 0), QString::fromUtf8(label));
}

// For small whole numbers, at most 32767. The stock total is a sum of many movements and is
// declared as ftInteger instead.
TProviderColumn numCol(const char *field, const char *sql, const char *label)
{
    return labelled(col(field, sql, T::ftSmallint, 0), QString::fromUtf8(label));
}

TProviderDef premioProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPremio");
    p.from = QStringLiteral("FROM PREMIOS P");
    // A prize without a company belongs to all of them. It needs its own test, because NULL is not
    // equal to any company.
    p.fixedWhere = QStringLiteral("(P.EMPRESA = :PEMPRESA OR P.EMPRESA IS NULL)");
    p.orderBy = QStringLiteral("P.DESCRICAO");
    p.params = {sessionCompany};
    // IDPREMIO must stay the first column, since beforeDelete reads it as old[0]. COALESCE makes a
    // prize that has no movements show 0 rather than an empty quantity.
    p.columns = {
        hidden(keyCol("IDPREMIO", "P.IDPREMIO", T::ftString, 38)),
        requiredCol(textCol("DESCRICAO", "P.DESCRICAO", 50, "Descrição")),
        // The stock is the sum of the movements, never written.
        readCol("QUANTIDADE",
                "(SELECT COALESCE(SUM(M.QUANTIDADE), 0) FROM PREMIOS_MOVIMENTOS M WHERE M.IDPREMIO = P.IDPREMIO)",
                T::ftInteger, 0, "Quantidade"),
        numCol("ESTOQUEMINIMO", "P.ESTOQUEMINIMO", "Estoque Mínimo"),
        requiredCol(numCol("DIASSEMGANHAR", "P.DIASSEMGANHAR", "Dias Sem Ganhar")),
        hidden(col("EMPRESA", "P.EMPRESA", T::ftString, 38)), flagCol("LIBERADO", "P.LIBERADO", "Disponível")};
    p.table = QStringLiteral("PREMIOS");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scAccessibleOrEmpty;
    p.read = anySession;
    p.insert = p.modify = p.remove = right(D::CadastroEstoquePremios);
    const int minimo = p.columnIndex(QStringLiteral("ESTOQUEMINIMO"));
    const int dias = p.columnIndex(QStringLiteral("DIASSEMGANHAR"));
    const int liberado = p.columnIndex(QStringLiteral("LIBERADO"));
    p.beforeWrite = [=](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // Zero is accepted here and for the days below; only negative numbers are refused.
        if (finalValue(row, old, minimo).toInt() < 0)
            ServerFaults::refuse(QStringLiteral("Não é permitido estoque mínimo menor que zero."));
        if (finalValue(row, old, dias).toInt() < 0)
            ServerFaults::refuse(QStringLiteral("Não é permitido dias sem ganhar menor que zero."));
        // Exactly "0" or "1" passes, so an empty flag is refused too, on an insert as on an
        // update.
        const QString l = finalText(row, old, liberado);
        if (l != u"0" && l != u"1")
            ServerFaults::refuse(QStringLiteral("Disponível inválido."));
    };
    p.beforeDelete = [](const TRowContext &ctx, const std::vector<TVariant> &old) {
        const QString id = old[0].toString();
        // Must come before the deletion below, so that a prize already raffled keeps its
        // movements. Cancelled raffles count as well, since the query does not leave them out.
        refuseWhileReferenced(ctx.db, QStringLiteral("SELECT COUNT(*) FROM SORTEIOS WHERE PREMIO_ID = ?"), id,
                              QStringLiteral("Este prêmio já foi sorteado e não pode ser excluído."));
        // The prize's own stock records go with it.
        TSqlQuery::exec(ctx.db, QStringLiteral("DELETE FROM PREMIOS_MOVIMENTOS WHERE IDPREMIO = ?"), {id});
    };
    return p;
}

// The prize of a stored movement; empty when there is none.
QString premioDoMovimento(TDatabase &db, const QString &codigo)
{
    return TSqlQuery::scalar(db, QStringLiteral("SELECT IDPREMIO FROM PREMIOS_MOVIMENTOS WHERE CODIGO = ?"), {codigo})
        .toString()
        .trimmed();
}

// The prize is one the session may keep: the company's or every company's.
void exigirPremioDaSessao(const TRowContext &ctx, const QString &premio)
{
    TSqlQuery q(ctx.db, QStringLiteral("SELECT EMPRESA FROM PREMIOS WHERE IDPREMIO = ?"), {premio});
    // A movement that is not stored ends here too, because it gives no prize code to find.
    if (!q.next())
        ServerFaults::refuse(QStringLiteral("Prêmio não encontrado."));
    const QString empresa = q.value(0).toString().trimmed();
    // Three cases pass: a prize of no company, one of the session's company, and a user with full
    // access.
    if (!empresa.isEmpty() && empresa != ctx.session.companyId && !ctx.fullAccess)
        ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
}

// The stock movements of the prizes the session may see; those of a prize given away are the
// server's.
TProviderDef movPremioProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMovPremio");
    // A movement carries no company of its own here, so the join to the prize is what limits the
    // list. For the same reason the writes are checked by hand below and not through a company
    // column.
    p.from = QStringLiteral("FROM PREMIOS_MOVIMENTOS M JOIN PREMIOS P ON P.IDPREMIO = M.IDPREMIO");
    p.fixedWhere = QStringLiteral("(P.EMPRESA = :PEMPRESA OR P.EMPRESA IS NULL)");
    p.orderBy = QStringLiteral("M.DATA");
    p.params = {sessionCompany};
    // CODIGO must stay first, because both hooks read it as old[0]. QUANTIDADE is signed: stock
    // coming in is positive, and an award counts as -1. SORTEADO_ID and ENTREGUE are read only, as
    // AcertarMovimento fills them.
    p.columns = {hidden(keyCol("CODIGO", "M.CODIGO", T::ftString, 38)),
                 hidden(requiredCol(col("IDPREMIO", "M.IDPREMIO", T::ftString, 38))),
                 requiredCol(textCol("DESCRICAO", "M.DESCRICAO", 50, "Descrição")),
                 requiredCol(dateCol("DATA", "M.DATA", "Data")),
                 requiredCol(numCol("QUANTIDADE", "M.QUANTIDADE", "Quantidade")),
                 labelled(col("CUSTOUNITARIO", "M.CUSTOUNITARIO", T::ftCurrency, 0), QStringLiteral("Custo Unitario")),
                 hidden(readCol("SORTEADO_ID", "M.SORTEADO_ID", T::ftString, 38)),
                 hidden(readCol("ENTREGUE", "M.ENTREGUE", T::ftFixedChar, 1))};
    p.table = QStringLiteral("PREMIOS_MOVIMENTOS");
    p.read = anySession;
    p.insert = p.modify = p.remove = right(D::CadastroEstoquePremios);
    const int premio = p.columnIndex(QStringLiteral("IDPREMIO"));
    const int sorteado = p.columnIndex(QStringLiteral("SORTEADO_ID"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // An update can involve two prizes, the stored one and the one sent. Both are checked, so
        // a movement can be neither taken from another company's prize nor moved to one.
        if (!old.empty()) {
            // The stored movement, whatever the delta says of it.
            exigirPremioDaSessao(ctx, premioDoMovimento(ctx.db, old[0].toString()));
            // A filled SORTEADO_ID means the movement belongs to an award; it changes through the
            // delivery state in dspPremiados.
            if (!old[sorteado].isNullOrUnassigned())
                ServerFaults::refuse(QStringLiteral("O movimento de uma premiação não pode ser alterado."));
        }
        // Runs for inserts too, where it is the only check on the prize.
        exigirPremioDaSessao(ctx, finalText(row, old, premio));
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        // The same two checks as for an update, in the same order; a deletion has no new prize to
        // look at.
        exigirPremioDaSessao(ctx, premioDoMovimento(ctx.db, old[0].toString()));
        if (!old[sorteado].isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("O movimento de uma premiação não pode ser excluído."));
    };
    return p;
}

// The winners of the session's company's raffles and manual awards that stand; only the
// delivery state is written.
TProviderDef premiadosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPremiados");
    // A winner is listed only with his raffle, listener and prize, hence the inner joins. The
    // promotion, the users and the chain from neighbourhood to praça may be missing, and a LEFT
    // JOIN keeps the winner in the list. USUARIOS appears twice, for who made the award and who
    // delivered it.
    p.from = QStringLiteral("FROM SORTEADOS SD JOIN SORTEIOS S ON S.SORTEIO_ID = SD.SORTEIO_ID"
                            " JOIN OUVINTES O ON O.CODIGO = SD.OUVINTE"
                            " JOIN PREMIOS P ON P.IDPREMIO = S.PREMIO_ID"
                            " LEFT JOIN PROMOCOES PR ON PR.PROMOCAO_ID = S.PROMOCAO_ID"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = S.REALIZADO_POR"
                            " LEFT JOIN USUARIOS UE ON UE.CODIGO = SD.ENTREGADOR"
                            " LEFT JOIN BAIRROS B ON B.CODIGO = O.BAIRRO"
                            " LEFT JOIN TBL_CIDADE C ON C.CODIGO = B.CIDADE"
                            " LEFT JOIN PRACAS PC ON PC.PRACA_ID = C.PRACA_ID");
    // Cancelling a raffle fills CANCELADO_EM, which takes its winners out of this list without
    // deleting them.
    p.fixedWhere = QStringLiteral("S.EMPRESA_ID = :PEMPRESA AND S.CANCELADO_EM IS NULL");
    p.orderBy = QStringLiteral("S.REALIZADO_EM DESC, O.NOME");
    p.params = {sessionCompany};
    // Besides the key, only ENTREGUE, DT_ENTREGA and ENTREGADOR are not read columns, and
    // beforeWrite sets the last two itself. The client therefore decides nothing but the state.
    p.columns = {hidden(keyCol("CODIGO", "SD.CODIGO", T::ftString, 38)),
                 hidden(readCol("OUVINTE", "SD.OUVINTE", T::ftString, 38)),
                 readCol("OUVINTE_NOME", "O.NOME", T::ftString, 50, "Ouvinte"),
                 readCol("OUVINTE_TELEFONE", "O.TELEFONE", T::ftString, 20, "Telefone"),
                 readCol("RG", "O.RG", T::ftString, 20, "RG"),
                 readCol("PREMIO_DESCRICAO", "P.DESCRICAO", T::ftString, 50, "Prêmio"),
                 readCol("PROMOCAO_NOME", "PR.NOME", T::ftString, 30, "Promoção"),
                 readCol("REALIZADO_EM", "S.REALIZADO_EM", T::ftTimeStamp, 0, "Premiado em"),
                 readCol("REALIZADO_POR_NOME", "U.NOME", T::ftString, 50, "Premiado por"),
                 readCol("PRACA_NOME", "PC.PRACA_NOME", T::ftString, 30, "Praça"),
                 readCol("CIDADE_NOME", "C.CIDADE", T::ftString, 50, "Cidade"),
                 readCol("BAIRRO_NOME", "B.NOME", T::ftString, 20, "Bairro"),
                 requiredCol(labelled(col("ENTREGUE", "SD.ENTREGUE", T::ftFixedChar, 1), QStringLiteral("Situação"))),
                 dateCol("DT_ENTREGA", "SD.DT_ENTREGA", "Entregue em"),
                 hidden(col("ENTREGADOR", "SD.ENTREGADOR", T::ftString, 38)),
                 readCol("ENTREGADOR_NOME", "UE.NOME", T::ftString, 50, "Entregue por"),
                 hidden(readCol("EMPRESA_ID", "S.EMPRESA_ID", T::ftString, 38)),
                 hidden(readCol("SORTEIO_ID", "S.SORTEIO_ID", T::ftString, 38)),
                 readCol("INFO_ADICIONAL", "S.INFO_ADICIONAL", T::ftString, 30, "Informação Adicional")};
    p.table = QStringLiteral("SORTEADOS");
    p.read = anySession;
    // Only changes are granted; neither insert nor remove is given an access rule here.
    p.modify = right(D::Premiados);
    const int codigo = p.columnIndex(QStringLiteral("CODIGO"));
    const int entregue = p.columnIndex(QStringLiteral("ENTREGUE"));
    const int dtEntrega = p.columnIndex(QStringLiteral("DT_ENTREGA"));
    const int entregador = p.columnIndex(QStringLiteral("ENTREGADOR"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        const QString id = finalText(row, old, codigo);
        // The row is of a standing raffle of the session's company.
        if (TSqlQuery::scalar(ctx.db,
                              QStringLiteral("SELECT COUNT(*) FROM SORTEADOS SD JOIN SORTEIOS S"
                                             " ON S.SORTEIO_ID = SD.SORTEIO_ID WHERE SD.CODIGO = ?"
                                             " AND S.EMPRESA_ID = ? AND S.CANCELADO_EM IS NULL"),
                              {id, ctx.session.companyId})
                .toInt()
            == 0)
            ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
        const QString e = finalText(row, old, entregue);
        // "2" is a lapsed award. "3" is accepted as well and, like "2", returns the unit to stock
        // in AcertarMovimento.
        if (e != u"0" && e != u"1" && e != u"2" && e != u"3")
            ServerFaults::refuse(QStringLiteral("Situação inválida."));
        // Who delivered and when are the server's.
        if (e == u"1") {
            // Each write with "1" stamps the present time and user again, replacing any date the
            // client sent.
            row[dtEntrega] = TVariant(TDateTime::fromDateTime(QDateTime::currentDateTime()));
            row[entregador] = TVariant(ctx.session.userId);
        } else {
            // Leaving the delivered state clears both fields, so a date and a deliverer are stored
            // only beside "1".
            row[dtEntrega] = TVariant::null();
            row[entregador] = TVariant::null();
        }
        // Comes after the checks, so a refused change leaves the stock as it was.
        AcertarMovimento(ctx.db, id, e);
        // The quantity in dspPremio depends on the movement just adjusted, so that data set is
        // announced as changed too. The list can be null, and then nothing is announced.
        if (ctx.announcements)
            ctx.announcements->append(QStringLiteral("dspPremio"));
    };
    return p;
}

// Answers without raising a refusal. No company selected means no, even for a user with full
// access; otherwise full access is enough, and the single right is looked up only when it is
// missing.
bool temDireito(TDatabase &db, const TSession &session, int direito)
{
    TUserStore users(db);
    return !session.companyId.isEmpty()
           && (users.hasFullAccess(session.userId) || users.hasRight(session.userId, session.companyId, direito));
}

// The refusing form of temDireito. The company is tested first so that a user who has selected
// none gets that message and not one about permissions.
void exigirDireito(TDatabase &db, const TSession &session, int direito)
{
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    if (!temDireito(db, session, direito))
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
}

// AtualizarEstoque: the company's prizes waiting longer than "RetiradaPremios" days (7 when not
// set) lapse ("2") and go back to stock.
void atualizarEstoque(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    TDatabase &db = context.db();
    exigirDireito(db, session, D::Premiados);
    bool ok = false;
    // "10" gives 10 days, while "abc" and "-3" fall back to 7. "0" is kept and makes every waiting
    // prize awarded before this moment lapse.
    int dias = Parametro(db, QStringLiteral("RetiradaPremios"), session.companyId).toInt(&ok);
    if (!ok || dias < 0)
        dias = 7;
    {
        // One transaction covers all the awards, so the state and the stock change together. The
        // inner block ends it before the notices go out, and a client that reads again then finds
        // the committed data.
        TScopedTransaction tx(db);
        QStringList vencidos;
        // Only waiting awards qualify; delivered ones do not lapse. With 7 days, a run on 15 March
        // at 10:00 takes those made before 8 March at 10:00, and one made exactly then stays.
        TSqlQuery q(db,
                    QStringLiteral("SELECT SD.CODIGO FROM SORTEADOS SD JOIN SORTEIOS S ON S.SORTEIO_ID = SD.SORTEIO_ID"
                                   " WHERE S.EMPRESA_ID = ? AND S.CANCELADO_EM IS NULL AND SD.ENTREGUE = '0'"
                                   " AND S.REALIZADO_EM < ?"),
                    {session.companyId, QDateTime::currentDateTime().addDays(-dias)});
        // The codes are collected first, so the updates do not touch rows the query is still
        // reading.
        while (q.next())
            vencidos << q.value(0).toString();
        for (const QString &id : vencidos) {
            TSqlQuery::exec(db, QStringLiteral("UPDATE SORTEADOS SET ENTREGUE = '2' WHERE CODIGO = ?"), {id});
            // "2" is not an out-of-stock state, so this deletes the award's -1 movement and the
            // unit is available again.
            AcertarMovimento(db, id, QStringLiteral("2"));
        }
        tx.commit();
    }
    // Both lists are announced because the state of the winners and the stock of the prizes may
    // have changed. This happens even when no award lapsed.
    context.publishChange(QStringLiteral("dspPremiados"), call.clientId());
    context.publishChange(QStringLiteral("dspPremio"), call.clientId());
}

} // namespace

// Makes the three providers available to other files, as the functions that build them are private
// to this one.
void RegistrarProvidersPremios(TProviderRegistry &registry)
{
    registry.add(premioProvider());
    registry.add(movPremioProvider());
    registry.add(premiadosProvider());
}

// Ties the service and method names a client calls to the handler, which checks the session and
// the right itself.
TAreaOperation OperacaoAtualizarEstoque()
{
    return {QStringLiteral("OuvintesService"), QStringLiteral("AtualizarEstoque"), atualizarEstoque};
}

// Opens the internal check to the area's other operations, so they apply the same rule and give
// the same messages.
void ExigirDireito(TDatabase &db, const TSession &session, int direito)
{
    exigirDireito(db, session, direito);
}

// For callers that need to choose what to do by the right rather than stop; it is false as well
// when no company is selected.
bool TemDireito(TDatabase &db, const TSession &session, int direito)
{
    return temDireito(db, session, direito);
}

} // namespace PremiosServidor
