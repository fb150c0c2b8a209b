#pragma once

// TFormOvbExec is the base of dialogs that run a task and free themselves: DestruirAoFechar is
// on from construction, Esc closes, and closing frees a dialog without owner. The deferred
// after-show step only processes pending events (DoAfterShow never runs here).
// TFormOvbExecOkCancel adds the footer "OK" / "Cancelar".
//
//   TFormOvbExec::Executar<TFormImportarLog>();

#include "BaseForm.h"

class QPushButton;

class TFormOvbExec : public TFormBase
{
    Q_OBJECT

public:
    explicit TFormOvbExec(QWidget *owner = nullptr);

    template <class T> static bool Executar()
    {
        auto *dialog = new T(nullptr);
        dialog->SetDestruirAoFechar(false);
        const bool ok = dialog->exec() == mrOk;
        delete dialog;
        return ok;
    }

protected:
    void FormClose(bool &liberar) override;
    void TratarAposExibir() override;
    void keyPressEvent(QKeyEvent *event) override;
};

class TFormOvbExecOkCancel : public TFormOvbExec
{
    Q_OBJECT

public:
    explicit TFormOvbExecOkCancel(QWidget *owner = nullptr);

    QWidget *Rodape = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancelar = nullptr;
};
