#pragma once

// The general configuration ("Configuração") of the administration: the playout system of the
// company with its adapter's own settings frame, the company's mail server, the other
// commercial and music settings and the listener web service's address and token. Each control shows its setting when the dialog opens and writes it back on OK only.
// "Unidades por segundo" is never written here: the server converts every stored time and
// stores the new rate, after the user confirmed (twice when precision is lost).
//
//   TFormConfigGeral dialog(nullptr);
//   dialog.exec();

#include "ui/forms/BaseDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TFrameBaseConfig;
class TFrameConfigEmail;
class TParamManager;

// Registers the settings of the dialog that the core did not register (defaults and scopes).
void RegistrarConfiguracoesGerais(TParamManager &manager);

class TFormConfigGeral : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormConfigGeral(QWidget *owner = nullptr);

    QComboBox *ComboSistema = nullptr;
    QWidget *PanelSistema = nullptr;
    // The settings frame of the chosen playout adapter (null when it has none).
    TFrameBaseConfig *FrameSistema() const { return m_frameSistema; }
    TFrameConfigEmail *FrameEmail = nullptr;
    QSpinBox *EditUnidadesPorSegundo = nullptr;
    QSpinBox *EditSegundosPrecoMedio = nullptr;
    QComboBox *ComboFormatoTimeCode = nullptr;
    QLineEdit *EditPrefixoMusical = nullptr;
    QLineEdit *EditPrefixoComercial = nullptr;
    QLineEdit *EditPalistoURL = nullptr;
    QLineEdit *EditPalistoToken = nullptr;
    QLineEdit *EditEmailRelatorioErro = nullptr;
    // The check boxes of tab "Outras", by setting name.
    QCheckBox *Check(const QString &setting) const;

    // The yes/no questions of the units-per-second step; replaced by tests.
    static std::function<bool(const QString &texto)> &Pergunta();

protected:
    void Confirmar() override;

private:
    void carregar();
    void sistemaAlterado();
    void alterarUnidadesPorSegundo();
    TFrameBaseConfig *m_frameSistema = nullptr;
    QList<QPair<QString, QCheckBox *>> m_checks;
};
