#pragma once

// The commercial module's configuration ("Configuração"): one property grid of the broadcast
// proof and forecast documents (logo, header height and left margin, where the praça comes
// from), the announcer clash rule and the playout network switch. The header height and margin
// are stored in hundredths of a millimetre, as the report base reads them, and shown in
// millimetres.
//
//   TFormConfigComercial dialog(nullptr);
//   dialog.exec();

#include "core/SettingDeclaration.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/ParametrosDialogo.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTreeWidget;

class TFormConfigComercial : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormConfigComercial(QWidget *owner = nullptr);

    QTreeWidget *Propriedades = nullptr;
    QCheckBox *CheckImprimirLogo = nullptr;
    QDoubleSpinBox *EditAlturaCabecalho = nullptr;
    QDoubleSpinBox *EditMargemEsquerda = nullptr;
    QComboBox *ComboPraca = nullptr;
    QComboBox *ComboEspacoLocutor = nullptr;
    QCheckBox *CheckPlayerRemoto = nullptr;

    const TParametrosDialogo &Parametros() const { return m_parametros; }

protected:
    void FormShow() override;
    void Confirmar() override;

private:
    TParametrosDialogo m_parametros;
    bool m_carregado = false;
};

class TConfigComercialModule : public TVisualModule
{
    Q_OBJECT

public:
    TConfigComercialModule();
};

inline const QString IdConfigComercial = QStringLiteral("{E6B2D4F8-1A3C-4D5E-8F70-3B9C1D2E4F83}");

const QList<TSettingDeclaration> &DeclaracoesConfigComercial();
void RegistrarModulosComercial();
