/*
 * Registers the text-file playout adapters with their settings and offers two small helpers for
 * reading their logs. Registration looks for what already exists before adding, so it can run
 * again without duplicates. The settings go in before the adapters.
 */
#include "AdaptadoresTexto.h"

#include "ImportaIrradiacao.h"
#include "encodad/EncoDADExportacao.h"
#include "floripa/FloripaSpotWareExportacao.h"
#include "millenium/MilleniumExportacao.h"
#include "tvplay/TVPlayExportacao.h"
#include "winkochan/WinkochanExportacao.h"
#include "youngarts/YoungArtsExportacao.h"

#include "playout/MapeamentoCaminhos.h"

#include "core/ParamManager.h"

void RegistrarAdaptadoresTexto()
{
    TParamManager &m = GetParamManager();
    const auto registrar = [&m](const char *nome, const QVariant &padrao) {
        const QString chave = QString::fromLatin1(nome);
        // A name already registered keeps its existing default.
        if (!m.HasParam(chave))
            m.RegisterParam(chave, padrao, ssCompany, psRemote);
    };
    for (const char *nome :
         {"Millenium_CaminhoExportacao", "CaminhoImpFloripa", "EncoDAD_PastaExportacao",
          "EncoDAD_PastaIrradiacaoOrigem", "EncoDAD_PastaIrradiacaoDestino", "TVPlay_PastaExportacao",
          "TVPlay_PastaIrradiacaoOrigem", "TVPlay_PastaIrradiacaoDestino", "Winkochan_CaminhoExportacao",
          "Winkochan_CaminhoImportacao", "Winkochan_CaminhoMusicas", "Winkochan_CaminhoItens",
          "Winkochan_CaminhoComerciais", "Winkochan_CaminhoVinhetas", "YoungArtsCaminhoComercial"})
        registrar(nome, QString());
    for (const char *nome : {"EncoDAD_ExportarMusical", "EncoDAD_ExportarComercial", "TVPlay_ExportarMusical",
                             "TVPlay_ExportarComercial", "Winkochan_ExportarMusical", "Winkochan_ExportarComercial"})
        registrar(nome, false);

    TIntegracaoManager &manager = GetIntegracaoManager();
    const auto adaptador = [&manager](auto fabrica) {
        // The factory is created first because its own ID() is what is looked up; when that ID is
        // taken, the new object is simply destroyed instead of being handed over.
        if (!manager.Localizar(fabrica->ID()))
            manager.RegisterFactory(std::move(fabrica));
    };
    adaptador(std::make_unique<TMilleniumFactory>());
    adaptador(std::make_unique<TFloripaSpotWareFactory>());
    adaptador(std::make_unique<TTVPlayFactory>());
    adaptador(std::make_unique<TWinkochanFactoty>());
    adaptador(std::make_unique<TYoungArtsFactory>());
    adaptador(std::make_unique<TEncoDADFactory>());
}

QStringList PastasLocais(const QStringList &pastas)
{
    QStringList locais;
    // Blank entries are dropped and the rest trimmed before mapping, so the result can be shorter
    // than the input and positions need not match.
    for (const QString &p : pastas)
        if (!p.trimmed().isEmpty())
            locais << TMapeamentoCaminhos::CaminhoLocal(p.trimmed());
    return locais;
}

std::optional<TDateTime> LerDataHoraPlayout(const QString &texto)
{
    // "dd/mm/yyyy hh:nn" has 16 characters (10 + 1 + 5), so a text of that length gets ":00" as
    // its seconds; any other length goes to the parser as it is.
    if (texto.size() == 16)
        return TImportaIrradiacaoTexto::LerDataHora(QString(texto + QStringLiteral(":00")));
    return TImportaIrradiacaoTexto::LerDataHora(texto);
}
