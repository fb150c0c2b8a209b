// The listeners' song requests and rejected songs as the call desk stores them ("dspPedidoMusical",
// "dspMusicaRejeitada": one row each, in the session's company), and the request statistics of
// a period: by song with the distinct listeners ("dspPedidoMusicalPorMusica"), by record label
// ("dspPedidoMusicalPorGravadora") and by month ("dspPedidoMusicalPorMes"). The tables are the
// music area's (PEDIDOS_MUSICAIS, MUSICAS_REJEITADAS), which the song screens read too, with the
// most requested songs.
//
// The by-song consult filters through named conditions whose SQL is written here, every value
// bound: GRAVADORA(id), ESTILO(id), ZONA(id), SEXO('F' | 'M'), NASCIMENTO_DESDE(date),
// NASCIMENTO_ATE(date), CADASTRO_OUVINTES('0' | '1').

#include "OuvintesArea.h"

#include "server/Database.h"
#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "base/Guid.h"
#include "data/Params.h"

#include <QDateTime>

namespace {

using namespace ProviderDecl;

const TProviderParam pmSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};
const TProviderParam pmPeriodStart{QStringLiteral("PDATAHORAINI"), T::ftTimeStamp, TParamSource::psClient};
const TProviderParam pmPeriodEnd{QStringLiteral("PDATAHORAFIM"), T::ftTimeStamp, TParamSource::psClient};

// Both ends of the period are given and in order.
void pmCheckPeriod(const TRowContext &, TParams &params)
{
    const TParam *ini = params.FindParam(QStringLiteral("PDATAHORAINI"));
    const TParam *fim = params.FindParam(QStringLiteral("PDATAHORAFIM"));
    if (!ini || !fim || ini->Value().isNullOrUnassigned() || fim->Value().isNullOrUnassigned())
        ServerFaults::refuse(QStringLiteral("Informe o período!"));
    if (fim->Value().toDateTime() < ini->Value().toDateTime())
        ServerFaults::refuse(QStringLiteral("Período inválido!"));
}

