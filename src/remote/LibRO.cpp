/*
 * Converts the records exchanged over RPC to named CBOR fields and back. Each record's writeFields
 * lists its keys with their values and its fromCbor looks the same keys up, so a key renamed in
 * one must be renamed in the other. Scalars and binary data pass through the RpcValue conversions,
 * nested arrays convert themselves, and OwnerData travels as raw CBOR. Apart from that,
 * registerLibrary enters the library's fault classes and event invoker in the shared registries.
 */
#include "LibRO.h"

#include "LibROEvents.h"

#include "rpc/RpcEvents.h"

#include <mutex>

using namespace RpcValue;

namespace {
// The name serves twice, as the key to look up and as the label handed to the conversion along
// with the value.
QString s(const QCborMap &m, const char *name)
{
    return toString(m.value(QLatin1String(name)), QLatin1String(name));
}
QCborValue text(const QString &v)
{
    return fromString(v);
}
} // namespace

void TCompany::writeFields(TFields &f) const
{
    f << std::pair{QStringLiteral("CompanyID"), text(CompanyID)}
      << std::pair{QStringLiteral("CompanyName"), text(CompanyName)};
}

void TCompany::fromCbor(const QCborMap &m)
{
    // Fields are found by key, so their order in the map does not matter here.
    CompanyID = s(m, "CompanyID");
    CompanyName = s(m, "CompanyName");
}

void TPrivileges::writeFields(TFields &f) const
{
    f << std::pair{QStringLiteral("PrivilegeID"), text(PrivilegeID)}
      << std::pair{QStringLiteral("CompanyID"), text(CompanyID)};
}

void TPrivileges::fromCbor(const QCborMap &m)
{
    PrivilegeID = s(m, "PrivilegeID");
    CompanyID = s(m, "CompanyID");
}

void TDeltaToApply::writeFields(TFields &f) const
{
    // Delta is written as binary and OwnerData as it stands, with no conversion or type check in
    // either direction.
    f << std::pair{QStringLiteral("Provider"), text(Provider)} << std::pair{QStringLiteral("Delta"), fromBinary(Delta)}
      << std::pair{QStringLiteral("OwnerData"), OwnerData};
}

void TDeltaToApply::fromCbor(const QCborMap &m)
{
    Provider = s(m, "Provider");
    Delta = toBinary(m.value(QLatin1String("Delta")), QStringLiteral("Delta"));
    // QCborMap::value gives an undefined value for an absent key, so a record sent without
    // OwnerData leaves the member undefined, not null.
    OwnerData = m.value(QLatin1String("OwnerData"));
}

void TUpdateResult::writeFields(TFields &f) const
{
    f << std::pair{QStringLiteral("Data"), fromBinary(Data)}
      << std::pair{QStringLiteral("ProviderName"), text(ProviderName)}
      << std::pair{QStringLiteral("ErrorCount"), fromInteger(ErrorCount)}
      << std::pair{QStringLiteral("OwnerData"), OwnerData};
}

void TUpdateResult::fromCbor(const QCborMap &m)
{
    Data = toBinary(m.value(QLatin1String("Data")), QStringLiteral("Data"));
    ProviderName = s(m, "ProviderName");
    // Read back through the integer conversion, the counterpart of fromInteger in writeFields.
    ErrorCount = toInteger(m.value(QLatin1String("ErrorCount")), QStringLiteral("ErrorCount"));
    OwnerData = m.value(QLatin1String("OwnerData"));
}

void TUserInfo::writeFields(TFields &f) const
{
    f << std::pair{QStringLiteral("UserID"), text(UserID)} << std::pair{QStringLiteral("SessionID"), text(SessionID)}
      << std::pair{QStringLiteral("FullName"), text(FullName)}
      << std::pair{QStringLiteral("Privileges"), QCborValue(Privileges.toCbor())}
      << std::pair{QStringLiteral("FullAccess"), fromBoolean(FullAccess)}
      << std::pair{QStringLiteral("CompanyID"), text(CompanyID)}
      << std::pair{QStringLiteral("CompanyName"), text(CompanyName)}
      << std::pair{QStringLiteral("AvailableCompanies"), QCborValue(AvailableCompanies.toCbor())}
      << std::pair{QStringLiteral("Email"), text(Email)};
}

// Members are overwritten one after another, so if a conversion throws midway, those before it
// already hold the new values and the rest keep the old ones.
void TUserInfo::fromCbor(const QCborMap &m)
{
    UserID = s(m, "UserID");
    SessionID = s(m, "SessionID");
    FullName = s(m, "FullName");
    // Two steps: toArray takes the value as a CBOR array, then the Privileges member fills itself
    // from it. AvailableCompanies below works the same way.
    Privileges.fromCbor(toArray(m.value(QLatin1String("Privileges")), QStringLiteral("Privileges")));
    FullAccess = toBoolean(m.value(QLatin1String("FullAccess")), QStringLiteral("FullAccess"));
    CompanyID = s(m, "CompanyID");
    CompanyName = s(m, "CompanyName");
    AvailableCompanies.fromCbor(
        toArray(m.value(QLatin1String("AvailableCompanies")), QStringLiteral("AvailableCompanies")));
    Email = s(m, "Email");
}

void TUserInfo::Assign(const TUserInfo &source)
{
    // Copies every member through the class's assignment operator, so a new field needs no change
    // here, though it does need one in writeFields and fromCbor.
    if (this != &source)
        *this = source;
}

namespace LibRO {

void registerLibrary()
{
    static std::once_flag once;
    // Repeated or simultaneous calls register once, and later callers return only after the first
    // has finished. If the registration throws, the flag stays unset and the next call tries
    // again.
    std::call_once(once, [] {
        auto &faults = TRpcFaultRegistry::instance();
        faults.registerClass<EClientOutdated>();
        faults.registerClass<ELoginError>();
        faults.registerClass<EServerValidationError>();
        // A single TEvents_Invoker is created and shared by whatever looks up "Events" in the
        // registry.
        TRpcEventInvokerRegistry::instance().registerInvoker(QStringLiteral("Events"),
                                                             std::make_shared<TEvents_Invoker>());
    });
}

} // namespace LibRO
