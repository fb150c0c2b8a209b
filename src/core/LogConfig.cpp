#include "LogConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace LogConfig {

namespace {

std::optional<bool> parseBool(const QString &text)
{
    const QString t = text.toLower();
    if (t == u"true" || t == u"1" || t == u"yes" || t == u"sim" || t == u"on")
        return true;
    if (t == u"false" || t == u"0" || t == u"no" || t == u"nao" || t == u"não" || t == u"off")
        return false;
    return std::nullopt;
}

std::optional<TLogLevel> parseLevel(const QString &text)
{
    const QString t = text.toLower();
    if (t == u"trace")
        return TLogLevel::llTrace;
    if (t == u"debug")
        return TLogLevel::llDebug;
    if (t == u"info")
        return TLogLevel::llInfo;
    if (t == u"warning" || t == u"warn")
        return TLogLevel::llWarning;
    if (t == u"error")
        return TLogLevel::llError;
    return std::nullopt;
}

QString stripComment(const QString &line)
{
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == u';' || line[i] == u'#')
            return line.left(i);
    }
    return line;
}

} // namespace

TLogConfig Parse(const QByteArray &content, const QString &folder, const QString &defaultFile)
{
    TLogConfig config;
    QString file;
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = stripComment(lines[n]).trimmed();
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf(u'=');
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        if (eq <= 0) {
            config.problems << where + QStringLiteral("expected key = value");
            continue;
        }
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"enabled") {
            if (const auto b = parseBool(value))
                config.enabled = *b;
            else
                config.problems << where + QStringLiteral("enabled must be true or false");
        } else if (key == u"level") {
            if (const auto l = parseLevel(value))
                config.level = *l;
            else
                config.problems << where + QStringLiteral("unknown level '%1'").arg(value);
        } else if (key == u"file") {
            file = value;
        } else {
            config.problems << where + QStringLiteral("unknown key '%1'").arg(key);
        }
    }
    if (file.isEmpty())
        file = defaultFile;
    config.file = QFileInfo(file).isAbsolute() ? file : QDir(folder).filePath(file);
    return config;
}

QString Find(const QString &executablePath, const QString &configFolder)
{
    const QFileInfo exe(executablePath);
    const QString ownName = exe.completeBaseName() + QStringLiteral(".sic");
    QStringList candidates{QDir(exe.absolutePath()).filePath(QStringLiteral("log.sic")),
                           QDir(exe.absolutePath()).filePath(ownName)};
    if (!configFolder.isEmpty()) {
        candidates << QDir(configFolder).filePath(QStringLiteral("log.sic")) << QDir(configFolder).filePath(ownName);
    }
    for (const QString &c : candidates) {
        if (QFileInfo(c).isFile())
            return c;
    }
    return {};
}

TLogConfig Load(const QString &executablePath, const QString &configFolder)
{
    const QString path = Find(executablePath, configFolder);
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        TLogConfig off;
        off.problems << QStringLiteral("%1: cannot be read (%2)").arg(path, f.errorString());
        return off;
    }
    return Parse(f.readAll(), QFileInfo(path).absolutePath(),
                 QFileInfo(executablePath).completeBaseName() + QStringLiteral(".log"));
}

} // namespace LogConfig
