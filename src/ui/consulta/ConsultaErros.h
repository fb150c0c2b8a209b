#pragma once

// Where the consult screens hand the failures of their actions: a handler of their own when one
// is set (SetTratadorErrosConsulta), else the screens' boundary (TratarExcecaoDaTela), which is
// the program's error filter once the application installs it.

#include <exception>
#include <functional>

void TratarErroConsulta(const std::exception &e);
void SetTratadorErrosConsulta(std::function<void(const std::exception &)> tratador);
