// "dspInfoAdicionais": what the small "Informações Adicionais" dialog shows of one song of the
// session's company (PCODMUSICA, the song's key): its CD's number, performer and title, the
// song's authors, comments, name and performer. Read only; another company's song gives no row.

#include "MusicalArea.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"

namespace {

using namespace ProviderDecl;

TProviderColumn infoCol(const char *field, const char *sql, T type, int size)
{
    return col(field, sql, type, size, false);
}

TProviderDef infoAdicionaisProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspInfoAdicionais");
    p.from = QStringLiteral("FROM MUSICAS M LEFT JOIN CDS CD ON CD.ID = M.CDS_ID");
    p.fixedWhere = QStringLiteral("M.CODIGO = :PCODMUSICA AND M.EMPRESA_ID = :PEMPRESA");
    p.params = {{QStringLiteral("PCODMUSICA"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany}};
    TProviderColumn musica = hidden(infoCol("MUSICA_ID", "M.CODIGO", T::ftFixedChar, 38));
    musica.key = true;
    p.columns = {musica,
                 infoCol("CODIGO", "CD.CODIGO", T::ftString, 10),
                 infoCol("INTERPRETE", "CD.INTERPRETE", T::ftString, 50),
                 infoCol("TITULO", "CD.TITULO", T::ftString, 50),
                 infoCol("AUTOR", "M.AUTOR", T::ftString, 100),
                 infoCol("INFORMACOES", "M.INFORMACOES", T::ftMemo, 0),
                 infoCol("NOME", "M.NOME", T::ftString, 50),
                 infoCol("INTERPRETE_1", "M.INTERPRETE", T::ftString, 50)};
    p.read = anySession;
    return p;
}

} // namespace

void registerMusicalInfoProviders(TProviderRegistry &registry)
{
    registry.add(infoAdicionaisProvider());
}
