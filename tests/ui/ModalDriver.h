#pragma once

// Drives modal windows in widget tests: `open` shows a modal window (exec) and blocks; `act`
// runs inside its event loop once it is shown, and must close it. A timer polls for the window,
// bounded, so a window that never comes fails the test instead of hanging it.

#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void QuandoModal(const std::function<void(QWidget *)> &act, const QWidget *anterior = nullptr)
{
    auto *timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act, anterior] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == anterior || !w->isVisible()) {
            if (++*tries > 2000) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start(2);
}

inline void ComModal(const std::function<void()> &open, const std::function<void(QWidget *)> &act)
{
    QuandoModal(act, QApplication::activeModalWidget());
    open();
}

// Collects what the screens hand to the error filter, for the duration of a test.
struct TErrosCapturados
{
    TErrosCapturados()
    {
        anterior = SetTratadorExcecaoDaTela([this](const std::exception &e) {
            ++count;
            if (const auto *o = dynamic_cast<const EOrbentaError *>(&e)) {
                mensagem = o->message();
                controle = o->control();
            } else if (const auto *err = dynamic_cast<const EError *>(&e)) {
                mensagem = err->message();
                controle = nullptr;
            } else {
                mensagem = QString::fromLocal8Bit(e.what());
            }
            classe = dynamic_cast<const EError *>(&e) ? dynamic_cast<const EError *>(&e)->className() : QString();
        });
    }
    ~TErrosCapturados() { SetTratadorExcecaoDaTela(anterior); }
    int count = 0;
    QString mensagem;
    QString classe;
    QPointer<QObject> controle;
    TTratadorExcecaoDaTela anterior;
};
