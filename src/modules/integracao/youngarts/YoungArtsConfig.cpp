/*
 * Builds the YoungArts settings page, whose export folder is stored under the parameter name that
 * TYoungArtsExportacao::LerParametros also uses; keep both strings equal.
 */
#include "YoungArtsConfig.h"

TFrameYoungArtsConfig::TFrameYoungArtsConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameYoungArtsConfig"));
    Pasta(Grupo(QStringLiteral("Programação")), QStringLiteral("Exportação Comercial:"),
          QStringLiteral("YoungArtsCaminhoComercial"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
}
