// The providers of the playout side: "dspLogExportacao" (the export log rows of the session's
// company; new rows only, stamped by the server), "dspLogExportacaoPendente" (each day from
// today to today + 6 with its last export, that export's log and the last change of its
// schedule) and "dspIrradiacao" (the aired records of one day).

#include "IntegracaoArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ScheduleEvents.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "data/Params.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

// Shared by the three providers below, so each is limited to the session's company whatever the
// client sends.
const TProviderParam exportacaoEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Drops the time of day. An empty value gives a null QDate, which the caller detects with
// isValid().
QDate exportacaoDia(const TVariant &v)
{
    return v.isNullOrUnassigned() ? QDate() : v.toDateTime().date();
}

// Reads join the user's name to the log, while inserts go to LOG_EXPORTACAO alone. Before a row is
// written, beforeWrite replaces its user and time, normalises its day, and records that day in
// PROGRAMACAO_SITUACAO, the table the pending-export provider reads.
TProviderDef logExportacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspLogExportacao");
    // The left join keeps log rows whose user has no match in USUARIOS; their NOMECOMPLETO is
    // null.
    p.from = QStringLiteral("FROM LOG_EXPORTACAO L LEFT JOIN USUARIOS U ON U.CODIGO = L.USUARIO_ID");
    p.fixedWhere = QStringLiteral("L.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("L.DATA_HORA");
    p.params = {exportacaoEmpresa};
    const TProviderColumn dataProgramacao =
        requiredCol(col("DATA_PROGRAMACAO", "L.DATA_PROGRAMACAO", T::ftTimeStamp, 0));
    p.columns = {keyCol("ID", "L.ID"),
                 hidden(col("EMPRESA_ID", "L.EMPRESA_ID", T::ftFixedChar, 38)),
                 labelled(col("USUARIO_ID", "L.USUARIO_ID", T::ftFixedChar, 38), QStringLiteral("Usuário")),
                 labelled(col("DATA_HORA", "L.DATA_HORA", T::ftTimeStamp, 0), QStringLiteral("Exportada em")),
                 labelled(dataProgramacao, QStringLiteral("Programação")),
                 labelled(readCol("NOMECOMPLETO", "U.NOMECOMPLETO", T::ftString, 50), QStringLiteral("Exportada por")),
                 labelled(col("LOG", "L.LOG", T::ftMemo, 0), QStringLiteral("Log"))};
    p.table = QStringLiteral("LOG_EXPORTACAO");
    // The company column is tied to the session here; beforeWrite does not fill it in.
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.userColumn = QStringLiteral("USUARIO_ID");
    p.userScope = TScope::scSession;
    p.read = p.insert = anySession;
    // The log is history: rows are never changed nor deleted by a client.
    const int usuario = p.columnIndex(QStringLiteral("USUARIO_ID"));
    // The positions are looked up once, after p.columns is filled, and index the row in
    // beforeWrite. They come from the column names, so reordering the columns is harmless, but
    // renaming one means changing its lookup too.
    const int dataHora = p.columnIndex(QStringLiteral("DATA_HORA"));
    const int dia = p.columnIndex(QStringLiteral("DATA_PROGRAMACAO"));
    // Captures the three indexes by value, because the hook runs after this function has returned.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        const QDate d = exportacaoDia(row[std::size_t(dia)]);
        if (!d.isValid())
            ServerFaults::refuse(QStringLiteral("Data da programação inválida."));
        // Whatever the client put in the user and time columns is overwritten.
        row[std::size_t(usuario)] = TVariant(ctx.session.userId);
        row[std::size_t(dataHora)] = TVariant(TDateTime::now());
        // Stored at midnight because the pending-export provider matches DATA_PROGRAMACAO to the
        // schedule day by equality; a leftover time would keep the export from being found.
        row[std::size_t(dia)] = TVariant(TDateTime::fromDate(d));
        // The day joins the pending-export state even when its schedule never changed here.
        TSqlQuery::exec(ctx.db,
                        QStringLiteral("INSERT INTO PROGRAMACAO_SITUACAO (EMPRESA_ID, DATA) VALUES (?, ?)"
                                       " ON CONFLICT (EMPRESA_ID, DATA) DO NOTHING"),
                        {ctx.session.companyId, QDateTime(d, QTime(0, 0))});
        // The list may be null, in which case nothing is announced. Otherwise the contains test
        // keeps one text per company and day: three log rows for the same day in one list add a
        // single announcement.
        if (ctx.announcements) {
            const QString texto = TextoAlteracaoProgramacao(ctx.session.companyId, ProgExportacao, d);
            if (!ctx.announcements->contains(texto))
                ctx.announcements->append(texto);
        }
    };
    return p;
}

