/*
 * Answers what the main window asks about the logged user, his companies and his rights by
 * forwarding to the shared session objects. Names, companies and rights come from the
 * authentication object, while the e-mail change and the password check read the user's own row
 * through a short-lived dataset over the provider that provedor() picks. Two things stay here
 * between calls: the fallback provider and the last e-mail address saved, which UsuarioEmail()
 * prefers.
 */
#include "SessaoPrincipal.h"

#include "core/Autenticacao.h"
#include "core/ClientConnection.h"
#include "core/CustomDM.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "core/IntercomRegistration.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"

#include "base/Exceptions.h"

namespace {

TAutenticacao &autenticacao()
{
    TAutenticacao *auth = TAutenticacao::Instance();
    // The authentication object must exist before any call that reaches here; callers get a
    // reference and make no null test of their own.
    ORBENTA_ASSERT(auth != nullptr);
    return *auth;
}

// The logged user's own row of the users provider (the server never sends SENHA).
struct TLinhaUsuario
{
    TQueryDataSet cds;
    explicit TLinhaUsuario(IDataSetProvider *provedor)
    {
        cds.SetProviderName(QStringLiteral("DSPUsuarios"));
        cds.SetProvider(provedor);
        // The condition goes in before Open(), so the query asks for the logged user's code alone
        // and the callers need only test IsEmpty().
        cds.AddCondition(QStringLiteral("#CODIGO# = ") + QuotedStr(GetParamManager().UserID()));
        cds.Open();
    }
};

} // namespace

TSessaoPrincipal::TSessaoPrincipal() = default;
TSessaoPrincipal::~TSessaoPrincipal() = default;

IDataSetProvider *TSessaoPrincipal::provedor()
{
    // The data road of the program's data modules; until one is installed, one over the current
    // connection (which outlives the main window and this object).
    if (IDataSetProvider *p = TCustomDM::DefaultProvider())
        return p;
    TClientConnection *conn = TClientConnection::Current();
    if (!conn)
        throw EValidationError(QStringLiteral("Sem conexão com o servidor."));
    // Built on the first call that needs it and reused after. It is given a function that returns
    // the channel, not the channel itself, and that function holds the connection by bare pointer.
    if (!m_provedor)
        m_provedor = std::make_unique<TRemoteDataSetProvider>(conn->Message(), [conn] { return &conn->Channel(); });
    return m_provedor.get();
}

QString TSessaoPrincipal::UsuarioNome() const
{
    const TDadosUsuario &dados = autenticacao().Dados();
    if (!dados.nomeCompleto.isEmpty())
        return dados.nomeCompleto;
    TClientConnection *conn = TClientConnection::Current();
    return conn ? conn->UserName() : QString();
}

QString TSessaoPrincipal::UsuarioEmail() const
{
    if (!m_emailGravado.isEmpty())
        return m_emailGravado;
    return autenticacao().Dados().email;
}

void TSessaoPrincipal::GravarUsuarioEmail(const QString &email)
{
    TLinhaUsuario linha(provedor());
    if (linha.cds.IsEmpty())
        throw EValidationError(QStringLiteral("Usuário não encontrado."));
    linha.cds.Edit();
    linha.cds.FieldByName(QStringLiteral("EMAIL")).SetAsString(email);
    linha.cds.Post();
    // An error count above zero raises before m_emailGravado is touched, so after a refusal
    // UsuarioEmail() goes on giving the address it gave before.
    if (linha.cds.ApplyUpdates(0) > 0)
        throw EValidationError(QStringLiteral("Não foi possível gravar o e-mail."));
    m_emailGravado = email;
    // The users module read at login holds the row without it (the listeners' mail copies it).
    AtualizarDmUsuario();
}

bool TSessaoPrincipal::PrecisaTrocarSenha()
{
    TLinhaUsuario linha(provedor());
    // A null in this column is what marks the password as never changed; a user whose row is not
    // found is not asked to change it.
    return !linha.cds.IsEmpty() && linha.cds.FieldByName(QStringLiteral("ULTIMA_TROCA_SENHA")).IsNull();
}

QString TSessaoPrincipal::EmpresaID() const
{
    return GetParamManager().CompanyID();
}

QString TSessaoPrincipal::EmpresaNome() const
{
    return autenticacao().EmpresaNome();
}

QList<TEmpresaMenu> TSessaoPrincipal::Empresas() const
{
    QList<TEmpresaMenu> lista;
    for (const TEmpresaSessao &e : autenticacao().EmpresasDisponiveis()) {
        if (e.ativa)
            lista.append({e.codigo, e.nome});
    }
    return lista;
}

void TSessaoPrincipal::RecarregarEmpresas()
{
    autenticacao().RecarregarEmpresas();
}

bool TSessaoPrincipal::VerificarAutorizacao(int codigoDireito) const
{
    return autenticacao().VerificarAutorizacao(codigoDireito);
}

void TSessaoPrincipal::TrocarEmpresa(const QString &empresaId)
{
    TAppConfig::TrocarEmpresa(empresaId);
}

void TSessaoPrincipal::Logout()
{
    if (TClientConnection *conn = TClientConnection::Current())
        conn->LogOut();
}

QString TSessaoPrincipal::EstacaoId() const
{
    TParamManager &params = GetParamManager();
    TDmEmpresa &empresas = GetDmEmpresa();
    empresas.OpenLookups();
    TQueryDataSet &e = *empresas.cdsEmpresas;
    if (!e.Locate(QStringLiteral("CODIGO"), TVariant(params.CompanyID())))
        return {};
    TIntercomEmpresa empresa;
    empresa.codigo = params.CompanyID();
    empresa.palistoStationId = e.FieldByName(QStringLiteral("PALISTO_STATION_ID")).AsString();
    // A key the manager does not have gives an invalid QVariant instead of a read of a missing
    // parameter.
    const TSettingsSource settings = [&params](const QString &key) {
        return params.HasParam(key) ? params.GetParamValue(key) : QVariant();
    };
    const TSettingsSink sink = [&params](const QString &key, const QVariant &value) {
        params.SetParamValue(key, value);
    };
    // The station id needs no prefix; only a company without one makes (and stores) it.
    const QString prefixo =
        empresa.palistoStationId.trimmed().isEmpty() && params.HasParam(QStringLiteral("IntercomID"))
            ? TIntercomHelper::Prefixo(settings, sink)
            : QString();
    // The prefix is empty when the station id is filled or there is no "IntercomID" parameter. An
    // id made of blanks trims to empty and counts as none.
    return TIntercomHelper::CompanyID(prefixo, empresa);
}
