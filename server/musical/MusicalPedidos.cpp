// The listener requests as the music side reads them: the requests of one song per day since a
// date ("dspPedidosMusica") and the company's most requested songs ("dspPedidoMusicalMaisPedidas").
// The listener desk writes the requests; the table is here so that
// the song form's "Pedidos" page has its data wherever that desk stands. The listeners'
// rejections of songs are kept the same way, one row each, and counted per song over a period
// ("ProviderMusicasRejeitadas").

#include "MusicalArea.h"

#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include <limits>

namespace {

using namespace ProviderDecl;

TProviderDef pedidosMusicaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPedidosMusica");
    p.from = QStringLiteral("FROM PEDIDOS_MUSICAIS P");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PMUSICA"), T::ftFixedChar, TParamSource::psClient},
                {QStringLiteral("PINICIO"), T::ftTimeStamp, TParamSource::psClient}};
    p.fixedWhere = QStringLiteral("P.EMPRESA_ID = :PEMPRESA AND P.MUSICA_ID = :PMUSICA AND P.DIA >= :PINICIO");
    p.groupBy = QStringLiteral("P.DIA");
    p.orderBy = QStringLiteral("P.DIA");
    TProviderColumn dia = labelled(col("DATA", "P.DIA", T::ftTimeStamp, 0, false), QStringLiteral("Data"));
    dia.key = true;
    p.columns = {dia, labelled(col("PEDIDOS", "COUNT(*)", T::ftInteger, 0, false), QStringLiteral("Pedidos"))};
    p.read = anySession;
    return p;
}

// The company's most requested songs, most requests first, at most PQUANTIDADE_PEDIDOS of them
// (all when it is 0 or none); deleted songs are left out.
TProviderDef maisPedidasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPedidoMusicalMaisPedidas");
    p.from = QStringLiteral("FROM (SELECT P.MUSICA_ID, COUNT(*) AS PEDIDOS FROM PEDIDOS_MUSICAIS P"
                            " JOIN MUSICAS M ON M.CODIGO = P.MUSICA_ID"
                            " WHERE P.EMPRESA_ID = :PEMPRESA_ID AND M.EXCLUIDA = '0' GROUP BY P.MUSICA_ID"
                            " ORDER BY COUNT(*) DESC, P.MUSICA_ID LIMIT :PQUANTIDADE_PEDIDOS) X"
                            " JOIN MUSICAS M ON M.CODIGO = X.MUSICA_ID");
    p.bindFromParams = true;
    p.params = {{QStringLiteral("PEMPRESA_ID"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PQUANTIDADE_PEDIDOS"), T::ftInteger, TParamSource::psClient}};
    p.orderBy = QStringLiteral("X.PEDIDOS DESC, M.NOME");
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const QString nome = QStringLiteral("PQUANTIDADE_PEDIDOS");
        TParam *q = params.FindParam(nome);
        if (!q)
            q = &params.CreateParam(T::ftInteger, nome);
        const int quantidade = q->Value().isNullOrUnassigned() ? 0 : q->Value().toInt();
        if (quantidade < 0)
            ServerFaults::refuse(QStringLiteral("Quantidade de pedidos inválida."));
        q->SetValue(TVariant(quantidade == 0 ? std::numeric_limits<int>::max() : quantidade));
    };
    TProviderColumn codigo = hidden(col("CODIGO", "M.CODIGO", T::ftFixedChar, 38, false));
    codigo.key = true;
    p.columns = {codigo, readCol("INTERPRETE", "M.INTERPRETE", T::ftString, 250, "Intérprete"),
                 readCol("NOME", "M.NOME", T::ftString, 100, "Nome"),
                 hidden(readCol("PEDIDOS", "X.PEDIDOS", T::ftInteger, 0, "Pedidos"))};
    p.read = anySession;
    return p;
}

// The session company's songs rejected by listeners between two instants (both included), most
// rejected first.
TProviderDef rejeitadasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("ProviderMusicasRejeitadas");
    p.from = QStringLiteral("FROM MUSICAS_REJEITADAS R JOIN MUSICAS M ON M.CODIGO = R.MUSICA_ID");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATAHORAINI"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATAHORAFIM"), T::ftTimeStamp, TParamSource::psClient}};
    p.fixedWhere =
        QStringLiteral("R.EMPRESA_ID = :PEMPRESA AND R.DATA_HORA >= :PDATAHORAINI AND R.DATA_HORA <= :PDATAHORAFIM");
    p.groupBy = QStringLiteral("M.CODIGO, M.INTERPRETE, M.NOME");
    p.orderBy = QStringLiteral("COUNT(*) DESC, M.INTERPRETE, M.NOME");
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const TParam *ini = params.FindParam(QStringLiteral("PDATAHORAINI"));
        const TParam *fim = params.FindParam(QStringLiteral("PDATAHORAFIM"));
        if (!ini || !fim || ini->Value().isNullOrUnassigned() || fim->Value().isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Informe o período!"));
        if (fim->Value().toDateTime() < ini->Value().toDateTime())
            ServerFaults::refuse(QStringLiteral("Período inválido!"));
    };
    TProviderColumn codigo = hidden(col("CODIGO", "M.CODIGO", T::ftFixedChar, 38, false));
    codigo.key = true;
    p.columns = {codigo,
                 labelled(col("INTERPRETE", "M.INTERPRETE", T::ftString, 250, false), QStringLiteral("Intérprete")),
                 labelled(col("NOME", "M.NOME", T::ftString, 100, false), QStringLiteral("Nome")),
                 labelled(col("QTD", "COUNT(*)", T::ftInteger, 0, false), QStringLiteral("Rejeições"))};
    p.read = anySession;
    return p;
}

} // namespace

std::vector<TMigration> musicalPedidosMigrations()
{
    return {
        {73,
         QStringLiteral("music: listener requests of songs"),
         {// One row per request; DIA is the request's day, kept apart for the counts per day.
          QStringLiteral("CREATE TABLE PEDIDOS_MUSICAIS ("
                         " ID CHAR(38) NOT NULL PRIMARY KEY,"
                         " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                         " MUSICA_ID CHAR(38) NOT NULL REFERENCES MUSICAS (CODIGO) ON DELETE CASCADE,"
                         " OUVINTE_ID CHAR(38),"
                         " DATA_HORA TIMESTAMP NOT NULL,"
                         " DIA TIMESTAMP NOT NULL)"),
          QStringLiteral("CREATE INDEX IDX_PEDIDOS_MUSICAIS_MUSICA ON PEDIDOS_MUSICAIS (EMPRESA_ID, MUSICA_ID, DIA)")}},
        {90,
         QStringLiteral("music: listener rejections of songs"),
         {// One row per rejection a listener made of a song, at DATA_HORA.
          QStringLiteral("CREATE TABLE MUSICAS_REJEITADAS ("
                         " ID CHAR(38) NOT NULL PRIMARY KEY,"
                         " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                         " MUSICA_ID CHAR(38) NOT NULL REFERENCES MUSICAS (CODIGO) ON DELETE CASCADE,"
                         " OUVINTE_ID CHAR(38),"
                         " DATA_HORA TIMESTAMP NOT NULL)"),
          QStringLiteral("CREATE INDEX IDX_MUSICAS_REJEITADAS_DATA ON MUSICAS_REJEITADAS (EMPRESA_ID, DATA_HORA)")}}};
}

void registerMusicalPedidosProviders(TProviderRegistry &registry)
{
    registry.add(pedidosMusicaProvider());
    registry.add(maisPedidasProvider());
    registry.add(rejeitadasProvider());
}
