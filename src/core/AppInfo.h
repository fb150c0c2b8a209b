#pragma once

// The program's name and version, as the about box, the log's start line and the login (the
// client version the server compares) show them.

#include <QString>

namespace AppInfo {

QString productName();     // "Orbenta"
QString version();         // "major.minor.patch"

} // namespace AppInfo
