// The providers of the day's music schedule: the day's rows with their songs, program items,
// profiles and commercial breaks joined ("dspMusical"), the models' items ("dspItenModelo"),
// the work lists ("dspListas", "dspMusicasLista"), the requests that build a day from a model
// or delete it ("dspCriarProgramacao", "dspExcluirProgramacao") and the songs' nearest
// executions outside a day ("dspIntervaloMusica").

#include "ProgMusicalArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/UserStore.h"

#include "base/DateTime.h"
#include "base/Guid.h"

#include <algorithm>
#include "data/Params.h"

namespace {

using namespace ProviderDecl;

// The company is taken from the session and not from the request, so a query that filters on
// :PEMPRESA shows a client only the company it is working in.
const TProviderParam progMusEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// The one right asked for by every provider here that allows writing.
TAccess progMusDireito()
{
    return TAccess{TAccess::akRight, ProgMusicalServidor::DireitoMusical};
}

// The same as col() but with its last argument false. Used for values that come from joined tables
// or expressions, and for all columns of the providers that name no table to write to.
TProviderColumn progMusLido(const char *field, const char *sql, T type, int size)
{
    return col(field, sql, type, size, false);
}

// Null becomes an invalid QDate, which the checks below read as "no day given".
QDate progMusDia(const TVariant &v)
{
    return v.isNullOrUnassigned() ? QDate() : v.toDateTime().date();
}

// Creates the parameter when the request did not bring it and overwrites it when it did. The
// derived limits of a query therefore always hold the server's value, even though they are
// declared as client parameters.
void progMusSetParam(TParams &params, const char *name, T type, const TVariant &value)
{
    TParam *param = params.FindParam(QString::fromLatin1(name));
    if (!param)
        param = &params.CreateParam(type, QString::fromLatin1(name));
    param->SetValue(value);
}

// The day of "PDATA" and the start of the next one, bound as "PDATA_INICIO" and "PDATA_FIM".
void progMusDiaDoParametro(TParams &params)
{
    // Every read limited to one day comes through here, and without a date it is refused. The time
    // part is dropped: the 3rd at 15:30 gives the limits 3rd at 00:00 and 4th at 00:00, used as
    // ">=" and "<".
    const TParam *param = params.FindParam(QStringLiteral("PDATA"));
    if (!param || param->IsNull())
        ServerFaults::refuse(QStringLiteral("Data da programação não informada."));
    const QDate dia = param->Value().toDateTime().date();
    progMusSetParam(params, "PDATA_INICIO", T::ftTimeStamp, TVariant(TDateTime::fromDate(dia)));
    progMusSetParam(params, "PDATA_FIM", T::ftTimeStamp, TVariant(TDateTime::fromDate(dia.addDays(1))));
}

// Queues the notice that a day has changed. A save often touches many rows of the same day, and
// the contains() test leaves one notice for all of them. Without a list to fill or a valid day it
// does nothing.
void progMusAnunciar(const TRowContext &ctx, const QDate &dia)
{
    if (!ctx.announcements || !dia.isValid())
        return;
    const QString texto = ProgMusicalServidor::TextoEvento(ctx.session.companyId, dia, ctx.session.userId);
    if (!ctx.announcements->contains(texto))
        ctx.announcements->append(texto);
}

// Reads a company-wide switch, the row without a user. "true" in any case or "1" is on; a missing
// row or other text is off.
bool progMusParametro(TDatabase &db, const QString &empresa, const char *nome)
{
    const QString t =
        TSqlQuery::scalar(
            db, QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
            {QString::fromLatin1(nome), empresa})
            .toString()
            .trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1";
}

// A day before today is written only where the company programs past days.
void progMusExigirGravavel(const TRowContext &ctx, const QDate &dia)
{
    // Today can always be written. An invalid day passes as well, so a caller that cannot work
    // without a date has to check for one itself.
    if (dia.isValid() && dia < QDate::currentDate()
        && !progMusParametro(ctx.db, ctx.session.companyId, "ProgramacaoMusicalRetroativa"))
        ServerFaults::refuse(QStringLiteral("Você não pode alterar uma programação no passado!"));
}

// The length of the commercial break at the row's company and time. Each commercial counts with
// its text's length or, without one, its format's: a text of 30 and a format of 15 make 45. When
// no commercial matches, the sum is NULL and not 0, and so it is for rows without a HORARIO.
const char *const progMusBreakTempo = "(SELECT SUM(COALESCE(X.TEMPO, F.TEMPO)) FROM PROG_COMERCIAL C"
                                      " LEFT JOIN TEXTOS X ON X.CODIGO = C.TEXTO_ID"
                                      " LEFT JOIN TITULO T ON T.CODIGO = C.TITULO_ID"
                                      " LEFT JOIN FORMATOS F ON F.ID = T.FORMATO_ID"
                                      " WHERE C.EMPRESA = P.EMPRESA AND C.HORARIO = P.HORARIO)";

// The schedule of one day, read and written row by row. Reading turns PDATA into the day's limits.
// The write and delete hooks guard past days, queue the change notices and keep each song's last
// play in step with the rows.
TProviderDef progMusDiaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMusical");
    // All joins are LEFT joins because most references are optional: a header or an empty slot has
    // no song, and it must still appear in the day.
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL P"
                            " LEFT JOIN MUSICAS M ON M.CODIGO = P.MUSICA_ID"
                            " LEFT JOIN CDS CD ON CD.ID = M.CDS_ID"
                            " LEFT JOIN ESTILOS E ON E.CODIGO = M.ESTILO"
                            " LEFT JOIN ITENS_PROGRAMA I ON I.ITENS_ID = P.ITEM_ID"
                            " LEFT JOIN PROGRAMAS PR ON PR.PROGRAMA_ID = I.CODIGOPROGRAMA"
                            " LEFT JOIN ITENS_PROGRAMA_ARQUIVO A ON A.ARQUIVOS_ID = P.ARQUIVO_ID"
                            " LEFT JOIN PERFIS_MUSICAIS PF ON PF.CODIGO = P.PERFIL");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA AND P.DATA >= :PDATA_INICIO AND P.DATA < :PDATA_FIM");
    p.orderBy = QStringLiteral("P.HORA, P.POSICAO");
    // A client needs to send only PDATA. The other two limits are declared so that the query can
    // bind them, and beforeRead fills them in.
    p.params = {progMusEmpresa,
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient}};
    // A row shows either a song or a program item, so the COALESCE columns take the song's value
    // first and fall back to the program, its item or its file. These columns are for display;
    // what a row stores is the MUSICA_ID, ITEM_ID and ARQUIVO_ID.
    p.columns = {
        keyCol("ID", "P.ID"),
        col("EMPRESA", "P.EMPRESA", T::ftString, 38),
        requiredCol(col("DATA", "P.DATA", T::ftTimeStamp, 0)),
        requiredCol(col("HORA", "P.HORA", T::ftSmallint, 0)),
        requiredCol(col("POSICAO", "P.POSICAO", T::ftSmallint, 0)),
        requiredCol(col("CODIGO", "P.CODIGO", T::ftFixedChar, 1)),
        col("DESCRICAO", "P.DESCRICAO", T::ftString, 50),
        progMusLido("MUSICA_INTERPRETE_PROGRAMA_NOME", "COALESCE(M.INTERPRETE, PR.DESCRICAO)", T::ftString, 250),
        progMusLido("MUSICA_NOME_ITEM_DESCRICAO", "COALESCE(M.NOME, I.DESCRICAO)", T::ftString, 100),
        progMusLido("ARQUIVO_NOME", "COALESCE(M.ARQUIVO, A.ARQUIVO)", T::ftString, 260),
        progMusLido("ARQUIVO_CAMINHO", "COALESCE(M.CAMINHO, A.CAMINHO)", T::ftString, 100),
        progMusLido("ARQUIVO_RITMO", "COALESCE(M.RITMO, A.RITMO)", T::ftSmallint, 0),
        progMusLido("ARQUIVO_TEMPO", "COALESCE(M.TEMPO, A.TEMPO)", T::ftInteger, 0),
        col("ARQUIVO_ID", "P.ARQUIVO_ID", T::ftFixedChar, 38),
        requiredCol(col("AUTOMATICO", "P.AUTOMATICO", T::ftFixedChar, 1)),
        requiredCol(col("LOCUTOR", "P.LOCUTOR", T::ftFixedChar, 1)),
        col("PERFIL", "P.PERFIL", T::ftString, 38),
        col("MUSICA_ID", "P.MUSICA_ID", T::ftString, 38),
        col("ITEM_ID", "P.ITEM_ID", T::ftString, 38),
        col("HORARIO", "P.HORARIO", T::ftTimeStamp, 0),
        col("TEMPO", "P.TEMPO", T::ftInteger, 0),
        progMusLido("BREAK_TEMPO", progMusBreakTempo, T::ftInteger, 0),
        progMusLido("MUSICA_CD", "CD.CODIGO || ' - ' || M.FAIXACD", T::ftString, 18),
        progMusLido("MUSICA_AUTOR", "M.AUTOR", T::ftString, 100),
        progMusLido("INTRODUCAO", "M.INTRODUCAO", T::ftInteger, 0),
        progMusLido("MUSICA_SEXO", "M.SEXO", T::ftFixedChar, 1),
        progMusLido("PERFIL_DESCRICAO", "PF.DESCRICAO", T::ftString, 50),
        progMusLido("MUSICA_ESTILO", "E.DESCRICAO", T::ftString, 30),
    };
    p.table = QStringLiteral("PROGRAMACAO_MUSICAL");
    // A day's positions are a unique key; a move exchanges two of them in one save.
    p.parkedKey = {QStringLiteral("POSICAO"), QStringLiteral("HORA")};
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    p.insert = p.modify = p.remove = progMusDireito();
    // A row added without these flags counts as placed by hand, so deleting the generated songs
    // leaves it alone.
    p.insertDefaults = {{QStringLiteral("AUTOMATICO"), QStringLiteral("0")},
                        {QStringLiteral("LOCUTOR"), QStringLiteral("0")}};
    p.beforeRead = [](const TRowContext &, TParams &params) { progMusDiaDoParametro(params); };
    // The positions are looked up by name, so the column list can be reordered without touching
    // the hooks. The hooks capture them by value because they outlive this function.
    const int idCol = p.columnIndex(QStringLiteral("ID"));
    const int dataCol = p.columnIndex(QStringLiteral("DATA"));
    const int horaCol = p.columnIndex(QStringLiteral("HORA"));
    const int codigoCol = p.columnIndex(QStringLiteral("CODIGO"));
    const int musicaCol = p.columnIndex(QStringLiteral("MUSICA_ID"));
    // The hooks see the row as the table holds it (`old`), so its day is read from there.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        const QString id = finalValue(row, old, idCol).toString();
        // An empty `old` means an insert, which has no earlier day.
        const QDate antes = old.empty() ? QDate() : progMusDia(old[std::size_t(dataCol)]);
        if (!old.empty()) {
            // Moving a row to another day changes the day it leaves too, so that day must also be
            // open for writing and is announced as well.
            progMusExigirGravavel(ctx, antes);
            progMusAnunciar(ctx, antes);
        }
        const QDate dia = progMusDia(finalValue(row, old, dataCol));
        progMusExigirGravavel(ctx, dia);
        const TVariant hora = finalValue(row, old, horaCol);
        // A missing hour is let through here; only a given one must lie between 0 and 23.
        if (!hora.isNullOrUnassigned() && (hora.toInt() < 0 || hora.toInt() > 23))
            ServerFaults::refuse(QStringLiteral("Hora inválida na programação musical: %1.").arg(hora.toInt()));
        progMusAnunciar(ctx, dia);
        // The songs' last play follows the schedules: the song the row had, and the one it has.
        const QString antiga = old.empty() ? QString() : old[std::size_t(musicaCol)].toString().trimmed();
        const QString nova = finalValue(row, old, musicaCol).toString().trimmed();
        const bool tocada = finalValue(row, old, codigoCol).toString().trimmed() == u"M" && !nova.isEmpty();
        // The song that leaves the row gets its last play from the remaining rows. This runs
        // before the write, so the table still shows the old song in this row, and passing the
        // row's id keeps it out of the search.
        if (!antiga.isEmpty() && antiga != nova)
            ProgMusicalServidor::AtualizarUltimaExecucao(ctx.db, antiga, id);
        // Only a row with code M and a song counts as a play. From here on `nova` is not empty, so
        // `antiga == nova` below also means that there is an old row to index.
        if (!tocada)
            return;
        const QDateTime quando(dia, QTime(std::clamp(int(hora.toInt()), 0, 23), 0));
        // The same song earlier than it was (a row moved back): its latest play may be another row's.
        const bool recuou =
            antiga == nova && old[std::size_t(codigoCol)].toString().trimmed() == u"M"
            && QDateTime(antes, QTime(std::clamp(int(old[std::size_t(horaCol)].toInt()), 0, 23), 0)) > quando;
        // Example: a row moves from 20:00 to 08:00 while another row plays the song at 15:00. The
        // full search leaves this row out, adds 08:00 as a candidate and arrives at 15:00. Only
        // advancing would keep 20:00, when the song no longer plays. In the other cases the play
        // is new or not earlier, and advancing is enough.
        if (recuou)
            ProgMusicalServidor::AtualizarUltimaExecucao(ctx.db, nova, id, quando);
        else
            ProgMusicalServidor::AvancarUltimaExecucao(ctx.db, nova, quando);
    };
    // The row is still in the table while this runs, so its id is passed to keep it out of the
    // search for the song's last play. For a row without a song that call returns at once.
    p.beforeDelete = [idCol, dataCol, musicaCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        const QDate dia = progMusDia(old[std::size_t(dataCol)]);
        progMusExigirGravavel(ctx, dia);
        progMusAnunciar(ctx, dia);
        ProgMusicalServidor::AtualizarUltimaExecucao(ctx.db, old[std::size_t(musicaCol)].toString().trimmed(),
                                                     old[std::size_t(idCol)].toString());
    };
    return p;
}

