/*
 * Answers who a user is and what he may do, asking the database anew on each call, so a changed
 * group or right counts from the next call on. A right is reached in two steps: kGroupsOf gives
 * the user's groups, then DIREITOS_GRUPO gives the rights of those groups, company by company;
 * full access skips the second step. No method here opens a transaction, so a caller whose writes
 * must stand or fall together has to open one around them. Yes-or-no columns hold the texts "1"
 * and "0".
 */
#include "UserStore.h"

#include "Database.h"

#include "base/Guid.h"

namespace {

// readUser() reads these by position, so the order here and the indexes there must change
// together.
const QString kUserColumns = QStringLiteral("CODIGO, NOME, NOMECOMPLETO, SENHA, EMAIL, CONTATO, ATIVO");

// Groups of the user, as a sub-select bound to one value.
const QString kGroupsOf = QStringLiteral("SELECT CODIGO_GRUPO FROM USUARIOS_GRUPO WHERE CODIGO_USUARIO = ?");

} // namespace

// The query must already stand on a row, that is, next() has returned true. NULL columns become
// empty strings.
TUserRecord TUserStore::readUser(TSqlQuery &q)
{
    TUserRecord u;
    u.codigo = q.value(0).toString().trimmed();
    u.nome = q.value(1).toString();
    u.nomeCompleto = q.value(2).toString();
    u.senhaHash = q.value(3).toString().toUtf8();
    u.email = q.value(4).toString();
    u.contato = q.value(5).toString().trimmed();
    // Only the exact text "1" means active; NULL or another value reads as inactive.
    u.ativo = q.value(6).toString() == QLatin1String("1");
    return u;
}

std::optional<TUserRecord> TUserStore::findByName(const QString &nome)
{
    // Only the constant column list is put into the text by arg(); the name itself travels as a
    // bound value.
    TSqlQuery q(m_db, QStringLiteral("SELECT %1 FROM USUARIOS WHERE NOME = ?").arg(kUserColumns), {nome});
    if (!q.next())
        return std::nullopt;
    return readUser(q);
}

std::optional<TUserRecord> TUserStore::findById(const QString &codigo)
{
    TSqlQuery q(m_db, QStringLiteral("SELECT %1 FROM USUARIOS WHERE CODIGO = ?").arg(kUserColumns), {codigo});
    if (!q.next())
        return std::nullopt;
    return readUser(q);
}

int TUserStore::userCount()
{
    return TSqlQuery::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM USUARIOS")).toInt();
}

void TUserStore::setPasswordHash(const QString &userId, const QByteArray &hash, bool changedByUser)
{
    // The time of the last password change moves only when the user changed it himself; a hash
    // replaced on his behalf leaves that time as it was. An unknown user id matches no row.
    if (changedByUser)
        TSqlQuery::exec(m_db, QStringLiteral("UPDATE USUARIOS SET SENHA = ?, ULTIMA_TROCA_SENHA = ? WHERE CODIGO = ?"),
                        {QString::fromLatin1(hash), QDateTime::currentDateTime(), userId});
    else
        TSqlQuery::exec(m_db, QStringLiteral("UPDATE USUARIOS SET SENHA = ? WHERE CODIGO = ?"),
                        {QString::fromLatin1(hash), userId});
}

void TUserStore::setLastLogin(const QString &userId, const QDateTime &when)
{
    TSqlQuery::exec(m_db, QStringLiteral("UPDATE USUARIOS SET ULTIMOLOGIN = ? WHERE CODIGO = ?"), {when, userId});
}

// One group with the flag is enough, whatever the others say; a user without groups counts 0 and
// has no full access.
bool TUserStore::hasFullAccess(const QString &userId)
{
    return TSqlQuery::scalar(m_db,
                             QStringLiteral("SELECT COUNT(*) FROM GRUPOS_USUARIO WHERE ACESSOTOTAL = '1' "
                                            "AND CODIGO IN (%1)")
                                 .arg(kGroupsOf),
                             {userId})
               .toInt()
           > 0;
}

