/*
 * Builds the Winkochan settings page by tying each checkbox and folder box to a parameter name,
 * one group per subject. The export, music, item, commercial and vignette folder names are the
 * same strings that TWinkochanExportacao::LerParametros reads, so a name changed on one side must
 * be changed on the other.
 */
#include "WinkochanConfig.h"

TFrameWinkochanConfig::TFrameWinkochanConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameWinkochanConfig"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("Winkochan_ExportarMusical"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"),
           QStringLiteral("Winkochan_ExportarComercial"));
    Pasta(programacao, QStringLiteral("Exportar para:"), QStringLiteral("Winkochan_CaminhoExportacao"), true);
    QFormLayout *player = Grupo(QStringLiteral("Caminho dos Áudios no Player"));
    Pasta(player, QStringLiteral("Músicas:"), QStringLiteral("Winkochan_CaminhoMusicas"), false);
    Pasta(player, QStringLiteral("Itens de Programas:"), QStringLiteral("Winkochan_CaminhoItens"), false);
    // This folder and the vignette one below are written as text in front of the file names in the
    // .Blo lines, so they must be paths as the player machine knows them.
    Pasta(player, QStringLiteral("Comerciais:"), QStringLiteral("Winkochan_CaminhoComerciais"), false);
    Pasta(player, QStringLiteral("Vinhetas Comerciais:"), QStringLiteral("Winkochan_CaminhoVinhetas"), false);
    Pasta(Grupo(QStringLiteral("Comprovante de Irradiação")), QStringLiteral("Importar de:"),
          QStringLiteral("Winkochan_CaminhoImportacao"), false);
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
}
