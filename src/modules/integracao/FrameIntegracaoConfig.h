#pragma once

// The settings page of the default adapter, and the base of the pages of adapters that keep
// these settings: what is exported, and the folders of the commercial, program-item and song
// files and of the export (a list of folders).

#include "ui/main/IntegracaoFactory.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QPushButton;
class TcxDirectoryEdit;

class TFrameIntegracaoConfig : public TFrameBaseConfig
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameIntegracaoConfig(QWidget *owner = nullptr);

    void GravarParametros() override;
    void LerParametros() override;

    QGroupBox *GrupoRaiz = nullptr;
    QFormLayout *LayoutRaiz = nullptr;
    QCheckBox *CheckExportarComercial = nullptr;
    QCheckBox *CheckExportarMusical = nullptr;
    TcxDirectoryEdit *EditCaminhoComerciais = nullptr;
    TcxDirectoryEdit *EditCaminhoItens = nullptr;
    TcxDirectoryEdit *EditCaminhoMusicas = nullptr;
    TcxDirectoryEdit *EditCaminhoExportacao = nullptr;
    // "Pastas desta estação...": the mapping of Windows folders to this workstation's.
    QPushButton *ButtonPastasEstacao = nullptr;
};
