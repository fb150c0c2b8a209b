#pragma once

// The crash report of an exception no rule of the error filter handled. It is saved as
// "bugreport.txt" in the user's configuration folder, with the current company and user in its
// header, and is mailed only when the user chooses to send it; the mailing itself is a hook the
// program sets (CrashReportMail.h; no mail account is built into the program). The window says
// where the report was saved; that it was sent is said only once it was. An identical exception
// (same class and message) is reported once per run.
//
//   TCrashReporter reporter(configFolder);
//   reporter.SetHeaderProvider([] { return TCrashReporter::Header{empresa(), usuario()}; });
//   reporter.SetMailer([](const TCrashReport &r, const QString &path) { return EnviarRelatorio(r, path); },
//                      [] { return mailboxIsSet(); });

#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>

struct TCrashReport
{
    QString appName;
    QString appVersion;
    QString className;
    QString message; // the exception's message
    QString shownMessage; // the text of the report window; empty: whether and where it was saved
    QString intro; // the window's first sentence before where it was saved (default: Ocorreu)
    QString empresa;
    QString usuario;
    QString thread;
    QDateTime when;
    // What follows the fields: the stack of a fatal signal, how long the program hung.
    QString detalhes;
    // The program's own windows when the report was made ("screenshot.png"), empty when none.
    QByteArray screenshotPng;

    // "%appname% %appversion% - %exceptMsg%"
    QString Subject() const;
    // The report's text, passwords and secret settings masked.
    QString Text() const;
};

namespace CrashTexts {
inline const QString Mensagem = QStringLiteral(
    "Ocorreu um erro no aplicativo. Lamentamos o inconveniente. Um relatório foi enviado automaticamente "
    "para que possamos corrigir o problema o quanto antes.");
inline const QString TravadoIntro = QStringLiteral("O aplicativo parece estar travado. Lamentamos o inconveniente.");
inline const QString Travado = QStringLiteral(
    "O aplicativo parece estar travado. Lamentamos o inconveniente. Um relatório foi enviado automaticamente "
    "para que possamos corrigir o problema o quanto antes.");
// The window's own text, true before anything is sent: an introduction, whether and where the
// report was saved, and the invitation to send it when it can be sent.
inline const QString Ocorreu = QStringLiteral("Ocorreu um erro no aplicativo. Lamentamos o inconveniente.");
inline const QString SalvoEm = QStringLiteral("O relatório de erro foi salvo em \"%1\".");
inline const QString NaoSalvo = QStringLiteral("Não foi possível salvar o relatório de erro.");
inline const QString ConviteEnvio =
    QStringLiteral("Use \"Enviar relatório de erro\" para enviá-lo e nos ajudar a corrigir o problema o quanto antes.");
inline const QString Enviar = QStringLiteral("Enviar relatório de erro");
inline const QString Salvar = QStringLiteral("Salvar relatório de erro");
inline const QString Exibir = QStringLiteral("Exibir relatório de erro");
inline const QString Reiniciar = QStringLiteral("Reiniciar aplicativo");
inline const QString Fechar = QStringLiteral("Fechar aplicativo");
inline const QString Ok = QStringLiteral("&OK");
inline const QString Detalhes = QStringLiteral("&Detalhes");
inline const QString Enviando = QStringLiteral("Enviando relatório de erro...");
inline const QString FalhaEnvio = QStringLiteral("Desculpe, não foi possível enviar o relatório.");
inline const QString ArquivoRelatorio = QStringLiteral("bugreport.txt");
inline const QString ArquivoScreenshot = QStringLiteral("screenshot.png");
} // namespace CrashTexts

class TCrashReporter
{
public:
    struct Header
    {
        QString empresa;
        QString usuario;
    };
    using HeaderProvider = std::function<Header()>;
    // Sends the report; returns false (or raises, with the reason) when it could not be sent.
    using Mailer = std::function<bool(const TCrashReport &report, const QString &savedPath)>;
    // Whether the report can be sent now (a mailbox is set); an exception counts as no.
    using MailAvailable = std::function<bool()>;
    // Shows the report window; returns true when the user chose to send it.
    using Window = std::function<bool(const TCrashReport &report, bool canSend)>;

    explicit TCrashReporter(QString folder);

    void SetHeaderProvider(HeaderProvider provider) { m_header = std::move(provider); }
    void SetMailer(Mailer mailer, MailAvailable available = {})
    {
        m_mailer = std::move(mailer);
        m_mailAvailable = std::move(available);
    }
    void SetWindow(Window window) { m_window = std::move(window); }
    // The folder asked for when a report is saved (the settings folder is known only later).
    void SetFolderProvider(std::function<QString()> provider) { m_folderProvider = std::move(provider); }
    // Tells that sending failed: the reason and where the report stays.
    void SetFailureDisplay(std::function<void(const QString &)> display) { m_failure = std::move(display); }
    // Tells that the report was sent (CrashTexts::Mensagem).
    void SetSentDisplay(std::function<void(const QString &)> display) { m_sent = std::move(display); }
    // The program's windows as a PNG, asked for each report that has none (empty: no picture).
    void SetScreenshotProvider(std::function<QByteArray()> provider) { m_screenshot = std::move(provider); }
    QString Folder() const;

    // Builds the report of an exception, adding the company and the user.
    TCrashReport Build(const QString &className, const QString &message, const QString &shownMessage) const;

    enum class Outcome { Repeated, Shown, Sent, SendFailed };
    // Saves (unless `disableAutoSend`), shows, and sends when the user agrees.
    Outcome Report(const TCrashReport &report, bool disableAutoSend);

    // Writes the report to "bugreport.txt" (atomically, readable by the user only), and its
    // picture to "screenshot.png" beside it; returns the report's path.
    QString Save(const TCrashReport &report) const;

    // The window's own text: saved at `savedPath` (empty: not saved), and the invitation to send it.
    static QString WindowText(const QString &savedPath, bool canSend, const QString &intro = CrashTexts::Ocorreu);

private:
    bool canMail() const;
    Outcome present(const TCrashReport &report, bool disableAutoSend);

    QString m_folder;
    std::function<QString()> m_folderProvider;
    HeaderProvider m_header;
    Mailer m_mailer;
    MailAvailable m_mailAvailable;
    Window m_window;
    std::function<void(const QString &)> m_failure;
    std::function<void(const QString &)> m_sent;
    std::function<QByteArray()> m_screenshot;
    QMutex m_mutex;
    QSet<QString> m_reported;
};