// The items of one model. They carry no company column here, so ownership is settled through the
// model: by the join when reading and by ExigirModeloDaEmpresa in the hooks when writing.
TProviderDef progMusItensModeloProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspItenModelo");
    // The join with MODELOS is an inner one because it supplies the company for the filter. The
    // others are LEFT joins, so an item without a song, program item or profile still appears.
    p.from = QStringLiteral("FROM ITENS_MODELO IM"
                            " JOIN MODELOS MO ON MO.CODIGO = IM.CODIGOMODELO"
                            " LEFT JOIN MUSICAS M ON M.CODIGO = IM.MUSICA_ID"
                            " LEFT JOIN ITENS_PROGRAMA I ON I.ITENS_ID = IM.ITEM_ID"
                            " LEFT JOIN PROGRAMAS PR ON PR.PROGRAMA_ID = I.CODIGOPROGRAMA"
                            " LEFT JOIN PERFIS_MUSICAIS PF ON PF.CODIGO = IM.PERFIL_ID");
    // The client chooses the model, but the company condition stands beside it: the id of another
    // company's model gives an empty result.
    p.fixedWhere = QStringLiteral("MO.EMPRESA_ID = :PEMPRESA AND IM.CODIGOMODELO = :CODMODELO");
    p.orderBy = QStringLiteral("IM.HORA, IM.POSICAO");
    p.params = {progMusEmpresa, {QStringLiteral("CODMODELO"), T::ftString, TParamSource::psClient}};
    p.columns = {
        keyCol("ID", "IM.ID"),
        requiredCol(col("CODIGOMODELO", "IM.CODIGOMODELO", T::ftString, 38)),
        requiredCol(col("HORA", "IM.HORA", T::ftInteger, 0)),
        requiredCol(col("POSICAO", "IM.POSICAO", T::ftInteger, 0)),
        requiredCol(col("CODIGO", "IM.CODIGO", T::ftString, 1)),
        col("DESCRICAO", "IM.DESCRICAO", T::ftString, 50),
        col("MUSICA_ID", "IM.MUSICA_ID", T::ftString, 38),
        col("ITEM_ID", "IM.ITEM_ID", T::ftString, 38),
        col("PERFIL_ID", "IM.PERFIL_ID", T::ftString, 38),
        col("HORARIO", "IM.HORARIO", T::ftTimeStamp, 0),
        col("TEMPO", "IM.TEMPO", T::ftInteger, 0),
        progMusLido("MUSICA_NOME", "M.NOME", T::ftString, 50),
        progMusLido("MUSICA_INTERPRETE", "M.INTERPRETE", T::ftString, 50),
        progMusLido("ITEM_PROGRAMA", "PR.DESCRICAO", T::ftString, 30),
        progMusLido("ITEM_DESCRICAO", "I.DESCRICAO", T::ftString, 30),
        progMusLido("PERFIL_DESCRICAO", "PF.DESCRICAO", T::ftString, 50),
    };
    p.table = QStringLiteral("ITENS_MODELO");
    // As with the day's rows, a move exchanges the positions of two items within one save.
    p.parkedKey = {QStringLiteral("POSICAO"), QStringLiteral("HORA")};
    p.read = anySession;
    p.insert = p.modify = p.remove = progMusDireito();
    const int modeloCol = p.columnIndex(QStringLiteral("CODIGOMODELO"));
    p.beforeWrite = [modeloCol](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // When a save moves an item to another model, both the model it leaves and the one it
        // enters must belong to the session's company. An insert has only the second.
        if (!old.empty())
            ProgMusicalServidor::ExigirModeloDaEmpresa(ctx.db, ctx.session.companyId,
                                                       old[std::size_t(modeloCol)].toString());
        ProgMusicalServidor::ExigirModeloDaEmpresa(ctx.db, ctx.session.companyId,
                                                   finalValue(row, old, modeloCol).toString());
    };
    p.beforeDelete = [modeloCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        ProgMusicalServidor::ExigirModeloDaEmpresa(ctx.db, ctx.session.companyId,
                                                   old[std::size_t(modeloCol)].toString());
    };
    return p;
}

