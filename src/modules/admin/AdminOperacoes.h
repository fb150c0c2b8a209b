#pragma once

// The server operations the administration screens call, behind one interface so that the
// screens can be driven without a server. The program's implementation calls AdminService and
// ComercialService over the current connection.
//
//   GetAdminOperacoes().DefinirSenhaUsuario(usuarioId, senha);

#include <QString>

#include <memory>

class IAdminOperacoes
{
public:
    virtual ~IAdminOperacoes() = default;
    virtual void IncluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) = 0;
    virtual void ExcluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) = 0;
    // Sets a user's password; the administrator's operation, checked by the server.
    virtual void DefinirSenhaUsuario(const QString &Usuario, const QString &Senha) = 0;
    // Converts every stored time of the current company to the new rate and stores it.
    virtual void AlterarUnidadesPorSegundo(int NovaUnidadePorSegundo) = 0;
};

// Over TClientConnection::Current() (a fault when there is none).
class TAdminOperacoesRemotas : public IAdminOperacoes
{
public:
    void IncluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) override;
    void ExcluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) override;
    void DefinirSenhaUsuario(const QString &Usuario, const QString &Senha) override;
    void AlterarUnidadesPorSegundo(int NovaUnidadePorSegundo) override;
};

IAdminOperacoes &GetAdminOperacoes();
// Replaces the program's operations (tests); null puts the remote ones back.
void SetAdminOperacoes(std::shared_ptr<IAdminOperacoes> operacoes);
