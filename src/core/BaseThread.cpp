#include "BaseThread.h"

#include "Abort.h"
#include "Logging.h"
#include "SeamRegistry.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

QMutex displayMutex;
TBaseThread::ExceptionDisplay exceptionDisplay;

bool temExceptionDisplay()
{
    QMutexLocker lock(&displayMutex);
    return bool(exceptionDisplay);
}

// The program's error filter shows the workers' failures.
const TSeamDeclaration seamExceptionDisplay(QStringLiteral("TBaseThread::SetExceptionDisplay"), temExceptionDisplay);

} // namespace

void TBaseThread::SetExceptionDisplay(ExceptionDisplay display)
{
    QMutexLocker lock(&displayMutex);
    exceptionDisplay = std::move(display);
}

TBaseThread::TBaseThread(QObject *parent) : QThread(parent) {}

TBaseThread::~TBaseThread()
{
    // A thread object must not be destroyed while its work runs.
    Terminate();
    wait();
}

void TBaseThread::Terminate()
{
    m_terminated = true;
    requestInterruption();
}

void TBaseThread::run()
{
    // Named after the dynamic class, for debuggers and the log.
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(metaObject()->className()));
    m_failure.reset();
    m_executando = true;
    try {
        if (!Terminated())
            DoExecute();
    } catch (const EError &e) {
        m_failure.reset(e.clone());
    } catch (const std::bad_alloc &) {
        m_failure = std::make_unique<EError>(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        m_failure = std::make_unique<EError>(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        m_failure = std::make_unique<EError>(QStringLiteral("Unknown exception in thread %1").arg(objectName()));
    }
    m_executando = false;
    if (m_failure) {
        Q_EMIT failed(m_failure->className(), m_failure->message());
        try {
            HandleException();
        } catch (...) {
            // A failing report must not take the process down from a worker.
        }
        m_failure.reset();
    }
}

void TBaseThread::HandleException()
{
    if (!m_failure || dynamic_cast<const EAbort *>(m_failure.get()))
        return;
    TLog::Instance().LogException(objectName(), *m_failure);
    std::shared_ptr<EError> copy(m_failure->clone());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued, not blocking: the main thread may be waiting for this thread to end.
    QMetaObject::invokeMethod(
        app,
        [copy] {
            ExceptionDisplay display;
            {
                QMutexLocker lock(&displayMutex);
                display = exceptionDisplay;
            }
            if (display)
                display(*copy);
        },
        Qt::QueuedConnection);
}

#include "moc_BaseThread.cpp"
