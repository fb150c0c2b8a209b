/*
 * Lays out a fixed settings page, with two export check boxes and four folder edits, and copies
 * their values from and to the parameter manager. The constructor only builds the controls;
 * LerParametros fills them and GravarParametros writes them back, both calling the base class
 * first. The two methods are tied together by the setting names, which are spelled out in each, so
 * a name changed in one has to change in the other.
 */
#include "FrameIntegracaoConfig.h"

#include "DirectoryEdit.h"
#include "MapeamentoCaminhosForm.h"

#include "core/ParamManager.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a folder edit with its object name and caption; the caller still adds it to the form. The
// name goes through QLatin1String, so it has to be plain Latin-1 text.
TcxDirectoryEdit *frameIntegracaoPasta(QWidget *pai, const char *nome, const QString &titulo)
{
    auto *edit = new TcxDirectoryEdit(pai);
    edit->setObjectName(QLatin1String(nome));
    edit->SetCaption(titulo);
    return edit;
}

} // namespace

TFrameIntegracaoConfig::TFrameIntegracaoConfig(QWidget *owner) : TFrameBaseConfig(owner)
{
    setObjectName(QStringLiteral("FrameIntegracaoConfig"));
    auto *lo = new QVBoxLayout(this);
    lo->setContentsMargins(0, 0, 0, 0);
    GrupoRaiz = new QGroupBox(this);
    GrupoRaiz->setObjectName(QStringLiteral("GrupoRaiz"));
    LayoutRaiz = new QFormLayout(GrupoRaiz);
    lo->addWidget(GrupoRaiz);
    lo->addStretch();

    // The controls get the group box as parent at once, so it owns and deletes them; the rows
    // added further down only decide their order on the page.
    CheckExportarComercial = new QCheckBox(QStringLiteral("Exportar Programação Comercial"), GrupoRaiz);
    CheckExportarComercial->setObjectName(QStringLiteral("CheckExportarComercial"));
    CheckExportarMusical = new QCheckBox(QStringLiteral("Exportar Programação Musical"), GrupoRaiz);
    CheckExportarMusical->setObjectName(QStringLiteral("CheckExportarMusical"));
    EditCaminhoComerciais =
        frameIntegracaoPasta(GrupoRaiz, "EditCaminhoComerciais", QStringLiteral("Arquivos Comerciais"));
    EditCaminhoItens =
        frameIntegracaoPasta(GrupoRaiz, "EditCaminhoItens", QStringLiteral("Arquivos Itens de Programas"));
    EditCaminhoMusicas = frameIntegracaoPasta(GrupoRaiz, "EditCaminhoMusicas", QStringLiteral("Arquivos Músicas"));
    EditCaminhoExportacao =
        frameIntegracaoPasta(GrupoRaiz, "EditCaminhoExportacao", QStringLiteral("Exportação Programação"));
    // Only the export takes several folders; the other three edits keep the mode they were created
    // with.
    EditCaminhoExportacao->SetDirectoryList(true);

    LayoutRaiz->addRow(CheckExportarComercial);
    LayoutRaiz->addRow(CheckExportarMusical);
    LayoutRaiz->addRow(QStringLiteral("Arquivos Comerciais:"), EditCaminhoComerciais);
    LayoutRaiz->addRow(QStringLiteral("Arquivos Itens de Programas:"), EditCaminhoItens);
    LayoutRaiz->addRow(QStringLiteral("Arquivos Músicas:"), EditCaminhoMusicas);
    LayoutRaiz->addRow(QStringLiteral("Exportação Programação:"), EditCaminhoExportacao);
    ButtonPastasEstacao = CriarBotaoPastasEstacao(GrupoRaiz);
    // The empty label puts the button in the field column, in line with the folder edits.
    LayoutRaiz->addRow(QString(), ButtonPastasEstacao);
}

// Overwrites whatever the controls show, so edits not yet stored are lost when this runs again.
void TFrameIntegracaoConfig::LerParametros()
{
    TFrameBaseConfig::LerParametros();
    TParamManager &m = GetParamManager();
    CheckExportarComercial->setChecked(m.GetParamValue(QStringLiteral("EXPORTARCOMERCIAL")).toBool());
    CheckExportarMusical->setChecked(m.GetParamValue(QStringLiteral("EXPORTARMUSICAL")).toBool());
    EditCaminhoComerciais->SetPath(m.GetParamValue(QStringLiteral("CAMINHO_COM")).toString());
    EditCaminhoItens->SetPath(m.GetParamValue(QStringLiteral("CAMINHO_ITENS")).toString());
    EditCaminhoMusicas->SetPath(m.GetParamValue(QStringLiteral("CAMINHO_MUSICAS")).toString());
    EditCaminhoExportacao->SetPath(m.GetParamValue(QStringLiteral("CAMINHO_EXPORTACAO")).toString());
}

// Stores all six values whether or not they were changed, so the page must have been filled by
// LerParametros before; an untouched new page would store unchecked boxes over the settings.
void TFrameIntegracaoConfig::GravarParametros()
{
    TFrameBaseConfig::GravarParametros();
    TParamManager &m = GetParamManager();
    m.SetParamValue(QStringLiteral("EXPORTARCOMERCIAL"), CheckExportarComercial->isChecked());
    m.SetParamValue(QStringLiteral("EXPORTARMUSICAL"), CheckExportarMusical->isChecked());
    m.SetParamValue(QStringLiteral("CAMINHO_COM"), EditCaminhoComerciais->Path());
    m.SetParamValue(QStringLiteral("CAMINHO_ITENS"), EditCaminhoItens->Path());
    m.SetParamValue(QStringLiteral("CAMINHO_MUSICAS"), EditCaminhoMusicas->Path());
    m.SetParamValue(QStringLiteral("CAMINHO_EXPORTACAO"), EditCaminhoExportacao->Path());
}
