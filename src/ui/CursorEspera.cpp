/*
 * Holds the override cursor in a scoped guard, so restoring it is tied to leaving the function,
 * whether by return or by exception.
 */
#include "CursorEspera.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

class TCursorEsperaGuard
{
public:
    TCursorEsperaGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEsperaGuard() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for one set.
    TCursorEsperaGuard(const TCursorEsperaGuard &) = delete;
    TCursorEsperaGuard &operator=(const TCursorEsperaGuard &) = delete;
};

} // namespace

void ExecutarComCursorEspera(const std::function<void()> &procedimento)
{
    const TCursorEsperaGuard guard;
    procedimento();
}
