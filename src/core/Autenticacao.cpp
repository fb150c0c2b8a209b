/*
 * Holds the logged-in user's rights and companies and moves the session from one company to
 * another. VerificarAutorizacaoModulo comes first: it loads the user data that the right checks
 * and TrocarEmpresa read, picks a start company and switches to it. A switch goes to the server,
 * then to the local parameters, and is announced last; a local failure takes both back. The free
 * functions reach the current object through Instance.
 */
#include "Autenticacao.h"

#include "Logging.h"
#include "NotificationService.h"
#include "ParamManager.h"
#include "TimeFormat.h"

#include "remote/LibRO.h"

#include "base/Exceptions.h"

#include <QPointer>

#include <algorithm>

namespace {

const QString UsuarioOuSenhaInvalidos = QStringLiteral("Usuário ou senha inválidos!");

// The QPointer turns null when its object is destroyed, so Instance does not return a dangling
// pointer.
QPointer<TAutenticacao> &autenticacaoInstance()
{
    static QPointer<TAutenticacao> p;
    return p;
}

} // namespace

TDadosUsuario TDadosUsuario::FromUserInfo(const TUserInfo &user)
{
    TDadosUsuario d;
    d.usuarioId = user.UserID;
    d.nomeCompleto = user.FullName;
    d.email = user.Email;
    d.acessoTotal = user.FullAccess;
    for (int i = 0; i < user.Privileges.Count(); ++i) {
        const TPrivileges &p = *user.Privileges[i];
        bool ok = false;
        const int code = p.PrivilegeID.trimmed().toInt(&ok);
        // A privilege id that is not a whole number is skipped: " 12 " gives 12, "abc" gives no
        // right. The rows keep their order because ObterEmpresaInicial takes the first fitting
        // one.
        if (ok)
            d.direitos << TDireitoSessao{p.CompanyID.trimmed(), code};
    }
    // The server lists only active companies here.
    for (int i = 0; i < user.AvailableCompanies.Count(); ++i) {
        const TCompany &c = *user.AvailableCompanies[i];
        d.empresas << TEmpresaSessao{c.CompanyID.trimmed(), c.CompanyName, true};
    }
    // ObterEmpresaInicial depends on this name order for its first and last company. The stable
    // sort leaves companies of equal name in the order received.
    std::stable_sort(d.empresas.begin(), d.empresas.end(), [](const TEmpresaSessao &a, const TEmpresaSessao &b) {
        return a.nome.localeAwareCompare(b.nome) < 0;
    });
    return d;
}

// An empty company asks whether the user holds the right in any company. Full access answers true
// before the rows are looked at, even for a company not in the list.
bool TDadosUsuario::DireitoExistente(const QString &empresa, int codigoDireito) const
{
    if (acessoTotal)
        return true;
    return std::any_of(direitos.begin(), direitos.end(), [&](const TDireitoSessao &d) {
        return d.codigoDireito == codigoDireito
               && (empresa.isEmpty() || d.empresa.compare(empresa, Qt::CaseInsensitive) == 0);
    });
}