// The company's work lists. The code and the company are hidden from the user, who sees only the
// description.
TProviderDef progMusListasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspListas");
    p.from = QStringLiteral("FROM LISTAS_TRABALHO L");
    p.fixedWhere = QStringLiteral("L.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("L.DESCRICAO");
    p.params = {progMusEmpresa};
    // CODIGO has to stay the first column: the delete hook below takes the list's id from old[0].
    p.columns = {hidden(keyCol("CODIGO", "L.CODIGO")),
                 requiredCol(labelled(col("DESCRICAO", "L.DESCRICAO", T::ftString, 30), QStringLiteral("Descrição"))),
                 hidden(col("EMPRESA_ID", "L.EMPRESA_ID", T::ftString, 38))};
    p.table = QStringLiteral("LISTAS_TRABALHO");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    p.insert = p.modify = p.remove = progMusDireito();
    // A list's songs go with it.
    p.beforeDelete = [](const TRowContext &ctx, const std::vector<TVariant> &old) {
        // Runs before the list's own row is deleted, so no song entry is left pointing at a list
        // that is gone.
        TSqlQuery::exec(ctx.db, QStringLiteral("DELETE FROM LISTAS_TRABALHO_MUSICAS WHERE LISTA = ?"),
                        {old[0].toString()});
    };
    return p;
}