// One request or one rejection: a listener of the session's company and a song of the
// catalogue, at DATAHORA (now when the client sends none). Only inserted.
TProviderDef pedidoProvider(const char *name, const char *table, bool withDay)
{
    TProviderDef p;
    p.name = QString::fromLatin1(name);
    p.table = QString::fromLatin1(table);
    p.from = QStringLiteral("FROM %1 P").arg(p.table);
    p.fixedWhere = QStringLiteral("P.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("P.DATA_HORA");
    p.params = {pmSessionCompany};
    TProviderColumn dataHora = col("DATAHORA", "P.DATA_HORA", T::ftTimeStamp, 0);
    dataHora.tableColumn = QStringLiteral("DATA_HORA");
    TProviderColumn empresa = col("EMPRESA", "P.EMPRESA_ID", T::ftFixedChar, 38);
    empresa.tableColumn = QStringLiteral("EMPRESA_ID");
    TProviderColumn musica = requiredCol(col("MUSICA", "P.MUSICA_ID", T::ftFixedChar, 38));
    musica.tableColumn = QStringLiteral("MUSICA_ID");
    TProviderColumn ouvinte = requiredCol(col("OUVINTE", "P.OUVINTE_ID", T::ftFixedChar, 38));
    ouvinte.tableColumn = QStringLiteral("OUVINTE_ID");
    p.columns = {hidden(keyCol("ID", "P.ID")), dataHora, empresa, musica, ouvinte};
    if (withDay)
        p.columns.append(hidden(col("DIA", "P.DIA", T::ftTimeStamp, 0)));
    p.companyColumn = QStringLiteral("EMPRESA"); // the field, written to EMPRESA_ID
    p.companyScope = TScope::scSession;
    p.read = p.insert = anySession;
    const int id = p.columnIndex(QStringLiteral("ID"));
    const int data = p.columnIndex(QStringLiteral("DATAHORA"));
    const int dia = p.columnIndex(QStringLiteral("DIA"));
    const int ouvinteIdx = p.columnIndex(QStringLiteral("OUVINTE"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        // The listener is one of the session's company: a request names no one else's.
        const QString quem = row[ouvinteIdx].isNullOrUnassigned() ? QString() : row[ouvinteIdx].toString().trimmed();
        if (quem.isEmpty()
            || TSqlQuery::scalar(ctx.db,
                                 QStringLiteral("SELECT COUNT(*) FROM OUVINTES WHERE CODIGO = ? AND EMPRESA_ID = ?"),
                                 {quem, ctx.session.companyId})
                       .toInt()
                   == 0)
            ServerFaults::refuse(QStringLiteral("Ouvinte não encontrado."));
        if (row[id].isNullOrUnassigned() || row[id].toString().trimmed().isEmpty())
            row[id] = TVariant(Guid::create());
        if (row[data].isNullOrUnassigned())
            row[data] = TVariant(TDateTime::fromDateTime(QDateTime::currentDateTime()));
        if (dia >= 0)
            row[dia] = TVariant(TDateTime::fromDate(row[data].toDateTime().date()));
    };
    return p;
}

TNamedCondition pmSongCondition(const char *name, const char *column)
{
    const QString sql = QString::fromLatin1(column);
    return TNamedCondition{QString::fromLatin1(name), {T::ftString}, [sql](const TNamedConditionCall &call) {
                               return QStringLiteral("%1 = %2").arg(sql, call.bind(call.args[0].toString()));
                           }};
}

// A condition on the requesting listener (O) and his neighbourhood (B): a related row, so the
// statistics join no listener when none is asked for.
QString pmListenerExists(const QString &test, bool neighbourhood)
{
    return QStringLiteral("EXISTS (SELECT O.CODIGO FROM OUVINTES O%1 WHERE O.CODIGO = P.OUVINTE_ID AND %2)")
        .arg(neighbourhood ? QStringLiteral(" JOIN BAIRROS B ON B.CODIGO = O.BAIRRO") : QString(), test);
}

// A value of a fixed set, so no search names another.
TNamedCondition pmChoiceCondition(const char *name, const char *column, QStringList allowed, bool listener)
{
    const QString sql = QString::fromLatin1(column);
    const QString conditionName = QString::fromLatin1(name);
    return TNamedCondition{conditionName, {T::ftString}, [=](const TNamedConditionCall &call) {
                               const QString v = call.args[0].toString().trimmed().toUpper();
                               if (!allowed.contains(v))
                                   ServerFaults::refuse(QStringLiteral("Valor inválido para %1.").arg(conditionName));
                               const QString test = QStringLiteral("%1 = %2").arg(sql, call.bind(v));
                               return listener ? pmListenerExists(test, false) : test;
                           }};
}

TNamedCondition pmZoneCondition()
{
    return TNamedCondition{QStringLiteral("ZONA"), {T::ftString}, [](const TNamedConditionCall &call) {
                               return pmListenerExists(
                                   QStringLiteral("B.ZONAID = %1").arg(call.bind(call.args[0].toString())), true);
                           }};
}

TNamedCondition pmBirthCondition(const char *name, const char *op)
{
    const QString oper = QString::fromLatin1(op);
    return TNamedCondition{QString::fromLatin1(name), {T::ftTimeStamp}, [oper](const TNamedConditionCall &call) {
                               return pmListenerExists(
                                   QStringLiteral("O.DATANASCIMENTO %1 %2").arg(oper, call.bind(call.args[0])), false);
                           }};
}

// The requests of the session's company in the period, per song: how many, and from how many
// listeners.
TProviderDef porMusicaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPedidoMusicalPorMusica");
    p.from = QStringLiteral("FROM PEDIDOS_MUSICAIS P JOIN MUSICAS M ON M.CODIGO = P.MUSICA_ID");
    p.params = {pmSessionCompany, pmPeriodStart, pmPeriodEnd};
    p.fixedWhere =
        QStringLiteral("P.EMPRESA_ID = :PEMPRESA AND P.DATA_HORA >= :PDATAHORAINI AND P.DATA_HORA <= :PDATAHORAFIM");
    p.groupBy = QStringLiteral("M.CODIGO, M.INTERPRETE, M.NOME");
    p.orderBy = QStringLiteral("COUNT(*) DESC, M.INTERPRETE, M.NOME");
    p.beforeRead = pmCheckPeriod;
    TProviderColumn codigo = hidden(requiredCol(col("CODIGO", "M.CODIGO", T::ftFixedChar, 38, false)));
    codigo.key = true;
    p.columns = {readCol("INTERPRETE", "M.INTERPRETE", T::ftString, 250, "Intérprete"),
                 readCol("NOME", "M.NOME", T::ftString, 100, "Música"), codigo,
                 readCol("PEDIDOS", "COUNT(*)", T::ftInteger, 0, "Pedidos"),
                 readCol("OUVINTES", "COUNT(DISTINCT P.OUVINTE_ID)", T::ftInteger, 0, "Ouvintes")};
    p.namedConditions = {pmSongCondition("GRAVADORA", "M.GRAVADORA"),
                         pmSongCondition("ESTILO", "M.ESTILO"),
                         pmZoneCondition(),
                         pmChoiceCondition("SEXO", "O.SEXO", {QStringLiteral("F"), QStringLiteral("M")}, true),
                         pmChoiceCondition("CADASTRO_OUVINTES", "M.CADASTRO_OUVINTES",
                                           {QStringLiteral("0"), QStringLiteral("1")}, false),
                         pmBirthCondition("NASCIMENTO_DESDE", ">="),
                         pmBirthCondition("NASCIMENTO_ATE", "<=")};
    p.read = anySession;
    return p;
}

// The requests of the period per record label, of one style when PESTILO is given; songs
// without a label are left out.
TProviderDef porGravadoraProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPedidoMusicalPorGravadora");
    p.from = QStringLiteral("FROM PEDIDOS_MUSICAIS P JOIN MUSICAS M ON M.CODIGO = P.MUSICA_ID"
                            " JOIN GRAVADORAS G ON G.CODIGO = M.GRAVADORA");
    p.params = {pmSessionCompany,
                {QStringLiteral("PESTILO"), T::ftFixedChar, TParamSource::psClient},
                pmPeriodStart,
                pmPeriodEnd};
    p.fixedWhere =
        QStringLiteral("P.EMPRESA_ID = :PEMPRESA AND P.DATA_HORA >= :PDATAHORAINI AND P.DATA_HORA <= :PDATAHORAFIM"
                       " AND (COALESCE(:PESTILO, '') = '' OR M.ESTILO = :PESTILO)");
    p.groupBy = QStringLiteral("G.CODIGO, G.NOME");
    p.orderBy = QStringLiteral("COUNT(*) DESC, G.NOME");
    p.beforeRead = pmCheckPeriod;
    TProviderColumn codigo = hidden(col("CODIGO", "G.CODIGO", T::ftFixedChar, 38, false));
    codigo.key = true;
    p.columns = {codigo, requiredCol(readCol("NOME", "G.NOME", T::ftString, 30, "Nome")),
                 requiredCol(readCol("PEDIDOS", "COUNT(*)", T::ftInteger, 0, "Pedidos"))};
    p.read = anySession;
    return p;
}

