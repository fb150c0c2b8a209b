#pragma once

// What a module's main window needs of the session: the user, the companies offered to him, his
// rights in the current company, the one company switch and the logout. TSessaoPrincipal is the
// program's implementation over the session objects; it is the only place the main window calls
// them, so a change of those names touches this file alone. Tests may hand the window another.
//
//   auto sessao = std::make_shared<TSessaoPrincipal>();
//   if (sessao->VerificarAutorizacao(91)) ...

#include <QList>
#include <QString>

#include <memory>

class IDataSetProvider;

struct TEmpresaMenu
{
    QString codigo;
    QString nome;
};

class ISessaoPrincipal
{
public:
    virtual ~ISessaoPrincipal() = default;

    virtual QString UsuarioNome() const = 0;
    virtual QString UsuarioEmail() const = 0;
    // Stores the user's own e-mail address on the server; raises when the server refuses.
    virtual void GravarUsuarioEmail(const QString &email) = 0;
    // True when the user never changed the password given to him.
    virtual bool PrecisaTrocarSenha() = 0;

    virtual QString EmpresaID() const = 0;
    virtual QString EmpresaNome() const = 0;
    virtual QList<TEmpresaMenu> Empresas() const = 0;
    // The current company's id at the listener web service (its station id, else one made from
    // the installation's prefix and the company's code); empty when it cannot be told.
    virtual QString EstacaoId() const { return {}; }
    // The companies register changed on the server: Empresas() lists it as it is now.
    virtual void RecarregarEmpresas() {}
    // The right of the catalogue in the current company.
    virtual bool VerificarAutorizacao(int codigoDireito) const = 0;
    // The server first, then the client's state; raises (and changes nothing) on a refusal.
    virtual void TrocarEmpresa(const QString &empresaId) = 0;
    virtual void Logout() = 0;
};

class TSessaoPrincipal : public ISessaoPrincipal
{
public:
    TSessaoPrincipal();
    ~TSessaoPrincipal() override;

    QString UsuarioNome() const override;
    QString UsuarioEmail() const override;
    void GravarUsuarioEmail(const QString &email) override;
    bool PrecisaTrocarSenha() override;
    QString EmpresaID() const override;
    QString EmpresaNome() const override;
    QList<TEmpresaMenu> Empresas() const override;
    QString EstacaoId() const override;
    void RecarregarEmpresas() override;
    bool VerificarAutorizacao(int codigoDireito) const override;
    void TrocarEmpresa(const QString &empresaId) override;
    void Logout() override;

private:
    IDataSetProvider *provedor();

    std::unique_ptr<IDataSetProvider> m_provedor;
    QString m_emailGravado;
};
