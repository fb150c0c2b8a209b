/*
 * Supplies the program's name, its version and a changeable title; while the title is empty the
 * product name stands in.
 */
#include "AppInfo.h"

#ifndef ORBENTA_VERSION
// Fallback for a build that defines no version.
#define ORBENTA_VERSION "0.0.0"
#endif

namespace AppInfo {

QString productName()
{
    return QStringLiteral("Orbenta");
}

QString version()
{
    return QStringLiteral(ORBENTA_VERSION);
}

namespace {
QString &tituloAtual()
{
    static QString titulo;
    return titulo;
}
} // namespace

QString title()
{
    return tituloAtual().isEmpty() ? productName() : tituloAtual();
}

void setTitle(const QString &title)
{
    tituloAtual() = title;
}

} // namespace AppInfo
