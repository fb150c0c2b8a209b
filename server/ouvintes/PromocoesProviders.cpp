// The listener desk's promotions with their entries, the participations, the polls with their
// answers and results, the messages to the announcer, the birthdays of a day and the
// listeners who take mail; OuvintesService.IncluirOuvinteEmPromocao enrols a listener.

#include "PromocoesArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "data/Params.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include "base/Guid.h"

#include <QDateTime>

// Named, beside the registers' file built in the same unit.
namespace PromocoesServidor {
namespace {

using namespace ProviderDecl;
namespace D = PromocoesDireitosServidor;

// Fills :PEMPRESA in the fixed conditions below. Its source is the session's company, not the
// client as in clientParam, so the company a read is limited to does not come from the request.
const TProviderParam sessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Turns a code of the rights catalogue into the access a provider demands for an operation.
// Operations open to whoever has a session use anySession instead.
TAccess right(int code)
{
    return TAccess{TAccess::akRight, code};
}

// A timestamp column with its caption. The label goes through fromUtf8 because captions such as
// "Início" carry accents, which fromLatin1, used below for plain ASCII parameter names, would turn
// into wrong characters.
TProviderColumn dateCol(const char *field, const char *sql, const char *label)
{
    return labelled(col(field, sql, T::ftTimeStamp, 0), QString::fromUtf8(label));
}

// Declares a parameter whose source is the client. Some of the parameters declared this way are
// overwritten in beforeRead, where the server's value has to win over the one received.
TProviderParam clientParam(const char *name, T type)
{
    return {QString::fromLatin1(name), type, TParamSource::psClient};
}

// A parameter of the read, made when the client did not send it (the server's own ones).
TParam &parametro(TParams &params, const char *name, T type)
{
    const QString nome = QString::fromLatin1(name);
    // Looking before creating keeps a value the client sent, and makes a second call with the same
    // name reach the same parameter. The poll results rely on that when they set P_COM_IDADE to
    // null and then to "1".
    if (TParam *p = params.FindParam(nome))
        return *p;
    return params.CreateParam(type, nome);
}

// The listener belongs to the session's company, or the write is refused.
void exigirOuvinteDaEmpresa(TDatabase &db, const QString &ouvinte, const QString &empresa)
{
    // Code and company are tested in one query, so an unknown code and a listener of another
    // company both count 0 and get the same message.
    const QVariant n = TSqlQuery::scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM OUVINTES WHERE CODIGO = ? AND EMPRESA_ID = ?"), {ouvinte, empresa});
    if (n.toInt() == 0)
        ServerFaults::refuse(QStringLiteral("Ouvinte não encontrado."));
}

// The text a column will hold after the write, taken from the new row and the stored one. Callers
// that handle inserts alone pass {} as the stored row.
QString textoDe(const std::vector<TVariant> &row, const std::vector<TVariant> &old, int index)
{
    // Trimming removes the blanks that pad fixed CHAR values, so comparisons with "1" or "T" hold,
    // and a text made of blanks counts as empty.
    return finalText(row, old, index).trimmed();
}

// The editable register of promotions. Reading is open to a session, while the three kinds of
// write need the same right. The hooks are kept in the returned definition and run after this
// function has ended, which is why they capture the column positions by value.
TProviderDef promocoesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPromocoes");
    p.from = QStringLiteral("FROM PROMOCOES P");
    // A promotion without a company is shared: it shows up in the list of whichever company the
    // session has chosen.
    p.fixedWhere = QStringLiteral("(P.EMPRESA = :PEMPRESA OR P.EMPRESA IS NULL)");
    p.orderBy = QStringLiteral("P.NOME");
    p.params = {sessionCompany};
    // The key has to stay the first column, because beforeDelete reads it as old[0]. The other
    // positions are looked up by name and survive a reordering.
    p.columns = {hidden(keyCol("PROMOCAO_ID", "P.PROMOCAO_ID", T::ftString, 38)),
                 requiredCol(textCol("NOME", "P.NOME", 30, "Nome")),
                 requiredCol(dateCol("INICIO", "P.INICIO", "Início")), requiredCol(dateCol("FIM", "P.FIM", "Fim")),
                 flagCol("ATIVA", "P.ATIVA", "Ativa"),
                 labelled(col("DESCRICAO", "P.DESCRICAO", T::ftMemo, 0), QStringLiteral("Descrição")),
                 labelled(col("DIASSEMGANHAR", "P.DIASSEMGANHAR", T::ftSmallint, 0), QStringLiteral("Dias sem ganhar")),
                 flagCol("ACUMULARINSCRICOES", "P.ACUMULARINSCRICOES", "Acumular Inscrições"),
                 flagCol("SOLICITARINFORMACOES", "P.SOLICITARINFORMACOES", "Solicitar Informações"),
                 textCol("INFORMACOESADICIONAIS", "P.INFORMACOESADICIONAIS", 50, "Informação Adicional"),
                 hidden(col("EMPRESA", "P.EMPRESA", T::ftString, 38)),
                 // Written by the server only (beforeWrite).
                 labelled(col("CODIGO", "P.CODIGO", T::ftInteger, 0), QStringLiteral("Código")),
                 textCol("PALISTOWEB_ID", "P.PALISTOWEB_ID", 38, "Código no Aplicativo"),
                 flagCol("APLICATIVO_DISPONIVEL", "P.APLICATIVO_DISPONIVEL", "Disponível no Aplicativo"),
                 flagCol("TELEFONE_DISPONIVEL", "P.TELEFONE_DISPONIVEL", "Disponível no Atendimento"),
                 flagCol("WEBSITE_DISPONIVEL", "P.WEBSITE_DISPONIVEL", "Disponível no Website")};
    p.table = QStringLiteral("PROMOCOES");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scAccessibleOrEmpty;
    p.read = anySession;
    p.insert = p.modify = p.remove = right(D::CadastroPromocoes);
    // The positions can be looked up only once p.columns is filled. They index the row vectors
    // handed to beforeWrite, which follow the order of the columns.
    const int codigo = p.columnIndex(QStringLiteral("CODIGO"));
    const int inicio = p.columnIndex(QStringLiteral("INICIO"));
    const int fim = p.columnIndex(QStringLiteral("FIM"));
    const int dias = p.columnIndex(QStringLiteral("DIASSEMGANHAR"));
    const int app = p.columnIndex(QStringLiteral("APLICATIVO_DISPONIVEL"));
    const int tel = p.columnIndex(QStringLiteral("TELEFONE_DISPONIVEL"));
    const int web = p.columnIndex(QStringLiteral("WEBSITE_DISPONIVEL"));
    // Runs the checks first and then settles CODIGO, overwriting what the client sent. The next
    // number is counted over the promotions of every company: with 41 as the highest stored number
    // the new row gets 42, and in an empty table COALESCE gives 0 + 1 = 1.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // The rules of the desk's form hold whatever the client checked.
        const TVariant i = finalValue(row, old, inicio);
        // finalValue merges the new row with the stored one, so an edit that changes just the end
        // date is still compared with the stored start date.
        const TVariant f = finalValue(row, old, fim);
        // Equal moments pass: a promotion from 10 March to 10 March is accepted, one ending on 9
        // March is refused. When one of the two dates is missing there is nothing to compare and
        // this test lets the row through.
        if (!i.isNullOrUnassigned() && !f.isNullOrUnassigned() && f.toDateTime() < i.toDateTime())
            ServerFaults::refuse(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
        // At least one of app, phone and website has to be "1". An empty flag counts as not
        // offered, so a row that sets none of the three is refused.
        if (textoDe(row, old, app) != u"1" && textoDe(row, old, tel) != u"1" && textoDe(row, old, web) != u"1")
            ServerFaults::refuse(QStringLiteral("Informe uma opção para disponibilizar essa promoção."));
        // Zero is allowed; the refusal begins at -1.
        if (finalValue(row, old, dias).toInt() < 0)
            ServerFaults::refuse(QStringLiteral("Não é permitido dias sem ganhar menor que zero."));
        // The number is the server's: the next one on insert, the stored one afterwards.
        if (old.empty())
            row[codigo] =
                TVariant(TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM PROMOCOES"))
                             .toInt());
        else
            row[codigo] = old[codigo];
    };
    // A promotion with entries stays, whether they still wait for a raffle or have been drawn,
    // because the count does not look at SORTEIO_ID.
    p.beforeDelete = [](const TRowContext &ctx, const std::vector<TVariant> &old) {
        refuseWhileReferenced(ctx.db, QStringLiteral("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES WHERE PROMOCAO_ID = ?"),
                              old[0].toString(),
                              QStringLiteral("Esta promoção já tem participantes e não pode ser excluída."));
    };
    return p;
}

// The promotions the call desk offers today: active, open to phone entries, of the company or
// of all, with today inside their period.
TProviderDef promocoesAtivasProvider()
{
    // A list for reading: it names no table to write to and sets no write access.
    // incluirOuvinteEmPromocao repeats its conditions when an entry is made, so a change of the
    // rule here has to be made there too.
    TProviderDef p;
    p.name = QStringLiteral("dspPromocoesAtivas");
    p.from = QStringLiteral("FROM PROMOCOES P");
    // The period is compared by whole days through two midnights. On 10 March, P_HOJE is 10 March
    // 00:00 and P_AMANHA is 11 March 00:00: a promotion starting on the 10th at 18:00 is already
    // listed, one whose end is stored as 10 March 00:00 still is, and one that ended on the 9th at
    // 23:59 is not.
    p.fixedWhere = QStringLiteral("(P.EMPRESA = :PEMPRESA OR P.EMPRESA IS NULL) AND P.ATIVA = '1'"
                                  " AND P.TELEFONE_DISPONIVEL = '1' AND P.INICIO < :P_AMANHA AND P.FIM >= :P_HOJE");
    p.orderBy = QStringLiteral("P.NOME");
    // The two day limits are declared as client parameters, but beforeRead replaces them, so
    // values sent by a client have no effect.
    p.params = {sessionCompany, clientParam("P_HOJE", T::ftTimeStamp), clientParam("P_AMANHA", T::ftTimeStamp)};
    p.beforeRead = [](const TRowContext &, TParams &params) {
        // Today is the server's.
        const QDate hoje = QDate::currentDate();
        // Both limits come from the one date read above, so they stay exactly one day apart even
        // if midnight passes between the two lines.
        parametro(params, "P_HOJE", T::ftTimeStamp).SetValue(TVariant(TDateTime::fromDate(hoje)));
        parametro(params, "P_AMANHA", T::ftTimeStamp).SetValue(TVariant(TDateTime::fromDate(hoje.addDays(1))));
    };
    // SELECT is the constant '0' and not a stored column, so each row arrives unselected.
    p.columns = {hidden(keyCol("PROMOCAO_ID", "P.PROMOCAO_ID", T::ftString, 38)),
                 readCol("NOME", "P.NOME", T::ftString, 30, "Nome"),
                 readCol("SOLICITARINFORMACOES", "P.SOLICITARINFORMACOES", T::ftFixedChar, 1),
                 readCol("INFORMACOESADICIONAIS", "P.INFORMACOESADICIONAIS", T::ftString, 50),
                 readCol("DESCRICAO", "P.DESCRICAO", T::ftMemo, 0),
                 // The desk's selection for the call, kept in memory by the client.
                 readCol("SELECT", "CAST('0' AS VARCHAR(1))", T::ftString, 1)};
    p.read = anySession;
    return p;
}

// The entries of a promotion with the listener's data: all of them ("dspParticipantes") or those
// waiting for the next raffle ("dspProximoSorteio", whose rows right 62 may delete).
TProviderDef inscricoesProvider(bool proximoSorteio)
{
    // One definition serves two providers, and the flag decides the name, the filter, two field
    // names and whether rows can be deleted. A column added to the common list appears in both.
    TProviderDef p;
    p.name = proximoSorteio ? QStringLiteral("dspProximoSorteio") : QStringLiteral("dspParticipantes");
    // The listener is joined strictly, the rest loosely. City and PRACAS are reached through the
    // neighbourhood, so a listener without one keeps his entry in the list, but with BAIRRO,
    // CIDADE, UF and PRACA_NOME empty.
    p.from = QStringLiteral("FROM PROMOCOES_INSCRICOES I JOIN OUVINTES O ON O.CODIGO = I.OUVINTE"
                            " LEFT JOIN BAIRROS B ON B.CODIGO = O.BAIRRO"
                            " LEFT JOIN TBL_CIDADE C ON C.CODIGO = B.CIDADE"
                            " LEFT JOIN PRACAS PR ON PR.PRACA_ID = C.PRACA_ID"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = I.INSCRITO_POR");
    // An entry whose SORTEIO_ID is null has not been tied to a raffle yet; that is what "waiting"
    // means here.
    p.fixedWhere = proximoSorteio ? QStringLiteral("I.EMPRESA_ID = :PEMPRESA AND I.SORTEIO_ID IS NULL")
                                  : QStringLiteral("I.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("I.DATA_HORA");
    p.params = {sessionCompany};
    // The same two database columns go out under different field names in the two providers, so a
    // client has to ask for PROMOCAO and DATA_HORA in one and PROMOCAO_ID and INSCRITO_EM in the
    // other.
    const char *promocao = proximoSorteio ? "PROMOCAO" : "PROMOCAO_ID";
    const char *inscrito = proximoSorteio ? "DATA_HORA" : "INSCRITO_EM";
    p.columns = {hidden(keyCol("ID", "I.ID", T::ftString, 38)),
                 readCol("TELEFONE", "O.TELEFONE", T::ftString, 20, "Telefone"),
                 readCol("NOME", "O.NOME", T::ftString, 50, "Nome"),
                 readCol("DATANASCIMENTO", "O.DATANASCIMENTO", T::ftTimeStamp, 0, "Data Nascimento"),
                 readCol("RG", "O.RG", T::ftString, 20, "RG"),
                 readCol("EMAIL", "O.EMAIL", T::ftString, 50, "E-mail"),
                 readCol("INFORMACOES", "I.INFORMACOES", T::ftString, 250, "Informações Adicionais"),
                 readCol("ENDERECO", "O.ENDERECO", T::ftString, 50, "Endereço"),
                 readCol("BAIRRO", "B.NOME", T::ftString, 20, "Bairro"),
                 readCol("CIDADE", "C.CIDADE", T::ftString, 50, "Cidade"),
                 readCol("UF", "C.UF", T::ftString, 2, "UF"),
                 readCol("PRACA_NOME", "PR.PRACA_NOME", T::ftString, 30, "Praça"),
                 readCol(inscrito, "I.DATA_HORA", T::ftTimeStamp, 0, "Inscrito em"),
                 readCol("INSCRITO_POR_NOME", "U.NOME", T::ftString, 50, "Inscrito por"),
                 hidden(readCol("OUVINTE", "I.OUVINTE", T::ftString, 38)),
                 hidden(readCol(promocao, "I.PROMOCAO_ID", T::ftString, 38))};
    // Just the deletable variant carries these two fields. EMPRESA_ID is the column that
    // companyColumn names further down, so it has to be part of the list.
    if (proximoSorteio) {
        p.columns.append(hidden(readCol("SORTEIO_ID", "I.SORTEIO_ID", T::ftString, 38)));
        p.columns.append(hidden(col("EMPRESA_ID", "I.EMPRESA_ID", T::ftFixedChar, 38)));
    }
    p.read = anySession;
    // Only removal is granted here, with no insert or modify access. New entries are written by
    // incluirOuvinteEmPromocao, which makes its own checks.
    if (proximoSorteio) {
        p.table = QStringLiteral("PROMOCOES_INSCRICOES");
        p.companyColumn = QStringLiteral("EMPRESA_ID");
        p.companyScope = TScope::scSession;
        p.remove = right(D::ExcluirDoProximoSorteio);
    }
    return p;
}

// The participations (calls, and entries from the app and the website) of the session's company.
TProviderDef participacaoProvider()
{
    // Takes new participations and keeps the listener's running figures in step with them. Access
    // is set for reading and inserting, not for changing or deleting, so the counter on the
    // listener has no path downwards here.
    TProviderDef p;
    p.name = QStringLiteral("dspParticipacao");
    p.from = QStringLiteral("FROM PARTICIPACOES P");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA");
    p.params = {sessionCompany};
    p.columns = {hidden(keyCol("ID", "P.ID", T::ftString, 38)),
                 requiredCol(labelled(col("EMPRESA", "P.EMPRESA", T::ftFixedChar, 38), QStringLiteral("Empresa"))),
                 requiredCol(dateCol("DATAHORA", "P.DATAHORA", "Horário")),
                 requiredCol(labelled(col("TEMPO", "P.TEMPO", T::ftInteger, 0), QStringLiteral("Tempo"))),
                 labelled(col("ATENDENTE", "P.ATENDENTE", T::ftFixedChar, 38), QStringLiteral("Atendente")),
                 requiredCol(labelled(col("OUVINTE", "P.OUVINTE", T::ftFixedChar, 38), QStringLiteral("Ouvinte"))),
                 requiredCol(labelled(col("ORIGEM", "P.ORIGEM", T::ftFixedChar, 1), QStringLiteral("Origem")))};
    p.table = QStringLiteral("PARTICIPACOES");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = right(D::RealizarAtendimento);
    p.insert = right(D::RealizarAtendimento);
    // beforeWrite reads the first, third and fourth of these columns for its checks and may
    // replace ATENDENTE and ORIGEM in the row before it is stored.
    const int ouvinte = p.columnIndex(QStringLiteral("OUVINTE"));
    const int atendente = p.columnIndex(QStringLiteral("ATENDENTE"));
    const int tempo = p.columnIndex(QStringLiteral("TEMPO"));
    const int origem = p.columnIndex(QStringLiteral("ORIGEM"));
    // The stored row is left unnamed because the provider accepts inserts alone. The refusals come
    // before the UPDATE, so a rejected participation has not touched the listener's counter.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        // The trimmed code is kept, as it serves twice: for the company check and as the key of
        // the UPDATE at the end.
        const QString codigo = textoDe(row, {}, ouvinte);
        exigirOuvinteDaEmpresa(ctx.db, codigo, ctx.session.companyId);
        // A duration of zero is accepted; only negative ones are refused.
        if (row[tempo].toInt() < 0)
            ServerFaults::refuse(QStringLiteral("Duração inválida."));
        // The origin is compared in upper case and written back that way, so "t" is stored as "T"
        // and later comparisons need to know one form. An empty origin fails the test like an
        // unknown letter.
        const QString o = textoDe(row, {}, origem).toUpper();
        if (o != u"T" && o != u"A" && o != u"W")
            ServerFaults::refuse(QStringLiteral("Origem \"%1\" desconhecida").arg(o));
        // For "T" the attendant sent by the client is replaced with the session's user; for "A"
        // and "W" the row keeps what was sent.
        row[origem] = TVariant(o);
        // A call is answered by the session's user.
        if (o == u"T")
            row[atendente] = TVariant(ctx.session.userId);
        // The addition is done inside the statement, on the value the database holds at that
        // moment, rather than on a number read earlier. The time recorded is the server's clock,
        // not the DATAHORA of the row.
        TSqlQuery::exec(ctx.db,
                        QStringLiteral("UPDATE OUVINTES SET PARTICIPACOES = PARTICIPACOES + 1, ULTIMA_PARTICIPACAO = ?"
                                       " WHERE CODIGO = ?"),
                        {QDateTime::currentDateTime(), codigo});
    };
    return p;
}

// A listener's participations, newest first, with the attendant's name.
TProviderDef ouvinteParticipacaoProvider()
{
    // The fixed condition narrows to the company, not to one listener. The listener's code goes
    // out as the hidden column OUVINTE, on which the reader has to filter to get a single person's
    // history.
    TProviderDef p;
    p.name = QStringLiteral("dspOuvinteParticipacao");
    // The loose join keeps participations without an attendant, whose name is then empty.
    // ATENDENTE is the user's name here, whereas dspParticipacao gives the code under the same
    // field name.
    p.from = QStringLiteral("FROM PARTICIPACOES P LEFT JOIN USUARIOS U ON U.CODIGO = P.ATENDENTE");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("P.DATAHORA DESC");
    p.params = {sessionCompany};
    p.columns = {hidden(keyCol("ID", "P.ID", T::ftString, 38)),
                 hidden(readCol("OUVINTE", "P.OUVINTE", T::ftString, 38)),
                 readCol("DATAHORA", "P.DATAHORA", T::ftTimeStamp, 0, "Data e Hora"),
                 readCol("ATENDENTE", "U.NOME", T::ftString, 50, "Atendente")};
    p.read = anySession;
    return p;
}

// The editable register of polls, built like that of the promotions: polls of the company plus
// shared ones, one right for the three kinds of write, and a delete refused once answers exist.
// Its RESPOSTAS counter is raised by enqueteRespostaProvider.
TProviderDef enqueteProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspEnquete");
    p.from = QStringLiteral("FROM ENQUETES E");
    p.fixedWhere = QStringLiteral("(E.EMPRESA = :PEMPRESA OR E.EMPRESA IS NULL)");
    p.orderBy = QStringLiteral("E.DESCRICAO");
    p.params = {sessionCompany};
    // PESQUISAID comes first because beforeDelete takes the key from old[0].
    p.columns = {hidden(keyCol("PESQUISAID", "E.PESQUISAID", T::ftString, 38)),
                 requiredCol(textCol("DESCRICAO", "E.DESCRICAO", 50, "Descrição")),
                 requiredCol(dateCol("DATAINICIO", "E.DATAINICIO", "Data Início")),
                 requiredCol(dateCol("DATAFIM", "E.DATAFIM", "Data Fim")),
                 flagCol("HABILITADO", "E.HABILITADO", "Ativo"),
                 readCol("RESPOSTAS", "E.RESPOSTAS", T::ftInteger, 0, "Respostas"),
                 requiredCol(labelled(col("PERGUNTA", "E.PERGUNTA", T::ftMemo, 0), QStringLiteral("Pergunta"))),
                 col("RESPOSTAPERGUNTA", "E.RESPOSTAPERGUNTA", T::ftMemo, 0),
                 hidden(col("EMPRESA", "E.EMPRESA", T::ftString, 38)),
                 flagCol("OUTRAS_RESPOSTAS", "E.OUTRAS_RESPOSTAS", "Permitir Outras Respostas")};
    p.table = QStringLiteral("ENQUETES");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scAccessibleOrEmpty;
    p.read = anySession;
    p.insert = p.modify = p.remove = right(D::CadastroEnquetes);
    const int inicio = p.columnIndex(QStringLiteral("DATAINICIO"));
    const int fim = p.columnIndex(QStringLiteral("DATAFIM"));
    const int respostas = p.columnIndex(QStringLiteral("RESPOSTAS"));
    // Overwriting RESPOSTAS on each write keeps a client from setting it: a new poll starts at 0,
    // and an edit of a poll with 12 answers writes 12 back whatever number was sent.
    p.beforeWrite = [=](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        const TVariant i = finalValue(row, old, inicio);
        const TVariant f = finalValue(row, old, fim);
        // The comparison is between the values as they will stand after the write, and the same
        // moment for start and end is accepted.
        if (!i.isNullOrUnassigned() && !f.isNullOrUnassigned() && f.toDateTime() < i.toDateTime())
            ServerFaults::refuse(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
        // The count of answers is the server's.
        row[respostas] = old.empty() ? TVariant(0) : old[respostas];
    };
    // Looks at the answer rows themselves and not at the RESPOSTAS counter, so the decision does
    // not depend on the counter being right.
    p.beforeDelete = [](const TRowContext &ctx, const std::vector<TVariant> &old) {
        refuseWhileReferenced(ctx.db, QStringLiteral("SELECT COUNT(*) FROM ENQUETES_RESPOSTAS WHERE PESQUISAID = ?"),
                              old[0].toString(),
                              QStringLiteral("Esta enquete já tem respostas e não pode ser excluída."));
    };
    return p;
}

// The one poll the question dialog asks.
TProviderDef enquetePerguntaProvider()
{
    // Has no key column and no table to write to; it serves the texts of a single poll.
    TProviderDef p;
    p.name = QStringLiteral("dspEnquetePergunta");
    p.from = QStringLiteral("FROM ENQUETES E");
    // The company is tested together with the ID, so the ID of another company's poll gives an
    // empty result. So does a null ID, since an SQL comparison with NULL is not true.
    p.fixedWhere = QStringLiteral("E.PESQUISAID = :ID AND (E.EMPRESA = :PEMPRESA OR E.EMPRESA IS NULL)");
    p.params = {sessionCompany, clientParam("ID", T::ftString)};
    p.columns = {readCol("PERGUNTA", "E.PERGUNTA", T::ftMemo, 0),
                 readCol("RESPOSTAPERGUNTA", "E.RESPOSTAPERGUNTA", T::ftMemo, 0),
                 readCol("DESCRICAO", "E.DESCRICAO", T::ftString, 50),
                 readCol("OUTRAS_RESPOSTAS", "E.OUTRAS_RESPOSTAS", T::ftFixedChar, 1, "Outras Respostas")};
    p.read = anySession;
    return p;
}

// The answers, written by the desk: one more in the poll's count.
TProviderDef enqueteRespostaProvider()
{
    // Accepts new answers and counts them. Reading and inserting need the right for attending
    // calls, and no access is set for changing or deleting an answer, in line with a counter that
    // is only raised here.
    TProviderDef p;
    p.name = QStringLiteral("dspEnqueteResposta");
    p.from = QStringLiteral("FROM ENQUETES_RESPOSTAS R");
    p.fixedWhere = QStringLiteral("R.EMPRESA_ID = :PEMPRESA");
    p.params = {sessionCompany};
    p.columns = {keyCol("ID", "R.ID", T::ftFixedChar, 38),
                 requiredCol(col("DATA", "R.DATA", T::ftTimeStamp, 0)),
                 requiredCol(col("OUVINTE", "R.OUVINTE", T::ftFixedChar, 38)),
                 requiredCol(col("PESQUISAID", "R.PESQUISAID", T::ftFixedChar, 38)),
                 hidden(col("EMPRESA_ID", "R.EMPRESA_ID", T::ftFixedChar, 38)),
                 requiredCol(col("RESPOSTA", "R.RESPOSTA", T::ftString, 100))};
    p.table = QStringLiteral("ENQUETES_RESPOSTAS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = right(D::RealizarAtendimento);
    p.insert = right(D::RealizarAtendimento);
    // The three fields the client has to get right. EMPRESA_ID is not read in the hook; the
    // company used in the checks is that of the session.
    const int ouvinte = p.columnIndex(QStringLiteral("OUVINTE"));
    const int pesquisa = p.columnIndex(QStringLiteral("PESQUISAID"));
    const int resposta = p.columnIndex(QStringLiteral("RESPOSTA"));
    // The order is: listener, poll, text, duplicate, and the counter last. Raising the counter any
    // earlier would let a refused answer reach that UPDATE.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        exigirOuvinteDaEmpresa(ctx.db, textoDe(row, {}, ouvinte), ctx.session.companyId);
        const QString enquete = textoDe(row, {}, pesquisa);
        // The poll has to be the company's own or a shared one, the same reach that dspEnquete and
        // dspEnquetePergunta give when reading.
        if (TSqlQuery::scalar(ctx.db,
                              QStringLiteral("SELECT COUNT(*) FROM ENQUETES WHERE PESQUISAID = ?"
                                             " AND (EMPRESA = ? OR EMPRESA IS NULL)"),
                              {enquete, ctx.session.companyId})
                .toInt()
            == 0)
            ServerFaults::refuse(QStringLiteral("Enquete não encontrada."));
        // The text is trimmed for this test, so an answer made of blanks is refused as well.
        if (textoDe(row, {}, resposta).isEmpty())
            ServerFaults::refuse(QStringLiteral("Informe a resposta."));
        // A listener answers a poll once.
        if (TSqlQuery::scalar(
                ctx.db, QStringLiteral("SELECT COUNT(*) FROM ENQUETES_RESPOSTAS WHERE PESQUISAID = ? AND OUVINTE = ?"),
                {enquete, textoDe(row, {}, ouvinte)})
                .toInt()
            > 0)
            ServerFaults::refuse(QStringLiteral("Este ouvinte já respondeu esta enquete."));
        // Raises the number that enqueteProvider starts at 0 and shields from client writes.
        // Adding inside the statement works on the value the database holds, not on one read
        // before.
        TSqlQuery::exec(ctx.db, QStringLiteral("UPDATE ENQUETES SET RESPOSTAS = RESPOSTAS + 1 WHERE PESQUISAID = ?"),
                        {enquete});
    };
    return p;
}

// The answers of a poll counted by answer, for the listeners of the session's company, by the
// listener's sex, zone, city and birth dates and the time of the answer.
TProviderDef enqueteResultadoProvider()
{
    // Turns a set of optional filters into a grouped count. beforeRead does the preparation,
    // replacing open limits with very wide ones, so a single fixed condition covers the
    // combinations of filters.
    TProviderDef p;
    p.name = QStringLiteral("dspEnqueteResultado");
    p.from = QStringLiteral("FROM ENQUETES_RESPOSTAS R JOIN OUVINTES O ON O.CODIGO = R.OUVINTE"
                            " LEFT JOIN BAIRROS B ON B.CODIGO = O.BAIRRO");
    // A filter on sex, zone or city falls away when its parameter is null or empty: with PSEXO
    // null, COALESCE gives '' and the first half of the OR is true. Zone and city sit on the
    // neighbourhood, so once one of them is chosen, listeners without a neighbourhood drop out of
    // the count.
    p.fixedWhere = QStringLiteral("R.EMPRESA_ID = :PEMPRESA AND R.PESQUISAID = :PPESQUISA"
                                  " AND (COALESCE(:PSEXO, '') = '' OR O.SEXO = :PSEXO)"
                                  " AND (COALESCE(:PZONA, '') = '' OR B.ZONAID = :PZONA)"
                                  " AND (COALESCE(:PCIDADE, '') = '' OR B.CIDADE = :PCIDADE)"
                                  " AND R.DATA >= :PDATAHORAINICIO AND R.DATA <= :PDATAHORAFIM"
                                  " AND ((COALESCE(:P_COM_IDADE, '') = '' AND O.DATANASCIMENTO IS NULL) OR "
                                  "(O.DATANASCIMENTO >= :PNASCIMENTOINICIO"
                                  " AND O.DATANASCIMENTO < :PNASCIMENTOFIM))");
    // P_COM_IDADE is worked out by beforeRead from the two birth limits; a value sent for it is
    // discarded.
    p.params = {sessionCompany,
                clientParam("PPESQUISA", T::ftString),
                clientParam("PSEXO", T::ftString),
                clientParam("PZONA", T::ftString),
                clientParam("PCIDADE", T::ftString),
                clientParam("PDATAHORAINICIO", T::ftTimeStamp),
                clientParam("PDATAHORAFIM", T::ftTimeStamp),
                clientParam("PNASCIMENTOINICIO", T::ftTimeStamp),
                clientParam("PNASCIMENTOFIM", T::ftTimeStamp),
                clientParam("P_COM_IDADE", T::ftString)};
    p.beforeRead = [](const TRowContext &, TParams &params) {
        // The age range as birth days, both included; an age range left open lets in the
        // listeners without a birth date too.
        TParam &nascInicio = parametro(params, "PNASCIMENTOINICIO", T::ftTimeStamp);
        TParam &nascFim = parametro(params, "PNASCIMENTOFIM", T::ftTimeStamp);
        // Has to be worked out before the defaults below are filled in. After that both limits
        // hold a date, and a range left open could no longer be told from a chosen one.
        const bool semIdade = nascInicio.Value().isNullOrUnassigned() && nascFim.Value().isNullOrUnassigned();
        if (nascInicio.Value().isNullOrUnassigned())
            nascInicio.SetValue(TVariant(TDateTime::fromDate(QDate(1800, 1, 1))));
        // The condition uses "<" for the upper limit, so the day after is stored: a last birth day
        // of 31 December 1990 becomes 1 January 1991 00:00, which takes in births recorded at any
        // hour of the 31st. The open end is used as it stands, without adding a day.
        nascFim.SetValue(TVariant(TDateTime::fromDate(nascFim.Value().isNullOrUnassigned()
                                                          ? QDate(9999, 12, 31)
                                                          : nascFim.Value().toDateTime().date().addDays(1))));
        // Cleared first so that a value from the client cannot remain. Null keeps the listeners
        // without a birth date in the count; "1" leaves them out, as soon as one of the two birth
        // limits was given.
        parametro(params, "P_COM_IDADE", T::ftString).SetValue(TVariant::null());
        if (!semIdade)
            parametro(params, "P_COM_IDADE", T::ftString).SetValue(TVariant(QStringLiteral("1")));
        // An open end of the period is the widest one.
        TParam &inicio = parametro(params, "PDATAHORAINICIO", T::ftTimeStamp);
        // The wide default is needed because a null limit would make the comparison in the fixed
        // condition unknown and empty the whole result.
        if (inicio.Value().isNullOrUnassigned())
            inicio.SetValue(TVariant(TDateTime::fromDate(QDate(1900, 1, 1))));
        // Unlike the birth limit, this one is compared with "<=" and gets no extra day. An end of
        // 10 March 00:00 stops at that midnight, so a caller who wants the whole 10th has to send
        // its last moment.
        TParam &fim = parametro(params, "PDATAHORAFIM", T::ftTimeStamp);
        if (fim.Value().isNullOrUnassigned())
            fim.SetValue(TVariant(TDateTime::fromDate(QDate(9999, 12, 31))));
        // Without a poll the condition would match no row; the refusal tells the user why instead
        // of showing an empty result.
        if (parametro(params, "PPESQUISA", T::ftString).Value().isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Selecione uma enquete!"));
    };
    // One row comes out per distinct answer text, so two spellings of the same answer are counted
    // apart if the database compares them as different.
    p.groupBy = QStringLiteral("R.RESPOSTA");
    // The most frequent answer comes first. Ties are settled by the text, which gives equal counts
    // a fixed order.
    p.orderBy = QStringLiteral("COUNT(*) DESC, R.RESPOSTA");
    TProviderColumn resposta =
        labelled(col("RESPOSTA", "R.RESPOSTA", T::ftString, 100, false), QStringLiteral("Resposta"));
    // The grouping makes the answer text unique within the result, so it can serve as the key of
    // rows that have no stored identifier.
    resposta.key = true;
    p.columns = {resposta,
                 labelled(col("QUANTIDADE", "COUNT(*)", T::ftInteger, 0, false), QStringLiteral("Quantidade"))};
    p.read = right(D::ResultadoEnquetes);
    return p;
}

// The messages of the session's company's listeners to the announcer, oldest first.
TProviderDef mensagensProvider()
{
    // Messages can be read, added and deleted with a session alone; no access is set for changing
    // them. The listener and place columns come from the joins and are there for display.
    TProviderDef p;
    p.name = QStringLiteral("dspMensagens");
    // The place is joined loosely along the neighbourhood, so a message stays visible when its
    // listener has no neighbourhood, city or zone recorded.
    p.from = QStringLiteral("FROM MENSAGENS_OUVINTES M JOIN OUVINTES O ON O.CODIGO = M.OUVINTE_ID"
                            " LEFT JOIN BAIRROS B ON B.CODIGO = O.BAIRRO"
                            " LEFT JOIN TBL_CIDADE C ON C.CODIGO = B.CIDADE"
                            " LEFT JOIN ZONAS Z ON Z.ZONAID = B.ZONAID");
    p.fixedWhere = QStringLiteral("M.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("M.CADASTRADO_EM");
    p.params = {sessionCompany};
    p.columns = {hidden(keyCol("CODIGO", "M.CODIGO", T::ftFixedChar, 38)),
                 requiredCol(labelled(col("MENSAGEM", "M.MENSAGEM", T::ftMemo, 0), QStringLiteral("Mensagem"))),
                 requiredCol(dateCol("CADASTRADO_EM", "M.CADASTRADO_EM", "Horário")),
                 hidden(col("EMPRESA", "M.EMPRESA", T::ftFixedChar, 38)),
                 hidden(requiredCol(col("OUVINTE_ID", "M.OUVINTE_ID", T::ftFixedChar, 38))),
                 readCol("NOME", "O.NOME", T::ftString, 50, "Ouvinte"),
                 readCol("TELEFONE", "O.TELEFONE", T::ftString, 20, "Telefone"),
                 readCol("CIDADE", "C.CIDADE", T::ftString, 50, "Cidade"),
                 readCol("BAIRRO", "B.NOME", T::ftString, 20, "Bairro"),
                 readCol("ZONA", "Z.NOME", T::ftString, 30, "Zona")};
    p.table = QStringLiteral("MENSAGENS_OUVINTES");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    // The assignment leaves out modify on purpose of the chain: a message is replaced by deleting
    // it and adding another.
    p.read = p.insert = p.remove = anySession;
    const int ouvinte = p.columnIndex(QStringLiteral("OUVINTE_ID"));
    // Without this check a message could be filed under the session's company but point to a
    // listener of another one, whose name and phone the join would then show.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        exigirOuvinteDaEmpresa(ctx.db, textoDe(row, old, ouvinte), ctx.session.companyId);
    };
    return p;
}

// The listeners of the session's company born on a day and month, with their place.
TProviderDef aniversariantesProvider()
{
    // Works in three steps: beforeRead turns month and day into a text key, the query matches that
    // key against the birth date, and afterRead fills in the columns meant for display.
    TProviderDef p;
    p.name = QStringLiteral("dspOuvNiver");
    p.from = QStringLiteral("FROM OUVINTES O LEFT JOIN BAIRROS B ON B.CODIGO = O.BAIRRO"
                            " LEFT JOIN TBL_CIDADE C ON C.CODIGO = B.CIDADE");
    // Both engines give a date as text beginning "yyyy-MM-dd".
    p.fixedWhere = QStringLiteral("O.EMPRESA_ID = :PEMPRESA AND O.DATANASCIMENTO IS NOT NULL"
                                  " AND SUBSTR(CAST(O.DATANASCIMENTO AS VARCHAR(30)), 6, 5) = :P_MMDD");
    p.orderBy = QStringLiteral("O.NOME");
    // PMES and PDIA are what the client gives. P_MMDD is derived from them in beforeRead and is
    // the one the condition uses.
    p.params = {sessionCompany, clientParam("PMES", T::ftInteger), clientParam("PDIA", T::ftInteger),
                clientParam("P_MMDD", T::ftString)};
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const int mes = parametro(params, "PMES", T::ftInteger).Value().toInt();
        const int dia = parametro(params, "PDIA", T::ftInteger).Value().toInt();
        // The year 2000 is a leap year, so 29 February is accepted as a birthday. A day such as 31
        // April, or a month of 0, is refused.
        if (!QDate::isValid(2000, mes, dia))
            ServerFaults::refuse(QStringLiteral("Data inválida."));
        // Both numbers are padded to two digits to match characters 6 to 10 of the date text.
        // Month 3 and day 9 give "03-09", which is what SUBSTR takes out of "1987-03-09"; without
        // the padding, "3-9" would match nobody.
        parametro(params, "P_MMDD", T::ftString)
            .SetValue(
                TVariant(QStringLiteral("%1-%2").arg(mes, 2, 10, QLatin1Char('0')).arg(dia, 2, 10, QLatin1Char('0'))));
    };
    // IDADE, DATANASCIMENTO and CIDADE_UF are null in the query and reserve a text column of 100
    // for afterRead. The hidden NASCIMENTO, CIDADE and UF bring the raw values they are made from,
    // so those cannot be dropped from the list.
    p.columns = {hidden(keyCol("CODIGO", "O.CODIGO", T::ftString, 38)),
                 readCol("NOME", "O.NOME", T::ftString, 100, "Nome"),
                 readCol("IDADE", "CAST(NULL AS VARCHAR(100))", T::ftString, 100, "Idade"),
                 readCol("DATANASCIMENTO", "CAST(NULL AS VARCHAR(100))", T::ftString, 100, "Data de Nascimento"),
                 readCol("BAIRRO", "B.NOME", T::ftString, 100, "Bairro"),
                 readCol("CIDADE_UF", "CAST(NULL AS VARCHAR(100))", T::ftString, 100, "Cidade"),
                 hidden(readCol("NASCIMENTO", "O.DATANASCIMENTO", T::ftTimeStamp, 0)),
                 hidden(readCol("CIDADE", "C.CIDADE", T::ftString, 50)),
                 hidden(readCol("UF", "C.UF", T::ftString, 2))};
    const int idade = p.columnIndex(QStringLiteral("IDADE"));
    const int data = p.columnIndex(QStringLiteral("DATANASCIMENTO"));
    const int cidadeUf = p.columnIndex(QStringLiteral("CIDADE_UF"));
    const int nascimento = p.columnIndex(QStringLiteral("NASCIMENTO"));
    const int cidade = p.columnIndex(QStringLiteral("CIDADE"));
    const int uf = p.columnIndex(QStringLiteral("UF"));
    // Rewrites a row after it is read. The birth date is present at this point because the fixed
    // condition leaves out listeners without one.
    p.afterRead = [=](const TRowContext &, std::vector<TVariant> &row) {
        const QDate n = row[nascimento].toDateTime().date();
        const QDate hoje = QDate::currentDate();
        // The difference in years is one too many until the birthday has come round. For a birth
        // on 20 August 1990 seen on 10 May 2024 it gives 34, and the test below takes it to 33; on
        // 20 August itself nothing is subtracted.
        int anos = hoje.year() - n.year();
        if (hoje.month() < n.month() || (hoje.month() == n.month() && hoje.day() < n.day()))
            --anos;
        row[idade] = TVariant(QString::number(anos));
        row[data] = TVariant(n.toString(QStringLiteral("dd/MM/yyyy")));
        const QString c = row[cidade].toString();
        // A listener without a city gets an empty text instead of a lone " - ". With both parts
        // present the result looks like "Santos - SP".
        row[cidadeUf] = TVariant(c.isEmpty() ? QString() : QStringLiteral("%1 - %2").arg(c, row[uf].toString()));
    };
    p.read = right(D::Aniversariantes);
    return p;
}

// Who the general mail goes to: the company's listeners with an e-mail who take mail.
TProviderDef emailProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspOuvintesEmail");
    p.from = QStringLiteral("FROM OUVINTES O");
    // Null and empty addresses are tested separately because both can stand for a missing one. In
    // SQL a null NAOENVIAREMAIL compared with '1' is not true, so such a listener is left out as
    // well.
    p.fixedWhere = QStringLiteral("O.EMPRESA_ID = :PEMPRESA AND O.EMAIL IS NOT NULL AND O.EMAIL <> ''"
                                  " AND O.NAOENVIAREMAIL <> '1'");
    p.orderBy = QStringLiteral("O.NOME");
    p.params = {sessionCompany};
    p.columns = {hidden(keyCol("CODIGO", "O.CODIGO", T::ftString, 38)),
                 readCol("NOME", "O.NOME", T::ftString, 50, "Nome"),
                 readCol("EMAIL", "O.EMAIL", T::ftString, 50, "E-mail")};
    p.read = right(D::EnviarEmailGeral);
    return p;
}

// IncluirOuvinteEmPromocao(in Ouvinte, in Promocao, in InfoAdicional): one entry of a listener of
// the session's company in a promotion the desk offers today; the information is kept to 250.
void incluirOuvinteEmPromocao(TServerContext &context, TRpcCall &call)
{
    // The session supplies the user and the company for the steps that follow; neither is read
    // from the call's arguments.
    const TSession session = context.requireSession(call.clientId());
    // Comes first because the right, the listener and the promotion are all checked against this
    // company.
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    TDatabase &db = context.db();
    TUserStore users(db);
    // Full access passes without the single right. Anyone else needs the right for attending calls
    // in the session's company; holding it in another company does not help.
    if (!users.hasFullAccess(session.userId)
        && !users.hasRight(session.userId, session.companyId, D::RealizarAtendimento))
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    // The two codes are trimmed before they are compared and stored. The additional information is
    // taken as it was typed.
    const QString ouvinte = call.in().asString(QStringLiteral("Ouvinte")).trimmed();
    const QString promocao = call.in().asString(QStringLiteral("Promocao")).trimmed();
    const QString info = call.in().asString(QStringLiteral("InfoAdicional"));
    // A longer text is refused rather than cut, so the caller learns about it. 250 is also the
    // size of the INFORMACOES field in the two lists of entries.
    if (info.size() > 250)
        ServerFaults::refuse(QStringLiteral("Informação adicional grande demais, máximo 250 caracteres!"));
    {
        // The checks and the insert share one transaction. Its block closes before the change
        // notices go out, and the paths that refuse or return early leave it without reaching
        // commit.
        TScopedTransaction tx(db);
        exigirOuvinteDaEmpresa(db, ouvinte, session.companyId);
        const QDate hoje = QDate::currentDate();
        // Applies the rule of dspPromocoesAtivas again, with the same two midnights, since the
        // client's list may be out of date by now. PROMOCAO_ID identifies one promotion, so the
        // count is 0 or 1.
        const QVariant n = TSqlQuery::scalar(
            db,
            QStringLiteral("SELECT COUNT(*) FROM PROMOCOES WHERE PROMOCAO_ID = ? AND (EMPRESA = ? OR EMPRESA IS NULL)"
                           " AND ATIVA = '1' AND TELEFONE_DISPONIVEL = '1' AND INICIO < ? AND FIM >= ?"),
            {promocao, session.companyId, QDateTime(hoje.addDays(1), QTime(0, 0)), QDateTime(hoje, QTime(0, 0))});
        if (n.toInt() == 0)
            ServerFaults::refuse(QStringLiteral("Promoção não disponível para inscrição."));
        // Unless the promotion accumulates entries, a listener waits for the next raffle once:
        // another call of his adds no chance.
        const QVariant jaInscrito = TSqlQuery::scalar(
            db,
            QStringLiteral(
                "SELECT COUNT(*) FROM PROMOCOES_INSCRICOES I JOIN PROMOCOES P ON P.PROMOCAO_ID = I.PROMOCAO_ID"
                " WHERE I.PROMOCAO_ID = ? AND I.OUVINTE = ? AND I.SORTEIO_ID IS NULL"
                " AND P.ACUMULARINSCRICOES <> '1'"),
            {promocao, ouvinte});
        // Leaves the whole function, not just the block: the caller sees an ordinary success, no
        // row is added and no change is announced. Once the earlier entry is tied to a raffle, its
        // SORTEIO_ID is no longer null and the listener can be entered again.
        if (jaInscrito.toInt() > 0)
            return;
        // SORTEIO_ID is not among the columns given, as the entry belongs to no raffle yet. Empty
        // information is stored as null instead of an empty text.
        TSqlQuery::exec(
            db,
            QStringLiteral("INSERT INTO PROMOCOES_INSCRICOES (ID, PROMOCAO_ID, OUVINTE, EMPRESA_ID, DATA_HORA,"
                           " INSCRITO_POR, INFORMACOES) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {Guid::create(), promocao, ouvinte, session.companyId, QDateTime::currentDateTime(), session.userId,
             info.isEmpty() ? QVariant() : QVariant(info)});
        // Has to come before the notices below: a client that reads again on being told should
        // find the new entry.
        tx.commit();
    }
    // Both lists read PROMOCOES_INSCRICOES, and a new entry belongs to each of them, so both names
    // are announced. The caller's client id goes along with the notice.
    context.publishChange(QStringLiteral("dspParticipantes"), call.clientId());
    context.publishChange(QStringLiteral("dspProximoSorteio"), call.clientId());
}

} // namespace
} // namespace PromocoesServidor

// Hands the definitions built above to the registry, which is how their names become known to it.
// A provider written in this file has no effect until it is added here.
void registerPromocoesProviders(TProviderRegistry &registry)
{
    using namespace PromocoesServidor;
    registry.add(promocoesProvider());
    registry.add(promocoesAtivasProvider());
    // The same builder is called twice, false giving "dspParticipantes" and true giving
    // "dspProximoSorteio".
    registry.add(inscricoesProvider(false));
    registry.add(inscricoesProvider(true));
    registry.add(participacaoProvider());
    registry.add(ouvinteParticipacaoProvider());
    registry.add(enqueteProvider());
    registry.add(enquetePerguntaProvider());
    registry.add(enqueteRespostaProvider());
    registry.add(enqueteResultadoProvider());
    registry.add(mensagensProvider());
    registry.add(aniversariantesProvider());
    registry.add(emailProvider());
}

std::vector<TAreaOperation> promocoesOperacoes()
{
    using namespace PromocoesServidor;
    // Ties the service and method names to the handler. The handler has no linkage outside this
    // file, so this entry is the way other code gets hold of it.
    return {{QStringLiteral("OuvintesService"), QStringLiteral("IncluirOuvinteEmPromocao"), incluirOuvinteEmPromocao}};
}
