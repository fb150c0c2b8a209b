#pragma once

// Where the consult screens hand the failures of their actions: the program's error filter
// once the application installs it (SetTratadorErrosConsulta), else an error box with the
// message. Tests install their own to see what the user would see.

#include <exception>
#include <functional>

void TratarErroConsulta(const std::exception &e);
void SetTratadorErrosConsulta(std::function<void(const std::exception &)> tratador);
