// The crash report mailed through the company's mail settings to the bug-report mailbox, against
// the fake SMTP server: only when the user agrees, only when a mailbox is set, and a refusal is
// told with the server's reason.

#include "FakeSmtpServer.h"
#include "MimeReader.h"

#include "core/CrashReportMail.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariantMap>

TEST(CrashReportMail, SentToTheMailboxOnlyWhenTheUserAgrees)
{
    FakeSmtpOptions o;
    o.offerStartTls = false;
    o.rejectRecipients = {QStringLiteral("recusa@orbenta.com.br")};
    FakeSmtpServer server(o);
    QVariantMap settings{{"SMTP_HOST", "127.0.0.1"},
                         {"SMTP_PORTA", QString::number(server.port())},
                         {"SMTP_REMETENTE", "suporte@radio.com.br"},
                         {"EmailRelatorioErro", "bugs@orbenta.com.br"}};
    const TSettingsSource source = [&settings](const QString &key) { return settings.value(key); };

    QTemporaryDir dir;
    TCrashReporter reporter(dir.path());
    reporter.SetHeaderProvider([] {
        return TCrashReporter::Header{QStringLiteral("Rádio Sol"), QStringLiteral("Ana Lima")};
    });
    bool agrees = false;
    bool offered = false;
    reporter.SetWindow([&](const TCrashReport &, bool canSend) {
        offered = canSend;
        return agrees;
    });
    reporter.SetMailer(
        [&](const TCrashReport &r, const QString &path) {
            TRelatorioErroEmail::Enviar(source, r, path);
            return true;
        },
        [&] { return TRelatorioErroEmail::PodeEnviar(source); });
    QString failure;
    reporter.SetFailureDisplay([&](const QString &t) { failure = t; });
    const auto report = [&](const char *message) {
        return reporter.Report(reporter.Build(QStringLiteral("EError"), QString::fromUtf8(message), {}), false);
    };

    // Offered but declined: nothing reaches the server.
    EXPECT_EQ(report("recusado"), TCrashReporter::Outcome::Shown);
    EXPECT_TRUE(offered);
    EXPECT_EQ(server.connections(), 0);

    // Agreed: one mail to the mailbox, the report as its text and as "bugreport.txt".
    agrees = true;
    ASSERT_EQ(report("aceito"), TCrashReporter::Outcome::Sent) << qPrintable(failure);
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcpt, QStringList{QStringLiteral("bugs@orbenta.com.br")});
    EXPECT_EQ(mails[0].from, QStringLiteral("suporte@radio.com.br"));
    const MimePart m = readMime(mails[0].data);
    EXPECT_TRUE(m.decodedHeader("Subject").endsWith(QStringLiteral(" - aceito")));
    ASSERT_EQ(m.parts.size(), 2);
    const QString text = QString::fromUtf8(m.parts[0].body);
    EXPECT_TRUE(text.contains(QStringLiteral("Empresa: Rádio Sol"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Usuário: Ana Lima")));
    EXPECT_EQ(m.parts[1].param("content-disposition", "filename"), QStringLiteral("bugreport.txt"));
    EXPECT_TRUE(m.parts[1].body.contains("Mensagem: aceito"));

    // Refused by the server: told with its reason, and where the report stays.
    settings["EmailRelatorioErro"] = "recusa@orbenta.com.br";
    EXPECT_EQ(report("recusado pelo servidor"), TCrashReporter::Outcome::SendFailed);
    EXPECT_TRUE(failure.startsWith(CrashTexts::FalhaEnvio));
    EXPECT_TRUE(failure.contains(QStringLiteral("550"))) << qPrintable(failure);
    EXPECT_TRUE(failure.contains(dir.filePath(QStringLiteral("bugreport.txt"))));

    // No mailbox: no way to send is offered, whatever the window would answer.
    settings.remove(QStringLiteral("EmailRelatorioErro"));
    const int connections = server.connections();
    EXPECT_EQ(report("sem destino"), TCrashReporter::Outcome::Shown);
    EXPECT_FALSE(offered);
    EXPECT_EQ(server.connections(), connections);
    EXPECT_EQ(server.messages().size(), 1);
}
