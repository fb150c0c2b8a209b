/*
 * Builds the Playbox settings page in two groups, one for the export and one for the broadcast
 * logs. The rows are tied to parameters by name, and the exporter, the importer and the
 * registration use the same names, so a renamed key must change in all of them.
 */
#include "FramePlayboxConfig.h"

TFramePlayboxConfig::TFramePlayboxConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FramePlayboxConfig"));
    QFormLayout *prog = Grupo(QStringLiteral("Programação"));
    Marcar(prog, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("Playbox_ExportarComercial"));
    Pasta(prog, QStringLiteral("Exportar para:"), QStringLiteral("Playbox_CaminhoExpComercial"), true);
    Marcar(prog, QStringLiteral("Exportar Programação Musical"), QStringLiteral("Playbox_ExportarMusical"));
    // Typed as text, since the folder is written as Playbox sees it.
    Texto(prog, QStringLiteral("Caminho:"), QStringLiteral("Playbox_Caminho"),
          QStringLiteral("Pasta dos arquivos de mídia como o Playbox a vê"));
    Texto(prog, QStringLiteral("Extensão:"), QStringLiteral("Playbox_Extensao"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Exibição"));
    Pasta(comprovante, QStringLiteral("Importar de:"), QStringLiteral("Playbox_CaminhoImpIrradiacao"), false);
    Pasta(comprovante, QStringLiteral("Mover para:"), QStringLiteral("Playbox_CaminhoMoverIrradiacao"), false);
}
