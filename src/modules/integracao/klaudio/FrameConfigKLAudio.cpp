#include "FrameConfigKLAudio.h"

TFrameConfigKLAudio::TFrameConfigKLAudio(QWidget *owner) : TFrameConfigCampos(owner)
{
    setObjectName(QStringLiteral("FrameConfigKLAudio"));
    QFormLayout *prog = Grupo(QStringLiteral("Programação"));
    Marcador(prog, QStringLiteral("Exportar Programação Comercial"), "EXPORTARCOMERCIAL");
    Marcador(prog, QStringLiteral("Exportar Programação Musical"), "EXPORTARMUSICAL");
    Pasta(prog, QStringLiteral("Exportar para:"), "CAMINHO_EXPORTACAO", true, QStringLiteral("Caminho de rede para salvar a programação"));
    Marcador(prog, QStringLiteral("Incluir acionamento de satélite no início e fim dos breaks comerciais"), "KL_SAT");
    QFormLayout *audios = Grupo(QStringLiteral("Consultar Áudios"));
    Pasta(audios, QStringLiteral("Comerciais:"), "CAMINHO_COM", false, QStringLiteral("Caminho de rede para ouvir os comerciais"));
    Pasta(audios, QStringLiteral("Itens de Programas:"), "CAMINHO_ITENS", false,
          QStringLiteral("Caminho de rede para ouvir os itens de programas"));
    Pasta(audios, QStringLiteral("Músicas:"), "CAMINHO_MUSICAS", false, QStringLiteral("Caminho de rede para ouvir as músicas"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    Pasta(comprovante, QStringLiteral("Origem:"), "KLImportacao", false,
          QStringLiteral("Caminho de rede onde o Orbenta irá importar os arquivos do player"));
    Pasta(comprovante, QStringLiteral("Destino:"), "KLMoverLogs", false,
          QStringLiteral("Caminho de rede onde o Orbenta irá mover os arquivos importados"));
}
