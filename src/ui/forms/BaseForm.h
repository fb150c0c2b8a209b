#pragma once

// TFormBase is the base of every window of the client. It gives each form a settings file of
// its own (GetIni: "<configuration folder>/<class name>.ini", made on first use and saved when
// the form goes), a deferred after-show step that runs once the form is visible and pending
// events were processed (DoAfterShow), the company-change hook the main window calls
// (CompanyChanged), Ctrl+V and file-drop events, a task-bar switch and freeing itself on close
// (DestruirAoFechar).
//
//   auto *f = new TFormContrato(nullptr);
//   f->SetDestruirAoFechar(true);
//   f->OnDropFiles = [f](const QStringList &files) { f->Anexar(files); };
//   f->show();

#include "base/IniFile.h"

#include <QDialog>
#include <QEvent>
#include <QStringList>

#include <functional>
#include <memory>

// The modal results forms close with (QDialog's Rejected is Cancel, Accepted is OK).
enum TModalResult : int { mrNone = -1, mrCancel = QDialog::Rejected, mrOk = QDialog::Accepted, mrYes = 6, mrNo = 7 };

class TFormBase : public QDialog
{
    Q_OBJECT

public:
    // The private event of the deferred after-show step (the application base 1024 + 100).
    static constexpr int EventoAposExibir = QEvent::User + 1124;

    explicit TFormBase(QWidget *owner = nullptr);
    ~TFormBase() override;

    TIniFile &GetIni();
    bool HasIni() const { return bool(m_ini); }

    bool DestruirAoFechar() const { return m_destruirAoFechar; }
    void SetDestruirAoFechar(bool value) { m_destruirAoFechar = value; }

    // Receives the local files dropped on the form; setting it makes the form a drop target.
    void SetOnDropFiles(std::function<void(const QStringList &)> handler);
    // Asked on Ctrl+V; true when the form took the paste (the focused editor then gets nothing).
    std::function<bool()> OnPaste;

    // true: a window with its own task-bar button; false: a tool window.
    void ShowTaskBar(bool visible);
    // Moves the focus to the next control, which makes the focused editor post its value.
    void SelecionarProximoControle();

    virtual void DoAfterShow() {}
    virtual void CompanyChanged() {}

    // Closes with a modal result: runs FormClose, frees the form when asked to.
    void done(int result) override;

protected:
    // The OnShow step; descendants call it first.
    virtual void FormShow() {}
    // The OnClose step; `liberar` says whether the form frees itself.
    virtual void FormClose(bool &liberar);
    // The deferred after-show event: processes pending events, focuses, runs DoAfterShow.
    virtual void TratarAposExibir();

    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool pertenceAoForm(QObject *obj) const;

    std::unique_ptr<TIniFile> m_ini;
    bool m_destruirAoFechar = false;
    bool m_comerColar = false;
    std::function<void(const QStringList &)> m_onDropFiles;
};