// A list that does not exist and one of another company get the same refusal. The entries of a
// list name no company themselves, so the hooks below check the owner through here.
void progMusExigirListaDaEmpresa(TDatabase &db, const QString &empresa, const QString &lista)
{
    const QVariant dono =
        TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA_ID FROM LISTAS_TRABALHO WHERE CODIGO = ?"), {lista});
    if (dono.isNull() || dono.toString() != empresa)
        ServerFaults::refuse(QStringLiteral("Lista de trabalho não encontrada: %1").arg(lista.left(38)));
}

// The songs in the company's work lists, all lists in one result, ordered by performer and name.
// An entry is identified by list and song together, so the separate item id is an ordinary column.
TProviderDef progMusMusicasListaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMusicasLista");
    // The join with the lists brings in the company for the filter. The join with the songs is
    // also an inner one, so an entry whose song is missing does not appear; a missing label or
    // style only leaves its column empty.
    p.from = QStringLiteral("FROM LISTAS_TRABALHO_MUSICAS LM"
                            " JOIN LISTAS_TRABALHO L ON L.CODIGO = LM.LISTA"
                            " JOIN MUSICAS M ON M.CODIGO = LM.MUSICA"
                            " LEFT JOIN GRAVADORAS G ON G.CODIGO = M.GRAVADORA"
                            " LEFT JOIN ESTILOS E ON E.CODIGO = M.ESTILO");
    p.fixedWhere = QStringLiteral("L.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("M.INTERPRETE, M.NOME");
    p.params = {progMusEmpresa};
    p.columns = {
        col("LISTA_TRABALHO_ITEM_ID", "LM.LISTA_TRABALHO_ITEM_ID", T::ftString, 38),
        keyCol("LISTA", "LM.LISTA"),
        keyCol("MUSICA", "LM.MUSICA"),
        progMusLido("INTERPRETE", "M.INTERPRETE", T::ftString, 250),
        progMusLido("NOME", "M.NOME", T::ftString, 50),
        col("EXECUCOES", "LM.EXECUCOES", T::ftInteger, 0),
        col("DATA_INICIO", "LM.DATA_INICIO", T::ftTimeStamp, 0),
        col("DATA_FIM", "LM.DATA_FIM", T::ftTimeStamp, 0),
        progMusLido("GRAVADORA", "G.NOME", T::ftString, 30),
        progMusLido("ESTILO", "E.DESCRICAO", T::ftString, 30),
        progMusLido("EXCLUIDA", "M.EXCLUIDA", T::ftString, 1),
    };
    p.table = QStringLiteral("LISTAS_TRABALHO_MUSICAS");
    p.read = anySession;
    p.insert = p.modify = p.remove = progMusDireito();
    const int listaCol = p.columnIndex(QStringLiteral("LISTA"));
    const int execCol = p.columnIndex(QStringLiteral("EXECUCOES"));
    p.beforeWrite = [listaCol, execCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                        const std::vector<TVariant> &old) {
        progMusExigirListaDaEmpresa(ctx.db, ctx.session.companyId, finalValue(row, old, listaCol).toString());
        const TVariant execucoes = finalValue(row, old, execCol);
        // An empty number of executions is accepted; a number that is given must be at least 1, so
        // 0 is refused.
        if (!execucoes.isNullOrUnassigned() && execucoes.toInt() < 1)
            ServerFaults::refuse(QStringLiteral("Quantidade de execuções precisa ser maior que zero."));
    };
    p.beforeDelete = [listaCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        progMusExigirListaDaEmpresa(ctx.db, ctx.session.companyId, old[std::size_t(listaCol)].toString());
    };
    return p;
}

