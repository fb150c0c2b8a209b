/*
 * Turns an error into a report that is saved, shown and, if the user agrees, mailed, through hooks
 * that may each be unset. Build collects the fields; Report drops repeats, adds the picture and
 * hands over to present, which saves before it opens the window and calls the mailer last. A
 * failed header, picture or save does not stop the steps after it. The mutex guards only the set
 * of errors already reported; the hooks are read without it.
 */
#include "CrashReport.h"

#include "AppInfo.h"
#include "Logging.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QThread>

QString TCrashReport::Subject() const
{
    // All three texts go into one arg() call, which replaces the markers in a single pass, so a
    // message that itself holds "%1" is kept as it is.
    return QStringLiteral("%1 %2 - %3").arg(appName, appVersion, TLog::Instance().Redactor().RedactText(message));
}

QString TCrashReport::Text() const
{
    QString text;
    text += QStringLiteral("Aplicativo: %1 %2\r\n").arg(appName, appVersion);
    text += QStringLiteral("Data: %1\r\n").arg(when.toString(Qt::ISODateWithMs));
    text += QStringLiteral("Empresa: %1\r\n").arg(empresa);
    text += QStringLiteral("Usuário: %1\r\n").arg(usuario);
    text += QStringLiteral("Thread: %1\r\n").arg(thread);
    text += QStringLiteral("Classe: %1\r\n").arg(className);
    text += QStringLiteral("Mensagem: %1\r\n").arg(message);
    if (!detalhes.isEmpty())
        text += QStringLiteral("\r\n") + detalhes;
    // Masking runs once over the finished text, so the names, the message and detalhes all pass
    // through it. A new field must be appended before this line to be covered.
    return TLog::Instance().Redactor().RedactText(text);
}

TCrashReporter::TCrashReporter(QString folder) : m_folder(std::move(folder)) {}

// Must run on the thread where the error happened, because the thread's name is taken from the
// current one.
TCrashReport TCrashReporter::Build(const QString &className, const QString &message, const QString &shownMessage) const
{
    TCrashReport r;
    r.appName = AppInfo::productName();
    r.appVersion = AppInfo::version();
    r.className = className;
    r.message = message;
    r.shownMessage = shownMessage;
    r.when = QDateTime::currentDateTime();
    QThread *t = QThread::currentThread();
    r.thread = t->objectName();
    if (r.thread.isEmpty()) {
        const QCoreApplication *app = QCoreApplication::instance();
        // An unnamed thread is "main" only if the application object lives in it; before that
        // object exists the answer is "worker".
        r.thread = app && app->thread() == t ? QStringLiteral("main") : QStringLiteral("worker");
    }
    if (m_header) {
        try {
            const Header h = m_header();
            r.empresa = h.empresa;
            r.usuario = h.usuario;
        } catch (const std::exception &) {
            // A report is still worth having without the session's names.
        }
    }
    return r;
}

QString TCrashReporter::Folder() const
{
    // The provider wins over the constructor's folder and is asked at every call, so two reports
    // may go to different folders.
    return m_folderProvider ? m_folderProvider() : m_folder;
}

QString TCrashReporter::Save(const TCrashReport &report) const
{
    const QString folder = Folder();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(CrashTexts::ArquivoRelatorio);
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed save
    // leaves the previous report whole. Write errors surface at commit(), which is why the result
    // of write() is not tested.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw EError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, f.errorString()));
    f.write(report.Text().toUtf8());
    if (!f.commit())
        throw EError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, f.errorString()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString picture = QDir(folder).filePath(CrashTexts::ArquivoScreenshot);
    // The old picture goes first: otherwise a report without a picture would lie beside the
    // screenshot of an earlier error.
    QFile::remove(picture);
    if (!report.screenshotPng.isEmpty()) {
        QSaveFile png(picture);
        // A picture that cannot be written raises nothing, since the report itself is already on
        // disk.
        if (png.open(QIODevice::WriteOnly)) {
            png.write(report.screenshotPng);
            if (png.commit())
                QFile::setPermissions(picture, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    return path;
}

QString TCrashReporter::WindowText(const QString &savedPath, bool canSend, const QString &intro)
{
    QString text = intro + u' ';
    text += savedPath.isEmpty() ? CrashTexts::NaoSalvo : CrashTexts::SalvoEm.arg(QDir::toNativeSeparators(savedPath));
    if (canSend)
        text += u' ' + CrashTexts::ConviteEnvio;
    return text;
}

bool TCrashReporter::canMail() const
{
    if (!m_mailer)
        return false;
    // A mailer set without an availability check counts as ready.
    if (!m_mailAvailable)
        return true;
    try {
        return m_mailAvailable();
    } catch (const std::exception &) {
        return false;
    }
}

TCrashReporter::Outcome TCrashReporter::Report(const TCrashReport &report, bool disableAutoSend)
{
    {
        // The lock covers only the test and the insertion. It is released before the screenshot
        // and the window, which can take long; of two threads with the same error, the second gets
        // Repeated.
        QMutexLocker lock(&m_mutex);
        // The line break keeps class and message apart: "AB" with "C" and "A" with "BC" give
        // different keys.
        const QString key = report.className + u'\n' + report.message;
        if (m_reported.contains(key))
            return Outcome::Repeated;
        // Marked before the outcome is known, so an error whose report failed to be saved or sent
        // is not offered again in this run.
        m_reported.insert(key);
    }
    TCrashReport withPicture = report;
    if (withPicture.screenshotPng.isEmpty() && m_screenshot) {
        try {
            withPicture.screenshotPng = m_screenshot();
        } catch (const std::exception &) {
            // A report without its picture is still worth having.
        }
    }
    return present(withPicture, disableAutoSend);
}

TCrashReporter::Outcome TCrashReporter::present(const TCrashReport &report, bool disableAutoSend)
{
    QString path;
    if (!disableAutoSend) {
        try {
            // On failure the path stays empty, which is how the window text, the mailer and the
            // failure text learn that there is no file.
            path = Save(report);
        } catch (const EError &e) {
            TLog::Instance().LogError(e.message());
        }
    }
    const bool canSend = !disableAutoSend && canMail();
    // The window text is filled in on a copy; the mailer below gets the report without it.
    TCrashReport shown = report;
    if (shown.shownMessage.isEmpty())
        shown.shownMessage = WindowText(path, canSend, shown.intro.isEmpty() ? CrashTexts::Ocorreu : shown.intro);
    // Without a window nobody can agree to send, so the mailer is not called.
    const bool wantsToSend = m_window ? m_window(shown, canSend) : false;
    if (!wantsToSend || !canSend)
        return Outcome::Shown;
    bool sent = false;
    QString reason;
    try {
        // The mailer can fail in two ways: by returning false, which leaves the reason empty, or
        // by raising, which supplies it.
        sent = m_mailer(report, path);
    } catch (const EError &e) {
        reason = e.message();
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    if (sent) {
        if (m_sent)
            m_sent(CrashTexts::Mensagem);
        return Outcome::Sent;
    }
    TLog::Instance().LogError(QStringLiteral("Crash report not sent: %1").arg(reason));
    if (m_failure) {
        QString text = CrashTexts::FalhaEnvio;
        if (!reason.isEmpty())
            text += QStringLiteral("\r\n\r\n") + reason;
        text += QStringLiteral("\r\n\r\n")
                + (path.isEmpty() ? CrashTexts::NaoSalvo : CrashTexts::SalvoEm.arg(QDir::toNativeSeparators(path)));
        m_failure(text);
    }
    return Outcome::SendFailed;
}
