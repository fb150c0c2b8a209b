/*
 * Builds the Enco DAD settings page, tying each field to the parameter key that TEncoDADExportacao
 * and TEncoDADImportacao read.
 */
#include "EncoDADConfig.h"

TFrameEncoDADConfig::TFrameEncoDADConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameEncoDADConfig"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EncoDAD_ExportarComercial"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EncoDAD_ExportarMusical"));
    Pasta(programacao, QStringLiteral("Exportar para:"), QStringLiteral("EncoDAD_PastaExportacao"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    // TEncoDADImportacao splits this value at commas, so it can name several folders, while the
    // destination below is used as a single one. A comma inside a folder's name would therefore
    // cut it in two.
    Pasta(comprovante, QStringLiteral("Origem:"), QStringLiteral("EncoDAD_PastaIrradiacaoOrigem"), true,
          QStringLiteral("Caminho de rede onde o Orbenta irá importar os arquivos do player"));
    Pasta(comprovante, QStringLiteral("Destino:"), QStringLiteral("EncoDAD_PastaIrradiacaoDestino"), false,
          QStringLiteral("Caminho de rede onde o Orbenta irá mover os arquivos importados"));
}
