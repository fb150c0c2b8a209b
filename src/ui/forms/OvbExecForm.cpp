/*
 * Gives task dialogs their common closing and key handling, and adds a variant with an OK and
 * Cancel footer. The buttons and Esc all end through done, so exec returns mrOk or mrCancel
 * accordingly.
 */
#include "OvbExecForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFormOvbExec::TFormOvbExec(QWidget *owner) : TFormBase(owner)
{
    SetDestruirAoFechar(true);
}

void TFormOvbExec::FormClose(bool &liberar)
{
    TFormBase::FormClose(liberar);
    liberar = liberar || !parent();
}

void TFormOvbExec::TratarAposExibir()
{
    // The base step is deliberately not called, so pending paints and events are handled but
    // nothing else runs.
    QCoreApplication::processEvents();
}

void TFormOvbExec::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        done(mrCancel);
        // Returns before the base sees the key, so Esc is handled once.
        return;
    }
    TFormBase::keyPressEvent(event);
}

TFormOvbExecOkCancel::TFormOvbExecOkCancel(QWidget *owner) : TFormOvbExec(owner)
{
    auto *raiz = new QVBoxLayout(this);
    // The stretch pushes the footer to the bottom edge.
    raiz->addStretch(1);
    Rodape = new QWidget(this);
    auto *botoes = new QHBoxLayout(Rodape);
    botoes->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), Rodape);
    ButtonCancelar = new QPushButton(QStringLiteral("Cancelar"), Rodape);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancelar, &QPushButton::clicked, this, [this] { done(mrCancel); });
    botoes->addWidget(ButtonOK);
    botoes->addWidget(ButtonCancelar);
    raiz->addWidget(Rodape);
}

#include "moc_OvbExecForm.cpp"
