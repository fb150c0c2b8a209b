#pragma once

// Base of the worker threads. The work is `DoExecute`; a failure it raises ends the thread
// normally and is handed to the main thread, where the program's error display shows it. An
// `EAbort` is a silent cancel and shows nothing. `Executando` is true while the work runs.
//
//   class TChoqueThread : public TBaseThread {
//   protected:
//       void DoExecute() override { ... if (Terminated()) Abort(); ... }
//   };
//   thread->start();

#include "base/Exceptions.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class TBaseThread : public QThread
{
    Q_OBJECT

public:
    // The display of a worker's failure on the main thread; the program sets it to its error
    // filter at start-up. Without one, failures are only logged.
    using ExceptionDisplay = std::function<void(const EError &)>;
    static void SetExceptionDisplay(ExceptionDisplay display);

    explicit TBaseThread(QObject *parent = nullptr);
    ~TBaseThread() override;

    bool Executando() const { return m_executando.load(); }
    // Asks the work to stop; also before the thread started, when the work then does not run.
    void Terminate();
    bool Terminated() const { return m_terminated.load() || isInterruptionRequested(); }

Q_SIGNALS:
    // Emitted on the worker thread when the work raised (also for an abort).
    void failed(const QString &className, const QString &message);

protected:
    virtual void DoExecute() = 0;
    // Reports the failure held in `Failure()`; the base hands it to the main thread unless it
    // is an abort.
    virtual void HandleException();

    // The failure of the work, while `HandleException` runs.
    const EError *Failure() const { return m_failure.get(); }

private:
    void run() final;

    std::atomic<bool> m_executando{false};
    std::atomic<bool> m_terminated{false};
    std::unique_ptr<EError> m_failure;
};
