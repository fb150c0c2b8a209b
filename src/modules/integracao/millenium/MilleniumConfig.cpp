/*
 * Builds a settings page with one group and one folder row, tied to the parameter the Millenium
 * exporter names.
 */
#include "MilleniumConfig.h"

TFrameMilleniumConfig::TFrameMilleniumConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameMilleniumConfig"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Pasta(programacao, QStringLiteral("Caminho:"), QStringLiteral("Millenium_CaminhoExportacao"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
}