// The pointer leads into empresas and is valid only until that list changes.
const TEmpresaSessao *TDadosUsuario::Empresa(const QString &codigo) const
{
    for (const TEmpresaSessao &e : empresas) {
        if (e.codigo.compare(codigo, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

QString ObterEmpresaInicial(const QString &lembrada, const TDadosUsuario &dados, int modulo)
{
    const auto usavel = [&](const TEmpresaSessao &e) { return e.ativa && dados.DireitoExistente(e.codigo, modulo); };
    if (!lembrada.isEmpty()) {
        // A remembered company that is gone, inactive or without the module's right is passed over
        // without an error, and the choice goes on below.
        if (const TEmpresaSessao *e = dados.Empresa(lembrada); e && usavel(*e))
            return e->codigo;
    }
    if (dados.acessoTotal) {
        for (const TEmpresaSessao &e : dados.empresas) {
            if (usavel(e))
                return e.codigo;
        }
        // No active company at all: the last one in name order, so that a user with full access
        // can still come in and activate one.
        return dados.empresas.isEmpty() ? QString() : dados.empresas.last().codigo;
    }
    // The row only names a candidate; usavel then searches all rows. For module 7 and the rows (B,
    // 5), (A, 7), (B, 7) the result is B, if active, because the first row names it and a later
    // one grants the right.
    for (const TDireitoSessao &d : dados.direitos) {
        if (const TEmpresaSessao *e = dados.Empresa(d.empresa); e && usavel(*e))
            return e->codigo;
    }
    return {};
}

TAutenticacao::TAutenticacao(ISessaoServidor &servidor, TParamManager &params, int modulo, QObject *parent)
    : QObject(parent), m_servidor(servidor), m_params(params), m_modulo(modulo)
{
    autenticacaoInstance() = this;
}

TAutenticacao::~TAutenticacao()
{
    // A newer object may have taken the place since; its registration must survive this
    // destructor.
    if (autenticacaoInstance() == this)
        autenticacaoInstance() = nullptr;
}

TAutenticacao *TAutenticacao::Instance()
{
    return autenticacaoInstance();
}

void TAutenticacao::VerificarAutorizacaoModulo()
{
    m_dados = m_servidor.CarregarDadosUsuario();
    const QString lembrada = m_params.GetParamValue(QStringLiteral("EmpresaInicial")).toString();
    const QString inicial = ObterEmpresaInicial(lembrada, m_dados, m_modulo);
    // The right is also checked for the company the parameters hold at this point. While that id
    // is empty, the right in any company is enough.
    if (inicial.isEmpty() || !m_dados.DireitoExistente(m_params.CompanyID(), m_modulo))
        throw EValidationError(UsuarioOuSenhaInvalidos);
    // The pinger starts only after the user has passed the check. The flag is set after the call,
    // so a start that raised is tried again at the next check.
    if (!m_pingerIniciado) {
        m_servidor.IniciarPinger();
        m_pingerIniciado = true;
    }
    TrocarEmpresa(inicial);
}

bool TAutenticacao::VerificarAutorizacao(int codigoDireito) const
{
    // EmpresaID is the value aplicarEmpresaLocal writes, so the answer follows each switch.
    return VerificarAutorizacaoPorEmpresa(m_params.GetParamValue(QStringLiteral("EmpresaID")).toString(),
                                          codigoDireito);
}

bool TAutenticacao::VerificarAutorizacaoPorEmpresa(const QString &empresa, int codigoDireito) const
{
    return m_dados.DireitoExistente(empresa, codigoDireito);
}

QList<TEmpresaSessao> TAutenticacao::EmpresasDisponiveis() const
{
    QList<TEmpresaSessao> lista;
    for (const TEmpresaSessao &e : m_dados.empresas) {
        if (e.ativa && m_dados.DireitoExistente(e.codigo, m_modulo))
            lista << e;
    }
    return lista;
}

void TAutenticacao::RecarregarEmpresas()
{
    m_dados.empresas = m_servidor.CarregarDadosUsuario().empresas;
}

QString TAutenticacao::EmpresaNome() const
{
    const TEmpresaSessao *e = m_dados.Empresa(m_params.CompanyID());
    // The name is empty while the current company is not in the user's list.
    return e ? e->nome : QString();
}

void TAutenticacao::TrocarEmpresa(const QString &empresaId)
{
    ORBENTA_ASSERT(!empresaId.isEmpty());
    const TEmpresaSessao *empresa = m_dados.Empresa(empresaId);
    // An inactive company is open to a user with full access only (the start company when no
    // company is active).
    if (!empresa || (!empresa->ativa && !m_dados.acessoTotal) || !m_dados.DireitoExistente(empresa->codigo, m_modulo))
        throw EValidationError(QStringLiteral("Empresa inválida!"));
    // Takes the list's own spelling, since the search ignores case, and a copy that does not
    // depend on the pointer into the list. The previous id must be read before aplicarEmpresaLocal
    // overwrites it.
    const QString codigo = empresa->codigo;
    const QString anterior = m_params.CompanyID();

    // The server first: a refused switch must leave this client where the server still is.
    m_servidor.TrocarEmpresa(codigo);
    try {
        aplicarEmpresaLocal(codigo);
    } catch (...) {
        // Put both sides back on the company the session had.
        m_params.SetCompanyID(anterior);
        m_params.SetParamValue(QStringLiteral("EmpresaID"), anterior);
        // At the first switch there may be no previous company to send the server back to.
        if (!anterior.isEmpty()) {
            try {
                m_servidor.TrocarEmpresa(anterior);
                m_servidor.EmpresaCarregada(anterior);
            } catch (const EError &e) {
                // An EError on the way back is only logged, so that the caller receives the error
                // that caused the return.
                TLog::Instance().LogException(QStringLiteral("TrocarEmpresa: retorno à empresa anterior"), e);
            }
        }
        throw;
    }
    // Lookups, screens and the customer-messaging registration follow the new company.
    TNotificationService::Instance().SendMessage(this, MsgEmpresaAlterada);
}

// The parameters name the new company before EmpresaCarregada runs, as its contract requires. An
// exception that leaves this method makes TrocarEmpresa go back to the previous company.
void TAutenticacao::aplicarEmpresaLocal(const QString &empresaId)
{
    m_params.SetCompanyID(empresaId);
    m_params.SetParamValue(QStringLiteral("EmpresaID"), empresaId);
    m_servidor.EmpresaCarregada(empresaId);
    try {
        m_params.SetParamValue(QStringLiteral("EmpresaInicial"), empresaId);
    } catch (const EError &e) {
        // Only the next start's choice is lost; the session works in the company.
        TLog::Instance().LogException(QStringLiteral("EmpresaInicial"), e);
    }
    // Both are per company, so they are read again at every switch.
    TTimeFormat::DefinirUnidadesPorSegundo(m_params.GetParamValue(QStringLiteral("UnidadesPorSegundo")).toInt());
    TTimeFormat::SetDropFrame(m_params.GetParamValue(QStringLiteral("FormatoTimeCode")).toBool());
}

void ExigirAutorizacao(int codigoDireito)
{
    TAutenticacao *auth = TAutenticacao::Instance();
    // Without a session object the action is refused, not allowed.
    if (!auth || !auth->VerificarAutorizacao(codigoDireito))
        throw EValidationError(QStringLiteral("Você não tem permissão para executar esta tarefa."));
}

void TAppConfig::TrocarEmpresa(const QString &empresaId)
{
    TAutenticacao *auth = TAutenticacao::Instance();
    ORBENTA_ASSERT(auth != nullptr);
    auth->TrocarEmpresa(empresaId);
}

#include "moc_Autenticacao.cpp"