// Driven by PROGRAMACAO_SITUACAO, so a day appears only if it has a row there. The log provider's
// insert adds that row on export, which is how an exported day gets listed even without a recorded
// change.
TProviderDef logExportacaoPendenteProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspLogExportacaoPendente");
    p.from = QStringLiteral("FROM PROGRAMACAO_SITUACAO S");
    // The upper bound is exclusive, so PFIM must be the midnight after the last wanted day.
    p.fixedWhere = QStringLiteral("S.EMPRESA_ID = :PEMPRESA AND S.DATA >= :PINICIO AND S.DATA < :PFIM");
    p.orderBy = QStringLiteral("S.DATA");
    p.params = {exportacaoEmpresa,
                {QStringLiteral("PINICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM"), T::ftTimeStamp, TParamSource::psClient}};
    // Both subqueries look at the same company and day: one takes the latest DATA_HORA, the other
    // the text of the row with that latest time. A day never exported still gives a row, with both
    // values null.
    p.columns = {readCol("DATA_PROGRAMACAO", "S.DATA", T::ftTimeStamp, 0),
                 readCol("ULTIMA_EXPORTACAO",
                         "(SELECT MAX(L.DATA_HORA) FROM LOG_EXPORTACAO L"
                         " WHERE L.EMPRESA_ID = S.EMPRESA_ID AND L.DATA_PROGRAMACAO = S.DATA)",
                         T::ftTimeStamp, 0),
                 readCol("LOG",
                         "(SELECT L.LOG FROM LOG_EXPORTACAO L WHERE L.EMPRESA_ID = S.EMPRESA_ID"
                         " AND L.DATA_PROGRAMACAO = S.DATA ORDER BY L.DATA_HORA DESC LIMIT 1)",
                         T::ftMemo, 0),
                 readCol("ULTIMA_MODIFICACAO", "S.ALTERADA_EM", T::ftTimeStamp, 0)};
    p.read = anySession;
    // The days are the server's: today and the six after it.
    p.beforeRead = [](const TRowContext &, TParams &params) {
        // The date is read once so that both bounds stem from the same day even if midnight passes
        // in between. On 10 March the range is 10 March 00:00 up to, but not including, 17 March
        // 00:00, that is the 10th to the 16th.
        const QDate hoje = QDate::currentDate();
        setParam(params, QStringLiteral("PINICIO"), T::ftTimeStamp, TVariant(TDateTime::fromDate(hoje)));
        setParam(params, QStringLiteral("PFIM"), T::ftTimeStamp, TVariant(TDateTime::fromDate(hoje.addDays(7))));
    };
    return p;
}

// The aired records of one day of the session's company: the proof of broadcast the playout
// system sent back.
TProviderDef irradiacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspIrradiacao");
    p.from = QStringLiteral("FROM IRRADIACAO R");
    // DATAHORA carries a time of day, so the day is matched as a range rather than by equality.
    p.fixedWhere =
        QStringLiteral("R.EMPRESA_ID = :PEMPRESA AND R.DATAHORA >= :PDATA_INICIO AND R.DATAHORA < :PDATA_FIM");
    p.orderBy = QStringLiteral("R.DATAHORA, R.ARQUIVO");
    // The client supplies PDATA, which the SQL never mentions; beforeRead derives from it the two
    // bounds the WHERE uses.
    p.params = {exportacaoEmpresa,
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient}};
    p.columns = {labelled(readCol("DATAHORA", "R.DATAHORA", T::ftTimeStamp, 0), QStringLiteral("Irradiado em")),
                 labelled(readCol("ARQUIVO", "R.ARQUIVO", T::ftString, 260), QStringLiteral("Arquivo")),
                 labelled(readCol("RECEBIDO_EM", "R.RECEBIDO_EM", T::ftTimeStamp, 0), QStringLiteral("Recebido em"))};
    p.read = anySession;
    p.beforeRead = [](const TRowContext &, TParams &params) { integracaoDiaDoParametro(params); };
    return p;
}

} // namespace

// Defined outside the unnamed namespace, so other source files can link to it. It turns PDATA into
// the bounds PDATA_INICIO and PDATA_FIM and leaves PDATA itself as it came.
void integracaoDiaDoParametro(TParams &params)
{
    const TParam *dia = params.FindParam(QStringLiteral("PDATA"));
    // This relies on refuse not returning, since the code below dereferences dia.
    if (!dia || dia->Value().isNullOrUnassigned())
        ServerFaults::refuse(QStringLiteral("Data não informada."));
    const QDate d = dia->Value().toDateTime().date();
    // For PDATA 31 May 15:20 the bounds are 31 May 00:00 and 1 June 00:00; a record at 23:59:59 is
    // in, one at the next midnight belongs to the following day.
    setParam(params, QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TVariant(TDateTime::fromDate(d)));
    setParam(params, QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TVariant(TDateTime::fromDate(d.addDays(1))));
}

void registerIntegracaoProviders(TProviderRegistry &registry)
{
    registry.add(logExportacaoProvider());
    registry.add(logExportacaoPendenteProvider());
    registry.add(irradiacaoProvider());
}
