/*
 * Builds the AudioVault settings page from the base class's helpers, giving each control a caption
 * and the name of its setting. The groups cover the export, the proof of play and the audio
 * lookup. Two controls go beyond that pattern: one is shown only for certain adapters, and one has
 * a button that opens an editor for its text.
 */
#include "AudioVaultConfig.h"

#include "../ConexaoAccessForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QStyle>

TFrameAudioVaultConfig::TFrameAudioVaultConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameAudioVaultConfig"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar programação musical"), QStringLiteral("EXPORTARMUSICAL"));
    Marcar(programacao, QStringLiteral("Exportar programação comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Pasta(programacao, QStringLiteral("Caminhos exportação:"), QStringLiteral("CAMINHO_EXPORTACAO"), true);
    Texto(programacao, QStringLiteral("Formato arquivo (ddmmyy):"), QStringLiteral("AVS_FORMATO"));
    Marcar(programacao, QStringLiteral("Adicionar sincronismo aproximado (update) antes de cada break comercial"),
           QStringLiteral("AV_UPD_BREAK"));
    // The current adapter decides, once, while the page is being built, whether this box shows;
    // the box is created in either case.
    Marcar(programacao, QStringLiteral("Sobrescrever a programação de hoje somente com dados do futuro"),
           QStringLiteral("AV_PermitirMerge"))
        ->setVisible(GetIntegracaoFactory().RealizarMergeDuranteExportacao());
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    Pasta(comprovante, QStringLiteral("Pastas com logs de irradiação:"), QStringLiteral("AVPASTALERLOG"), true);
    Pasta(comprovante, QStringLiteral("Mover logs após leitura para:"), QStringLiteral("AVPASTAMOVERLOG"), false);
    Marcar(comprovante, QStringLiteral("Importar irradiação de itens executados parcialmente"),
           QStringLiteral("AV_ImportarItensParciais"));
    Marcar(comprovante, QStringLiteral("Converter horário UTC para GMT"), QStringLiteral("AV_ConverterUTCParaGMT"));
    QFormLayout *consulta = Grupo(QStringLiteral("Consultar Áudios"));
    QLineEdit *banco = Texto(consulta, QStringLiteral("Banco de dados:"), QStringLiteral("AV_AVAirMDB"),
                             QStringLiteral("String de conexão para o banco de dados (MS Access e SQL Server)"), true);
    // The button of the field: the connection editor on the current text, its result written back.
    QAction *editar =
        banco->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    editar->setObjectName(QStringLiteral("ActionEditarConexao"));
    editar->setToolTip(QStringLiteral("Montar a string de conexão"));
    // The editor works on a copy of the text, and the field changes only when Editar answers true,
    // so a refused edit leaves the typed connection string as it was. The page is the connection's
    // context, so the handler ends with it.
    connect(editar, &QAction::triggered, this, [this, banco] {
        QString conexao = banco->text();
        if (TFormConexaoAccess::Editar(this, conexao))
            banco->setText(conexao);
    });
    Texto(consulta, QStringLiteral("Nome servidor áudio:"), QStringLiteral("AV_ServidorAudio"),
          QStringLiteral("Nome da máquina, sem barras."));
}
