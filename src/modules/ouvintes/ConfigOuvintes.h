#pragma once

// The listener desk's configuration ("Configuração"): days to collect a prize, the required
// identity number, participations without a song request or promotion, the message box, and
// the raffle's handling of blocked listeners. The entry needs right 52 "Ouvintes -
// Configuração", which the server checks on the settings it writes as well.
//
//   TFormConfig dialog(nullptr);
//   dialog.exec();

#include "core/SettingDeclaration.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/ParametrosDialogo.h"

class QCheckBox;
class QSpinBox;

class TFormConfig : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormConfig(QWidget *owner = nullptr);

    QSpinBox *EditRetiradaPremios = nullptr;
    QCheckBox *CheckRGObrigatorio = nullptr;
    QCheckBox *CheckAtendimentoSemPedido = nullptr;
    QCheckBox *CheckExibirCaixaMensagem = nullptr;
    QCheckBox *CheckSortearBloqueados = nullptr;
    QCheckBox *CheckBloqueadosManual = nullptr;

    const TParametrosDialogo &Parametros() const { return m_parametros; }

protected:
    void FormShow() override;
    // "Prazo de retirada precisa ser maior que zero!" for 0 days.
    void Confirmar() override;

private:
    TParametrosDialogo m_parametros;
    bool m_carregado = false;
};

class TConfigOuvintesModule : public TVisualModule
{
    Q_OBJECT

public:
    TConfigOuvintesModule();
};

inline const QString IdConfigOuvintes = QStringLiteral("{A3F1C8D2-6E4B-4C7A-9B15-7E2D0F8A4C62}");
inline constexpr int DireitoConfigOuvintes = 52;

const QList<TSettingDeclaration> &DeclaracoesConfigOuvintes();
void RegistrarModulosOuvintes();
