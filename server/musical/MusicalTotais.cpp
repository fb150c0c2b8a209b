// The totals of the music schedule and the songs without audio.
//
// Rules the server holds here:
// - The company is the session's, whatever "PEMPRESA" the client sends.
// - An execution is a song row ("M" with a song) of the day's schedule whose day lies in
//   PDATAINI..PDATAFIM (whole days) and whose hour lies in PHORAINI..PHORAFIM (both included).
// - A song has no audio when its register names no file.

#include "MusicalTotais.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>

namespace {

using namespace ProviderDecl;

// The parameters every total takes; the days become the half-open range PDIA_INI_..PDIA_FIM_,
// the hours are checked (missing: the whole day).
void totaisParametros(TProviderDef &p, bool horas, bool lista)
{
    // This assignment replaces the whole list, so it must come before the appends below. The SQL
    // compares only the PDIA_ pair, which beforeRead derives from the two dates: 1 to 3 March
    // becomes from 1 March 00:00 up to, but not including, 4 March 00:00, so a row late on the 3rd
    // still counts.
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATAINI"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATAFIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDIA_INI_"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDIA_FIM_"), T::ftTimeStamp, TParamSource::psClient}};
    // Pass true only when the SQL uses the hour markers, as totaisExecucoes does; totaisSemAudio
    // has none and passes false.
    if (horas)
        p.params << TProviderParam{QStringLiteral("PHORAINI"), T::ftInteger, TParamSource::psClient}
                 << TProviderParam{QStringLiteral("PHORAFIM"), T::ftInteger, TParamSource::psClient};
    if (lista)
        p.params << TProviderParam{QStringLiteral("PLISTA"), T::ftFixedChar, TParamSource::psClient};
    // The flags are captured by value because the handler is kept in the definition and runs after
    // this function has returned.
    p.beforeRead = [horas, lista](const TRowContext &, TParams &params) {
        periodOfDays(params, QStringLiteral("PDATAINI"), QStringLiteral("PDATAFIM"), QStringLiteral("PDIA_INI_"),
                     QStringLiteral("PDIA_FIM_"));
        // A missing or null bound opens that side: with only PHORAFIM = 11 the range is 0 to 11.
        if (horas) {
            const TParam *hi = params.FindParam(QStringLiteral("PHORAINI"));
            const TParam *hf = params.FindParam(QStringLiteral("PHORAFIM"));
            const std::int64_t ini = hi && !hi->Value().isNullOrUnassigned() ? hi->Value().toInt() : 0;
            const std::int64_t fim = hf && !hf->Value().isNullOrUnassigned() ? hf->Value().toInt() : 23;
            // Equal bounds are valid and mean one hour, but a range cannot cross midnight: 22 to 2
            // is refused. A start above 23 needs no test of its own, since the end would then be
            // either above 23 or before the start.
            if (ini < 0 || fim > 23 || fim < ini)
                ServerFaults::refuse(QStringLiteral("Intervalo de horário inválido!"));
            // Both bounds are written back so the defaults reach the SQL; comparing PM.HORA with a
            // null bound would match no row.
            setParam(params, QStringLiteral("PHORAINI"), T::ftInteger, TVariant(ini));
            setParam(params, QStringLiteral("PHORAFIM"), T::ftInteger, TVariant(fim));
        }
        if (lista) {
            const TParam *l = params.FindParam(QStringLiteral("PLISTA"));
            // Without this check a null list would make the NOT EXISTS of the outside-the-list
            // total true for every song, so all songs would be shown as outside it.
            if (!l || l->Value().isNullOrUnassigned() || l->Value().toString().trimmed().isEmpty())
                ServerFaults::refuse(QStringLiteral("Selecione a lista!"));
        }
    };
}

// The executions of the period and hours, as a WHERE over PROGRAMACAO_MUSICAL PM.
const QString totaisExecucoes = QStringLiteral("PM.EMPRESA = :PEMPRESA AND PM.CODIGO = 'M' AND PM.MUSICA_ID IS NOT NULL"
                                               " AND PM.DATA >= :PDIA_INI_ AND PM.DATA < :PDIA_FIM_"
                                               " AND PM.HORA >= :PHORAINI AND PM.HORA <= :PHORAFIM");

// Starts from the list's songs and joins their play counts, so a song that was never played still
// appears, with 0 beside its target.
TProviderDef totaisLista()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTotaisLista");
    // The period and hour conditions sit inside the subquery; in the outer WHERE they would drop
    // the unplayed songs. Grouping by song gives at most one count row each, so the join does not
    // multiply list rows.
    p.from = QStringLiteral("FROM LISTAS_TRABALHO_MUSICAS LM JOIN LISTAS_TRABALHO L ON L.CODIGO = LM.LISTA"
                            " JOIN MUSICAS M ON M.CODIGO = LM.MUSICA"
                            " LEFT JOIN (SELECT PM.MUSICA_ID, COUNT(*) AS N FROM PROGRAMACAO_MUSICAL PM WHERE ")
             + totaisExecucoes + QStringLiteral(" GROUP BY PM.MUSICA_ID) E ON E.MUSICA_ID = LM.MUSICA");
    // The subquery puts parameters inside the FROM text, not only in fixedWhere.
    p.bindFromParams = true;
    // The company is checked on the list itself, so another company's list code returns no rows.
    p.fixedWhere = QStringLiteral("L.EMPRESA_ID = :PEMPRESA AND LM.LISTA = :PLISTA");
    totaisParametros(p, true, true);
    p.orderBy = QStringLiteral("M.INTERPRETE, M.NOME");
    p.columns = {
        readCol("INTERPRETE", "M.INTERPRETE", T::ftString, 250, "Intérprete"),
        readCol("NOME", "M.NOME", T::ftString, 100, "Nome"),
        readCol("DATA_INICIO", "LM.DATA_INICIO", T::ftTimeStamp, 0, "Data Início"),
        readCol("DATA_FIM", "LM.DATA_FIM", T::ftTimeStamp, 0, "Data Fim"),
        readCol("QTDE_LISTA", "LM.EXECUCOES", T::ftInteger, 0, "Lista"),
        readCol("QTDE_EXECUCAO", "COALESCE(E.N, 0)", T::ftInteger, 0, "Execuções"),
        rowKey(hidden(readCol("MUSICA_ID", "M.CODIGO", T::ftFixedChar, 38))),
    };
    p.read = anySession;
    return p;
}