// The request rows of creations and deletions; each insert does its work in the apply's
// transaction and is kept as the record of it.
TProviderDef progMusPedidoProvider(const char *name, const char *tipo)
{
    // What the creation and deletion requests share. Both kinds live in one table, told apart by
    // TIPO, which is set here as an insert default and never left to the client's row. Only
    // inserting is granted: a request, once made, is a record and is not edited through here.
    TProviderDef p;
    p.name = QString::fromLatin1(name);
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL_PEDIDOS R");
    p.fixedWhere = QStringLiteral("R.EMPRESA = :PEMPRESA AND R.TIPO = :PTIPO AND R.USUARIO = :PUSUARIO");
    p.params = {progMusEmpresa, sessionUser, {QStringLiteral("PTIPO"), T::ftString, TParamSource::psClient}};
    // The request hooks address their row by number: 0 is ID, 1 DATA, 2 EMPRESA and 3 USUARIO, and
    // what a caller appends starts at 4. A column added here would shift all of theirs.
    p.columns = {hidden(keyCol("ID", "R.ID")), col("DATA", "R.DATA", T::ftTimeStamp, 0),
                 hidden(col("EMPRESA", "R.EMPRESA", T::ftString, 38)),
                 hidden(col("USUARIO", "R.USUARIO", T::ftString, 38))};
    p.table = QStringLiteral("PROGRAMACAO_MUSICAL_PEDIDOS");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.userColumn = QStringLiteral("USUARIO");
    p.userScope = TScope::scSession;
    // A user reads back only his own requests.
    p.read = anySession;
    p.insert = progMusDireito();
    p.insertDefaults = {{QStringLiteral("TIPO"), QString::fromLatin1(tipo)}};
    return p;
}

