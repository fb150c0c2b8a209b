/*
 * Turns the ORBENTA_VERSION macro, a string literal, into a QString.
 */
#include "ServerVersion.h"

QString orbentaServerVersion()
{
    return QStringLiteral(ORBENTA_VERSION);
}
