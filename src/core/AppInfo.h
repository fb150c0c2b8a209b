#pragma once

// The program's name and version, as the about box, the log's start line and the login (the
// client version the server compares) show them.

#include <QString>

namespace AppInfo {

QString productName(); // "Orbenta"
QString version(); // "major.minor.patch"
// The title windows and boxes show: the module's ("Orbenta Comercial"), set at start-up; the
// product's name before. It is not the application's display name, which the window system
// would append to every title a second time.
QString title();
void setTitle(const QString &title);

} // namespace AppInfo
