/*
 * Docks ordinary forms as pages of a tab widget, one sheet per form. Opening by class builds the
 * sheet first and then the form as its child, while a ready-made form just gets a new sheet; both
 * paths end in the same docking step, which hands the form to the sheet, adds the tab when needed
 * and makes it current. The sheet holds guarded pointers to the form and to the control to focus,
 * so either one freed elsewhere reads as null.
 */
#include "FormTabSheet.h"

#include "ui/aparencia/IconesTema.h"

#include "ui/CursorEspera.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TFormTabSheet::TFormTabSheet(QTabWidget *pageControl) : QWidget(pageControl), m_pageControl(pageControl)
{
    ORBENTA_ASSERT(pageControl != nullptr);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TFormTabSheet::~TFormTabSheet()
{
    // The form may be owned elsewhere (an application-owned form docked here): it never
    // outlives its tab all the same.
    delete m_form.data();
}

int TFormTabSheet::Indice() const
{
    // Gives -1 while the sheet is not yet a page, which is how ExibirFormNaAba knows it must add
    // the tab.
    return m_pageControl->indexOf(const_cast<TFormTabSheet *>(this));
}

void TFormTabSheet::SetForm(QWidget *form)
{
    ORBENTA_ASSERT(form != nullptr);
    m_form = form;
    // A form with no focused child leaves the control remembered earlier in place.
    if (QWidget *ativo = form->focusWidget())
        m_controleAtivo = ativo;
}

bool FormPodeFechar(QWidget *form)
{
    // The interface is no QObject, so only dynamic_cast can cross from the widget to it; a null
    // form also ends in "yes".
    if (auto *query = dynamic_cast<IFormCloseQuery *>(form))
        return query->FormCloseQuery();
    return true;
}

bool TFormTabSheet::CanClose()
{
    return !m_form || FormPodeFechar(m_form);
}

void TFormTabSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Posted rather than handled here, so the focus moves once control is back in the event loop,
    // after the tab change that caused the show.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(EventoRestaurarFoco)));
}

bool TFormTabSheet::event(QEvent *event)
{
    if (event->type() == QEvent::Type(EventoRestaurarFoco)) {
        // By the time the event arrives the control may be gone, disabled or hidden; the event is
        // then consumed without moving the focus.
        if (m_controleAtivo && m_controleAtivo->isEnabled() && m_controleAtivo->isVisible())
            m_controleAtivo->setFocus();
        return true;
    }
    return QWidget::event(event);
}

void ExibirFormNaAba(QWidget *form, TFormTabSheet *sheet, const QString &caption)
{
    ORBENTA_ASSERT(form != nullptr && sheet != nullptr);
    QTabWidget *pc = sheet->PageControl();
    int indice = sheet->Indice();
    if (indice < 0)
        indice = pc->addTab(sheet, QString());
    // No half-built tab is painted: the header stays hidden while the form moves in.
    QTabBar *header = pc->tabBar();
    const bool headerVisivel = header->isVisible();
    header->setVisible(false);
    ExecutarComCursorEspera([&] {
        sheet->SetForm(form);
        pc->setTabText(indice, caption.isEmpty() ? form->windowTitle() : caption);
        // A screen may name its tab's theme icon ("iconeAba"); the others show a document.
        const QString icone = form->property("iconeAba").toString();
        pc->setTabIcon(indice, TIconesTema::Icone(icone.isEmpty() ? QStringLiteral("text-x-generic") : icone));
        // Qt::Widget clears the window flags, so a top-level form becomes an embedded child.
        // Reparenting also hides it, hence the explicit setVisible below.
        form->setParent(sheet, Qt::Widget);
        sheet->layout()->addWidget(form);
        form->setVisible(true);
    });
    header->setVisible(headerVisivel || pc->isVisible());
    pc->setCurrentIndex(indice);
}

QWidget *AbrirFormEmAba(const QMetaObject *formClass, QTabWidget *pageControl)
{
    ORBENTA_ASSERT(formClass != nullptr);
    auto *sheet = new TFormTabSheet(pageControl);
    QWidget *form = nullptr;
    try {
        ExecutarComCursorEspera([&] {
            QObject *obj = formClass->newInstance(Q_ARG(QWidget *, sheet));
            form = qobject_cast<QWidget *>(obj);
            // newInstance gives null when no constructor matches, and the cast gives null for an
            // object that is no widget; deleting null is harmless, so one branch serves both.
            if (!form) {
                delete obj;
                throw EError(QStringLiteral("Classe de formulário inválida: ")
                             + QString::fromLatin1(formClass->className()));
            }
        });
    } catch (...) {
        // The sheet has not been added as a page yet, so freeing it leaves no trace in the tab
        // bar.
        delete sheet;
        throw;
    }
    ExibirFormNaAba(form, sheet);
    return form;
}

TFormTabSheet *AdicionarFormEmAba(QWidget *form, QTabWidget *pageControl)
{
    auto *sheet = new TFormTabSheet(pageControl);
    ExibirFormNaAba(form, sheet);
    return sheet;
}

#include "moc_FormTabSheet.cpp"
