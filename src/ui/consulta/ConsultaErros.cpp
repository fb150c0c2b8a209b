#include "ConsultaErros.h"

#include "ui/forms/TratamentoExcecao.h"

namespace {
std::function<void(const std::exception &)> &tratador()
{
    static std::function<void(const std::exception &)> t;
    return t;
}
} // namespace

void SetTratadorErrosConsulta(std::function<void(const std::exception &)> t)
{
    tratador() = std::move(t);
}

void TratarErroConsulta(const std::exception &e)
{
    if (tratador()) {
        tratador()(e);
        return;
    }
    // The screens' boundary: the program's error filter once it is installed, which tells a
    // lost connection, a validation and an unexpected failure apart.
    TratarExcecaoDaTela(e);
}
