#include "ConsultaErros.h"

#include "base/Exceptions.h"
#include "ui/MessageBoxes.h"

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
    if (const auto *err = dynamic_cast<const EError *>(&e))
        MostrarErro(err->message());
    else
        MostrarErro(QString::fromUtf8(e.what()));
}