// The requests of the period per month of the year (1 to 12, whatever the year).
TProviderDef porMesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPedidoMusicalPorMes");
    p.from = QStringLiteral("FROM PEDIDOS_MUSICAIS P");
    p.params = {pmSessionCompany, pmPeriodStart, pmPeriodEnd};
    p.fixedWhere =
        QStringLiteral("P.EMPRESA_ID = :PEMPRESA AND P.DATA_HORA >= :PDATAHORAINI AND P.DATA_HORA <= :PDATAHORAFIM");
    // The month of the stored date-time's text, which both engines write year first.
    const char *mes = "CAST(SUBSTR(CAST(P.DATA_HORA AS VARCHAR(30)), 6, 2) AS INTEGER)";
    p.groupBy = QString::fromLatin1(mes);
    p.orderBy = QString::fromLatin1(mes);
    p.beforeRead = pmCheckPeriod;
    TProviderColumn mesCol = readCol("MES", mes, T::ftSmallint, 0, "Mês");
    mesCol.key = true;
    p.columns = {mesCol, requiredCol(readCol("PEDIDOS", "COUNT(*)", T::ftInteger, 0, "Pedidos"))};
    p.read = anySession;
    return p;
}

} // namespace

std::vector<TMigration> ouvintesPedidosMigrations()
{
    // The statistics read a company's requests of a period.
    return {{210,
             QStringLiteral("listener desk: requests and rejections by period"),
             {QStringLiteral("CREATE INDEX IDX_PEDIDOS_MUSICAIS_DATA ON PEDIDOS_MUSICAIS (EMPRESA_ID, DATA_HORA)")}}};
}

void registerOuvintesPedidosProviders(TProviderRegistry &registry)
{
    registry.add(pedidoProvider("dspPedidoMusical", "PEDIDOS_MUSICAIS", true));
    registry.add(pedidoProvider("dspMusicaRejeitada", "MUSICAS_REJEITADAS", false));
    registry.add(porMusicaProvider());
    registry.add(porGravadoraProvider());
    registry.add(porMesProvider());
}