// Every song executed (outside the list: those not on PLISTA) with its count.
TProviderDef totaisMusicas(const char *nome, bool foraDaLista)
{
    TProviderDef p;
    p.name = QString::fromLatin1(nome);
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL PM JOIN MUSICAS M ON M.CODIGO = PM.MUSICA_ID");
    p.fixedWhere = totaisExecucoes;
    // If song A is on the list with 3 plays and song B is not and has 2, this leaves only B with
    // 2; without the condition both are returned.
    if (foraDaLista)
        p.fixedWhere += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LISTAS_TRABALHO_MUSICAS LM"
                                       " WHERE LM.LISTA = :PLISTA AND LM.MUSICA = PM.MUSICA_ID)");
    // The same flag declares PLISTA and makes it mandatory, so it must match the condition above.
    totaisParametros(p, true, foraDaLista);
    // Including M.CODIGO keeps two songs with the same performer and name on separate rows.
    p.groupBy = QStringLiteral("M.CODIGO, M.INTERPRETE, M.NOME");
    p.orderBy = QStringLiteral("M.INTERPRETE, M.NOME");
    p.columns = {
        rowKey(hidden(readCol("MUSICA_ID", "M.CODIGO", T::ftFixedChar, 38))),
        readCol("INTERPRETE", "M.INTERPRETE", T::ftString, 250, "Intérprete"),
        readCol("NOME", "M.NOME", T::ftString, 100, "Nome"),
        readCol("EXECUCOES", "COUNT(*)", T::ftInteger, 0, "Execuções"),
    };
    p.read = anySession;
    return p;
}

