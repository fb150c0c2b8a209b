/*
 * Builds the settings form by adding rows to labelled groups, each row given the parameter name
 * that the export and the log import later read.
 */
#include "FramePlaylistConfig.h"

TFramePlaylistConfig::TFramePlaylistConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FramePlaylistConfig"));
    QFormLayout *prog = Grupo(QStringLiteral("Programação"));
    Pasta(prog, QStringLiteral("Exportação Comercial (Mapa):"), QStringLiteral("CaminhoExpComercial"), true);
    Texto(prog, QStringLiteral("Formato do Nome (Mapa):"), QStringLiteral("PlaylistComercialFormato"));
    // The chosen extension also steers the import: when it is not empty, the log's file names lose
    // their extension before they become records, so changing it affects both directions.
    Opcoes(prog, QStringLiteral("Extensão dos áudios comerciais:"), QStringLiteral("PlaylistExtensaoExpComercial"),
           {QStringLiteral(".mp3"), QStringLiteral(".wav")});
    Pasta(prog, QStringLiteral("Exportação Musical (Grade):"), QStringLiteral("CaminhoExpMusical"), true);
    Texto(prog, QStringLiteral("Formato do Nome (Grade):"), QStringLiteral("PlaylistMusicalFormato"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    Pasta(comprovante, QStringLiteral("Importar de:"), QStringLiteral("PlaylistImportacao"), false);
    Pasta(comprovante, QStringLiteral("Mover para:"), QStringLiteral("PlaylistMoverImportados"), false);
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
}
