// The occupancy, broadcast-verification and client consults of the commercial module.
//
// Rules the server holds here:
// - Every provider reads the session's company, whatever company the client names.
// - A period is two whole days: the client sends its first and last day, the server reads the
//   half-open range from the first day's midnight to the midnight after the last.
// - An insertion's time is its material's, else its title's format's (frames).
// - Aired is what the playout system logged (IRRADIACAO, matched to the material whose file it
//   names) plus the live broadcasts the announcers logged (CML_IRRADIADOS); a logged file that
//   names no material of the register cannot be given to a client and is not counted.
// - Days and hours are cut out of the stored timestamps as text ("yyyy-mm-dd hh"), the one form
//   both engines give.

#include "OcupacaoConsultas.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>
#include <QStringList>

namespace {

using namespace ProviderDecl;

// Builds the company parameter, filled from the session. The providers call it PEMPRESA,
// EMPRESA_ID or EMPRESA, and the name passed here must be the placeholder that provider's SQL
// uses.
TProviderParam ocupacaoEmpresa(const char *nome)
{
    return {QString::fromLatin1(nome), T::ftFixedChar, TParamSource::psSessionCompany};
}

// Builds a timestamp parameter of client origin. ocupacaoPeriodo uses it for the two days the
// client sends and also for the two derived bounds, which its beforeRead hook fills in.
TProviderParam ocupacaoCliente(const char *nome)
{
    return {QString::fromLatin1(nome), T::ftTimeStamp, TParamSource::psClient};
}

// The day (its midnight, as the text "yyyy-mm-dd 00:00:00") and the hour (0-23) of a stored
// timestamp.
QString ocupacaoDia(const char *coluna)
{
    // Characters 1 to 10 are the date; the fixed midnight suffix makes the text a whole timestamp
    // again, as the DATA column declared over it in ocupacaoVerificarIrradiacao is an ftTimeStamp.
    // All times of one day give the same text, so it can be grouped by.
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(30)), 1, 10) || ' 00:00:00'").arg(QString::fromLatin1(coluna));
}

// Gives the hour as an integer expression, so it can be compared with a plain number
// (ocupacaoPorCliente) or grouped and sorted in numeric order (ocupacaoRessarcimento).
QString ocupacaoHora(const char *coluna)
{
    // Position 11 is the space after the date, so the two hour digits start at 12: a time of 09:30
    // gives '09', then 9. A null timestamp gives null.
    return QStringLiteral("CAST(SUBSTR(CAST(%1 AS VARCHAR(30)), 12, 2) AS INTEGER)").arg(QString::fromLatin1(coluna));
}

// The period the client names in `inicio`..`fim` (whole days) becomes the half-open range
// ":PINI_" .. ":PFIM_"; a missing or reversed period is refused.
void ocupacaoPeriodo(TProviderDef &p, const char *inicio, const char *fim)
{
    // Appends to the list, so a provider must assign p.params with its company before calling
    // ocupacaoPeriodo; an assignment afterwards would drop these four parameters.
    p.params << ocupacaoCliente(inicio) << ocupacaoCliente(fim) << ocupacaoCliente("PINI_") << ocupacaoCliente("PFIM_");
    const QString nomeInicio = QString::fromLatin1(inicio);
    const QString nomeFim = QString::fromLatin1(fim);
    // Runs at each read, long after this function has returned, hence the names captured by value.
    // Days 1 to 3 become midnight of day 1 up to, but not including, midnight of day 4, so
    // insertions late on day 3 still count.
    p.beforeRead = [nomeInicio, nomeFim](const TRowContext &, TParams &params) {
        periodOfDays(params, nomeInicio, nomeFim, QStringLiteral("PINI_"), QStringLiteral("PFIM_"));
    };
}

// The insertions of titles in the period, with their title, contract, client, material and
// format (the material's, else the title's) and their time.
const QString ocupacaoInsercoes =
    QStringLiteral("FROM PROG_COMERCIAL PC JOIN TITULO T ON T.CODIGO = PC.TITULO_ID"
                   " JOIN CONTRATOS C ON C.ID = T.CONTRATO"
                   " JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE"
                   " LEFT JOIN TEXTOS X ON X.CODIGO = PC.TEXTO_ID"
                   " LEFT JOIN FORMATOS F ON F.ID = COALESCE(X.FORMATO_ID, T.FORMATO_ID)");
// Works only over a FROM with the aliases X and F of ocupacaoInsercoes, where F is already the
// material's format or, lacking one, the title's. A material of 35 counts 35; one without a time
// under a format of 30 counts 30; with neither, the insertion counts 0 instead of turning the
// arithmetic null.
const QString ocupacaoTempo = QStringLiteral("COALESCE(X.TEMPO, F.TEMPO, 0)");

