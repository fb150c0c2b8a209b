#include "FramePlayboxConfig.h"

TFramePlayboxConfig::TFramePlayboxConfig(QWidget *owner) : TFrameConfigCampos(owner)
{
    setObjectName(QStringLiteral("FramePlayboxConfig"));
    QFormLayout *prog = Grupo(QStringLiteral("Programação"));
    Marcador(prog, QStringLiteral("Exportar Programação Comercial"), "Playbox_ExportarComercial");
    Pasta(prog, QStringLiteral("Exportar para:"), "Playbox_CaminhoExpComercial", true);
    Marcador(prog, QStringLiteral("Exportar Programação Musical"), "Playbox_ExportarMusical");
    Texto(prog, QStringLiteral("Caminho:"), "Playbox_Caminho", QStringLiteral("Pasta dos arquivos de mídia como o Playbox a vê"));
    Texto(prog, QStringLiteral("Extensão:"), "Playbox_Extensao");
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Exibição"));
    Pasta(comprovante, QStringLiteral("Importar de:"), "Playbox_CaminhoImpIrradiacao");
    Pasta(comprovante, QStringLiteral("Mover para:"), "Playbox_CaminhoMoverIrradiacao");
}

