#pragma once

// The faults the server sends back by class name. The client re-raises them as its registered
// classes: ELoginError shows its message at the login form (EModuloNaoAutorizado then ends the
// program), EClientOutdated and EServerValidationError reach the program-wide filter, and the
// session-unknown fault makes the connection log in again and repeat the call.

#include "base/Exceptions.h"
#include "rpc/RpcErrors.h"

namespace ServerFaults {

ORBENTA_EXCEPTION(ELoginError, EROException)
// The password was right but the user has no right for the module he starts: the same text as a
// refused login, after which the client ends instead of asking again.
ORBENTA_EXCEPTION(EModuloNaoAutorizado, ELoginError)
ORBENTA_EXCEPTION(EClientOutdated, EROException)
ORBENTA_EXCEPTION(EServerValidationError, EROException)
// The remote-call layer's session-unknown fault, which the client's re-login hook acts on.
using ESessionNotFound = EROSessionNotFound;
// A right the operation needs is missing.
ORBENTA_EXCEPTION(EAccessDenied, EROException)

} // namespace ServerFaults

namespace ServerFaults {

// Refusals the user reads: the client's error filter shows the text after "ValidationError: "
// as a plain message instead of a crash report.
inline const QString ValidationPrefix = QStringLiteral("ValidationError: ");
[[noreturn]] inline void refuse(const QString &text)
{
    throw EServerValidationError(ValidationPrefix + text);
}
[[noreturn]] inline void deny(const QString &text)
{
    throw EAccessDenied(ValidationPrefix + text);
}

} // namespace ServerFaults