// ---- occupancy per branch and per title ---------------------------------------------------

TProviderDef ocupacaoRamo()
{
    TProviderDef p;
    p.name = QStringLiteral("ProviderOcupacaoRamo");
    // The branch is the title's own, not the client's. As an inner join it leaves out titles
    // without a branch, both from the rows and from the grand total.
    p.from = ocupacaoInsercoes + QStringLiteral(" JOIN RAMO R ON R.RAMO_ID = T.RAMO_ID");
    p.fixedWhere = QStringLiteral("PC.EMPRESA = :PEMPRESA AND PC.DATA >= :PINI_ AND PC.DATA < :PFIM_");
    p.params = {ocupacaoEmpresa("PEMPRESA")};
    // Comes after the assignment of p.params, to which it adds the period's parameters.
    ocupacaoPeriodo(p, "PDATAI", "PDATAF");
    p.groupBy = QStringLiteral("R.RAMO_ID, R.DESCRICAO");
    p.orderBy = QStringLiteral("R.DESCRICAO");
    TProviderColumn ocupado = readCol("TEMPO_OCUPADO", "", T::ftInteger, 0, "Tempo Ocupado");
    // Set on the column after readCol because the expression is put together from ocupacaoTempo
    // instead of being a literal.
    ocupado.sql = QStringLiteral("SUM(%1)").arg(ocupacaoTempo);
    TProviderColumn total = readCol("TOTAL", "", T::ftInteger, 0, "Total");
    // The inner SUM is the branch's time; the outer one, a window over the grouped rows, adds up
    // all branches and repeats the result on each row. With branches of 60 and 40, both rows carry
    // 100, so a share can be worked out from a single row.
    total.sql = QStringLiteral("SUM(SUM(%1)) OVER ()").arg(ocupacaoTempo);
    p.columns = {
        rowKey(hidden(readCol("RAMO_ID", "R.RAMO_ID", T::ftFixedChar, 38))),
        readCol("DESCRICAO", "R.DESCRICAO", T::ftString, 50, "Ramo de Atividade"),
        ocupado,
        total,
    };
    p.read = anySession;
    return p;
}

