#pragma once

// The session's user, company and rights: the check right after login that the user may use
// the running module and the choice of his start company, the right checks every action uses,
// and the one company switch of the session (the server is asked first; local state changes
// only when it agreed).
//
//   TAutenticacao auth(servidor, GetParamManager());
//   auth.VerificarAutorizacaoModulo();           // "Usuário ou senha inválidos!" when refused
//   ExigirAutorizacao(codigoDireito);            // "Você não tem permissão para executar esta tarefa."

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TParamManager;
class TUserInfo;

struct TEmpresaSessao
{
    QString codigo;
    QString nome;
    bool ativa = true;
};

struct TDireitoSessao
{
    QString empresa;
    int codigoDireito = 0;
};

// What the client knows of the logged-in user: his rights rows, in the server's order, and the
// companies he may use in the module, in name order.
struct TDadosUsuario
{
    QString usuarioId;
    QString nomeCompleto;
    QString email;
    bool acessoTotal = false;
    QList<TDireitoSessao> direitos;
    QList<TEmpresaSessao> empresas;

    static TDadosUsuario FromUserInfo(const TUserInfo &user);
    bool DireitoExistente(const QString &empresa, int codigoDireito) const;
    const TEmpresaSessao *Empresa(const QString &codigo) const;
};

// The start company among the active companies in which the user holds the module's right:
// the remembered one when it is such a company; else, with full access, the first in name
// order (the last company in name order when none is active); else the company of the first
// rights row that names such a company. Empty: none.
QString ObterEmpresaInicial(const QString &lembrada, const TDadosUsuario &dados, int modulo);

// What the session needs of the server; the connection implements it, tests use a fake.
class ISessaoServidor
{
public:
    virtual ~ISessaoServidor() = default;
    virtual TDadosUsuario CarregarDadosUsuario() = 0;
    // The server session works in that company from now on; raises when the server refuses.
    virtual void TrocarEmpresa(const QString &empresaId) = 0;
    // Starts the keep-alive pinger (once, at the first module check).
    virtual void IniciarPinger() = 0;
    // The server agreed to the switch and the session values name the company: the company's
    // own data is loaded here (raising undoes the switch).
    virtual void EmpresaCarregada(const QString &empresaId) { Q_UNUSED(empresaId); }
};

class TAutenticacao : public QObject
{
    Q_OBJECT

public:
    TAutenticacao(ISessaoServidor &servidor, TParamManager &params, int modulo, QObject *parent = nullptr);
    ~TAutenticacao() override;

    // The program's object, once the start-up made one; nullptr before.
    static TAutenticacao *Instance();

    void VerificarAutorizacaoModulo();
    bool VerificarAutorizacao(int codigoDireito) const;
    bool VerificarAutorizacaoPorEmpresa(const QString &empresa, int codigoDireito) const;

    // Asserts a non-empty id; "Empresa inválida!" for a company not offered to the user; the
    // server's refusal leaves company, settings and frame rate as they were. A switch that
    // went through is announced (MsgEmpresaAlterada).
    void TrocarEmpresa(const QString &empresaId);

    const TDadosUsuario &Dados() const { return m_dados; }
    QString EmpresaNome() const;
    // The active companies the user may use in the module (the company switch's list).
    QList<TEmpresaSessao> EmpresasDisponiveis() const;
    // Reads the companies again (one was added, renamed or deactivated); the rights stay those
    // of the login.
    void RecarregarEmpresas();

private:
    void aplicarEmpresaLocal(const QString &empresaId);

    ISessaoServidor &m_servidor;
    TParamManager &m_params;
    int m_modulo;
    TDadosUsuario m_dados;
    bool m_pingerIniciado = false;
};

// The common guard of actions: the right in the current company, else EValidationError.
void ExigirAutorizacao(int codigoDireito);

namespace TAppConfig {
// The company switch of the session, through the program's TAutenticacao.
void TrocarEmpresa(const QString &empresaId);
} // namespace TAppConfig
