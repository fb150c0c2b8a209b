/*
 * Takes an exception from the thread that caught it to the message boxes or the crash reporter.
 * TratarExcecao gathers the facts, consults the installed callbacks, logs, and gives the
 * classifier's decision to apply, which performs the actions and reports what is left unhandled.
 * Work queued for the main thread is not waited for, so the presenter and the reporter, held by
 * reference, must outlive it. The callbacks are read without a lock and should be set before other
 * threads hand over exceptions.
 */
#include "ErrorHandling.h"

#include "Logging.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

TErrorFilter::TErrorFilter(IErrorPresenter &presenter, TCrashReporter &reporter)
    : m_presenter(presenter), m_reporter(reporter)
{}

void TErrorFilter::TratarExcecao(const std::exception &e)
{
    TExceptionInfo info = TExceptionInfo::From(e);
    QObject *control = nullptr;
    if (const auto *own = dynamic_cast<const EOrbentaError *>(&e))
        control = own->control();
    if (m_connectionTest) {
        // A test that itself throws leaves connectionFailure false, and the original exception is
        // still logged and classified.
        try {
            info.connectionFailure = m_connectionTest(e);
        } catch (...) {
        }
    }
    // Every exception is logged, handled or not.
    TLog::Instance().LogError(QStringLiteral("%1: %2").arg(info.className, info.message));

    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no main thread to queue to, so the calling thread
    // counts as main.
    const bool mainThread = !app || QThread::currentThread() == app->thread();
    TErrorContext context;
    context.mainThread = mainThread;
    context.terminating = m_terminating ? m_terminating() : false;
    apply(ClassificarExcecao(info, context), info, control, mainThread);
}

void TErrorFilter::apply(const TErrorDecision &decision, const TExceptionInfo &info, QObject *control, bool mainThread)
{
    if (decision.silent)
        return;
    for (const TErrorAction &a : decision.actions) {
        QString text = a.text;
        // The replacement runs on the calling thread, before the text is queued.
        if (a.replaceDateTags && m_dateTags)
            text = m_dateTags(text);
        switch (a.kind) {
        case TErrorActionKind::eaErrorBox:
            if (mainThread) {
                m_presenter.MostrarErro(text);
            } else if (QCoreApplication *app = QCoreApplication::instance()) {
                // Widgets live on the main thread only.
                IErrorPresenter *presenter = &m_presenter;
                // The lambda holds its own copy of the text, because the locals of apply are gone
                // by the time it runs.
                QMetaObject::invokeMethod(
                    app, [presenter, text] { presenter->MostrarErro(text); }, Qt::QueuedConnection);
            }
            break;
        // The classifier issues this action and the two below only on the main thread, so they
        // call the presenter directly.
        case TErrorActionKind::eaWarningBox: m_presenter.MostrarAlerta(text); break;
        case TErrorActionKind::eaControlError: m_presenter.MostrarErroNoControle(control, text); break;
        case TErrorActionKind::eaTerminate: m_presenter.TerminarProcesso(); break;
        }
    }
    if (decision.handled)
        return;
    // The report is built on the calling thread and copied into the queued call; only showing it
    // is left to the main thread.
    const TCrashReport report = m_reporter.Build(info.className, info.message, decision.reportMessage);
    if (mainThread) {
        m_reporter.Report(report, decision.disableAutoSend);
    } else if (QCoreApplication *app = QCoreApplication::instance()) {
        TCrashReporter *reporter = &m_reporter;
        const bool noSend = decision.disableAutoSend;
        QMetaObject::invokeMethod(
            app, [reporter, report, noSend] { reporter->Report(report, noSend); }, Qt::QueuedConnection);
    }
}
