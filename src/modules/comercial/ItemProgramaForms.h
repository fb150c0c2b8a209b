#pragma once

// The edit screens of the program items and their audio files, and the two features through
// which the lookup frames reach programs and items. RegistrarItensDePrograma is called once at
// start-up with the other commercial registers.
//
//   auto *form = new TFormItemDeProgramaArquivoMan(nullptr);
//   form->SetDataModule(dmArquivos);
//   form->Novo(true);

#include "ui/forms/BaseEditDx.h"
#include "ui/forms/EntityModule.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TcxFileNameEdit;
class TFrameLookupV2;

class TFormItemDeProgramaItemMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormItemDeProgramaItemMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TFrameLookupV2 *FramePrograma = nullptr;
    QLineEdit *EditDescricao = nullptr;

    void SetDataModule(TCustomDM *value) override;
};

class TFormItemDeProgramaArquivoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormItemDeProgramaArquivoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TFrameLookupV2 *FrameItem = nullptr;
    TcxFileNameEdit *EditArquivo = nullptr;
    QToolButton *ButtonReproduzir = nullptr;
    QLineEdit *EditTempo = nullptr;
    QComboBox *ComboRitmo = nullptr;
    QGroupBox *GroupEOM = nullptr;
    QLineEdit *EditIntroducao = nullptr;
    QLineEdit *EditEOM = nullptr;

    void SetDataModule(TCustomDM *value) override;

protected:
    void FormShow() override;
    void Validar() override;

private:
    void reproduzir();
};

class TItemDeProgramaProgramaModule : public TEntityModule
{
    Q_OBJECT

public:
    TItemDeProgramaProgramaModule();
};

class TItemDeProgramaItemModule : public TEntityModule
{
    Q_OBJECT

public:
    TItemDeProgramaItemModule();
};

void RegistrarItensDePrograma();

namespace ItemProgramaModuloIDs {
inline const QString Programa = QStringLiteral("{8071C366-55DB-4D1F-9B4F-0D88870DBE1E}");
inline const QString Item = QStringLiteral("{E72E55DB-5596-4170-94EF-76308D8FC08E}");
} // namespace ItemProgramaModuloIDs
