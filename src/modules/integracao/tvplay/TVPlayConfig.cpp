/*
 * Builds a settings page with an export group and an import group, linking each check box or
 * folder field to a named parameter.
 */
#include "TVPlayConfig.h"

TFrameConfigTVPlay::TFrameConfigTVPlay(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameConfigTVPlay"));
    QFormLayout *exportacao = Grupo(QStringLiteral("Exportação"));
    // The three parameter names in this group must stay the same as those in
    // TTVPlayExportacao::LerParametros, or the export would no longer read what is set here.
    Marcar(exportacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("TVPlay_ExportarComercial"));
    Marcar(exportacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("TVPlay_ExportarMusical"));
    Pasta(exportacao, QStringLiteral("Exportar para:"), QStringLiteral("TVPlay_PastaExportacao"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    QFormLayout *importacao = Grupo(QStringLiteral("Importação"));
    Pasta(importacao, QStringLiteral("Origem dos Logs:"), QStringLiteral("TVPlay_PastaIrradiacaoOrigem"), true);
    Pasta(importacao, QStringLiteral("Destino dos Logs:"), QStringLiteral("TVPlay_PastaIrradiacaoDestino"), false);
}