// Inserting a row here creates a day from a model. The hook does the work before the row is
// stored, so when CriarDoModelo refuses, for instance because the day already exists, no request
// is recorded either.
TProviderDef progMusCriarProvider()
{
    TProviderDef p = progMusPedidoProvider("dspCriarProgramacao", "C");
    // Becomes column 4, the one the hook hands to CriarDoModelo.
    p.columns.append(col("MODELO", "R.MODELO", T::ftString, 38));
    p.beforeWrite = [](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        if (ctx.session.companyId.isEmpty())
            ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
        // The key is filled in when the client leaves it out.
        if (row[0].isNullOrUnassigned())
            row[0] = TVariant(Guid::create());
        const QDate dia = progMusDia(row[1]);
        if (!dia.isValid())
            ServerFaults::refuse(QStringLiteral("Data da programação não informada."));
        // Comes before any row is written; the company's setting for past days applies to creating
        // a day as it does to editing one.
        progMusExigirGravavel(ctx, dia);
        // The model is checked in there: a blank id, a model of another company or a day that
        // already has rows is refused.
        ProgMusicalServidor::CriarDoModelo(ctx.db, ctx.session.companyId, dia, row[4].toString());
        progMusAnunciar(ctx, dia);
    };
    return p;
}

// Inserting a row here deletes hours of a day. The appended columns are 4 for AUTOMATICA, 5 and 6
// for the first and last hour and 7 for the stored flag, and the hook relies on those numbers.
TProviderDef progMusExcluirProvider()
{
    TProviderDef p = progMusPedidoProvider("dspExcluirProgramacao", "E");
    // The client sends a Boolean; the table keeps the schedule's one-character flag.
    p.columns.append(progMusLido("AUTOMATICA", "CASE WHEN R.AUTOMATICA = '1' THEN 1 ELSE 0 END", T::ftBoolean, 0));
    p.columns.append(col("HORA_INICIO", "R.HORA_INICIO", T::ftInteger, 0));
    p.columns.append(col("HORA_FIM", "R.HORA_FIM", T::ftInteger, 0));
    // A second column over the same table field. The client's Boolean above is only an expression,
    // so this hidden one, renamed through tableColumn, is what carries the value into the table.
    TProviderColumn flag = hidden(col("AUTOMATICA_FLAG", "R.AUTOMATICA", T::ftFixedChar, 1));
    flag.tableColumn = QStringLiteral("AUTOMATICA");
    p.columns.append(flag);
    p.beforeWrite = [](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        if (ctx.session.companyId.isEmpty())
            ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
        if (row[0].isNullOrUnassigned())
            row[0] = TVariant(Guid::create());
        const QDate dia = progMusDia(row[1]);
        if (!dia.isValid())
            ServerFaults::refuse(QStringLiteral("Data da programação não informada."));
        progMusExigirGravavel(ctx, dia);
        // The Boolean may arrive as "1" or as "true" in any case. A missing or different value
        // means a manual deletion, the one that removes more.
        const QString marca = row[4].isNullOrUnassigned() ? QString() : row[4].toString().trimmed();
        const bool automatica = marca == u"1" || marca.compare(u"true", Qt::CaseInsensitive) == 0;
        // Missing hours stand for the ends of the day. A request with only a date therefore
        // becomes 0 to 23 and manual, and Excluir then removes the whole day, headers included.
        const int inicio = row[5].isNullOrUnassigned() ? 0 : row[5].toInt();
        const int fim = row[6].isNullOrUnassigned() ? 23 : row[6].toInt();
        // A range of a single hour, such as 8 to 8, is valid, because both ends are included.
        if (inicio < 0 || fim > 23 || inicio > fim)
            ServerFaults::refuse(QStringLiteral("Faixa horária inválida!"));
        // Stored as the one-character flag the other flags of the schedule use.
        row[7] = TVariant(automatica ? "1" : "0");
        ProgMusicalServidor::Excluir(ctx.db, ctx.session.companyId, dia, automatica, inicio, fim);
        // Queued after the deletion, so a refusal on the way adds no notice.
        progMusAnunciar(ctx, dia);
    };
    return p;
}

