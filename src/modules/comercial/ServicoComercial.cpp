/*
 * Keeps the process-wide sources through which commercial code reaches the server, and makes two
 * remote calls by hand. Each Definir function stores a callback, and its counterpart runs that
 * callback on every request, so nothing obtained from it is cached here. Asking before a source is
 * set raises EError. The stored callbacks have no lock.
 */
#include "ServicoComercial.h"

#include "remote/NevraLibrary.h"
#include "remote/NevraLibraryProxies.h"

#include "rpc/RpcProxy.h"
#include "rpc/RpcValue.h"

#include "base/Exceptions.h"

namespace {

// A static inside a function is built on first use, so a source can be set whatever the
// initialisation order of the program's other globals. The other three holders work the same way.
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

TFonteChaveAnexos &servicoComercialChave()
{
    static TFonteChaveAnexos fonte;
    return fonte;
}

// Calls one operation of the service by name. Service, operation and parameter names are plain
// strings the compiler cannot check, so they must match the server's.
class TChaveAnexosProxy : public TRpcProxy
{
public:
    TChaveAnexosProxy(TRpcMessage &message, TRpcChannel &channel)
        : TRpcProxy(message, channel, NevraLibrary::LibraryName)
    {}
    QString interfaceName() const override { return QStringLiteral("ComercialService"); }
    QString Obter(const QString &contratoId) const
    {
        TRpcParams in;
        in.add(QStringLiteral("ContratoID"), RpcValue::fromString(contratoId));
        return call(QStringLiteral("ObterChaveAnexosContrato"), in).asString(QStringLiteral("Result"));
    }
};

// Sends a call without parameters and returns the server's boolean answer.
class TCancelarRodizioProxy : public TRpcProxy
{
public:
    TCancelarRodizioProxy(TRpcMessage &message, TRpcChannel &channel)
        : TRpcProxy(message, channel, NevraLibrary::LibraryName)
    {}
    QString interfaceName() const override { return QStringLiteral("ComercialService"); }
    bool Cancelar() const
    {
        return call(QStringLiteral("CancelarRodizio"), TRpcParams()).asBoolean(QStringLiteral("Result"));
    }
};

std::function<TCanalComercial()> &servicoComercialCanal()
{
    static std::function<TCanalComercial()> fonte;
    return fonte;
}

} // namespace

// Replaces the previous source; an empty function brings back the error in CanalComercial.
void DefinirCanalComercial(std::function<TCanalComercial()> fonte)
{
    servicoComercialCanal() = std::move(fonte);
}

TCanalComercial CanalComercial()
{
    const TCanalComercial c = servicoComercialCanal() ? servicoComercialCanal()() : TCanalComercial{};
    // Both pointers are required, so a source that returns a half-filled channel fails like a
    // missing one. The pointers are not owned: the connection behind them must outlive whoever
    // keeps the returned copy.
    if (!c.Message || !c.Channel)
        throw EError(QStringLiteral("Serviço comercial não disponível: sem conexão com o servidor."));
    return c;
}

// Works on the message and channel given, without consulting the stored source.
bool ChamarCancelarRodizio(TRpcMessage &message, TRpcChannel &channel)
{
    return TCancelarRodizioProxy(message, channel).Cancelar();
}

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

// Asks the source for a new value on each call; nothing is reserved or remembered here.
qint32 ProximoValorGerador(const QString &nome)
{
    if (!servicoComercialGerador())
        throw EError(QStringLiteral("Serviço comercial não disponível: sem conexão com o servidor."));
    return servicoComercialGerador()(nome);
}

void DefinirFonteChaveAnexos(TFonteChaveAnexos fonte)
{
    servicoComercialChave() = std::move(fonte);
}

QString ChaveAnexosContrato(const QString &contratoId)
{
    if (!servicoComercialChave())
        throw EError(QStringLiteral("Serviço comercial não disponível: sem conexão com o servidor."));
    return servicoComercialChave()(contratoId);
}

// Does not use the stored source, so a source can itself be built on this function without calling
// itself.
QString ChamarChaveAnexosContrato(TRpcMessage &message, TRpcChannel &channel, const QString &contratoId)
{
    return TChaveAnexosProxy(message, channel).Obter(contratoId);
}
