#pragma once

// The program's logging facade, over spdlog. Logging is off unless "log.sic" switches it on
// (see LogConfig.h); while off every call returns at once and nothing is written. Everything
// logged passes the redactor first, so passwords and secret settings never reach the file.
//
//   TLog::Instance().Iniciar();                       // first thing in main()
//   TLogMethod trace("TDmConexao", "Conectar");       // "Entrando em" / "Saindo de"
//   TLog::Instance().LogWarning("Servidor lento");
//   TLog::Instance().Finalizar();                     // last thing in main()

#include "LogConfig.h"
#include "LogRedactor.h"

#include "base/Exceptions.h"

#include <QMutex>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace spdlog {
class logger;
}

class TLog
{
public:
    TLog();
    ~TLog();
    TLog(const TLog &) = delete;
    TLog &operator=(const TLog &) = delete;

    static TLog &Instance();

    // Looks for the configuration beside `executablePath`, then in `configFolder`; writes the
    // start line when logging is enabled. Returns whether it is.
    bool Iniciar(const QString &executablePath, const QString &configFolder, const QString &commandLine = {});
    // The same for the running program and the user's configuration folder.
    bool Iniciar();
    // Writes the end line and closes the file; harmless when logging never started.
    void Finalizar();

    bool Enabled() const;
    const TLogConfig &Config() const { return m_config; }
    TLogRedactor &Redactor() { return m_redactor; }
    const TLogRedactor &Redactor() const { return m_redactor; }

    void LogDebug(const QString &text);
    void LogMessage(const QString &text);
    void LogWarning(const QString &text);
    void LogError(const QString &text);
    void LogException(const QString &title, const EError &e);
    void LogValue(const QString &name, const QVariant &value);
    // One record: its fields and values, secret ones masked.
    void LogFields(const QString &title, const std::vector<std::pair<QString, QVariant>> &fields);
    void EnterMethod(const QString &className, const QString &method);
    void LeaveMethod(const QString &className, const QString &method);

    // The log's name: the executable's file name without extension.
    const QString &LogName() const { return m_logName; }

private:
    void write(TLogLevel level, const QString &text);

    mutable QMutex m_mutex;
    TLogConfig m_config;
    TLogRedactor m_redactor;
    QString m_logName;
    std::shared_ptr<spdlog::logger> m_logger;
};

// Logs entering a method on construction and leaving it on destruction.
class TLogMethod
{
public:
    TLogMethod(QString className, QString method, TLog &log = TLog::Instance());
    ~TLogMethod();
    TLogMethod(const TLogMethod &) = delete;
    TLogMethod &operator=(const TLogMethod &) = delete;

private:
    TLog &m_log;
    QString m_class;
    QString m_method;
};
