/*
 * Runs exceptions through the real filter and crash reporter, with the user interface and the mail
 * replaced by recorders. The filter either shows a message through the presenter or hands the
 * exception to the reporter, which saves a file, opens the window and mails if the user agrees.
 * The tests check both what happened and what did not: no report for expected errors, no claim of
 * sending when nothing was sent, no password in the file.
 */
#include "core/ErrorHandling.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes each call to one list with a prefix for its kind, so a single comparison checks kind,
// text, order and the absence of further calls.
struct FakePresenter : IErrorPresenter
{
    QStringList shown;
    void MostrarErro(const QString &text) override { shown << QStringLiteral("erro:") + text; }
    void MostrarAlerta(const QString &text) override { shown << QStringLiteral("alerta:") + text; }
    void MostrarErroNoControle(QObject *control, const QString &text) override
    {
        shown << QString::fromUtf8("balão:") + (control ? control->objectName() : QString()) + u':' + text;
    }
    void TerminarProcesso() override { shown << QStringLiteral("terminar"); }
};

// Member order matters: reporter takes its folder from dir, and filter refers to presenter and
// reporter, so those come first and are destroyed last. The callbacks capture this, so a Fixture
// must not be copied or moved.
struct Fixture
{
    QTemporaryDir dir;
    FakePresenter presenter;
    TCrashReporter reporter{dir.path()};
    TErrorFilter filter{presenter, reporter};
    int windows = 0;
    bool userSends = false;
    QString windowText;
    QStringList mailed;
    QStringList sentNotices;

    Fixture()
    {
        reporter.SetHeaderProvider([] {
            return TCrashReporter::Header{QStringLiteral("Rádio Sol"), QStringLiteral("Ana Lima")};
        });
        // Stands in for the user: the return value is the consent to send, taken from userSends at
        // the moment of the call.
        reporter.SetWindow([this](const TCrashReport &r, bool) {
            ++windows;
            windowText = r.shownMessage;
            return userSends;
        });
        reporter.SetSentDisplay([this](const QString &t) { sentNotices << t; });
        reporter.SetMailer([this](const TCrashReport &r, const QString &path) {
            // Joins subject and path with a bar, so one string lets a test check where the subject
            // ends.
            mailed << r.Subject() + u'|' + path;
            return true;
        });
        // Recognises a lost connection by its text alone, which lets a plain EError play that
        // part.
        filter.SetConnectionTest(
            [](const std::exception &e) { return QString::fromUtf8(e.what()).contains(u"Connection refused"); });
        filter.SetDateTags([](const QString &t) {
            return QString(t).replace(QStringLiteral("#Date(45351)#"), QStringLiteral("29/02/2024"));
        });
    }
    QString reportFile() const { return dir.filePath(QStringLiteral("bugreport.txt")); }
};

} // namespace

TEST(ErrorFilter, LostConnectionShowsTheMessageOnceAndNoReport)
{
    Fixture f;
    f.filter.TratarExcecao(EError(QStringLiteral("Connection refused")));
    EXPECT_EQ(f.presenter.shown, (QStringList{QStringLiteral("erro:") + ErrorTexts::ComunicacaoServidor
                                              + QStringLiteral("\r\rConnection refused")}));
    EXPECT_EQ(f.windows, 0);
    EXPECT_FALSE(QFile::exists(f.reportFile()));
}

TEST(ErrorFilter, ValidationErrorsGoToTheirControlAndServerDatesAreFormatted)
{
    Fixture f;
    QObject edit;
    edit.setObjectName(QStringLiteral("edtNome"));
    f.filter.TratarExcecao(EValidationError(QStringLiteral("Informe o nome."), &edit));
    // The error arrives as a plain EError; the ValidationError prefix in its text is what marks it
    // as validation. The prefix is removed and the date tag goes through the converter set in the
    // fixture.
    f.filter.TratarExcecao(EError(QStringLiteral("ValidationError: Dia #Date(45351)# fechado")));
    EXPECT_EQ(f.presenter.shown, (QStringList{QString::fromUtf8("balão:edtNome:Informe o nome."),
                                              QStringLiteral("erro:Dia 29/02/2024 fechado")}));
}

