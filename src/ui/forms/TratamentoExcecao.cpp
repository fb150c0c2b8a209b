/*
 * Keeps one replaceable handler for exceptions raised in screen code. ExecutarNaTela catches a
 * failure and passes it to TratarExcecaoDaTela, which calls the current handler and swallows
 * whatever that throws in turn.
 */
#include "TratamentoExcecao.h"

#include "core/SeamRegistry.h"

#include "HintUtils.h"

#include "core/Abort.h"
#include "ui/MessageBoxes.h"

#include <QWidget>

namespace {

void tratadorPadrao(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    if (const auto *o = dynamic_cast<const EOrbentaError *>(&e)) {
        // A null control, or an object that is not a widget, gives null here and the message goes
        // to the error box.
        if (auto *w = qobject_cast<QWidget *>(o->control())) {
            THintUtils::MostrarErro(w, o->message());
            return;
        }
        MostrarErro(o->message());
        return;
    }
    if (const auto *err = dynamic_cast<const EError *>(&e)) {
        MostrarErro(err->message());
        return;
    }
    MostrarErro(QString::fromLocal8Bit(e.what()));
}

TTratadorExcecaoDaTela &tratadorDaTela()
{
    // A function-local static is built on first use, so the order in which static objects start
    // does not matter.
    static TTratadorExcecaoDaTela t = tratadorPadrao;
    return t;
}

// The program's error filter takes the screens' failures (lost connection, crash report ...).
const TSeamDeclaration seamTratadorDaTela(QStringLiteral("SetTratadorExcecaoDaTela"), [] {
    // target() gives null when the function holds anything but a plain pointer of this type, which
    // also means that the default was replaced.
    const auto *padrao = tratadorDaTela().target<void (*)(const std::exception &)>();
    return !(padrao && *padrao == &tratadorPadrao);
});

} // namespace

void TratarExcecaoDaTela(const std::exception &e)
{
    try {
        tratadorDaTela()(e);
    } catch (...) {
        // Showing an error must not raise again into the event loop.
    }
}

TTratadorExcecaoDaTela SetTratadorExcecaoDaTela(TTratadorExcecaoDaTela novo)
{
    TTratadorExcecaoDaTela anterior = std::move(tratadorDaTela());
    // An empty function restores the default, so there is a handler to call after any replacement.
    tratadorDaTela() = novo ? std::move(novo) : TTratadorExcecaoDaTela(tratadorPadrao);
    return anterior;
}

bool ExecutarNaTela(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        TratarExcecaoDaTela(e);
    }
    return false;
}
