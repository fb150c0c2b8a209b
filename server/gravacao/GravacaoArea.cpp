/*
 * Declares two read queries open to any session and adds them to the provider registry. Both take
 * the company from the session, and each has a beforeRead hook that settles its date parameter
 * before the SQL uses it: the recordings summary gets a window start from the server's clock, and
 * the testimonials get the client's day cut to midnight. The area entry carries the function that
 * adds both definitions.
 */
#include "GravacaoArea.h"

#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

// The company's materials recorded in the outbox's window (the last 168 hours), per announcer:
// how many, and their share of all of them. The client's PEMPRESA_ID is left empty: the session's
// company is the one counted.
TProviderDef resumoGravacoesProvider()
{
    // Builds one filter for whichever alias it is given, so the overall total (T2) and the
    // per-announcer count (T) select by the same conditions. EXISTS tests the company link without
    // joining it, so a text counts once however many MATERIAL_EMPRESA rows match.
    const auto recentes = [](const char *t) {
        return QStringLiteral("%1.GRAVADO = '1' AND %1.DATAHORA >= :PDESDE AND %1.LOCUTOR IS NOT NULL"
                              " AND EXISTS (SELECT 1 FROM MATERIAL_EMPRESA ME WHERE ME.MATERIAL_ID = %1.CODIGO"
                              " AND ME.EMPRESA_ID = :PEMPRESA_ID AND ME.DISPONIVEL = '1')")
            .arg(QLatin1StringView(t));
    };
    TProviderDef p;
    p.name = QStringLiteral("dspResumoGravacoes");
    // The total of the window, for each announcer's share.
    p.from = QStringLiteral("FROM TEXTOS T JOIN LOCUTORES L ON L.CODIGO = T.LOCUTOR"
                            " CROSS JOIN (SELECT COUNT(*) AS TOTAL FROM TEXTOS T2 WHERE ")
             + recentes("T2") + QStringLiteral(") TT");
    // The total's subquery places :PDESDE and :PEMPRESA_ID inside the FROM text, not just in the
    // WHERE.
    p.bindFromParams = true;
    p.fixedWhere = recentes("T");
    // Grouping is by name, which is also the row key, so LOCUTORES rows sharing a name come out as
    // one.
    p.groupBy = QStringLiteral("L.LOCUTOR");
    p.orderBy = QStringLiteral("L.LOCUTOR");
    p.params = {{QStringLiteral("PEMPRESA_ID"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDESDE"), T::ftTimeStamp, TParamSource::psClient}};
    // TOTAL is the same on every joined row; MAX only lets it stand outside the GROUP BY. With 3
    // of 12 recordings the share is 3 * 100 / 12 = 25, and the cast keeps the fraction that
    // integer division would drop.
    p.columns = {
        rowKey(readCol("LOCUTOR", "L.LOCUTOR", T::ftString, 50, "Locutor")),
        readCol("QUANTIDADE", "COUNT(*)", T::ftInteger, 0, "Inserções"),
        readCol("PERCENTUAL", "CAST(COUNT(*) AS DOUBLE PRECISION) * 100 / MAX(TT.TOTAL)", T::ftFloat, 0, "Margem")};
    p.read = anySession;
    // PDESDE is declared as a client parameter but is set here on each read, so the window follows
    // the server's clock.
    p.beforeRead = [](const TRowContext &, TParams &params) {
        setParam(params, QStringLiteral("PDESDE"), T::ftTimeStamp,
                 TVariant(TDateTime::now().addMs(-168LL * 3600 * 1000)));
    };
    return p;
}

// The testimonials of a day: the live-read materials programmed that day in the session's
// company's commercial schedule, once each (under the first of their titles).
TProviderDef textosLocutorProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("ProviderTextosLocutor");
    p.from = QStringLiteral("FROM PROG_COMERCIAL P JOIN TEXTOS T ON T.CODIGO = P.TEXTO_ID"
                            " JOIN FORMATOS F ON F.ID = T.FORMATO_ID"
                            " LEFT JOIN TITULO TI ON TI.CODIGO = P.TITULO_ID"
                            " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = T.CLIENTE_ID");
    // P.DATA is compared by equality, which is why beforeRead must bring PDATA to midnight.
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA AND P.DATA = :PDATA AND F.AO_VIVO = '1'");
    // Several schedule rows of one text on the day collapse into one; MIN then picks the first
    // title in sort order, or null when none has a title.
    p.groupBy = QStringLiteral("T.CODIGO, CLI.NOMEFANTASIA, T.DESCRICAO, T.TEXTO");
    p.orderBy = QStringLiteral("MIN(TI.DESCRICAO)");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient}};
    p.columns = {rowKey(readCol("CODIGO", "T.CODIGO", T::ftFixedChar, 38)),
                 readCol("CLIENTE", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente"),
                 readCol("TITULO", "MIN(TI.DESCRICAO)", T::ftString, 50, "Título"),
                 readCol("DESCRICAO", "T.DESCRICAO", T::ftString, 50, "Descrição"),
                 readCol("TEXTO", "T.TEXTO", T::ftMemo, 0, "Texto")};
    p.read = anySession;
    p.beforeRead = [](const TRowContext &, TParams &params) {
        // The day, whatever time the client sent with it.
        const TVariant dia = params.FindParam(QStringLiteral("PDATA"))
                                 ? params.ParamByName(QStringLiteral("PDATA")).Value()
                                 : TVariant();
        // A parameter that was not sent arrives here as an empty TVariant, so absent and null are
        // refused alike.
        if (dia.isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Informe a data."));
        // A value of 14:30 on a day becomes 00:00 of that day.
        setParam(params, QStringLiteral("PDATA"), T::ftTimeStamp,
                 TVariant(TDateTime::fromDate(dia.toDateTime().date())));
    };
    return p;
}

} // namespace

void registerGravacaoProviders(TProviderRegistry &registry)
{
    registry.add(resumoGravacoesProvider());
    registry.add(textosLocutorProvider());
}

void registerGravacaoArea()
{
    TServerAreas::add({QStringLiteral("gravacao"), {}, registerGravacaoProviders});
}
