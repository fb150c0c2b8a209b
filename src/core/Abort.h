#pragma once

// The silent abort: raised to cancel an operation without telling the user anything. A
// notification handler that vetoes its sender's operation and a worker whose work was cancelled
// raise it; the error filter and the worker-thread base show nothing for it.
//
//   if (!Confirmar(...)) Abort();

#include "base/Exceptions.h"

ORBENTA_EXCEPTION(EAbort, EError)

[[noreturn]] inline void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}
