/*
 * Gives a widget a modal run on a local event loop: ExecutarModal shows it and waits there,
 * closeEvent settles the result and quits the loop, and that result is returned.
 */
#include "FormConsultaLocal.h"

#include "ui/grid/GridLayout.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>

TFormConsultaLocal::TFormConsultaLocal(QWidget *parent) : QWidget(parent)
{
    GridLayout::MarcarComoFormulario(this);
}

void TFormConsultaLocal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_afterShowDone)
        return;
    m_afterShowDone = true;
    // With the form as context, the timer does nothing if the form is destroyed first.
    QTimer::singleShot(0, this, [this] { DoAfterShow(); });
}

void TFormConsultaLocal::closeEvent(QCloseEvent *event)
{
    // Fechar stores its result before closing, so a close with none stored, such as from the
    // window's close button, counts as cancelled.
    if (m_modal && m_modalResult == mrNone)
        m_modalResult = mrCancel;
    QWidget::closeEvent(event);
    if (m_loop)
        m_loop->quit();
}

void TFormConsultaLocal::Fechar(TModalResult result)
{
    m_modalResult = result;
    if (m_modal)
        close();
}

TModalResult TFormConsultaLocal::ExecutarModal()
{
    QEventLoop loop;
    m_loop = &loop;
    m_modal = true;
    m_modalResult = mrNone;
    setWindowFlag(Qt::Dialog, true);
    setWindowModality(Qt::ApplicationModal);
    show();
    loop.exec();
    m_loop = nullptr;
    m_modal = false;
    return m_modalResult;
}
