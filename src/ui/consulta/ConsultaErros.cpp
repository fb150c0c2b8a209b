#include "ConsultaErros.h"

#include "ui/forms/TratamentoExcecao.h"

namespace {
std::function<void(const std::exception &)> &tratadorConsulta()
{
    static std::function<void(const std::exception &)> t;
    return t;
}
} // namespace

void SetTratadorErrosConsulta(std::function<void(const std::exception &)> t)
{
    tratadorConsulta() = std::move(t);
}

void TratarErroConsulta(const std::exception &e)
{
    if (tratadorConsulta()) {
        tratadorConsulta()(e);
        return;
    }
    // The screens' boundary: the program's error filter once it is installed, which tells a
    // lost connection, a validation and an unexpected failure apart.
    TratarExcecaoDaTela(e);
}
