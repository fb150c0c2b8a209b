// The KL Áudio side of the playout area: the category registry its songs are filed in
// ("dspKLCategoria", each category a folder of the playout system) and the day's music schedule
// joined with each song's category and style, read by the KL export dialog to find songs
// without an audio file ("ProviderExportacaoKL").

#include "IntegracaoArea.h"

#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"

namespace {

using namespace ProviderDecl;

std::vector<TMigration> klAudioMigrations()
{
    TMigration categorias{110,
                          QStringLiteral("playout: KL Áudio categories"),
                          {
                              QStringLiteral("CREATE TABLE KL_CATEGORIA ("
                                             " KL_CAT_CODIGO VARCHAR(38) NOT NULL PRIMARY KEY,"
                                             " KL_CAT_DESCRICAO VARCHAR(50) NOT NULL,"
                                             " KL_CAT_CAMINHO VARCHAR(100))"),
                          }};
    return {categorias};
}

TProviderDef klCategoriaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspKLCategoria");
    p.from = QStringLiteral("FROM KL_CATEGORIA K");
    p.orderBy = QStringLiteral("K.KL_CAT_DESCRICAO");
    p.columns = {hidden(keyCol("KL_CAT_CODIGO", "K.KL_CAT_CODIGO", T::ftString, 38)),
                 requiredCol(textCol("KL_CAT_DESCRICAO", "K.KL_CAT_DESCRICAO", 50, "Descrição")),
                 textCol("KL_CAT_CAMINHO", "K.KL_CAT_CAMINHO", 100, "Caminho")};
    p.table = QStringLiteral("KL_CATEGORIA");
    p.read = anySession;
    // Edited from the song screen's category look-up: the music module's right.
    p.insert = p.modify = p.remove = TAccess{TAccess::akRight, 1};
    return p;
}

TProviderDef klExportacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("ProviderExportacaoKL");
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL P"
                            " LEFT JOIN MUSICAS M ON M.CODIGO = P.MUSICA_ID"
                            " LEFT JOIN KL_CATEGORIA K ON K.KL_CAT_CODIGO = M.KL_CAT_CODIGO"
                            " LEFT JOIN ESTILOS E ON E.CODIGO = M.ESTILO");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA AND P.DATA >= :PDATA_INICIO AND P.DATA < :PDATA_FIM");
    p.orderBy = QStringLiteral("P.HORA, P.POSICAO");
    // The company is the session's, whatever the client sends.
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient}};
    p.columns = {readCol("HORA", "P.HORA", T::ftSmallint, 0),
                 readCol("CODIGO", "P.CODIGO", T::ftFixedChar, 1),
                 readCol("DESCRICAO", "P.DESCRICAO", T::ftString, 50),
                 readCol("INTERPRETE", "M.INTERPRETE", T::ftString, 250),
                 readCol("NOME", "M.NOME", T::ftString, 100),
                 readCol("TEMPO", "M.TEMPO", T::ftInteger, 0),
                 readCol("AUTOR", "M.AUTOR", T::ftString, 250),
                 readCol("ARQUIVO", "M.ARQUIVO", T::ftString, 260),
                 readCol("KL_CAT_DESCRICAO", "K.KL_CAT_DESCRICAO", T::ftString, 50),
                 readCol("KL_CAT_CAMINHO", "K.KL_CAT_CAMINHO", T::ftString, 100),
                 readCol("ESTILO", "E.DESCRICAO", T::ftString, 30)};
    p.read = anySession;
    p.beforeRead = [](const TRowContext &, TParams &params) { integracaoDiaDoParametro(params); };
    return p;
}

void registerKLAudioProviders(TProviderRegistry &registry)
{
    registry.add(klCategoriaProvider());
    registry.add(klExportacaoProvider());
}

} // namespace

void registerKLAudioArea()
{
    TServerAreas::add({QStringLiteral("klaudio"), klAudioMigrations(), registerKLAudioProviders});
}
