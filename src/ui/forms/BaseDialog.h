#pragma once

// TFormBaseDialog is the OK/Cancelar dialog base: a page "Detalhes" holding the dialog's own
// editors (LayoutDetalhes), and the buttons OK (default) and Cancelar. The tabs show once a
// descendant adds a second page to PageControl. OK runs Confirmar, which
// descendants override to validate and save; an exception there keeps the dialog open.
//
//   if (TFormBaseDialog::Executar<TFormConfigSmtp>()) ...

#include "BaseForm.h"

class QFormLayout;
class QPushButton;
class QTabWidget;

class TFormBaseDialog : public TFormBase
{
    Q_OBJECT

public:
    explicit TFormBaseDialog(QWidget *owner = nullptr);

    // Makes the dialog without owner, shows it modally, frees it; true on OK.
    template <class T> static bool Executar()
    {
        T dialog(nullptr);
        return dialog.exec() == mrOk;
    }

    // OK: Confirmar, then close with OK; a failure is shown and the dialog stays open.
    void ActionOKExecute();
    void ActionCancelarExecute() { done(mrCancel); }

    QTabWidget *PageControl = nullptr;
    QWidget *TabDetalhes = nullptr;
    QFormLayout *LayoutDetalhes = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancelar = nullptr;

protected:
    virtual void Confirmar();
    void FormShow() override;
};
