/*
 * Decides whether a permission id passes, using functions the session plugs in and the exceptions
 * and messages the modules add. HasPermission tries the cases that need no rights check first and
 * asks the verifier last; CheckPermission turns a refusal into an exception. Ids are kept and
 * looked up in upper case, so their letter case does not matter.
 */
#include "Autorizacao.h"

#include "SeamRegistry.h"

static const TSeamDeclaration seamAutorizacaoVerificador(QStringLiteral("TAutorizacao::SetVerificador"),
                                                         [] { return GetAutorizacao().TemVerificador(); });
static const TSeamDeclaration seamAutorizacaoFullAccess(QStringLiteral("TAutorizacao::SetFullAccess"),
                                                        [] { return GetAutorizacao().TemFullAccess(); });

const QString TAutorizacao::MensagemSemPermissao = QStringLiteral("Você não tem permissão para executar esta tarefa.");

void TAutorizacao::CheckPermission(const QString &PermissionID, const QString &EmpresaID)
{
    if (!HasPermission(PermissionID, EmpresaID))
        throw EValidationError(PermissionMessage(PermissionID));
}

bool TAutorizacao::HasPermission(const QString &PermissionID, const QString &EmpresaID)
{
    if (PermissionID.isEmpty() || !m_verificador || m_naoRequeridas.contains(PermissionID.toUpper()))
        return true;
    if (FullAccess())
        return true;
    return m_verificador(PermissionID, EmpresaID);
}

bool TAutorizacao::FullAccess() const
{
    // True while no function is set. HasPermission therefore reaches m_verificador only when both
    // functions are set and this one returns false.
    return !m_fullAccess || m_fullAccess();
}

void TAutorizacao::AdicionarPermissaoNaoRequerida(const QString &PermissionID)
{
    m_naoRequeridas.insert(PermissionID.toUpper());
}

void TAutorizacao::AddPermissionMessage(const QPair<QString, QString> &MessagePair)
{
    // An empty text is ignored, so it cannot blank out the general message or one given earlier.
    if (!MessagePair.second.isEmpty())
        m_mensagens.insert(MessagePair.first.toUpper(), MessagePair.second);
}

void TAutorizacao::RemoverPermissoes()
{
    // Clears only what the modules added; the session's two functions stay in force.
    m_naoRequeridas.clear();
    m_mensagens.clear();
}

QString TAutorizacao::PermissionMessage(const QString &PermissionID) const
{
    return m_mensagens.value(PermissionID.toUpper(), MensagemSemPermissao);
}

TAutorizacao &GetAutorizacao()
{
    static TAutorizacao instance;
    return instance;
}
