/*
 * Builds the Floripa SpotWare settings page, binding the export switches and folder, the video
 * lookup group and the exhibition log folder to their parameter keys.
 */
#include "FloripaSpotWareConfig.h"

TFrameConfigFloripaSpotWare::TFrameConfigFloripaSpotWare(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameConfigFloripaSpotWare"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    Pasta(programacao, QStringLiteral("Exportar para:"), QStringLiteral("CAMINHO_EXPORTACAO"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    GrupoConsulta(QStringLiteral("Consultar Vídeos"));
    // The group is created inline because it holds this one field, whereas the first group is
    // reused for three.
    Pasta(Grupo(QStringLiteral("Comprovante de Exibição")), QStringLiteral("Importar de:"),
          QStringLiteral("CaminhoImpFloripa"), true,
          QStringLiteral("Caminho de rede para ler os registros de exibição"));
}
