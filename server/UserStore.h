#pragma once

// Users, user groups and their members, the rights of groups per company, and the companies:
// what login, the company switch and the administrator's operations ask of the database.
// A user holds the rights of every group he belongs to; a member of a group with ACESSOTOTAL
// "1" has every right in every company and is an administrator.
//
//   TUserStore users(db);
//   if (auto user = users.findByName("maria")) ...

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class TDatabase;

struct TUserRecord
{
    QString codigo;
    QString nome;
    QString nomeCompleto;
    QByteArray senhaHash;
    QString email;
    QString contato;
    bool ativo = true;
};

struct TCompanyRecord
{
    QString codigo;
    QString nome;
    bool ativa = true;
};

struct TPrivilege
{
    QString companyId;
    int rightCode = 0;
    bool operator==(const TPrivilege &) const = default;
};

class TUserStore
{
public:
    explicit TUserStore(TDatabase &db) : m_db(db) {}

    std::optional<TUserRecord> findByName(const QString &nome);
    std::optional<TUserRecord> findById(const QString &codigo);
    int userCount();
    void setPasswordHash(const QString &userId, const QByteArray &hash, bool changedByUser);
    void setLastLogin(const QString &userId, const QDateTime &when);

    bool hasFullAccess(const QString &userId);
    // The right in one company, or in any company when companyId is empty.
    bool hasRight(const QString &userId, const QString &companyId, int rightCode);
    QList<TPrivilege> privileges(const QString &userId);
    // The active companies the user may work in, by name: all of them with full access,
    // else those where one of his groups holds a right (the module right when module > 0).
    QList<TCompanyRecord> availableCompanies(const QString &userId, int module);
    std::optional<TCompanyRecord> findCompany(const QString &codigo);
    void setCompanyLastAccess(const QString &companyId, const QDateTime &when);

    bool groupExists(const QString &groupId);
    bool isMember(const QString &userId, const QString &groupId);
    void addMember(const QString &userId, const QString &groupId);
    bool removeMember(const QString &userId, const QString &groupId);

    // Records made by init and by tests.
    QString createUser(const QString &nome, const QString &nomeCompleto, const QByteArray &hash, bool ativo = true);
    QString createGroup(const QString &nome, bool acessoTotal);
    QString createCompany(const QString &nome, bool ativa = true);
    void grantRight(const QString &groupId, const QString &companyId, int rightCode);

private:
    static TUserRecord readUser(class TSqlQuery &q);

    TDatabase &m_db;
};
