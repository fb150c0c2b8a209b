#pragma once

// Where a screen hands an exception raised inside a slot (a button, an action, a deferred step),
// so that no exception crosses Qt's event loop. The program plugs its error filter in at start;
// without one, a silent abort shows nothing, an error that names a control becomes a balloon on
// it and anything else an error box.
//
//   try { Gravar(); } catch (const std::exception &e) { TratarExcecaoDaTela(e); }

#include <exception>
#include <functional>

using TTratadorExcecaoDaTela = std::function<void(const std::exception &)>;

void TratarExcecaoDaTela(const std::exception &e);
// Replaces the handler; returns the previous one (tests put it back).
TTratadorExcecaoDaTela SetTratadorExcecaoDaTela(TTratadorExcecaoDaTela tratador);

// Runs `f`, handing any exception to TratarExcecaoDaTela; true when it ran through.
bool ExecutarNaTela(const std::function<void()> &f);
