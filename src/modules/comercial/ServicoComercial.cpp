#include "ServicoComercial.h"

#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"

namespace {

TFonteServicoComercial &servicoComercialFonte()
{
    static TFonteServicoComercial fonte;
    return fonte;
}

TFonteGerador &servicoComercialGerador()
{
    static TFonteGerador fonte;
    return fonte;
}

} // namespace

void DefinirFonteServicoComercial(TFonteServicoComercial fonte)
{
    servicoComercialFonte() = std::move(fonte);
}

std::unique_ptr<IComercialService> ServicoComercial()
{
    if (!servicoComercialFonte())
        throw EError(QStringLiteral("Serviço comercial não disponível: sem conexão com o servidor."));
    return servicoComercialFonte()();
}

void DefinirFonteGerador(TFonteGerador fonte)
{
    servicoComercialGerador() = std::move(fonte);
}

qint32 ProximoValorGerador(const QString &nome)
{
    if (!servicoComercialGerador())
        throw EError(QStringLiteral("Serviço comercial não disponível: sem conexão com o servidor."));
    return servicoComercialGerador()(nome);
}
