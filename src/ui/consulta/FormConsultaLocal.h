#pragma once

// The little of the form base that the consult screens need until they sit on TFormBase: a
// widget marked as a form (its name goes into the grid layout files), the deferred after-show
// step (`DoAfterShow`, run once, after the first show has been processed), the company-change
// hook and a modal run with a result for the selection mode.
//
// Moving onto TFormBase: derive TFormBaseConsulta from TFormBase instead of this class and drop
// it; DoAfterShow and CompanyChanged are TFormBase's own virtuals with the same meaning, and
// ExecutarModal/ModalResult map onto its modal show.

#include "ui/forms/BaseForm.h" // TModalResult

#include <QWidget>

class TFormConsultaLocal : public QWidget
{
    Q_OBJECT

public:
    explicit TFormConsultaLocal(QWidget *parent = nullptr);

    virtual void CompanyChanged() {}
    bool Modal() const { return m_modal; }
    TModalResult ModalResult() const { return m_modalResult; }
    // Closes a modal run with the result; outside one it only records the result.
    void Fechar(TModalResult result);
    // Shows the form as a modal window and waits until it closes.
    TModalResult ExecutarModal();

protected:
    virtual void DoAfterShow() {}
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_afterShowDone = false;
    bool m_modal = false;
    TModalResult m_modalResult = mrNone;
    class QEventLoop *m_loop = nullptr;
};
