#pragma once

// Record keys are GUIDs made on the client, written as braced upper-case texts of 38
// characters: "{0F8FAD5B-D9CB-469F-A165-70867728950E}".

#include <QString>

namespace Guid {

QString create(); // braced, upper case, 38 characters
QString createHex(); // 32 lower-case hexadecimal digits, no separators
bool isValid(const QString &text); // exactly the braced 38-character form
QString strip(const QString &text); // without "-", "{" and "}"

} // namespace Guid
