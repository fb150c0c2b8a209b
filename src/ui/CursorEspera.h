#pragma once

// Shows the wait cursor while a piece of work runs on the main thread; the previous cursor
// comes back afterwards, also when the work raised.
//
//   ExecutarComCursorEspera([&] { dm->Abrir(); });

#include <functional>

void ExecutarComCursorEspera(const std::function<void()> &procedimento);

// The same for a method of an object: ExecutarComCursorEspera(this, &TForm::Carregar).
template <typename T, typename R> void ExecutarComCursorEspera(T *objeto, R (T::*metodo)())
{
    ExecutarComCursorEspera([objeto, metodo] { (objeto->*metodo)(); });
}