// The titles distributed in the period (their programming), per title and program.
TProviderDef ocupacaoTitulo()
{
    TProviderDef p;
    p.name = QStringLiteral("dspOcupacaoTitulo");
    // Reads the programming of the titles, not the scheduled insertions, so there is no material
    // and the time is that of the title's format. Program, branch, format and associated title are
    // left joins: a title lacking one of them still shows, with that column null.
    p.from = QStringLiteral("FROM TITULO_PROGRAMACAO TP JOIN TITULO T ON T.CODIGO = TP.TITULO_ID"
                            " JOIN CONTRATOS C ON C.ID = T.CONTRATO"
                            " JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE"
                            " LEFT JOIN PROGRAMAS PG ON PG.PROGRAMA_ID = TP.PROGRAMA_ID"
                            " LEFT JOIN RAMO R ON R.RAMO_ID = T.RAMO_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = T.FORMATO_ID"
                            " LEFT JOIN TITULO TA ON TA.CODIGO = T.TITULO_ASSOCIADO");
    // The company is tested on the title, while the period is tested on the programming rows.
    p.fixedWhere = QStringLiteral("T.EMPRESA = :EMPRESA_ID AND TP.DATA >= :PINI_ AND TP.DATA < :PFIM_");
    p.params = {ocupacaoEmpresa("EMPRESA_ID")};
    ocupacaoPeriodo(p, "DATA_INICIO", "DATA_FIM");
    // F.TEMPO must stay in the grouping because the time columns use it outside an aggregate. TA
    // is the associated title, a second use of TITULO beside T.
    p.groupBy = QStringLiteral("T.CODIGO, T.DESCRICAO, CLI.NOMEFANTASIA, PG.PROGRAMA_ID, PG.DESCRICAO, R.DESCRICAO,"
                               " F.DESCRICAO, F.TEMPO, TA.DESCRICAO");
    p.orderBy = QStringLiteral("CLI.NOMEFANTASIA, T.DESCRICAO, PG.DESCRICAO");
    // QUANTIDADE adds up the programmed quantities of the period, and TEMPOTOTAL multiplies that
    // sum by the format's time: quantities 3 and 1 under a format of 30 give 4 and 120. A title
    // without a format gives time 0, not null.
    p.columns = {
        rowKey(hidden(readCol("TITULO_ID", "T.CODIGO", T::ftFixedChar, 38))),
        rowKey(hidden(readCol("PROGRAMA_ID", "PG.PROGRAMA_ID", T::ftFixedChar, 38))),
        readCol("CLIENTE", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente"),
        readCol("TITULO", "T.DESCRICAO", T::ftString, 50, "Título"),
        readCol("PROGRAMA", "PG.DESCRICAO", T::ftString, 30, "Programa"),
        readCol("RAMO", "R.DESCRICAO", T::ftString, 50, "Ramo"),
        readCol("FORMATO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        readCol("ASSOCIADO", "TA.DESCRICAO", T::ftString, 50, "Associado"),
        readCol("QUANTIDADE", "SUM(TP.QUANTIDADE)", T::ftInteger, 0, "Quantidade"),
        readCol("TEMPO", "COALESCE(F.TEMPO, 0)", T::ftInteger, 0, "Tempo"),
        readCol("TEMPOTOTAL", "SUM(TP.QUANTIDADE) * COALESCE(F.TEMPO, 0)", T::ftInteger, 0, "Tempo Total"),
    };
    p.read = anySession;
    return p;
}

// ---- broadcast verification ---------------------------------------------------------------

// Per client, day and material: scheduled (fillers included), fillers, aired, contracted (the
// titles' programming, under no material) and the titles involved.
TProviderDef ocupacaoVerificarIrradiacao()
{
    TProviderDef p;
    p.name = QStringLiteral("dspVerificarIrradiacao");
    // All four branches of the union must cut the day in the same way, or one day's scheduled,
    // aired and contracted counts would fall into separate groups.
    const QString dia = ocupacaoDia("PC.DATA");
    // Four sources are stacked under the same nine columns, each putting its count in its own
    // column and 0 in the others, so that the outer sums can set them side by side. Columns match
    // by position: a new one goes into all four branches at the same place. UNION ALL is needed
    // because two airings of a material on one day give identical rows, which a plain UNION would
    // fold into one. Scheduled and contracted rows take the contract's client, aired rows the
    // material's.
    p.from =
        QStringLiteral(
            "FROM ("
            " SELECT C.CLIENTE AS CLIENTE_ID, %1 AS DIA, PC.TEXTO_ID AS TEXTO_ID,"
            "  COALESCE(X.FORMATO_ID, T.FORMATO_ID) AS FORMATO_ID, PC.TITULO_ID AS TITULO_ID, 1 AS PROGRAMADO,"
            "  CASE WHEN PC.CALHAU = '1' THEN 1 ELSE 0 END AS CALHAU, 0 AS IRRADIADO, 0 AS CONTRATADO"
            " FROM PROG_COMERCIAL PC JOIN TITULO T ON T.CODIGO = PC.TITULO_ID JOIN CONTRATOS C ON C.ID = T.CONTRATO"
            "  LEFT JOIN TEXTOS X ON X.CODIGO = PC.TEXTO_ID"
            " WHERE PC.EMPRESA = :PEMPRESA AND PC.DATA >= :PINI_ AND PC.DATA < :PFIM_"
            " UNION ALL"
            " SELECT X.CLIENTE_ID, %2, X.CODIGO, X.FORMATO_ID, NULL, 0, 0, 1, 0"
            " FROM IRRADIACAO I JOIN TEXTOS X ON X.ARQUIVO = I.ARQUIVO"
            " WHERE I.EMPRESA_ID = :PEMPRESA AND I.DATAHORA >= :PINI_ AND I.DATAHORA < :PFIM_"
            " UNION ALL"
            " SELECT X.CLIENTE_ID, %3, X.CODIGO, X.FORMATO_ID, NULL, 0, 0, 1, 0"
            " FROM CML_IRRADIADOS L JOIN TEXTOS X ON X.CODIGO = L.TEXTO_ID"
            " WHERE L.EMPRESA_ID = :PEMPRESA AND L.DATAHORA >= :PINI_ AND L.DATAHORA < :PFIM_"
            " UNION ALL"
            " SELECT C.CLIENTE, %4, NULL, T.FORMATO_ID, T.CODIGO, 0, 0, 0, TP.QUANTIDADE"
            " FROM TITULO_PROGRAMACAO TP JOIN TITULO T ON T.CODIGO = TP.TITULO_ID JOIN CONTRATOS C ON C.ID = T.CONTRATO"
            " WHERE T.EMPRESA = :PEMPRESA AND TP.DATA >= :PINI_ AND TP.DATA < :PFIM_"
            ") U JOIN CLIENTES CLI ON CLI.CODIGO = U.CLIENTE_ID"
            " LEFT JOIN TEXTOS M ON M.CODIGO = U.TEXTO_ID"
            " LEFT JOIN FORMATOS F ON F.ID = U.FORMATO_ID")
            .arg(dia, ocupacaoDia("I.DATAHORA"), ocupacaoDia("L.DATAHORA"), ocupacaoDia("TP.DATA"));
    // The company and period placeholders stand inside the FROM text here, within each branch of
    // the union, and there is no fixedWhere. Each branch filters its own table before the rows are
    // stacked.
    p.bindFromParams = true;
    p.params = {ocupacaoEmpresa("PEMPRESA")};
    ocupacaoPeriodo(p, "PINICIO", "PFIM");
    // Contracted rows carry no material, so they gather in a group with a null TEXTO_ID, together
    // with scheduled insertions that have no material yet.
    p.groupBy = QStringLiteral("U.CLIENTE_ID, CLI.NOMEFANTASIA, U.DIA, U.TEXTO_ID, M.DESCRICAO, F.DESCRICAO");
    p.orderBy = QStringLiteral("CLI.NOMEFANTASIA, U.DIA, M.DESCRICAO");
    // Three insertions of a material, one of them a filler, and two airings give P 3, B 1 and I 2;
    // the filler is part of P, not added to it. C is 0 on a row with a material, since contracted
    // quantities come without one. COUNT(DISTINCT) skips nulls, so aired rows, which know no
    // title, add nothing to TITULOS.
    p.columns = {
        readCol("FORMATO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        rowKey(readCol("DATA", "U.DIA", T::ftTimeStamp, 0, "Data")),
        rowKey(hidden(readCol("TEXTO_ID", "U.TEXTO_ID", T::ftFixedChar, 38))),
        readCol("MATERIAL", "M.DESCRICAO", T::ftString, 50, "Material"),
        readCol("TITULOS", "COUNT(DISTINCT U.TITULO_ID)", T::ftInteger, 0, "Titulos"),
        readCol("INSERCOES", "SUM(U.CONTRATADO)", T::ftInteger, 0, "C"),
        readCol("CALHAUS", "SUM(U.CALHAU)", T::ftInteger, 0, "B"),
        readCol("TOTAL", "SUM(U.PROGRAMADO)", T::ftInteger, 0, "P"),
        readCol("IRRADIADO", "SUM(U.IRRADIADO)", T::ftInteger, 0, "I"),
        readCol("DESCRICAO", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente"),
        rowKey(hidden(readCol("CLIENTE_ID", "U.CLIENTE_ID", T::ftFixedChar, 38))),
    };
    p.read = anySession;
    return p;
}

// The scheduled insertions of titles in the period.
TProviderDef ocupacaoProgramado()
{
    TProviderDef p;
    p.name = QStringLiteral("dspProgramado");
    // No grouping here: one row per insertion. The material is a left join in the shared FROM, so
    // an insertion still waiting for one is listed with TEXTO and ARQUIVO null.
    p.from = ocupacaoInsercoes;
    p.fixedWhere = QStringLiteral("PC.EMPRESA = :PEMPRESA AND PC.DATA >= :PINI_ AND PC.DATA < :PFIM_");
    p.params = {ocupacaoEmpresa("PEMPRESA")};
    ocupacaoPeriodo(p, "DATA_INICIO", "DATA_FIM");
    // POSICAO settles the order of insertions that share the same time.
    p.orderBy = QStringLiteral("PC.HORARIO, PC.POSICAO");
    p.columns = {
        rowKey(hidden(readCol("ID", "PC.ID", T::ftFixedChar, 38))),
        readCol("HORARIO", "PC.HORARIO", T::ftTimeStamp, 0, "Programado"),
        hidden(readCol("CONTRATO_ID", "C.ID", T::ftFixedChar, 38)),
        readCol("CONTRATO_NUMERO", "C.NUMERO", T::ftString, 20, "Contrato"),
        hidden(readCol("TITULO_ID", "T.CODIGO", T::ftFixedChar, 38)),
        readCol("TITULO", "T.DESCRICAO", T::ftString, 50, "Título"),
        readCol("FORMATO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        hidden(readCol("TEXTO_ID", "PC.TEXTO_ID", T::ftFixedChar, 38)),
        readCol("TEXTO", "X.DESCRICAO", T::ftString, 50, "Material"),
        hidden(readCol("DATA", "PC.DATA", T::ftTimeStamp, 0, "Data")),
        hidden(readCol("CLIENTE_ID", "C.CLIENTE", T::ftFixedChar, 38)),
        readCol("ARQUIVO", "X.ARQUIVO", T::ftString, 50, "Arquivo"),
    };
    p.read = anySession;
    return p;
}

// The aired records of the period that name a material: the playout logs and the live ones.
TProviderDef ocupacaoIrradiado()
{
    TProviderDef p;
    p.name = QStringLiteral("dspVerificarIrradiado");
    // The playout branch finds the material by file name and the live one by its code; the inner
    // joins drop records that match none. ARQUIVO is the logged name in the first and the
    // material's in the second. The outer X is a new join on TEXTOS, separate from the X inside
    // each branch, and supplies description, format and client for both.
    p.from = QStringLiteral("FROM ("
                            " SELECT I.DATAHORA AS DATAHORA, X.CODIGO AS TEXTO_ID, I.ARQUIVO AS ARQUIVO"
                            " FROM IRRADIACAO I JOIN TEXTOS X ON X.ARQUIVO = I.ARQUIVO"
                            " WHERE I.EMPRESA_ID = :EMPRESA AND I.DATAHORA >= :PINI_ AND I.DATAHORA < :PFIM_"
                            " UNION ALL"
                            " SELECT L.DATAHORA, L.TEXTO_ID, X.ARQUIVO"
                            " FROM CML_IRRADIADOS L JOIN TEXTOS X ON X.CODIGO = L.TEXTO_ID"
                            " WHERE L.EMPRESA_ID = :EMPRESA AND L.DATAHORA >= :PINI_ AND L.DATAHORA < :PFIM_"
                            ") U JOIN TEXTOS X ON X.CODIGO = U.TEXTO_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = X.FORMATO_ID");
    // As in ocupacaoVerificarIrradiacao, the placeholders are in the derived table of the FROM,
    // not in a fixedWhere.
    p.bindFromParams = true;
    p.params = {ocupacaoEmpresa("EMPRESA")};
    ocupacaoPeriodo(p, "DATA_INICIO", "DATA_FIM");
    p.orderBy = QStringLiteral("U.DATAHORA, X.DESCRICAO");
    // An airing has no link to a title or contract, so CLIENTE_ID is the client of the material
    // itself.
    p.columns = {
        rowKey(readCol("DATAHORA", "U.DATAHORA", T::ftTimeStamp, 0, "Horário")),
        readCol("TEXTO", "X.DESCRICAO", T::ftString, 50, "Material"),
        readCol("FORMATO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        hidden(readCol("CLIENTE_ID", "X.CLIENTE_ID", T::ftFixedChar, 38)),
        rowKey(hidden(readCol("TEXTO_ID", "U.TEXTO_ID", T::ftFixedChar, 38))),
        readCol("ARQUIVO", "U.ARQUIVO", T::ftString, 50, "Arquivo"),
    };
    p.read = anySession;
    return p;
}

// Per day and material scheduled: the time sold (the title's format) against the material's
// own time, the difference per insertion, the insertions and the whole difference.
TProviderDef ocupacaoTempoVendido()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTempoVendidoMaterial");
    // Does not use ocupacaoInsercoes, because F must be the title's format, the time that was
    // sold, and never the material's. The inner joins leave out insertions without a material and
    // titles without a format, for which there is nothing to compare.
    p.from = QStringLiteral("FROM PROG_COMERCIAL PC JOIN TITULO T ON T.CODIGO = PC.TITULO_ID"
                            " JOIN CONTRATOS C ON C.ID = T.CONTRATO"
                            " JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE"
                            " JOIN TEXTOS X ON X.CODIGO = PC.TEXTO_ID"
                            " JOIN FORMATOS F ON F.ID = T.FORMATO_ID");
    p.fixedWhere = QStringLiteral("PC.EMPRESA = :EMPRESA_ID AND PC.DATA >= :PINI_ AND PC.DATA < :PFIM_");
    p.params = {ocupacaoEmpresa("EMPRESA_ID")};
    ocupacaoPeriodo(p, "DATA_INICIO", "DATA_FIM");
    // The same material may be scheduled on one day under titles of different formats; grouping by
    // F.TEMPO keeps each sold time on a row of its own, which is why TEMPO_FORMATO is also part of
    // the key.
    p.groupBy = QStringLiteral("PC.DATA, X.CODIGO, X.DESCRICAO, X.TEMPO, F.TEMPO, CLI.RAZAOSOCIAL, CLI.NOMEFANTASIA");
    p.orderBy = QStringLiteral("PC.DATA, X.DESCRICAO");
    // A positive difference means the material runs longer than the time sold. A material of 35
    // under a format of 30, inserted 4 times, gives 5 per insertion and 20 in all; one of 25 gives
    // -5 and -20. A material without a time counts as 0, so its difference is the whole format,
    // negative.
    p.columns = {
        rowKey(readCol("DATA", "PC.DATA", T::ftTimeStamp, 0, "Data")),
        rowKey(hidden(readCol("TEXTO_ID", "X.CODIGO", T::ftFixedChar, 38))),
        rowKey(hidden(readCol("TEMPO_FORMATO", "F.TEMPO", T::ftInteger, 0))),
        readCol("CLIENTE_RAZAO", "CLI.RAZAOSOCIAL", T::ftString, 50, "Razão Social"),
        readCol("CLIENTE_FANTASIA", "CLI.NOMEFANTASIA", T::ftString, 50, "Nome Fantasia"),
        readCol("DESCRICAO", "X.DESCRICAO", T::ftString, 50, "Material"),
        readCol("TEMPOVEICULADO", "COALESCE(X.TEMPO, 0)", T::ftInteger, 0, "Tempo Veiculado"),
        readCol("TEMPOVENDIDO", "F.TEMPO", T::ftInteger, 0, "Tempo Vendido"),
        readCol("DIFERENCA", "COALESCE(X.TEMPO, 0) - F.TEMPO", T::ftInteger, 0, "Diferença por Inserção"),
        readCol("INSERCOES", "COUNT(*)", T::ftInteger, 0, "Inserções"),
        readCol("TOTAL", "(COALESCE(X.TEMPO, 0) - F.TEMPO) * COUNT(*)", T::ftInteger, 0, "Diferença Total"),
    };
    p.read = anySession;
    return p;
}

// ---- clients ----------------------------------------------------------------------------------

// Per client and company of its contracts: situation, contract count, dates and price ranges.
// The companies are those of an "EMPRESA IN (...)" condition the user may work in.
TProviderDef ocupacaoClienteSituacao()
{
    TProviderDef p;
    p.name = QStringLiteral("dspClienteSituacao");
    // Starts from the contracts, so a client without any does not appear, and one with contracts
    // in two companies gets a row for each. The other details are left joins and may be missing.
    p.from = QStringLiteral("FROM CONTRATOS C JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE"
                            " JOIN EMPRESAS E ON E.CODIGO = C.EMPRESA"
                            " LEFT JOIN TBL_CIDADE CID ON CID.CODIGO = CLI.CIDADE"
                            " LEFT JOIN RAMO R ON R.RAMO_ID = CLI.RAMO_ID"
                            " LEFT JOIN SITUACAO_CLIENTE S ON S.SITUACAO_ID = CLI.SITUACAO");
    // Unlike the other providers here, this one is not tied to the session's company and takes no
    // period. A session with PFULL at 1 sees the contracts of all companies, others those in the
    // accessibleCompanies list. The outer parentheses hold the OR together when a further
    // condition is joined with AND.
    p.fixedWhere = QStringLiteral("(:PFULL = 1 OR C.EMPRESA IN ") + accessibleCompanies + u')';
    p.params = {sessionUser, sessionFull};
    // Both situation descriptions are grouped because the SITUACAO column chooses between them.
    p.groupBy = QStringLiteral(
        "CLI.CODIGO, CLI.RAZAOSOCIAL, CLI.NOMEFANTASIA, CID.CIDADE, CLI.CONTATO, R.DESCRICAO, C.EMPRESA, E.NOME,"
        " S.SITUACAO_DESCRICAO, CLI.SITUACAO_DESCRICAO");
    // Positions in p.columns below: 9 is SITUACAO, 3 is NOMEFANTASIA. Adding or moving a column
    // before either one means changing these numbers.
    p.orderBy = QStringLiteral("9, 3");
    // Each MIN and MAX is taken on its own, so one row may mix values of several contracts. With
    // one contract running from day 1 to 90 and another from day 30 to 60, the latest start is day
    // 30 and the latest end day 90, though no contract has that period.
    p.columns = {
        rowKey(hidden(readCol("CODIGO", "CLI.CODIGO", T::ftFixedChar, 38))),
        readCol("RAZAOSOCIAL", "CLI.RAZAOSOCIAL", T::ftString, 100, "Razão Social"),
        readCol("NOMEFANTASIA", "CLI.NOMEFANTASIA", T::ftString, 50, "Nome Fantasia"),
        readCol("CIDADE", "CID.CIDADE", T::ftString, 50, "Cidade"),
        readCol("CONTATO", "CLI.CONTATO", T::ftString, 50, "Contato"),
        readCol("RAMO_ATIVIDADE", "R.DESCRICAO", T::ftString, 50, "Ramo de Atividade"),
        rowKey(hidden(readCol("EMPRESA", "C.EMPRESA", T::ftFixedChar, 38))),
        readCol("EMPRESA_NOME", "E.NOME", T::ftString, 50, "Empresa"),
        readCol("SITUACAO", "COALESCE(S.SITUACAO_DESCRICAO, CLI.SITUACAO_DESCRICAO, '')", T::ftString, 43, "Situação"),
        readCol("CONTRATO_QTDE", "COUNT(*)", T::ftInteger, 0, "Contratos"),
        readCol("PRIMEIRO_CONTRATO", "MIN(C.DATA)", T::ftTimeStamp, 0, "Primeiro Contrato"),
        readCol("ULTIMO_CONTRATO", "MAX(C.DATA)", T::ftTimeStamp, 0, "Último Contrato"),
        readCol("ULTIMO_CONTRATO_INICIO", "MAX(C.DATAI)", T::ftTimeStamp, 0, "Último Contrato (Início)"),
        readCol("ULTIMO_CONTRATO_FIM", "MAX(C.DATAF)", T::ftTimeStamp, 0, "Último Contrato (Fim)"),
        readCol("CONTRATO_PRECO_MEDIO_MIN", "MIN(C.PRECO_MEDIO)", T::ftCurrency, 0),
        readCol("CONTRATO_PRECO_MEDIO_MAX", "MAX(C.PRECO_MEDIO)", T::ftCurrency, 0),
        readCol("CONTRATO_VALOR_MIN", "MIN(C.VALOR)", T::ftCurrency, 0, "Menor Valor de Contrato"),
        readCol("CONTRATO_VALOR_MAX", "MAX(C.VALOR)", T::ftCurrency, 0, "Maior Valor de Contrato"),
    };
    p.read = anySession;
    return p;
}

// Per client, format, main branch and day: the insertions in each hour.
TProviderDef ocupacaoPorCliente()
{
    TProviderDef p;
    p.name = QStringLiteral("dspOcupacaoPorCliente");
    // R is the branch of the client here, where ocupacaoRamo joins the title's. The left join
    // keeps clients that have no branch.
    p.from = ocupacaoInsercoes + QStringLiteral(" LEFT JOIN RAMO R ON R.RAMO_ID = CLI.RAMO_ID");
    p.fixedWhere = QStringLiteral("PC.EMPRESA = :EMPRESA_ID AND PC.DATA >= :PINI_ AND PC.DATA < :PFIM_");
    p.params = {ocupacaoEmpresa("EMPRESA_ID")};
    ocupacaoPeriodo(p, "DATA_INICIO", "DATA_FIM");
    p.groupBy = QStringLiteral("CLI.CODIGO, CLI.NOMEFANTASIA, F.ID, F.DESCRICAO, R.DESCRICAO, PC.DATA");
    p.orderBy = QStringLiteral("CLI.NOMEFANTASIA, F.DESCRICAO, PC.DATA");
    p.columns = {
        rowKey(hidden(readCol("CLIENTE_ID", "CLI.CODIGO", T::ftFixedChar, 38))),
        rowKey(hidden(readCol("FORMATO_ID", "F.ID", T::ftFixedChar, 38))),
        readCol("NOMEFANTASIA", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente"),
        readCol("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        readCol("RAMO_PRINCIPAL", "R.DESCRICAO", T::ftString, 50, "Ramo de Atividade"),
        rowKey(readCol("DATA", "PC.DATA", T::ftTimeStamp, 0, "Programação")),
    };
    // The day of a row comes from PC.DATA, the hour from PC.HORARIO.
    const QString hora = ocupacaoHora("PC.HORARIO");
    // Adds one column per hour after the fixed ones, turning the hours of a day into columns of a
    // single row. An hour without insertions shows 0, not null.
    for (int h = 0; h < 24; ++h) {
        // The column name has two digits and the label does not: hour 9 is "09" with label "9h".
        // The bytes are kept in a variable because constData points into them during the call to
        // readCol.
        const QByteArray nome = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')).toLatin1();
        TProviderColumn c = readCol(nome.constData(), "", T::ftInteger, 0);
        // An insertion at 14:30 adds 1 to column "14" and 0 to the other 23. A null time equals no
        // hour and adds 0 everywhere. The chained arg calls rely on the hour expression having no
        // % marker of its own, which the second call would otherwise replace.
        c.sql = QStringLiteral("SUM(CASE WHEN %1 = %2 THEN 1 ELSE 0 END)").arg(hora).arg(h);
        c.label = QStringLiteral("%1h").arg(h);
        p.columns << c;
    }
    p.read = anySession;
    return p;
}

// RAMOS_E_FORMATOS('id,id', 'id,id'): the client's first, second or third branch is one of the
// first list and the material's format one of the second; an empty list is refused.
TNamedCondition ocupacaoCondicaoRamosFormatos()
{
    // The SQL it returns uses the aliases CLI and F, so it suits only a provider whose FROM
    // defines both, as ocupacaoInsercoes does.
    return {QStringLiteral("RAMOS_E_FORMATOS"), {T::ftString, T::ftString}, [](const TNamedConditionCall &call) {
                // Turns one comma-separated argument into a list of bind markers, one per id, so
                // the client's text goes in as values and never as SQL. Blank entries are skipped:
                // "a, ,b" gives two markers.
                const auto marcas = [&call](int arg, const QString &vazio) {
                    QStringList out;
                    for (const QString &id : call.args[arg].toString().split(u',', Qt::SkipEmptyParts))
                        if (!id.trimmed().isEmpty())
                            out << call.bind(id.trimmed());
                    // Checked after blanks are dropped, so a list of only commas and spaces is
                    // refused too. It also keeps an empty "IN ()", which is not valid SQL, from
                    // being built.
                    if (out.isEmpty())
                        ServerFaults::refuse(vazio);
                    return out.join(QStringLiteral(", "));
                };
                // The branch ids are bound three times, once for each IN list, in the order the
                // lists stand in the SQL. Two branches and one format make seven binds: 2 + 2 + 2
                // + 1. The second and third calls need no message, as the first has already
                // refused an empty list.
                const QString ramos1 = marcas(0, QStringLiteral("Selecionar uma ou mais ramos de atividades."));
                const QString ramos2 = marcas(0, QString());
                const QString ramos3 = marcas(0, QString());
                const QString formatos = marcas(1, QStringLiteral("Selecionar um ou mais Formatos."));
                // The parentheses around the three branch tests are needed because AND binds
                // tighter than OR; without them the format would restrict only the third. F.ID is
                // the material's format, else the title's, and an insertion with neither matches
                // no list.
                return QStringLiteral(
                           "(CLI.RAMO_ID IN (%1) OR CLI.RAMO2_ID IN (%2) OR CLI.RAMO3_ID IN (%3)) AND F.ID IN (%4)")
                    .arg(ramos1, ramos2, ramos3, formatos);
            }};
}

// Insertions per date and hour; the branches and formats come as RAMOS_E_FORMATOS.
TProviderDef ocupacaoRessarcimento()
{
    TProviderDef p;
    p.name = QStringLiteral("dspRessarcimentoHorarioPolitico");
    p.from = ocupacaoInsercoes;
    p.fixedWhere = QStringLiteral("PC.EMPRESA = :EMPRESA_ID AND PC.DATA >= :PINI_ AND PC.DATA < :PFIM_");
    p.params = {ocupacaoEmpresa("EMPRESA_ID")};
    ocupacaoPeriodo(p, "DATA_INICIO", "DATA_FIM");
    const QString hora = ocupacaoHora("PC.HORARIO");
    // The grouping repeats the whole hour expression, the same string given to the HORA column
    // below; the two must stay identical for the column to be a valid grouped value.
    p.groupBy = QStringLiteral("PC.DATA, ") + hora;
    // By position: hour first, then date, so the days of one hour stand together. It depends on
    // DATA and HORA staying the first two columns.
    p.orderBy = QStringLiteral("2, 1");
    TProviderColumn cHora = rowKey(readCol("HORA", "", T::ftInteger, 0, "Hora"));
    cHora.sql = hora;
    // Only hours that have insertions give a row; unlike ocupacaoPorCliente, an empty hour is
    // absent, not 0.
    p.columns = {
        rowKey(readCol("DATA", "PC.DATA", T::ftTimeStamp, 0, "Data")),
        cHora,
        readCol("QTDE_INSERCOES", "COUNT(*)", T::ftInteger, 0, "Qtde Inserções"),
    };
    // Its aliases CLI and F are supplied by the shared FROM chosen above.
    p.namedConditions = {ocupacaoCondicaoRamosFormatos()};
    p.read = anySession;
    return p;
}

} // namespace

// Builds and adds each definition once. The builders read the namespace-level strings
// ocupacaoInsercoes and ocupacaoTempo, so this must be called from running code, not from the
// initializer of a static object in another source file, where those strings might not be set yet.
// A new provider in this file is reachable only once it is added here.
void registerOcupacaoConsultasProviders(TProviderRegistry &registry)
{
    registry.add(ocupacaoRamo());
    registry.add(ocupacaoTitulo());
    registry.add(ocupacaoVerificarIrradiacao());
    registry.add(ocupacaoProgramado());
    registry.add(ocupacaoIrradiado());
    registry.add(ocupacaoTempoVendido());
    registry.add(ocupacaoClienteSituacao());
    registry.add(ocupacaoPorCliente());
    registry.add(ocupacaoRessarcimento());
}
