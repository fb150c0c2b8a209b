/*
 * Carries out the administration's server operations as remote calls over the current client
 * connection. Each operation fetches the connection anew and builds a proxy for a single call, so
 * a changed connection is picked up by the next operation. Callers go through GetAdminOperacoes,
 * which dereferences one shared pointer that SetAdminOperacoes can replace.
 */
#include "AdminOperacoes.h"

#include "core/ClientConnection.h"

#include "base/Exceptions.h"
#include "remote/NevraLibrary.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcProxy.h"
#include "rpc/RpcValue.h"

namespace {

// Turns a missing connection into an EError, so the operations can use the reference without a
// null test.
TClientConnection &conexao()
{
    TClientConnection *c = TClientConnection::Current();
    if (!c)
        throw EError(QStringLiteral("Sem conexão com o servidor."));
    return *c;
}

// AdminService.DefinirSenhaUsuario, which the product library's declared proxy lacks.
class TDefinirSenhaProxy : public TRpcProxy
{
public:
    TDefinirSenhaProxy(TRpcMessage &message, TRpcChannel &channel)
        : TRpcProxy(message, channel, NevraLibrary::LibraryName)
    {}
    QString interfaceName() const override { return QStringLiteral("AdminService"); }
    void DefinirSenhaUsuario(const QString &Usuario, const QString &Senha) const
    {
        TRpcParams in;
        in.add(QStringLiteral("Usuario"), RpcValue::fromString(Usuario));
        in.add(QStringLiteral("Senha"), RpcValue::fromString(Senha));
        call(QStringLiteral("DefinirSenhaUsuario"), in);
    }
};

// The static is built with the remote operations on first use. Returning a reference to the
// pointer itself is what lets SetAdminOperacoes assign through it.
std::shared_ptr<IAdminOperacoes> &atual()
{
    static std::shared_ptr<IAdminOperacoes> instancia = std::make_shared<TAdminOperacoesRemotas>();
    return instancia;
}

} // namespace

void TAdminOperacoesRemotas::IncluirUsuarioGrupo(const QString &Usuario, const QString &Grupo)
{
    TClientConnection &c = conexao();
    CoAdminService::Create(c.Message(), c.Channel())->IncluirUsuarioGrupo(Usuario, Grupo);
}

void TAdminOperacoesRemotas::ExcluirUsuarioGrupo(const QString &Usuario, const QString &Grupo)
{
    TClientConnection &c = conexao();
    CoAdminService::Create(c.Message(), c.Channel())->ExcluirUsuarioGrupo(Usuario, Grupo);
}

void TAdminOperacoesRemotas::DefinirSenhaUsuario(const QString &Usuario, const QString &Senha)
{
    TClientConnection &c = conexao();
    TDefinirSenhaProxy(c.Message(), c.Channel()).DefinirSenhaUsuario(Usuario, Senha);
}

void TAdminOperacoesRemotas::AlterarUnidadesPorSegundo(int NovaUnidadePorSegundo)
{
    TClientConnection &c = conexao();
    CoComercialService::Create(c.Message(), c.Channel())->AlterarUnidadesPorSegundo(NovaUnidadePorSegundo);
}

// Do not keep the reference across a SetAdminOperacoes call: replacing the pointer gives up this
// share, and the old object dies unless someone else holds it.
IAdminOperacoes &GetAdminOperacoes()
{
    return *atual();
}

void SetAdminOperacoes(std::shared_ptr<IAdminOperacoes> operacoes)
{
    atual() = operacoes ? std::move(operacoes) : std::make_shared<TAdminOperacoesRemotas>();
}
