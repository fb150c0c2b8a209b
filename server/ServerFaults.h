#pragma once

// The faults the server sends back by class name. The client re-raises them as its registered
// classes: ELoginError shows its message at the login form, EClientOutdated and
// EServerValidationError reach the program-wide filter, and the session-unknown fault makes the
// connection log in again and repeat the call.

#include "base/Exceptions.h"

namespace ServerFaults {

ORBENTA_EXCEPTION(ELoginError, EError)
ORBENTA_EXCEPTION(EClientOutdated, EError)
ORBENTA_EXCEPTION(EServerValidationError, EError)
ORBENTA_EXCEPTION(ESessionNotFound, EError)
// A right the operation needs is missing.
ORBENTA_EXCEPTION(EAccessDenied, EError)

} // namespace ServerFaults
