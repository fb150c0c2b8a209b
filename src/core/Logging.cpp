#include "Logging.h"

#include "AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

namespace {

spdlog::level::level_enum toSpd(TLogLevel level)
{
    switch (level) {
    case TLogLevel::llTrace: return spdlog::level::trace;
    case TLogLevel::llDebug: return spdlog::level::debug;
    case TLogLevel::llInfo: return spdlog::level::info;
    case TLogLevel::llWarning: return spdlog::level::warn;
    case TLogLevel::llError: return spdlog::level::err;
    }
    return spdlog::level::info;
}

QString systemText()
{
    return QSysInfo::prettyProductName();
}

} // namespace

TLog::TLog() = default;

TLog::~TLog()
{
    if (m_logger)
        m_logger->flush();
}

TLog &TLog::Instance()
{
    static TLog instance;
    return instance;
}

bool TLog::Iniciar()
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QString configFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                     .filePath(AppInfo::productName() + u'/' + QFileInfo(exe).completeBaseName());
    return Iniciar(exe, configFolder, QCoreApplication::arguments().join(u' '));
}

bool TLog::Iniciar(const QString &executablePath, const QString &configFolder, const QString &commandLine)
{
    TLogConfig config = LogConfig::Load(executablePath, configFolder);
    {
        QMutexLocker lock(&m_mutex);
        m_logName = QFileInfo(executablePath).completeBaseName();
        m_config = config;
        m_logger.reset();
        if (!config.enabled)
            return false;
        try {
            QDir().mkpath(QFileInfo(config.file).absolutePath());
            auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(config.file.toStdString());
            m_logger = std::make_shared<spdlog::logger>(m_logName.toStdString(), std::move(sink));
            m_logger->set_level(toSpd(config.level));
            m_logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %-7l [%t] %v");
            m_logger->flush_on(spdlog::level::warn);
        } catch (const std::exception &e) {
            qWarning("Log file %s cannot be opened: %s", qPrintable(config.file), e.what());
            m_logger.reset();
            return false;
        }
    }
    for (const QString &problem : config.problems)
        LogWarning(QStringLiteral("log.sic: ") + problem);
    if (!commandLine.isEmpty())
        LogMessage(QStringLiteral("Processo: ") + commandLine);
    LogMessage(QStringLiteral("%1 versão '%2' iniciado no %3.").arg(m_logName, AppInfo::version(), systemText()));
    return true;
}

void TLog::Finalizar()
{
    LogMessage(QStringLiteral("%1 finalizado.").arg(m_logName));
    QMutexLocker lock(&m_mutex);
    if (m_logger)
        m_logger->flush();
    m_logger.reset();
}

bool TLog::Enabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_logger != nullptr;
}

void TLog::write(TLogLevel level, const QString &text)
{
    std::shared_ptr<spdlog::logger> logger;
    {
        QMutexLocker lock(&m_mutex);
        logger = m_logger;
    }
    if (!logger || !logger->should_log(toSpd(level)))
        return;
    logger->log(toSpd(level), "{}", m_redactor.RedactText(text).toStdString());
}

void TLog::LogDebug(const QString &text)
{
    write(TLogLevel::llDebug, text);
}
void TLog::LogMessage(const QString &text)
{
    write(TLogLevel::llInfo, text);
}
void TLog::LogWarning(const QString &text)
{
    write(TLogLevel::llWarning, text);
}
void TLog::LogError(const QString &text)
{
    write(TLogLevel::llError, text);
}

void TLog::LogException(const QString &title, const EError &e)
{
    write(TLogLevel::llError, QStringLiteral("%1: %2: %3").arg(title, e.className(), e.message()));
}

void TLog::LogValue(const QString &name, const QVariant &value)
{
    const QVariant shown = m_redactor.RedactValue(name, value);
    write(TLogLevel::llDebug,
          QStringLiteral("%1 = %2").arg(name, shown.isNull() ? QStringLiteral("(null)") : shown.toString()));
}

void TLog::LogFields(const QString &title, const std::vector<std::pair<QString, QVariant>> &fields)
{
    if (!Enabled())
        return;
    QString text = title;
    for (const auto &[name, value] : m_redactor.RedactFields(fields))
        text += QStringLiteral("\n  %1 = %2").arg(name, value.isNull() ? QStringLiteral("(null)") : value.toString());
    // Already masked field by field; the text pass catches values that hold "senha=..." too.
    write(TLogLevel::llDebug, text);
}

void TLog::EnterMethod(const QString &className, const QString &method)
{
    write(TLogLevel::llTrace, QStringLiteral("Entrando em %1.%2").arg(className, method));
}

void TLog::LeaveMethod(const QString &className, const QString &method)
{
    write(TLogLevel::llTrace, QStringLiteral("Saindo de %1.%2").arg(className, method));
}

TLogMethod::TLogMethod(QString className, QString method, TLog &log)
    : m_log(log), m_class(std::move(className)), m_method(std::move(method))
{
    m_log.EnterMethod(m_class, m_method);
}

TLogMethod::~TLogMethod()
{
    m_log.LeaveMethod(m_class, m_method);
}
