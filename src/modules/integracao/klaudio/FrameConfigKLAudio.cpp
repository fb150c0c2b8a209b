/*
 * Fills the form group by group in its constructor, tying each entry to a parameter name that the
 * export and the log import look up later, so a name changed here must change where it is read
 * too.
 */
#include "FrameConfigKLAudio.h"

TFrameConfigKLAudio::TFrameConfigKLAudio(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameConfigKLAudio"));
    QFormLayout *prog = Grupo(QStringLiteral("Programação"));
    Marcar(prog, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Marcar(prog, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    Pasta(prog, QStringLiteral("Exportar para:"), QStringLiteral("CAMINHO_EXPORTACAO"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    // When this is on, the export puts a satellite command before and after the media of each
    // commercial block.
    Marcar(prog, QStringLiteral("Incluir acionamento de satélite no início e fim dos breaks comerciais"),
           QStringLiteral("KL_SAT"));
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    Pasta(comprovante, QStringLiteral("Origem:"), QStringLiteral("KLImportacao"), false,
          QStringLiteral("Caminho de rede onde o Orbenta irá importar os arquivos do player"));
    // The import stays off until both this folder and the origin above are filled in.
    Pasta(comprovante, QStringLiteral("Destino:"), QStringLiteral("KLMoverLogs"), false,
          QStringLiteral("Caminho de rede onde o Orbenta irá mover os arquivos importados"));
}
