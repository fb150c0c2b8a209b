#pragma once

// Records, arrays and exception classes of the base server library "LibRO". Strings are the
// program's Unicode strings (they travel as UTF-8, declared 8-bit or not); binary fields are
// byte arrays; nested arrays are held by value and cloned with their record.
//
//   TUserInfo user = loginService.Login3(...);
//   for (auto e = user.AvailableCompanies.GetEnumerator(); e.MoveNext();) ...

#include "rpc/RpcErrors.h"
#include "rpc/RpcRecord.h"

// Faults of this library: plain messages meant for the user.
ORBENTA_EXCEPTION(ELoginError, EROException)
ORBENTA_EXCEPTION(EClientOutdated, EROException)
ORBENTA_EXCEPTION(EServerValidationError, EROException)

// One company the user may work in.
class TCompany : public TROComplexType
{
public:
    QString CompanyID;
    QString CompanyName;

    QString className() const override { return QStringLiteral("TCompany"); }
    void fromCbor(const QCborMap &map) override;
    void Assign(const TCompany &source) { *this = source; }

protected:
    void writeFields(TFields &fields) const override;
};

// One right of the user in one company.
class TPrivileges : public TROComplexType
{
public:
    QString PrivilegeID;
    QString CompanyID;

    QString className() const override { return QStringLiteral("TPrivileges"); }
    void fromCbor(const QCborMap &map) override;
    void Assign(const TPrivileges &source) { *this = source; }

protected:
    void writeFields(TFields &fields) const override;
};

// The pending changes of one client data set.
class TDeltaToApply : public TROComplexType
{
public:
    QString Provider;
    QByteArray Delta;
    QCborValue OwnerData;

    QString className() const override { return QStringLiteral("TDeltaToApply"); }
    void fromCbor(const QCborMap &map) override;
    void Assign(const TDeltaToApply &source) { *this = source; }

protected:
    void writeFields(TFields &fields) const override;
};

// The server's answer for one TDeltaToApply.
class TUpdateResult : public TROComplexType
{
public:
    QByteArray Data;
    QString ProviderName;
    qint32 ErrorCount = 0;
    QCborValue OwnerData;

    QString className() const override { return QStringLiteral("TUpdateResult"); }
    void fromCbor(const QCborMap &map) override;
    void Assign(const TUpdateResult &source) { *this = source; }

protected:
    void writeFields(TFields &fields) const override;
};

class TCompanyArray : public TROArray<TCompany>
{};
class TPrivilegesArray : public TROArray<TPrivileges>
{};
class TDeltaArray : public TROArray<TDeltaToApply>
{};
class TUpdateResultArray : public TROArray<TUpdateResult>
{};

// The logged-in user as the base login returns it.
class TUserInfo : public TROComplexType
{
public:
    QString UserID;
    QString SessionID;
    QString FullName;
    TPrivilegesArray Privileges;
    bool FullAccess = false;
    QString CompanyID;
    QString CompanyName;
    TCompanyArray AvailableCompanies;
    QString Email;

    QString className() const override { return QStringLiteral("TUserInfo"); }
    void fromCbor(const QCborMap &map) override;
    // Copies the fields; the nested arrays are cloned.
    void Assign(const TUserInfo &source);

protected:
    void writeFields(TFields &fields) const override;
};

namespace LibRO {

inline const QString LibraryName = QStringLiteral("LibRO");
// The namespaces a request of this library names, joined with ";".
inline const QString Namespaces = QStringLiteral("LibRO;uRODataSnap");

// Registers the library's fault classes and its event invoker; idempotent, called by every
// proxy and receiver of the library.
void registerLibrary();

} // namespace LibRO
