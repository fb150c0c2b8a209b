/*
 * Lays out a settings page of two groups, handing each row's caption and parameter name to the
 * base class's helpers, so a parameter name here must match the one its reader asks for, as with
 * SAGAX_STREAMING_WS.
 */
#include "SagaxConfig.h"

#include <QIntValidator>
#include <QLineEdit>

TFrameSagaxConfig::TFrameSagaxConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameSagaxConfig"));
    QFormLayout *etere = Grupo(QStringLiteral("Etere"));
    Pasta(etere, QStringLiteral("Caminho Exportação XML ETERE:"), QStringLiteral("CAMINHO_EXPORTACAO"), true);
    Pasta(etere, QStringLiteral("Importação Comprovante ETERE (CSV):"), QStringLiteral("Sagax_PastaImportarIrradiacao"),
          true);
    Texto(etere, QStringLiteral("ID do Canal no Arquivo XML:"), QStringLiteral("SAGAX_ID_XML"),
          QStringLiteral("Identificação que vai no final do nome do arquivo XML gerado"));
    QLineEdit *dias =
        Texto(etere, QStringLiteral("Dias padrão para expiração:"), QStringLiteral("SAGAX_DIAS_EXPIRACAO"));
    // Limits typing to whole numbers from 0 to 99999, and belongs to the edit, which deletes it.
    dias->setValidator(new QIntValidator(0, 99999, dias));
    QFormLayout *sagax = Grupo(QStringLiteral("Sagax"));
    Texto(sagax, QStringLiteral("URL WebService Streaming:"), QStringLiteral("SAGAX_STREAMING_WS"));
    Marcar(sagax, QStringLiteral("Bloquear exportação quando existirem conteúdos em LTO"),
           QStringLiteral("Sagax_BloquearExportacaoLTO"));
}
