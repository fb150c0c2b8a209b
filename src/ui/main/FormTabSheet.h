#pragma once

// The tabs of a main window's work area. Each screen is an ordinary form docked without border
// in a TFormTabSheet, which owns it: freeing the sheet frees the form. Every request opens a new
// tab; a form that fails to build leaves no empty tab.
//
//   QWidget *form = AbrirFormEmAba(&TFormClienteCon::staticMetaObject, PageControl);
//
// A form takes part in the close query of its tab (and of the main window) by implementing
// IFormCloseQuery; a form without it always agrees to close.

#include <QEvent>
#include <QPointer>
#include <QWidget>

class QTabWidget;

class IFormCloseQuery
{
public:
    virtual ~IFormCloseQuery() = default;
    // False keeps the form open (after asking the user, saving ...).
    virtual bool FormCloseQuery() = 0;
};

class TFormTabSheet : public QWidget
{
    Q_OBJECT

public:
    // The sheet's own event that gives the focus back once the tab is painted (WM_USER + 100).
    static constexpr int EventoRestaurarFoco = QEvent::User + 1124;

    explicit TFormTabSheet(QTabWidget *pageControl);
    ~TFormTabSheet() override;

    QWidget *Form() const { return m_form; }
    // Asserts a form; remembers the form's focused control as the one to restore.
    void SetForm(QWidget *form);
    QWidget *ControleAtivo() const { return m_controleAtivo; }

    // True without a form, else the form's close query.
    bool CanClose();

    QTabWidget *PageControl() const { return m_pageControl; }
    int Indice() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QTabWidget *m_pageControl;
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_controleAtivo;
};

// Whether the form agrees to close: its IFormCloseQuery, else yes.
bool FormPodeFechar(QWidget *form);

// Docks the form in the sheet: the tab's caption is `caption` when given, else the form's title;
// the form fills the sheet without border and becomes visible; the sheet becomes the current tab.
void ExibirFormNaAba(QWidget *form, TFormTabSheet *sheet, const QString &caption = {});
// A new sheet with a new form of the class (a Q_INVOKABLE (QWidget *owner) constructor) owned by
// it; when the construction raises, the sheet is freed and the exception goes on.
QWidget *AbrirFormEmAba(const QMetaObject *formClass, QTabWidget *pageControl);
// A new sheet for a form made elsewhere; the sheet takes it over.
TFormTabSheet *AdicionarFormEmAba(QWidget *form, QTabWidget *pageControl);
