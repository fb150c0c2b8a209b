#pragma once

// "Item de Programa": the audio files of the current company's program items, grouped by
// program and item, with the sum of their durations as a time code in the footer. Its feature
// TItemDeProgramaArquivoModule is the music module's "Programas" entry and the picker through
// which the music schedule editor inserts a program item:
//
//   TDmItemDeProgramaArquivo arquivos;
//   if (TItemDeProgramaArquivoModule::Instancia().Selecionar(&arquivos))
//       usar(arquivos.cdsArquivo->FieldByName("ARQUIVOS_ID").AsString());

#include "ui/consulta/BaseConsultaCadastro.h"

class TFormItemDeProgramaArquivoCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormItemDeProgramaArquivoCon(QWidget *parent = nullptr);

    void SetDataModule(TCustomDM *value) override;
    void AplicarFiltros() override;
    void AposPesquisar() override;
};

class TItemDeProgramaArquivoModule : public TEntityModule
{
    Q_OBJECT

public:
    static inline const QString IdModulo = QStringLiteral("{03ECD304-2870-4F5A-A550-8020A47D3352}");
    TItemDeProgramaArquivoModule();
    // The registered feature (RegistrarItemDeProgramaArquivo registers it when it is missing).
    static TItemDeProgramaArquivoModule &Instancia();
};

// Registers the feature, and the program and item features its screens reach, once.
void RegistrarItemDeProgramaArquivo();