// The songs' executions on the days around a day, one row per song and day with ANTERIOR at
// the day's last hour of the song and POSTERIOR at its first; the client keeps, per song, the
// latest ANTERIOR before the day and the earliest POSTERIOR after it. Executions further away than the longest
// own interval among the company's songs cannot fail that rule and are not read.
TProviderDef progMusIntervaloProvider()
{
    // Feeds the client's check of the interval between two plays of a song. It only reads: no
    // table and no write rights are set.
    TProviderDef p;
    p.name = QStringLiteral("dspIntervaloMusica");
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL P");
    // Two windows, one before the day and one after it. The day itself falls in neither, so its
    // own plays never appear. Only M rows with a song count.
    p.fixedWhere = QStringLiteral(
        "P.EMPRESA = :PEMPRESA AND P.CODIGO = 'M' AND P.MUSICA_ID IS NOT NULL"
        " AND ((P.DATA >= :PDESDE AND P.DATA < :PDATA_INICIO) OR (P.DATA >= :PDATA_FIM AND P.DATA < :PATE))");
    // One group per song and day, from which MIN and MAX take the first and last hour.
    p.groupBy = QStringLiteral("P.MUSICA_ID, P.DATA");
    p.orderBy = QStringLiteral("P.MUSICA_ID, P.DATA");
    p.params = {progMusEmpresa,
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDESDE"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PATE"), T::ftTimeStamp, TParamSource::psClient}};
    // ANTERIOR and POSTERIOR leave the database as NULL and are filled in by afterRead from the
    // hidden columns. That hook goes by number: 1 is DIA, 2 and 3 the first and last hour, 4 and 5
    // the two results.
    p.columns = {
        progMusLido("MUSICA_ID", "P.MUSICA_ID", T::ftString, 38),
        hidden(progMusLido("DIA", "P.DATA", T::ftTimeStamp, 0)),
        hidden(progMusLido("HORA_MIN", "MIN(P.HORA)", T::ftInteger, 0)),
        hidden(progMusLido("HORA_MAX", "MAX(P.HORA)", T::ftInteger, 0)),
        progMusLido("ANTERIOR", "CAST(NULL AS TIMESTAMP)", T::ftTimeStamp, 0),
        progMusLido("POSTERIOR", "CAST(NULL AS TIMESTAMP)", T::ftTimeStamp, 0),
    };
    p.read = anySession;
    p.beforeRead = [](const TRowContext &ctx, TParams &params) {
        // Has to come first: it refuses a request without PDATA, and the next line uses that
        // parameter without testing it.
        progMusDiaDoParametro(params);
        const QDate dia = params.FindParam(QStringLiteral("PDATA"))->Value().toDateTime().date();
        const int maiorIntervalo =
            TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT MAX(INTERVALO) FROM MUSICAS WHERE EMPRESA_ID = ?"),
                              {ctx.session.companyId})
                .toInt();
        // The interval is in hours and the division drops the remainder, so two days are added to
        // cover it. An interval of 50 gives 50 / 24 + 2 = 4 days. With no songs or no intervals
        // the maximum reads as 0 and the window is 2 days.
        const int dias = maiorIntervalo / 24 + 2;
        progMusSetParam(params, "PDESDE", T::ftTimeStamp, TVariant(TDateTime::fromDate(dia.addDays(-dias))));
        // The upper limit is exclusive, hence the extra day: with 4 days on the 10th, the reading
        // starts on the 6th and stops before the 15th, so the 14th is still complete.
        progMusSetParam(params, "PATE", T::ftTimeStamp, TVariant(TDateTime::fromDate(dia.addDays(dias + 1))));
    };
    p.afterRead = [](const TRowContext &, std::vector<TVariant> &row) {
        // A song played at hours 6 and 18 of a day gives ANTERIOR 18:00 and POSTERIOR 06:00, in
        // each case the play nearest to the day asked about.
        const QDate d = row[1].toDateTime().date();
        // Both sides of the row's day: the client takes ANTERIOR from a day before the one it
        // asked for (the day's last hour) and POSTERIOR from a day after (its first hour).
        row[4] = TVariant(TDateTime::compose(d, QTime(row[3].toInt(), 0)));
        row[5] = TVariant(TDateTime::compose(d, QTime(row[2].toInt(), 0)));
    };
    return p;
}

