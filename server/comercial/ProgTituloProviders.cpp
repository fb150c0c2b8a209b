// The read-only views of titles against the day's schedule: "dspTitulosNaoProgramados" (per
// title and program, the insertions a day's slots ask for against those the day holds) and
// "dspInsercoesReprogramaveis" (per program and format, the title's insertions that a
// reprogramming of a period would delete, so the balance can be checked before anything goes).

#include "ProgComercialArea.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/Sessions.h"

#include "base/DateTime.h"
#include "data/Params.h"

namespace {

using namespace ProviderDecl;

const TProviderParam progTitEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

TProviderColumn progTitLido(const char *field, const char *sql, T type, int size, const char *label = nullptr)
{
    TProviderColumn c = col(field, sql, type, size, false);
    return label ? labelled(c, QString::fromUtf8(label)) : c;
}

QDate progTitDia(const TParams &params, const char *nome)
{
    const TParam *p = params.FindParam(QString::fromLatin1(nome));
    if (!p || p->IsNull())
        return {};
    return p->Value().toDateTime().date();
}

// A day's titles still short of insertions. CONTRATADAS: the quantities of the title's slots of
// that day in the program; PROGRAMADAS: the day's contract insertions of the title in that
// program that are no filler, CALHAUS those that are, TOTAL both, SEM_MATERIAL those without a
// material; DIFERENCA: CONTRATADAS - PROGRAMADAS, only rows where it is above 0.
TProviderDef progTitNaoProgramadosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTitulosNaoProgramados");
    p.from = QStringLiteral(
        "FROM (SELECT TP.TITULO_ID, TP.PROGRAMA_ID, TP.DATA, TP.QUANTIDADE AS CONTRATADAS, 0 AS PROGRAMADAS,"
        "  0 AS CALHAUS, 0 AS SEM_MATERIAL FROM TITULO_PROGRAMACAO TP"
        " UNION ALL"
        " SELECT C.TITULO_ID, C.PROGRAMA_ID, C.DATA, 0, CASE WHEN C.CALHAU = '1' THEN 0 ELSE 1 END,"
        "  CASE WHEN C.CALHAU = '1' THEN 1 ELSE 0 END, CASE WHEN C.TEXTO_ID IS NULL THEN 1 ELSE 0 END"
        "  FROM PROG_COMERCIAL C WHERE C.TIPO = '0' AND C.TITULO_ID IS NOT NULL) U"
        " JOIN TITULO T ON T.CODIGO = U.TITULO_ID"
        " JOIN CONTRATOS K ON K.ID = T.CONTRATO"
        " LEFT JOIN CLIENTES CL ON CL.CODIGO = K.CLIENTE"
        " LEFT JOIN FORMATOS F ON F.ID = T.FORMATO_ID"
        " LEFT JOIN PROGRAMAS P ON P.PROGRAMA_ID = U.PROGRAMA_ID"
        " LEFT JOIN RAMO R ON R.RAMO_ID = T.RAMO_ID");
    p.fixedWhere = QStringLiteral("T.EMPRESA = :PEMPRESA AND U.DATA >= :P_DIA AND U.DATA < :P_DIA_SEGUINTE");
    // HAVING keeps the rows a day still lacks insertions of.
    p.groupBy = QStringLiteral(
        "CL.NOMEFANTASIA, T.DESCRICAO, T.CONTRATO, T.CODIGO, F.TEMPO, T.RAMO_ID, U.PROGRAMA_ID, T.TITULO_ASSOCIADO,"
        " T.POSICAO, P.DESCRICAO, R.DESCRICAO, T.POSICIONAMENTO"
        " HAVING SUM(U.CONTRATADAS) > SUM(U.PROGRAMADAS)");
    p.orderBy = QStringLiteral("CL.NOMEFANTASIA, T.DESCRICAO, P.DESCRICAO");
    p.params = {progTitEmpresa,
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("P_DIA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("P_DIA_SEGUINTE"), T::ftTimeStamp, TParamSource::psClient}};
    p.beforeRead = [](const TRowContext &, TParams &params) {
        // The day's bounds are the server's own, made from PDATA whatever else was sent.
        QDate dia = progTitDia(params, "PDATA");
        if (!dia.isValid())
            dia = QDate(1900, 1, 1);
        setParam(params, QStringLiteral("P_DIA"), T::ftTimeStamp, TVariant(TDateTime::fromDate(dia)));
        setParam(params, QStringLiteral("P_DIA_SEGUINTE"), T::ftTimeStamp,
                 TVariant(TDateTime::fromDate(dia.addDays(1))));
    };
    TProviderColumn titulo = progTitLido("TITULO_ID", "T.CODIGO", T::ftString, 38);
    titulo.key = true;
    TProviderColumn programa = progTitLido("PROGRAMA_ID", "U.PROGRAMA_ID", T::ftString, 38);
    programa.key = true;
    p.columns = {textCol("CLIENTE", "CL.NOMEFANTASIA", 50, "Cliente", false),
                 textCol("TITULO", "T.DESCRICAO", 50, "Titulo", false),
                 hidden(progTitLido("CONTRATO_ID", "T.CONTRATO", T::ftString, 38)),
                 hidden(titulo),
                 progTitLido("CONTRATADAS", "SUM(U.CONTRATADAS)", T::ftInteger, 0, "Contratadas"),
                 progTitLido("PROGRAMADAS", "SUM(U.PROGRAMADAS)", T::ftInteger, 0, "Programadas"),
                 progTitLido("CALHAUS", "SUM(U.CALHAUS)", T::ftInteger, 0, "Calhaus"),
                 progTitLido("TOTAL", "SUM(U.PROGRAMADAS) + SUM(U.CALHAUS)", T::ftInteger, 0, "Total"),
                 progTitLido("SEM_MATERIAL", "SUM(U.SEM_MATERIAL)", T::ftInteger, 0, "Sem Materiais"),
                 hidden(progTitLido("TEMPO", "F.TEMPO", T::ftInteger, 0)),
                 hidden(progTitLido("RAMO_ID", "T.RAMO_ID", T::ftString, 38)),
                 hidden(programa),
                 hidden(progTitLido("TITULO_ASSOCIADO", "T.TITULO_ASSOCIADO", T::ftString, 38)),
                 hidden(progTitLido("POSICAO", "T.POSICAO", T::ftInteger, 0)),
                 textCol("PROGRAMA", "P.DESCRICAO", 30, "Programa", false),
                 textCol("RAMO_DESCRICAO", "R.DESCRICAO", 50, "Ramo", false),
                 progTitLido("DIFERENCA", "SUM(U.CONTRATADAS) - SUM(U.PROGRAMADAS)", T::ftInteger, 0, "Diferença"),
                 hidden(progTitLido("POSICIONAMENTO", "T.POSICIONAMENTO", T::ftString, 1))};
    p.read = anySession;
    return p;
}

// Per program and format, the title's contract insertions (no fillers, as the balance counts
// them) that ExcluirInsercoes (no period) or ExcluirInsercoesPorPeriodo would delete now: the
// session's company's, of writable breaks, of the days PDATA_INICIO .. PDATA_FIM when given.
TProviderDef progTitReprogramaveisProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspInsercoesReprogramaveis");
    p.from = QStringLiteral("FROM PROG_COMERCIAL C JOIN TITULO T ON T.CODIGO = C.TITULO_ID");
    p.fixedWhere =
        QStringLiteral("C.EMPRESA = :PEMPRESA AND C.TITULO_ID = :PTITULO_ID AND C.TIPO = '0' AND C.CALHAU = '0'"
                       " AND C.DATA >= :P_DE AND C.DATA < :P_ATE AND C.HORARIO >= :P_DESDE");
    p.groupBy = QStringLiteral("C.PROGRAMA_ID, T.FORMATO_ID");
    p.params = {progTitEmpresa,
                {QStringLiteral("PTITULO_ID"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("P_DE"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("P_ATE"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("P_DESDE"), T::ftTimeStamp, TParamSource::psClient}};
    p.beforeRead = [](const TRowContext &ctx, TParams &params) {
        const QDate de = progTitDia(params, "PDATA_INICIO");
        const QDate ate = progTitDia(params, "PDATA_FIM");
        setParam(params, QStringLiteral("P_DE"), T::ftTimeStamp,
                 TVariant(TDateTime::fromDate(de.isValid() ? de : QDate(1900, 1, 1))));
        setParam(params, QStringLiteral("P_ATE"), T::ftTimeStamp,
                 TVariant(TDateTime::fromDate(ate.isValid() ? ate.addDays(1) : QDate(9999, 1, 1))));
        setParam(params, QStringLiteral("P_DESDE"), T::ftTimeStamp,
                 TVariant(TDateTime::fromDateTime(ProgComercialRegras::InicioGravavel(ctx.db, ctx.session.companyId))));
    };
    TProviderColumn programa = progTitLido("PROGRAMA_ID", "C.PROGRAMA_ID", T::ftString, 38);
    programa.key = true;
    TProviderColumn formato = progTitLido("FORMATO_ID", "T.FORMATO_ID", T::ftString, 38);
    formato.key = true;
    p.columns = {programa, formato, progTitLido("QUANTIDADE", "COUNT(*)", T::ftInteger, 0)};
    p.read = anySession;
    return p;
}

} // namespace

void registerProgTituloProviders(TProviderRegistry &registry)
{
    registry.add(progTitNaoProgramadosProvider());
    registry.add(progTitReprogramaveisProvider());
}