TEST(ErrorFilter, CrashReportIsSavedWithCompanyAndUserAndMailedOnlyWhenTheUserAgrees)
{
    Fixture f;
    f.filter.TratarExcecao(EAssertionFailed(QStringLiteral("senha=segredo quebrou")));
    EXPECT_EQ(f.windows, 1);
    EXPECT_TRUE(f.mailed.isEmpty());
    // Declined: the window told where the report is, and nothing claims it was sent.
    EXPECT_EQ(f.windowText, TCrashReporter::WindowText(f.reportFile(), true));
    EXPECT_TRUE(f.windowText.contains(f.reportFile()));
    EXPECT_FALSE(f.windowText.contains(QStringLiteral("enviado")));
    EXPECT_TRUE(f.sentNotices.isEmpty());
    QFile file(f.reportFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QString::fromUtf8("Empresa: Rádio Sol")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Usuário: Ana Lima")));
    EXPECT_TRUE(text.contains(QStringLiteral("Classe: EAssertionFailed")));
    // The value after senha= must not reach the saved file, although it was part of the
    // exception's message.
    EXPECT_FALSE(text.contains(QStringLiteral("segredo")));
    // Neither the group nor other users may read the report.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // The same exception again is not reported twice.
    f.filter.TratarExcecao(EAssertionFailed(QStringLiteral("senha=segredo quebrou")));
    // This was a new exception object with the same class and text, so repeats are recognised by
    // content and not by identity. The count stays at 1.
    EXPECT_EQ(f.windows, 1);

    f.userSends = true;
    f.filter.TratarExcecao(EError(QStringLiteral("outro erro")));
    ASSERT_EQ(f.mailed.size(), 1);
    EXPECT_TRUE(f.mailed[0].startsWith(QStringLiteral("Orbenta ")));
    // The subject ends with the exception's message; the bar is the fixture's separator.
    EXPECT_TRUE(f.mailed[0].contains(QStringLiteral(" - outro erro|")));
    EXPECT_EQ(f.sentNotices, QStringList{CrashTexts::Mensagem}); // said once it was sent

    // No mailbox: no way to send, and the window does not invite to.
    f.reporter.SetMailer(
        [&f](const TCrashReport &, const QString &) {
            // An unwanted call would lengthen the list, so the count below would show it.
            f.mailed << QString();
            return true;
        },
        [] { return false; });
    f.filter.TratarExcecao(EError(QStringLiteral("terceiro erro")));
    // Still the one mail from before, although userSends is true and the window therefore agreed.
    EXPECT_EQ(f.mailed.size(), 1);
    EXPECT_EQ(f.windowText, TCrashReporter::WindowText(f.reportFile(), false));
}

TEST(ErrorFilter, OutOfMemoryShowsTheReportButNeitherSavesNorSends)
{
    Fixture f;
    f.userSends = true;
    QString shownMessage;
    // Replaces the fixture's window and agrees to send regardless, so the missing mail below can't
    // be put down to a refusal.
    f.reporter.SetWindow([&](const TCrashReport &r, bool canSend) {
        shownMessage = r.shownMessage;
        EXPECT_FALSE(canSend);
        return true;
    });
    f.filter.TratarExcecao(std::bad_alloc());
    EXPECT_EQ(shownMessage, ErrorTexts::SemRecursos);
    EXPECT_TRUE(f.mailed.isEmpty());
    EXPECT_FALSE(QFile::exists(f.reportFile()));
}

TEST(ErrorFilter, FailedSendingIsToldToTheUser)
{
    Fixture f;
    f.userSends = true;
    // A mailer reports failure here by throwing; the reporter has to catch it and turn it into an
    // outcome.
    f.reporter.SetMailer(
        [](const TCrashReport &, const QString &) -> bool { throw EExpectedError(QStringLiteral("smtp down")); });
    QString failure;
    f.reporter.SetFailureDisplay([&](const QString &t) { failure = t; });
    // Build and Report are called directly, without the filter, because the returned outcome is
    // what this test needs.
    const TCrashReport r = f.reporter.Build(QStringLiteral("EError"), QStringLiteral("x"), {});
    EXPECT_EQ(f.reporter.Report(r, false), TCrashReporter::Outcome::SendFailed);
    // The reason and where the report stays, never that it was sent.
    EXPECT_EQ(failure, CrashTexts::FalhaEnvio + QStringLiteral("\r\n\r\nsmtp down\r\n\r\n")
                           + CrashTexts::SalvoEm.arg(f.reportFile()));
    EXPECT_TRUE(f.sentNotices.isEmpty());
    EXPECT_TRUE(QFile::exists(f.reportFile())); // kept locally
}