// The company's song-group links, all at once, for the profile fit of a generation run.
TProviderDef progMusMusicasGrupoProvider()
{
    // Bare pairs of group and song, sorted so that the songs of a group come together. It only
    // reads and takes nothing from the client, since the company comes from the session.
    TProviderDef p;
    p.name = QStringLiteral("dspMusicasGrupo");
    p.from = QStringLiteral("FROM MUSICASGRUPO MG");
    p.fixedWhere = QStringLiteral("MG.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("MG.GRUPO, MG.MUSICA");
    p.params = {progMusEmpresa};
    p.columns = {progMusLido("GRUPO", "MG.GRUPO", T::ftString, 38),
                 progMusLido("MUSICA", "MG.MUSICA", T::ftString, 38)};
    p.read = anySession;
    return p;
}

// The panel of days: how many rows of each code every hour of the company's days has, between
// DATAINICIO and DATAFIM (both days whole).
TProviderDef progMusGradeDiasProvider()
{
    // Lets a client draw an overview of many days without reading their rows. An hour with a
    // header, twelve songs and two empty slots comes back as three rows with the counts 1, 12 and
    // 2. An hour without rows does not appear at all.
    TProviderDef p;
    p.name = QStringLiteral("dspMusicalGradeDias");
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL P");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA AND P.DATA >= :PDATA_INICIO AND P.DATA < :PDATA_FIM");
    p.groupBy = QStringLiteral("P.DATA, P.HORA, P.CODIGO");
    p.orderBy = QStringLiteral("P.DATA, P.HORA, P.CODIGO");
    // The client sends DATAINICIO and DATAFIM; the two limits the query uses are worked out in
    // beforeRead.
    p.params = {progMusEmpresa,
                {QStringLiteral("DATAINICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("DATAFIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient}};
    p.columns = {
        requiredCol(progMusLido("DATA", "P.DATA", T::ftTimeStamp, 0)),
        requiredCol(progMusLido("HORA", "P.HORA", T::ftSmallint, 0)),
        requiredCol(progMusLido("CODIGO", "P.CODIGO", T::ftFixedChar, 1)),
        progMusLido("QUANTIDADE", "COUNT(*)", T::ftInteger, 0),
    };
    p.read = anySession;
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const TParam *inicio = params.FindParam(QStringLiteral("DATAINICIO"));
        const TParam *fim = params.FindParam(QStringLiteral("DATAFIM"));
        // Both ends are required. There is no default period, because an open one would count the
        // company's whole schedule.
        if (!inicio || inicio->IsNull() || !fim || fim->IsNull())
            ServerFaults::refuse(QStringLiteral("Período da grade de dias não informado."));
        const QDate de = inicio->Value().toDateTime().date(), ate = fim->Value().toDateTime().date();
        // A single day is fine, with both dates equal. The limit is on the distance between the
        // dates, so with both ends counted up to 367 days can be asked for.
        if (ate < de || de.daysTo(ate) > 366)
            ServerFaults::refuse(QStringLiteral("Período da grade de dias inválido."));
        progMusSetParam(params, "PDATA_INICIO", T::ftTimeStamp, TVariant(TDateTime::fromDate(de)));
        // The start of the day after the last one, compared with "<", so the last day is counted
        // in full.
        progMusSetParam(params, "PDATA_FIM", T::ftTimeStamp, TVariant(TDateTime::fromDate(ate.addDays(1))));
    };
    return p;
}

} // namespace

// Hands each definition above to the registry. A new provider function has to be added here as
// well, or its name is not registered.
void registerProgMusicalProviders(TProviderRegistry &registry)
{
    registry.add(progMusMusicasGrupoProvider());
    registry.add(progMusDiaProvider());
    registry.add(progMusItensModeloProvider());
    registry.add(progMusListasProvider());
    registry.add(progMusMusicasListaProvider());
    registry.add(progMusCriarProvider());
    registry.add(progMusExcluirProvider());
    registry.add(progMusIntervaloProvider());
    registry.add(progMusGradeDiasProvider());
}
