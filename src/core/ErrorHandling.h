#pragma once

// The program-wide exception filter. Every exception that reaches the event loop, or that a
// worker thread hands over, goes through `TratarExcecao`: it is logged, classified
// (ErrorClassifier.h) and then shown as a message, a balloon on its control, or a crash report.
// The screens supply the boxes through `IErrorPresenter`; the session supplies the connection
// test, the date tags and the names of the report's header.
//
//   TErrorFilter filter(presenter, reporter);
//   filter.SetConnectionTest(ErroDeConexao);
//   TBaseThread::SetExceptionDisplay([&](const EError &e) { filter.TratarExcecao(e); });

#include "CrashReport.h"
#include "ErrorClassifier.h"

#include <QObject>

#include <exception>
#include <functional>

class IErrorPresenter
{
public:
    virtual ~IErrorPresenter() = default;
    virtual void MostrarErro(const QString &text) = 0;
    virtual void MostrarAlerta(const QString &text) = 0;
    // A balloon on the control, or an error box when it cannot be shown.
    virtual void MostrarErroNoControle(QObject *control, const QString &text) = 0;
    // Ends the process at once, skipping the normal shutdown.
    virtual void TerminarProcesso() = 0;
};

class TErrorFilter
{
public:
    TErrorFilter(IErrorPresenter &presenter, TCrashReporter &reporter);

    void SetConnectionTest(std::function<bool(const std::exception &)> test) { m_connectionTest = std::move(test); }
    // Turns "#Date(n)#" tags into the user's short date format.
    void SetDateTags(std::function<QString(const QString &)> replace) { m_dateTags = std::move(replace); }
    void SetTerminating(std::function<bool()> terminating) { m_terminating = std::move(terminating); }

    // Handles one exception on the calling thread; boxes go to the main thread.
    void TratarExcecao(const std::exception &e);

private:
    void apply(const TErrorDecision &decision, const TExceptionInfo &info, QObject *control, bool mainThread);

    IErrorPresenter &m_presenter;
    TCrashReporter &m_reporter;
    std::function<bool(const std::exception &)> m_connectionTest;
    std::function<QString(const QString &)> m_dateTags;
    std::function<bool()> m_terminating;
};