bool TUserStore::hasRight(const QString &userId, const QString &companyId, int rightCode)
{
    // Asked first because full access needs no rows in DIREITOS_GRUPO; the counts below would miss
    // it.
    if (hasFullAccess(userId))
        return true;
    // Without a company the EMPRESA condition is dropped. If a group holds right 17 in company A
    // only, the right is found for an empty company and for A, but not for B.
    if (companyId.isEmpty())
        return TSqlQuery::scalar(m_db,
                                 QStringLiteral("SELECT COUNT(*) FROM DIREITOS_GRUPO WHERE CODIGO_DIREITO = ? "
                                                "AND CODIGO_GRUPO IN (%1)")
                                     .arg(kGroupsOf),
                                 {rightCode, userId})
                   .toInt()
               > 0;
    // The user id is bound last because the sub-select of kGroupsOf stands at the end of the text.
    return TSqlQuery::scalar(
               m_db,
               QStringLiteral("SELECT COUNT(*) FROM DIREITOS_GRUPO WHERE EMPRESA = ? AND CODIGO_DIREITO = ? "
                              "AND CODIGO_GRUPO IN (%1)")
                   .arg(kGroupsOf),
               {companyId, rightCode, userId})
               .toInt()
           > 0;
}

// DISTINCT gives a pair once when two groups grant the same right. Full access is not spelled out
// here: an administrator whose groups have no rights rows gets an empty list, so hasFullAccess()
// has to be asked as well.
QList<TPrivilege> TUserStore::privileges(const QString &userId)
{
    TSqlQuery q(m_db,
                QStringLiteral("SELECT DISTINCT EMPRESA, CODIGO_DIREITO FROM DIREITOS_GRUPO WHERE CODIGO_GRUPO IN (%1) "
                               "ORDER BY EMPRESA, CODIGO_DIREITO")
                    .arg(kGroupsOf),
                {userId});
    QList<TPrivilege> list;
    while (q.next())
        list << TPrivilege{q.value(0).toString().trimmed(), q.value(1).toInt()};
    return list;
}

QList<TCompanyRecord> TUserStore::availableCompanies(const QString &userId, int module)
{
    QList<TCompanyRecord> list;
    auto collect = [&list](TSqlQuery &q) {
        // The flag can be a plain true because the three queries below select active companies
        // only.
        while (q.next())
            list << TCompanyRecord{q.value(0).toString().trimmed(), q.value(1).toString(), true};
    };
    if (hasFullAccess(userId)) {
        TSqlQuery q(m_db, QStringLiteral("SELECT CODIGO, NOME FROM EMPRESAS WHERE ATIVA = '1' ORDER BY NOME, CODIGO"));
        collect(q);
    } else if (module > 0) {
        // The module number is compared with right codes directly. IN, rather than a join, lists a
        // company once however many groups grant the right there.
        TSqlQuery q(
            m_db,
            QStringLiteral("SELECT CODIGO, NOME FROM EMPRESAS WHERE ATIVA = '1' AND CODIGO IN ("
                           "SELECT EMPRESA FROM DIREITOS_GRUPO WHERE CODIGO_DIREITO = ? AND CODIGO_GRUPO IN (%1)) "
                           "ORDER BY NOME, CODIGO")
                .arg(kGroupsOf),
            {module, userId});
        collect(q);
    } else {
        // With module 0 or below, one right of whatever code in the company is enough.
        TSqlQuery q(
            m_db,
            QStringLiteral("SELECT CODIGO, NOME FROM EMPRESAS WHERE ATIVA = '1' AND CODIGO IN ("
                           "SELECT EMPRESA FROM DIREITOS_GRUPO WHERE CODIGO_GRUPO IN (%1)) ORDER BY NOME, CODIGO")
                .arg(kGroupsOf),
            {userId});
        collect(q);
    }
    return list;
}

