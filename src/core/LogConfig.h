#pragma once

// The logging configuration file "log.sic": a few "key = value" lines, ";" or "#" starting a
// comment. Logging stays off unless the file says "enabled = true".
//
//   ; log.sic
//   enabled = true
//   level   = debug          ; trace, debug, info, warning, error
//   file    = orbenta.log    ; relative to this file's folder
//
// It is looked up beside the executable ("log.sic", then the executable's name with ".sic"),
// then in the same two names in the user's configuration folder.

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TLogLevel { llTrace, llDebug, llInfo, llWarning, llError };

struct TLogConfig
{
    bool enabled = false;
    TLogLevel level = TLogLevel::llInfo;
    QString file; // absolute once loaded from a file; empty: next to the configuration
    QStringList problems; // lines that could not be understood, "line N: ..."
};

namespace LogConfig {

// Reads the file's content; `folder` resolves a relative log file name and `defaultFile` is used
// when the file names none.
TLogConfig Parse(const QByteArray &content, const QString &folder, const QString &defaultFile);

// The configuration file to use, or an empty text when there is none.
QString Find(const QString &executablePath, const QString &configFolder);

// Finds and reads the configuration; without a file, logging is off.
TLogConfig Load(const QString &executablePath, const QString &configFolder);

} // namespace LogConfig