// The executions grouped by one attribute of the song (a register joined, or a column).
TProviderDef totaisPor(const char *nome, const char *campo, const char *juncao, const char *expressao, T tipo,
                       int tamanho, const char *rotulo)
{
    TProviderDef p;
    p.name = QString::fromLatin1(nome);
    // The joins passed in are LEFT joins, so plays of songs without that attribute are still
    // counted, under a null group.
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL PM JOIN MUSICAS M ON M.CODIGO = PM.MUSICA_ID ")
             + QString::fromLatin1(juncao);
    p.fixedWhere = totaisExecucoes;
    totaisParametros(p, true, false);
    // Grouping is by the displayed value, so two labels registered under the same name share one
    // row.
    p.groupBy = QString::fromLatin1(expressao);
    // Sorts by position, so the grouped attribute must remain the first column.
    p.orderBy = QStringLiteral("1");
    p.columns = {
        rowKey(readCol(campo, expressao, tipo, tamanho, rotulo)),
        readCol("TOTAL", "COUNT(*)", T::ftInteger, 0, "Total"),
    };
    p.read = anySession;
    return p;
}

// The programmed songs of the period whose register names no audio file, one row per song and
// hour it is programmed in.
TProviderDef totaisSemAudio()
{
    TProviderDef p;
    p.name = QStringLiteral("ProviderMusicasSemAudio");
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL PM JOIN MUSICAS M ON M.CODIGO = PM.MUSICA_ID"
                            " LEFT JOIN CDS CD ON CD.ID = M.CDS_ID");
    // No test for a null MUSICA_ID is needed, because the inner join already drops empty slots.
    // Both a null and an empty ARQUIVO count as no audio.
    p.fixedWhere =
        QStringLiteral("PM.EMPRESA = :PEMPRESA AND PM.CODIGO = 'M' AND PM.DATA >= :PDIA_INI_ AND PM.DATA < :PDIA_FIM_"
                       " AND (M.ARQUIVO IS NULL OR M.ARQUIVO = '')");
    totaisParametros(p, false, false);
    p.orderBy = QStringLiteral("PM.DATA, PM.HORA, PM.POSICAO");
    // The key is the schedule row, not the song, since a song programmed at 8 and at 14 gives two
    // rows.
    p.columns = {
        rowKey(hidden(readCol("ID", "PM.ID", T::ftFixedChar, 38))),
        readCol("DATA", "PM.DATA", T::ftTimeStamp, 0, "Data"),
        readCol("HORA", "PM.HORA", T::ftSmallint, 0, "Hora"),
        readCol("NOME", "M.NOME", T::ftString, 50, "Nome"),
        readCol("INTERPRETE", "M.INTERPRETE", T::ftString, 50, "Intérprete"),
        readCol("CODIGOCD", "CD.CODIGO", T::ftString, 10, "Código CD"),
        readCol("FAIXACD", "M.FAIXACD", T::ftString, 5, "Faixa CD"),
        hidden(readCol("CODIGO", "M.CODIGO", T::ftFixedChar, 38)),
    };
    p.read = anySession;
    return p;
}

} // namespace

void registerMusicalTotaisProviders(TProviderRegistry &registry)
{
    registry.add(totaisLista());
    registry.add(totaisMusicas("dspTotaisForaLista", true));
    registry.add(totaisMusicas("dspTotaisMusica", false));
    registry.add(totaisPor("dspTotaisGravadora", "NOME", "LEFT JOIN GRAVADORAS G ON G.CODIGO = M.GRAVADORA", "G.NOME",
                           T::ftString, 30, "Gravadora"));
    registry.add(totaisPor("dspTotaisEstilo", "DESCRICAO", "LEFT JOIN ESTILOS S ON S.CODIGO = M.ESTILO", "S.DESCRICAO",
                           T::ftString, 30, "Estilo"));
    registry.add(totaisPor("dspTotaisOrigem", "DESCRICAO", "LEFT JOIN ORIGENS O ON O.CODIGO = M.ORIGEM", "O.DESCRICAO",
                           T::ftString, 30, "Origem"));
    // Rhythm and year are columns of MUSICAS itself, so no join is passed.
    registry.add(totaisPor("dspTotaisRitmo", "RITMO", "", "M.RITMO", T::ftSmallint, 0, "Ritmo"));
    registry.add(totaisPor("dspTotaisAno", "ANO", "", "M.ANO", T::ftString, 4, "Ano"));
    registry.add(totaisSemAudio());
}