// Finds inactive companies too, unlike availableCompanies(), so the caller has to look at ativa.
std::optional<TCompanyRecord> TUserStore::findCompany(const QString &codigo)
{
    TSqlQuery q(m_db, QStringLiteral("SELECT CODIGO, NOME, ATIVA FROM EMPRESAS WHERE CODIGO = ?"), {codigo});
    if (!q.next())
        return std::nullopt;
    return TCompanyRecord{q.value(0).toString().trimmed(), q.value(1).toString(),
                          q.value(2).toString() == QLatin1String("1")};
}

void TUserStore::setCompanyLastAccess(const QString &companyId, const QDateTime &when)
{
    TSqlQuery::exec(m_db, QStringLiteral("UPDATE EMPRESAS SET ULTIMO_ACESSO_EM = ? WHERE CODIGO = ?"),
                    {when, companyId});
}

bool TUserStore::groupExists(const QString &groupId)
{
    return TSqlQuery::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM GRUPOS_USUARIO WHERE CODIGO = ?"), {groupId})
               .toInt()
           > 0;
}

bool TUserStore::isMember(const QString &userId, const QString &groupId)
{
    return TSqlQuery::scalar(
               m_db,
               QStringLiteral("SELECT COUNT(*) FROM USUARIOS_GRUPO WHERE CODIGO_USUARIO = ? AND CODIGO_GRUPO = ?"),
               {userId, groupId})
               .toInt()
           > 0;
}

void TUserStore::addMember(const QString &userId, const QString &groupId)
{
    // Does not look for an existing membership; isMember() answers that beforehand. The values
    // follow the column order, group first, which is the reverse of the arguments.
    TSqlQuery::exec(m_db, QStringLiteral("INSERT INTO USUARIOS_GRUPO (CODIGO_GRUPO, CODIGO_USUARIO) VALUES (?, ?)"),
                    {groupId, userId});
}

bool TUserStore::removeMember(const QString &userId, const QString &groupId)
{
    TSqlQuery q(m_db, QStringLiteral("DELETE FROM USUARIOS_GRUPO WHERE CODIGO_USUARIO = ? AND CODIGO_GRUPO = ?"),
                {userId, groupId});
    // False means the user was not in the group, so nothing was deleted.
    return q.numRowsAffected() > 0;
}

QString TUserStore::createUser(const QString &nome, const QString &nomeCompleto, const QByteArray &hash, bool ativo)
{
    // The id is made here and not by the database, so it can be returned without reading the row
    // back.
    const QString id = Guid::create();
    TSqlQuery::exec(
        m_db, QStringLiteral("INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, ATIVO) VALUES (?, ?, ?, ?, ?)"),
        {id, nome, nomeCompleto, QString::fromLatin1(hash), ativo ? QStringLiteral("1") : QStringLiteral("0")});
    return id;
}

// Without acessoTotal the new group gives its members nothing until grantRight() adds rows for it.
QString TUserStore::createGroup(const QString &nome, bool acessoTotal)
{
    const QString id = Guid::create();
    TSqlQuery::exec(m_db, QStringLiteral("INSERT INTO GRUPOS_USUARIO (CODIGO, NOME, ACESSOTOTAL) VALUES (?, ?, ?)"),
                    {id, nome, acessoTotal ? QStringLiteral("1") : QStringLiteral("0")});
    return id;
}

// A new company has no rights rows, so at first availableCompanies() shows it to users with full
// access only, and only while it is active.
QString TUserStore::createCompany(const QString &nome, bool ativa)
{
    const QString id = Guid::create();
    TSqlQuery::exec(m_db, QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME, ATIVA) VALUES (?, ?, ?)"),
                    {id, nome, ativa ? QStringLiteral("1") : QStringLiteral("0")});
    return id;
}

void TUserStore::grantRight(const QString &groupId, const QString &companyId, int rightCode)
{
    TSqlQuery::exec(
        m_db, QStringLiteral("INSERT INTO DIREITOS_GRUPO (EMPRESA, CODIGO_GRUPO, CODIGO_DIREITO) VALUES (?, ?, ?)"),
        {companyId, groupId, rightCode});
}
