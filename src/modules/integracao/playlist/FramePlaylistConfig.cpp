#include "FramePlaylistConfig.h"

TFramePlaylistConfig::TFramePlaylistConfig(QWidget *owner) : TFrameConfigCampos(owner)
{
    setObjectName(QStringLiteral("FramePlaylistConfig"));
    QFormLayout *prog = Grupo(QStringLiteral("Programação"));
    Pasta(prog, QStringLiteral("Exportação Comercial (Mapa):"), "CaminhoExpComercial", true);
    Texto(prog, QStringLiteral("Formato do Nome (Mapa):"), "PlaylistComercialFormato");
    Opcoes(prog, QStringLiteral("Extensão dos áudios comerciais:"), "PlaylistExtensaoExpComercial",
           {QStringLiteral(".mp3"), QStringLiteral(".wav")});
    Pasta(prog, QStringLiteral("Exportação Musical (Grade):"), "CaminhoExpMusical", true);
    Texto(prog, QStringLiteral("Formato do Nome (Grade):"), "PlaylistMusicalFormato");
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    Pasta(comprovante, QStringLiteral("Importar de:"), "PlaylistImportacao");
    Pasta(comprovante, QStringLiteral("Mover para:"), "PlaylistMoverImportados");
    QFormLayout *audios = Grupo(QStringLiteral("Consultar Áudios"));
    Pasta(audios, QStringLiteral("Comerciais:"), "CAMINHO_COM", false, QStringLiteral("Caminho de rede para ouvir os comerciais"));
    Pasta(audios, QStringLiteral("Itens de Programas:"), "CAMINHO_ITENS", false,
          QStringLiteral("Caminho de rede para ouvir os itens de programas"));
    Pasta(audios, QStringLiteral("Músicas:"), "CAMINHO_MUSICAS", false, QStringLiteral("Caminho de rede para ouvir as músicas"));
}
