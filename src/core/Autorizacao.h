#pragma once

// TAutorizacao is the permission checker of the feature registry: the modules hand it their
// permission ids, the permissions that are not required and the messages of permissions, and
// the data sets ask it before edits, deletes and restores. By itself it lets everything pass;
// the session plugs the current user's rights in with SetVerificador, and then a denied id
// raises "Você não tem permissão para executar esta tarefa.".
//
//   GetAutorizacao().SetVerificador([](const QString &id, const QString &empresa) {
//       return direitos.DireitoExistente(empresa, id.toInt());
//   });

#include "data/QueryDataSet.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

class TAutorizacao : public IAutorizacao
{
public:
    using TVerificador = std::function<bool(const QString &permissionId, const QString &empresaId)>;

    static const QString MensagemSemPermissao;

    // Raises EValidationError when the permission is denied in that company.
    void CheckPermission(const QString &PermissionID, const QString &EmpresaID) override;
    bool HasPermission(const QString &PermissionID, const QString &EmpresaID) override;
    bool HasPermission(const QString &PermissionID) { return HasPermission(PermissionID, QString()); }
    // Full access: true unless a verifier says otherwise.
    bool FullAccess() const;

    void AdicionarPermissaoNaoRequerida(const QString &PermissionID);
    void AddPermissionMessage(const QPair<QString, QString> &MessagePair);
    void RemoverPermissoes();
    // The message a denial of this permission shows; the general one when none was given.
    QString PermissionMessage(const QString &PermissionID) const;

    // The rights check of the logged-in user; empty lets everything pass.
    void SetVerificador(TVerificador verificador) { m_verificador = std::move(verificador); }
    void SetFullAccess(std::function<bool()> fullAccess) { m_fullAccess = std::move(fullAccess); }
    // Both filled by the session after the login; without them every right is granted.
    bool TemVerificador() const { return bool(m_verificador); }
    bool TemFullAccess() const { return bool(m_fullAccess); }

private:
    TVerificador m_verificador;
    std::function<bool()> m_fullAccess;
    QSet<QString> m_naoRequeridas;
    QHash<QString, QString> m_mensagens;
};

// The program's checker, made on first use; the data sets find it through their services.
TAutorizacao &GetAutorizacao();
