#pragma once

// The newsroom's configuration ("Configuração"): the default font of new newsroom texts, its
// name and size, with a preview that follows both as they change. OK writes the two settings.
//
//   TFormConfigJornalismo dialog(nullptr);
//   dialog.exec();

#include "core/SettingDeclaration.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/OvbExecForm.h"
#include "ui/forms/ParametrosDialogo.h"

class QFontComboBox;
class QLabel;
class QSpinBox;

class TFormConfigJornalismo : public TFormOvbExecOkCancel
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormConfigJornalismo(QWidget *owner = nullptr);

    QFontComboBox *ComboFonte = nullptr;
    QSpinBox *EditTamanho = nullptr;
    QLabel *PainelPrevia = nullptr;

    const TParametrosDialogo &Parametros() const { return m_parametros; }

public slots:
    // OK writes the two settings first; a refusal of the server keeps the dialog open.
    void done(int result) override;

private:
    void atualizarPrevia();
    TParametrosDialogo m_parametros;
};

class TConfigJornalismoModule : public TVisualModule
{
    Q_OBJECT

public:
    TConfigJornalismoModule();
};

inline const QString IdConfigJornalismo = QStringLiteral("{2B7E9F14-C5D3-4A86-B0E2-8C4F6A1D3E94}");

const QList<TSettingDeclaration> &DeclaracoesConfigJornalismo();
void RegistrarModulosJornalismo();
