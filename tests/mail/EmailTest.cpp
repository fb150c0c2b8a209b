/*
 * Tests the mail code from the check of a single address up to whole messages sent over SMTP.
 * Address lists, the choice between company and user settings, and header encoding are tested
 * without a network. The sending tests share one fixture: it makes certificates, `config` points a
 * client at a fake server, `job` builds a mail with sender and text, the test adds recipients, and
 * `send` runs it on a worker thread and collects its signals. What the server received is then
 * read back and compared. Server options must be set before the fake server is constructed, and
 * recipients added before `send`.
 */
#include "FakeSmtpServer.h"
#include "MimeReader.h"

#include "base/Exceptions.h"
#include "core/Email.h"
#include "core/EmailAddress.h"
#include "core/EmailSettings.h"
#include "core/SmtpUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QVariantMap>

namespace {

// Names the rows of a parameter table after their `name` field.
struct CaseName
{
    // A template, so one functor serves each of the row types. GoogleTest accepts only letters,
    // digits and underscores in these names and wants them unique within a suite, which binds the
    // `name` fields of the tables.
    template <class T> std::string operator()(const ::testing::TestParamInfo<T> &param) const
    {
        return param.param.name;
    }
};

// Prints a row of a table by its name, so test lists stay readable.
#define PRINT_ROW_BY_NAME(Row)                                                                                         \
    [[maybe_unused]] void PrintTo(const Row &row, std::ostream *os)                                                    \
    {                                                                                                                  \
        *os << row.name;                                                                                               \
    }

// The map is captured by value, because callers pass a temporary that is gone before the source is
// first asked. A key that is not in the map yields an invalid QVariant, which is how the tests
// express an unset setting.
TSettingsSource fromMap(const QVariantMap &map)
{
    return [map](const QString &key) { return map.value(key); };
}

// ---- address check ---------------------------------------------------------------------------

struct AddressCase
{
    // Kept as UTF-8 bytes and converted in the test, so that the accented row really reaches the
    // check as an accented letter.
    const char *name;
    const char *text;
    bool valid;
};
PRINT_ROW_BY_NAME(AddressCase)

class EmailsValidosTest : public ::testing::TestWithParam<AddressCase>
{};

TEST_P(EmailsValidosTest, MatchesThePattern)
{
    EXPECT_EQ(EmailsValidos(QString::fromUtf8(GetParam().text)), GetParam().valid);
}

// A list is valid when it holds at least one address and each non-empty item matches. Blanks and
// empty items are passed over, so "; " at the end does no harm, yet separators alone are not
// enough. Trimming works at the ends of an item: a line break inside one still makes it invalid.
INSTANTIATE_TEST_SUITE_P(Enderecos, EmailsValidosTest,
                         ::testing::Values(AddressCase{"TwoAndABlank", "ana@radio.com.br; bia@tv.com ", true},
                                           AddressCase{"CommaAndSemicolon", "a@x.com,b@y.com;c@z.org", true},
                                           AddressCase{"PlusAndDots", "joao.silva+news@mail.radio-sul.com.br", true},
                                           AddressCase{"DomainWithoutDot", "ana@localhost", false},
                                           AddressCase{"Empty", "", false},
                                           AddressCase{"SeparatorsOnly", " ; , ;", false},
                                           AddressCase{"OneBadOfTwo", "ana@radio.com.br; bia", false},
                                           AddressCase{"Accented", "joão@radio.com.br", false},
                                           AddressCase{"LineBreakInjected", "a@x.com\r\nRCPT TO:<b@y.com>", false},
                                           AddressCase{"TrailingLineFeed", "a@x.com\n", true}, // trimmed as a list item
                                           AddressCase{"AngleBrackets", "<a@x.com>", false}),
                         CaseName());

// FAIL() is reached if nothing was raised; without it the test would pass when the check accepts
// everything.
TEST(EmailAddress, ValidarEmailRaisesTheUsersMessage)
{
    try {
        ValidarEmail(QStringLiteral("ana@localhost"));
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Endereço de e-mail inválido."));
    }
    EXPECT_NO_THROW(ValidarEmail(QStringLiteral("ana@radio.com.br")));
    // The check of a single address does not trim, so the trailing line feed that the list check
    // above accepts is refused here.
    EXPECT_FALSE(EmailValido(QStringLiteral("a@x.com\n")));
}

TEST(ListaEmails, GetValueOutsideTheListRaises)
{
    TListaEmails lista;
    // With one entry, 0 is the sole valid index: 1 is the first past the end, and -1 covers the
    // lower bound.
    lista.Add(QStringLiteral("a@x.com"), QStringLiteral("A"));
    EXPECT_EQ(lista.GetValue(0).Nome, QStringLiteral("A"));
    EXPECT_THROW(lista.GetValue(1), EArgumentOutOfRange);
    EXPECT_THROW(lista.GetValue(-1), EArgumentOutOfRange);
}

// ---- settings precedence ---------------------------------------------------------------------

TEST(EmailSettings, UserHostTakesTheUsersSet)
{
    // A user host is what switches to the user's set, and the company's port, TLS flag and login
    // are then ignored together. The flags come once as the text "True" and once as a bool, and
    // both forms must be understood.
    const TSmtpConfig c = TEmailSettings::Configurar(fromMap({
        {"SMTP_HOST", "smtp.empresa.com"},
        {"SMTP_PORTA", "25"},
        {"SMTP_SSL", "False"},
        {"SMTP_USUARIO", "empresa@x.com"},
        {"SMTP_SENHA", "e"},
        {"SMTP_HOST_USUARIO", "smtp.ana.com"},
        {"SMTP_PORTA_USUARIO", "465"},
        {"SMTP_SSL_USUARIO", "True"},
        {"SMTP_AUT_USUARIO", true},
        {"SMTP_USUARIO_USUARIO", "ana@x.com"},
        {"SMTP_SENHA_USUARIO", "a"},
    }));
    EXPECT_EQ(c.host, QStringLiteral("smtp.ana.com"));
    EXPECT_EQ(c.porta, 465);
    EXPECT_TRUE(c.ssl);
    EXPECT_TRUE(c.autenticar);
    EXPECT_EQ(c.usuario, QStringLiteral("ana@x.com"));
    EXPECT_EQ(c.senha, QStringLiteral("a"));
    EXPECT_EQ(c.remetente, QStringLiteral("ana@x.com")); // the login stands in for the sender
    // TLS is on in this test and the next. Port 465 gives the smtps scheme, with TLS from the
    // first byte, whereas 2525 gives plain smtp, where TLS is started by STARTTLS.
    EXPECT_EQ(c.url(), QStringLiteral("smtps://smtp.ana.com:465"));
}

TEST(EmailSettings, WithoutUserHostTheCompanySetButTheUsersLogin)
{
    // Without a user host, the user's port and flags are ignored although they are set: 465,
    // "False" and "False" lose to 2525, "True" and "True". Login, password and sender name still
    // come from the user, and the user's login even replaces the company's sender address.
    const TSmtpConfig c = TEmailSettings::Configurar(fromMap({
        {"SMTP_HOST", "smtp.empresa.com"},
        {"SMTP_PORTA", "2525"},
        {"SMTP_SSL", "True"},
        {"SMTP_AUT", "True"},
        {"SMTP_USUARIO", "empresa@x.com"},
        {"SMTP_SENHA", "e"},
        {"SMTP_REMETENTE", "comercial@x.com"},
        {"SMTP_REMETENTE_NOME", "Comercial"},
        {"SMTP_PORTA_USUARIO", "465"},
        {"SMTP_SSL_USUARIO", "False"},
        {"SMTP_AUT_USUARIO", "False"},
        {"SMTP_USUARIO_USUARIO", "ana@x.com"},
        {"SMTP_SENHA_USUARIO", "a"},
        {"SMTP_REMETENTE_NOME_USUARIO", "Ana"},
    }));
    EXPECT_EQ(c.host, QStringLiteral("smtp.empresa.com"));
    EXPECT_EQ(c.porta, 2525);
    EXPECT_TRUE(c.ssl);
    EXPECT_TRUE(c.autenticar);
    EXPECT_EQ(c.usuario, QStringLiteral("ana@x.com"));
    EXPECT_EQ(c.senha, QStringLiteral("a"));
    EXPECT_EQ(c.remetente, QStringLiteral("ana@x.com"));
    EXPECT_EQ(c.remetenteNome, QStringLiteral("Ana"));
    EXPECT_EQ(c.url(), QStringLiteral("smtp://smtp.empresa.com:2525"));
}

TEST(EmailSettings, DeclarationsKeepPasswordsSecret)
{
    int secrets = 0;
    bool relatorio = false;
    for (const TSettingDeclaration &d : TEmailSettings::declaracoes()) {
        if (d.key == QLatin1String("SMTP_PORTA") || d.key == QLatin1String("SMTP_PORTA_USUARIO")) {
            EXPECT_EQ(d.defaultValue.toInt(), 587);
        }
        // The user's TLS flag is the company's; the other per-user keys and the signature are
        // kept per user and company.
        if (d.key == QLatin1String("SMTP_SSL_USUARIO")) {
            EXPECT_EQ(d.scope, TSettingScope::Company);
        } else if ((d.key.endsWith(QLatin1String("_USUARIO")) && d.key != QLatin1String("SMTP_USUARIO"))
                   || d.key == QLatin1String("AssinaturaEmail")) {
            EXPECT_EQ(d.scope, TSettingScope::UserCompany) << qPrintable(d.key);
        }
        // The crash reports' mailbox is one for the installation, unset at first.
        if (d.key == TEmailSettings::ChaveRelatorioErro) {
            relatorio = true;
            EXPECT_EQ(d.scope, TSettingScope::Installation);
            EXPECT_TRUE(d.defaultValue.toString().isEmpty());
        }
        if (d.secret) {
            ++secrets;
            EXPECT_TRUE(d.key.startsWith(QLatin1String("SMTP_SENHA"))) << qPrintable(d.key);
        }
    }
    // The company's password and the user's. The count catches a password that lost its secret
    // mark, which the check inside the loop cannot see because it looks only at keys already
    // marked.
    EXPECT_EQ(secrets, 2);
    // The checks on this key sit inside an `if` and would be skipped silently if it were no longer
    // declared.
    EXPECT_TRUE(relatorio);
}

// ---- header encoding -------------------------------------------------------------------------

TEST(MimeHeaders, EncodedWordsStayShortAndNeverSplitACharacter)
{
    // The 40 accented letters take 80 bytes in UTF-8, so they cannot fit into one encoded word of
    // at most 75 characters and have to be split. The line break tries to start a header of its
    // own.
    const QString subject = QString(40, QChar(0x00E7)) + QStringLiteral(" 🎵 ação\r\nBcc: x@y.com");
    const QByteArray encoded = TMimeBuilder::encodeWord(subject);
    // Trimming removes the folding blank and the carriage return, leaving the encoded word itself
    // to be measured.
    for (const QByteArray &line : encoded.split('\n')) {
        EXPECT_LE(line.trimmed().size(), 75);
        EXPECT_FALSE(line.contains("Bcc: x"));
    }
    // Carriage return and line feed each became a blank, hence the two blanks before "Bcc". The
    // decoded text also shows that no multi-byte character was cut between two words.
    EXPECT_EQ(decodeEncodedWords(encoded), QString(40, QChar(0x00E7)) + QStringLiteral(" 🎵 ação  Bcc: x@y.com"));
    EXPECT_EQ(TMimeBuilder::encodeWord(QStringLiteral("Plain subject")), QByteArray("Plain subject"));
    // The name holds a comma, which would separate two addresses if it were not quoted, and quotes
    // that need a backslash inside the quoted text.
    EXPECT_EQ(TMimeBuilder::formatAddress({QStringLiteral("a@x.com"), QStringLiteral("Silva, \"Ana\"")}),
              QByteArray(R"("Silva, \"Ana\"" <a@x.com>)"));
}

// ---- sending against the fake server ---------------------------------------------------------

// Certificates made once for the suite: one for 127.0.0.1, one for another host name.
QTemporaryDir *s_dir = nullptr;
// Stays false when the certificate could not be made; SetUp() then skips the tests that depend on
// it.
bool s_haveCert = false;
// These are filled in while the suite is being set up and are still empty when the parameter
// tables below are built, so the tables read them inside lambdas.
QString s_cert, s_key, s_otherCert, s_otherKey;

// Waits for a value another thread changes, as QTRY_COMPARE does.
#define QTRY_COMPARE_WITH_TIMEOUT_GTEST(expr, expected, ms)                                                            \
    do {                                                                                                               \
        QDeadlineTimer deadline(ms);                                                                                   \
        while ((expr) != (expected) && !deadline.hasExpired())                                                         \
            QTest::qWait(10);                                                                                          \
        EXPECT_EQ((expr), (expected));                                                                                 \
    } while (false)

// A mail that is complete except for recipients, which the caller must add. Name and subject carry
// accents, so the headers have to be encoded. It is returned by pointer because a QObject cannot
// be copied.
std::unique_ptr<TEmail> job(const TSmtpConfig &c)
{
    auto email = std::make_unique<TEmail>(c);
    email->setRemetenteEndereco(QStringLiteral("ana@radio.com.br"));
    email->setRemetenteNome(QStringLiteral("Ana Lúcia"));
    email->setAssunto(QStringLiteral("Relatório de veiculação"));
    email->setTexto(QStringLiteral("Segue o relatório."));
    return email;
}

// What one run reported: the job's final result and its signals in the order they came. A
// `progresso` pair holds the number sent, then the number failed.
struct SendRun
{
    TEmailResultado resultado;
    QStringList enviados;
    QStringList erros;
    QStringList log;
    QList<QPair<int, int>> progresso;
};

// The certificates are made once per suite, since making them is slow compared with a test. The
// fixtures derived from this one inherit the static functions, so GoogleTest runs them again for
// each of those suites.
class EmailSend : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        s_haveCert = makeTestCertificate(s_dir->path(), QStringLiteral("IP:127.0.0.1"), &s_cert, &s_key);
        // A folder of its own keeps the second certificate and key apart from the first pair.
        QDir().mkpath(s_dir->path() + QStringLiteral("/other"));
        makeTestCertificate(s_dir->path() + QStringLiteral("/other"), QStringLiteral("DNS:other.example"), &s_otherCert,
                            &s_otherKey);
    }
    // Deleting the QTemporaryDir also removes the certificates and the attachments written into
    // it.
    static void TearDownTestSuite() { delete s_dir; }

    void SetUp() override
    {
        if (!s_haveCert)
            GTEST_SKIP() << "openssl is not installed";
    }

    FakeSmtpOptions options() const
    {
        FakeSmtpOptions o;
        o.certFile = s_cert;
        o.keyFile = s_key;
        return o;
    }

    // A client that can log in to the fake server as it stands: TLS on, a login the server accepts
    // and a short connection timeout. Tests change single fields to provoke one failure at a time.
    TSmtpConfig config(const FakeSmtpServer &server, bool ssl = true) const
    {
        TSmtpConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.porta = server.port();
        c.ssl = ssl;
        c.autenticar = true;
        c.usuario = QStringLiteral("ana@radio.com.br");
        c.senha = QStringLiteral("segredo");
        // The certificate was made for the test, so it is no authority the system knows; the
        // client has to be told to trust it.
        c.caArquivo = s_cert;
        c.timeoutConexaoMs = 5000;
        return c;
    }

    // Starts the job and waits up to 20 seconds for it to finish. The lambdas have no receiver
    // object and therefore run directly on the worker's thread, and the lists are read after the
    // job has ended. The wait runs an event loop, so slots queued to the test's thread are served
    // meanwhile.
    static SendRun send(TEmail &email)
    {
        SendRun r;
        QObject::connect(&email, &TEmail::enviado, [&r](const QString &e) { r.enviados << e; });
        QObject::connect(&email, &TEmail::erro, [&r](const QString &e) { r.erros << e; });
        QObject::connect(&email, &TEmail::log, [&r](const QString &e) { r.log << e; });
        QObject::connect(&email, &TEmail::progresso, [&r](int s, int f) { r.progresso.append({s, f}); });
        // Created before start(), or a job that ends quickly could finish without being noticed.
        QSignalSpy finished(&email, &TEmail::finished);
        email.start();
        EXPECT_TRUE(finished.wait(20000));
        r.resultado = email.resultado();
        return r;
    }

    // Returns the full path for attaching. The file is closed, and its buffer written out, when
    // `f` goes out of scope, which is before the caller can use the path.
    static QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = s_dir->path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
};

TEST_F(EmailSend, StartTlsLoginAndAMimeTreeThatReadsBack)
{
    FakeSmtpServer server(options());
    auto email = job(config(server));
    email->setHTML(QStringLiteral("<p>Olá, <b>Ana</b> <img src=\"cid:logo\"></p>"));
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(300, '\x01');
    // The second argument is the content id, and it must match the "cid:logo" in the HTML for the
    // image to be found.
    email->AddHTMLFile(writeFile(QStringLiteral("logo.png"), png), QStringLiteral("logo"));
    // Bytes above 127 cannot travel as plain 7-bit text, so the attachment comes back unchanged
    // only if its transfer encoding works.
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(2000, '\xfe');
    email->Anexar(writeFile(QStringLiteral("relatório março.pdf"), pdf));
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"), QStringLiteral("Bia Gonçalves"));
    email->Destinatarios().Copia.Add(QStringLiteral("chefe@tv.com.br"), QStringLiteral("Chefe"));
    email->Destinatarios().CopiaOculta.Add(QStringLiteral("arquivo@radio.com.br"));

    const SendRun r = send(*email);
    ASSERT_TRUE(r.erros.isEmpty()) << qPrintable(r.erros.join('\n'));
    EXPECT_EQ(r.resultado.enviados, 1);
    // One entry means one message: the copies are further recipients of the same mail and are not
    // reported as sent on their own.
    EXPECT_EQ(r.enviados, QStringList{QStringLiteral("bia@tv.com.br")});
    EXPECT_TRUE(r.log.contains(QStringLiteral("Mensagem enviada com sucesso!")));
    EXPECT_TRUE(r.log.contains(QStringLiteral("Enviando mensagem para: bia@tv.com.br")));
    // The log is shown to people, so the password must not appear in a line of it.
    for (const QString &line : r.log)
        EXPECT_FALSE(line.contains(QLatin1String("segredo")));

    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].authUser, QStringLiteral("ana@radio.com.br"));
    // The envelope lists recipients, copies and blind copies in that order. The blind copy appears
    // here but, as checked below, nowhere in the message.
    EXPECT_EQ(mails[0].rcpt, (QStringList{"bia@tv.com.br", "chefe@tv.com.br", "arquivo@radio.com.br"}));

    const MimePart m = readMime(mails[0].data);
    EXPECT_EQ(m.decodedHeader("Subject"), QStringLiteral("Relatório de veiculação"));
    EXPECT_EQ(m.decodedHeader("From"), QStringLiteral("Ana Lúcia <ana@radio.com.br>"));
    EXPECT_EQ(m.decodedHeader("To"), QStringLiteral("Bia Gonçalves <bia@tv.com.br>"));
    // A plain ASCII name is written in quotes, while an accented one becomes an encoded word,
    // which leaves no quotes after decoding.
    EXPECT_EQ(m.decodedHeader("Cc"), QStringLiteral("\"Chefe\" <chefe@tv.com.br>"));
    EXPECT_FALSE(mails[0].data.contains("arquivo@radio.com.br")); // blind copy
    EXPECT_FALSE(m.header("Date").isEmpty());
    EXPECT_FALSE(m.header("Message-ID").isEmpty());

    // The expected nesting is mixed(related(alternative(text, HTML), image), PDF). The image sits
    // beside the HTML that refers to it, and the ordinary attachment stays outside that group.
    ASSERT_EQ(m.type(), QByteArray("multipart/mixed"));
    ASSERT_EQ(m.parts.size(), 2);
    const MimePart &related = m.parts[0];
    ASSERT_EQ(related.type(), QByteArray("multipart/related"));
    ASSERT_EQ(related.parts.size(), 2);
    const MimePart &alternative = related.parts[0];
    ASSERT_EQ(alternative.type(), QByteArray("multipart/alternative"));
    ASSERT_EQ(alternative.parts.size(), 2);
    EXPECT_EQ(alternative.parts[0].type(), QByteArray("text/plain"));
    EXPECT_EQ(alternative.parts[0].param("content-type", "charset"), QStringLiteral("UTF-8"));
    EXPECT_EQ(QString::fromUtf8(alternative.parts[0].body), QStringLiteral("Segue o relatório."));
    EXPECT_EQ(alternative.parts[1].type(), QByteArray("text/html"));
    EXPECT_EQ(QString::fromUtf8(alternative.parts[1].body),
              QStringLiteral("<p>Olá, <b>Ana</b> <img src=\"cid:logo\"></p>"));
    const MimePart &image = related.parts[1];
    EXPECT_EQ(image.type(), QByteArray("image/png"));
    EXPECT_EQ(image.header("Content-ID"), QByteArray("<logo>"));
    EXPECT_TRUE(image.header("Content-Disposition").startsWith("inline"));
    EXPECT_EQ(image.body, png);
    const MimePart &attachment = m.parts[1];
    EXPECT_EQ(attachment.type(), QByteArray("application/pdf"));
    EXPECT_TRUE(attachment.header("Content-Disposition").startsWith("attachment"));
    // The name is carried by two headers, and its accent and blank must survive in both.
    EXPECT_EQ(attachment.param("content-disposition", "filename"), QStringLiteral("relatório março.pdf"));
    EXPECT_EQ(attachment.param("content-type", "name"), QStringLiteral("relatório março.pdf"));
    EXPECT_EQ(attachment.header("Content-Transfer-Encoding"), QByteArray("base64"));
    EXPECT_EQ(attachment.body, pdf);
}

TEST_F(EmailSend, HtmlWithoutTextGetsThePlaceholderAlternative)
{
    FakeSmtpServer server(options());
    auto email = job(config(server));
    // Clears the text that `job` had set, so that the HTML stands alone.
    email->setTexto(QString());
    email->setHTML(QStringLiteral("<p>Oi</p>"));
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
    ASSERT_EQ(send(*email).resultado.enviados, 1);
    const MimePart m = readMime(server.messages().value(0).data);
    // With no attachment and no inline image, the outer part holds just the alternative, whose
    // first half is the standard sentence for readers without HTML.
    ASSERT_EQ(m.parts.size(), 1);
    ASSERT_EQ(m.parts[0].parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(m.parts[0].parts[0].body),
              QStringLiteral("Um leitor de e-mails com suporte a HTML é necessário para ver esta mensagem."));
}

// With individual text switched on, each entry's own text replaces both the common text and the
// HTML. The first part is therefore plain text and not an alternative, while the attachment still
// goes to both.
TEST_F(EmailSend, IndividualTextGivesEachEntryItsOwnBody)
{
    FakeSmtpServer server(options());
    auto email = job(config(server));
    email->setTextoIndividual(true);
    email->setHTML(QStringLiteral("<p>comum</p>"));
    email->Anexar(writeFile(QStringLiteral("boleto.txt"), "linha"));
    email->Destinatarios().Enderecos.Add(QStringLiteral("a@tv.com.br"), {}, QStringLiteral("Olá, Ana"));
    email->Destinatarios().Enderecos.Add(QStringLiteral("b@tv.com.br"), {}, QStringLiteral("Olá, Bia"));
    ASSERT_EQ(send(*email).resultado.enviados, 2);
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const MimePart m = readMime(mails[i].data);
        ASSERT_EQ(m.parts.size(), 2);
        EXPECT_EQ(m.parts[0].type(), QByteArray("text/plain"));
        EXPECT_EQ(QString::fromUtf8(m.parts[0].body), i == 0 ? QStringLiteral("Olá, Ana") : QStringLiteral("Olá, Bia"));
        EXPECT_EQ(m.parts[1].body, QByteArray("linha"));
    }
}

TEST_F(EmailSend, LoginMechanismOnlyStillLogsIn)
{
    FakeSmtpOptions o = options();
    // With LOGIN as the sole mechanism on offer, the client cannot settle on another one, and the
    // command seen by the server proves which was used.
    o.authMechanisms = {QStringLiteral("LOGIN")};
    FakeSmtpServer server(o);
    auto email = job(config(server));
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
    const SendRun r = send(*email);
    EXPECT_EQ(r.resultado.enviados, 1) << qPrintable(r.erros.join('\n'));
    EXPECT_TRUE(server.commands().contains(QStringLiteral("AUTH LOGIN")));
    EXPECT_EQ(server.messages().value(0).authUser, QStringLiteral("ana@radio.com.br"));
}

// One way for the connection to fail. `server` changes the options before the fake server is built
// and `client` the settings before the job is, so either side can cause it. `message` is compared
// as a beginning, since what follows may vary.
struct ConnectCase
{
    const char *name;
    std::function<void(FakeSmtpOptions &)> server;
    std::function<void(TSmtpConfig &)> client;
    const char *message;
    // False for rows refused by the client itself, where the server must not see a connection.
    bool reachesServer;
};
PRINT_ROW_BY_NAME(ConnectCase)

class EmailConnect : public EmailSend, public ::testing::WithParamInterface<ConnectCase>
{};

TEST_P(EmailConnect, FailureEndsTheRunWithOneCountedFailure)
{
    FakeSmtpOptions o = options();
    GetParam().server(o);
    FakeSmtpServer server(o);
    TSmtpConfig c = config(server);
    GetParam().client(c);
    auto email = job(c);
    // Two entries, yet one failure is expected: the connection is checked before the list is
    // worked through, so the run ends before a first progress signal and the entries are not
    // failed one by one.
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
    email->Destinatarios().Enderecos.Add(QStringLiteral("carla@tv.com.br"));
    const SendRun r = send(*email);
    const QString expected = QStringLiteral("Erro ao conectar ao servidor: ") + QString::fromUtf8(GetParam().message);
    ASSERT_EQ(r.erros.size(), 1);
    EXPECT_TRUE(r.erros[0].startsWith(expected)) << qPrintable(r.erros[0]);
    EXPECT_EQ(r.resultado.erro, r.erros[0]);
    EXPECT_EQ(r.resultado.falhas, 1);
    EXPECT_EQ(r.resultado.enviados, 0);
    EXPECT_TRUE(r.progresso.isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(server.connections() > 0, GetParam().reachesServer);
    EXPECT_TRUE(r.log.contains(QStringLiteral("Erro: ") + r.erros[0]));
}

// Wrong passwords answered with 535 or 501 get a message of their own, while another code such as
// 454 shows the server's text. The two certificate rows differ in the cause: one certificate is
// trusted but names another host, the other names the right address but is not trusted.
INSTANTIATE_TEST_SUITE_P(
    Smtp, EmailConnect,
    ::testing::Values(
        ConnectCase{"Reply535", [](FakeSmtpOptions &) {}, [](TSmtpConfig &c) { c.senha = QStringLiteral("errada"); },
                    "Usuário e/ou senha inválidos.", true},
        ConnectCase{"Reply501", [](FakeSmtpOptions &o) { o.authFailureCode = 501; },
                    [](TSmtpConfig &c) { c.senha = QStringLiteral("errada"); }, "Usuário e/ou senha inválidos.", true},
        ConnectCase{"OtherReplyShowsTheServersText", [](FakeSmtpOptions &o) { o.authFailureCode = 454; },
                    [](TSmtpConfig &c) { c.senha = QStringLiteral("errada"); },
                    "454 5.7.8 Authentication credentials invalid", true},
        ConnectCase{"NoStartTlsOffered", [](FakeSmtpOptions &o) { o.offerStartTls = false; }, [](TSmtpConfig &) {},
                    "O servidor não oferece conexão segura (STARTTLS).", true},
        ConnectCase{"CertificateForAnotherHost",
                    [](FakeSmtpOptions &o) {
                        // The server presents the other host's certificate and the client below
                        // trusts it, so the name is all that can be wrong.
                        o.certFile = s_otherCert;
                        o.keyFile = s_otherKey;
                    },
                    [](TSmtpConfig &c) { c.caArquivo = s_otherCert; }, "O certificado do servidor não é válido", true},
        ConnectCase{"UntrustedCertificate", [](FakeSmtpOptions &) {}, [](TSmtpConfig &c) { c.caArquivo = s_otherCert; },
                    "O certificado do servidor não é válido", true},
        ConnectCase{"LoginOfferedOnlyUnderTls", [](FakeSmtpOptions &o) { o.authOnlyAfterTls = true; },
                    [](TSmtpConfig &c) {
                        // Plain login has to be permitted here, or the client would refuse by
                        // itself. It then connects without TLS and finds that the server offers no
                        // login.
                        c.ssl = false;
                        c.permitirLoginSemSsl = true;
                    },
                    "Não foi possível autenticar com o servidor. Verifique se o servidor requer "
                    "conexão segura (SSL).",
                    true},
        ConnectCase{"LoginInTheClearRefused", [](FakeSmtpOptions &) {}, [](TSmtpConfig &c) { c.ssl = false; },
                    "A autenticação sem conexão segura (SSL) não é permitida.", false},
        ConnectCase{"NoLogin", [](FakeSmtpOptions &) {}, [](TSmtpConfig &c) { c.usuario.clear(); },
                    "Usuário para envio de e-mail não especificado.", false},
        // Nothing listens on port 1 of the loopback.
        ConnectCase{"NobodyListening", [](FakeSmtpOptions &) {}, [](TSmtpConfig &c) { c.porta = 1; }, "", false}),
    CaseName());

// The counterpart of the refused clear login in the table above: the same setting without TLS, but
// with the permission given, delivers the mail.
TEST_F(EmailSend, PlainLoginAllowedByTheAdministrator)
{
    FakeSmtpOptions o = options();
    o.offerStartTls = false;
    FakeSmtpServer server(o);
    TSmtpConfig c = config(server, false);
    c.permitirLoginSemSsl = true;
    auto email = job(c);
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
    EXPECT_EQ(send(*email).resultado.enviados, 1);
    EXPECT_FALSE(server.messages().value(0).tls);
}

TEST_F(EmailSend, OneFailedEntryDoesNotStopTheOthers)
{
    FakeSmtpOptions o = options();
    // The middle entry is the one refused, so the test sees both that the entry before it counted
    // and that the one after it was still tried.
    o.rejectRecipients = {QStringLiteral("ninguem@tv.com.br")};
    FakeSmtpServer server(o);
    auto email = job(config(server));
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
    email->Destinatarios().Enderecos.Add(QStringLiteral("ninguem@tv.com.br"));
    email->Destinatarios().Enderecos.Add(QStringLiteral("carla@tv.com.br"));
    const SendRun r = send(*email);
    EXPECT_EQ(r.enviados, (QStringList{"bia@tv.com.br", "carla@tv.com.br"}));
    ASSERT_FALSE(r.progresso.isEmpty());
    EXPECT_EQ(r.progresso.first(), qMakePair(0, 0));
    EXPECT_EQ(r.progresso.last(), qMakePair(2, 1));
    // The pairs run (0,0), (1,0), (1,1), (2,1): one before the first entry and one after each of
    // the three.
    EXPECT_EQ(r.progresso.size(), 4);
    EXPECT_TRUE(r.log.contains(QStringLiteral("Erro ao enviar mensagem: 550 5.1.1 Mailbox unavailable")))
        << qPrintable(r.log.join('\n'));
    // A refused recipient goes to the log and the failure count. The `erro` signal is kept for
    // errors that end the whole run.
    EXPECT_TRUE(r.erros.isEmpty());
    EXPECT_FALSE(r.resultado.cancelado);
    EXPECT_EQ(server.messages().size(), 2);
}

TEST_F(EmailSend, EmptyItemBetweenSeparatorsIsSkipped)
{
    FakeSmtpServer server(options());
    auto email = job(config(server));
    // A single entry may hold several addresses. It becomes one message to both of them, and the
    // entry's name is repeated for each address in the header.
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br;; carla@tv.com.br ,"), QStringLiteral("Equipe"));
    // The valid address beside the invalid one gets nothing either: the entry fails as a whole,
    // which is why one message is expected and not two.
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br; nao-e-endereco"));
    const SendRun r = send(*email);
    EXPECT_EQ(r.resultado.enviados, 1);
    EXPECT_EQ(r.resultado.falhas, 1); // the invalid item never reaches an SMTP command
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].rcpt, (QStringList{"bia@tv.com.br", "carla@tv.com.br"}));
    EXPECT_EQ(readMime(server.messages()[0].data).header("To"),
              QByteArray("\"Equipe\" <bia@tv.com.br>, \"Equipe\" <carla@tv.com.br>"));
}

// `dropAtMailFrom` holds the numbers of the MAIL FROM commands at which the server cuts the
// connection. Retries count too, since they send the command again.
struct DropCase
{
    const char *name;
    QSet<int> dropAtMailFrom;
    int enviados;
    int falhas;
};
PRINT_ROW_BY_NAME(DropCase)

class EmailDrop : public EmailSend, public ::testing::WithParamInterface<DropCase>
{};

// A cut connection is opened again and the same entry is tried once more; a second cut makes that
// entry fail and the run moves on to the next.
TEST_P(EmailDrop, DroppedLinkIsReopenedOncePerFailure)
{
    FakeSmtpOptions o = options();
    o.dropAtMailFrom = GetParam().dropAtMailFrom;
    FakeSmtpServer server(o);
    auto email = job(config(server));
    for (const char *to : {"a@tv.com.br", "b@tv.com.br", "c@tv.com.br"})
        email->Destinatarios().Enderecos.Add(QString::fromLatin1(to));
    const SendRun r = send(*email);
    EXPECT_EQ(r.resultado.enviados, GetParam().enviados);
    EXPECT_EQ(r.resultado.falhas, GetParam().falhas);
    EXPECT_EQ(server.messages().size(), GetParam().enviados);
}

// With {2}, the retry goes through and the three entries arrive. With {2, 3}, the second cut hits
// the retry of the same entry, so it is given up and the other two arrive.
INSTANTIATE_TEST_SUITE_P(Smtp, EmailDrop,
                         ::testing::Values(DropCase{"OnceRecovers", {2}, 3, 0},
                                           DropCase{"TwiceInARowFailsThatEntryOnly", {2, 3}, 2, 1}),
                         CaseName());

TEST_F(EmailSend, CancelInTheFirstProgressSendsNothingAndDisconnects)
{
    FakeSmtpServer server(options());
    auto email = job(config(server));
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
    email->Destinatarios().Enderecos.Add(QStringLiteral("carla@tv.com.br"));
    // Lives on the test's thread, where the wait inside `send` runs the event loop that serves the
    // slot. A blocking connection to a receiver on the worker's own thread would deadlock.
    QObject context;
    // Blocking, as the compose dialog connects it: the worker waits for the answer.
    QObject::connect(
        email.get(), &TEmail::progresso, &context, [&email](int, int) { email->cancel(); },
        Qt::BlockingQueuedConnection);
    const SendRun r = send(*email);
    EXPECT_TRUE(r.resultado.cancelado);
    EXPECT_EQ(r.resultado.enviados, 0);
    EXPECT_EQ(r.resultado.falhas, 0);
    EXPECT_TRUE(server.messages().isEmpty());
    // The first progress signal comes after the login check and before the first message, so a
    // cancel there leaves one connection and no mail.
    EXPECT_EQ(server.connections(), 1); // only the login check
    // The server counts the QUIT on its own side, possibly after the job has already finished, so
    // the count is polled for up to 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT_GTEST(server.quits(), 1, 5000);
}

// A mistake in the job itself. `setup` receives the pointer by reference, so it can replace the
// whole job and not merely change it.
struct CheckCase
{
    const char *name;
    std::function<void(std::unique_ptr<TEmail> &)> setup;
    const char *message;
};
PRINT_ROW_BY_NAME(CheckCase)

class EmailChecks : public EmailSend, public ::testing::WithParamInterface<CheckCase>
{};

// The job starts out correct, with one recipient, and `setup` spoils one thing. The error must
// then come from the checks made before connecting, so the server counts no connection.
TEST_P(EmailChecks, RefusedBeforeAnyConnection)
{
    FakeSmtpServer server(options());
    auto email = job(config(server));
    email->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
    GetParam().setup(email);
    const SendRun r = send(*email);
    ASSERT_EQ(r.erros.size(), 1);
    EXPECT_TRUE(r.erros[0].startsWith(QString::fromUtf8(GetParam().message))) << qPrintable(r.erros[0]);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(r.resultado.enviados, 0);
}

// The rows cover sender, host, recipients, copy address and attachment. The last one sets an error
// on the job beforehand: start() reports that text in place of sending.
INSTANTIATE_TEST_SUITE_P(
    Smtp, EmailChecks,
    ::testing::Values(
        CheckCase{"NoSender",
                  [](std::unique_ptr<TEmail> &e) {
                      // Built directly from the same settings and not through `job`, because `job`
                      // would fill in the sender.
                      e = std::make_unique<TEmail>(e->SMTP());
                      e->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
                  },
                  "Endereço do remetente não especificado."},
        CheckCase{"NoHost",
                  [](std::unique_ptr<TEmail> &e) {
                      // The settings are changed in a copy and a new job is made from it. The
                      // recipient has to be added again, so that the host is the sole thing wrong.
                      TSmtpConfig c = e->SMTP();
                      c.host.clear();
                      e = job(c);
                      e->Destinatarios().Enderecos.Add(QStringLiteral("bia@tv.com.br"));
                  },
                  "Servidor para envio de e-mails não configurado."},
        CheckCase{"NoRecipients", [](std::unique_ptr<TEmail> &e) { e->Destinatarios().Clear(); },
                  "Nenhum destinatário especificado."},
        CheckCase{"BadCopy", [](std::unique_ptr<TEmail> &e) { e->Destinatarios().Copia.Add(QStringLiteral("chefe@")); },
                  "Endereço de e-mail inválido."},
        CheckCase{"MissingAttachment", [](std::unique_ptr<TEmail> &e) { e->Anexar(QStringLiteral("/nao/existe.pdf")); },
                  "Não foi possível ler o arquivo /nao/existe.pdf"},
        CheckCase{"CreationError",
                  [](std::unique_ptr<TEmail> &e) { e->setErroCriacao(QStringLiteral("Remetente inválido")); },
                  "Remetente inválido"}),
    CaseName());

TEST(CriarEmail, SettingsReachTheJobAndABadSenderIsReported)
{
    // No sender address is set, so the login stands in for it, while the sender name comes from
    // its own setting.
    auto email = CriarEmail(
        fromMap({{"SMTP_HOST", "smtp.x.com"}, {"SMTP_USUARIO", "login@x.com"}, {"SMTP_REMETENTE_NOME", "Rádio"}}));
    EXPECT_EQ(email->RemetenteEndereco(), QStringLiteral("login@x.com"));
    EXPECT_EQ(email->RemetenteNome(), QStringLiteral("Rádio"));
    EXPECT_EQ(email->SMTP().host, QStringLiteral("smtp.x.com"));

    // A bad sender does not make CriarEmail() raise: the job is still returned, and the error
    // comes through the `erro` signal when it is started, so the caller handles it like other
    // failures.
    auto bad = CriarEmail(fromMap({{"SMTP_HOST", "smtp.x.com"}, {"SMTP_REMETENTE", "sem-arroba"}}));
    // With a host and a valid recipient in place, the sender is the one thing left to complain
    // about.
    bad->Destinatarios().Enderecos.Add(QStringLiteral("a@x.com"));
    QSignalSpy erro(bad.get(), &TEmail::erro);
    QSignalSpy finished(bad.get(), &TEmail::finished);
    bad->start();
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_EQ(erro.size(), 1);
    EXPECT_EQ(erro[0][0].toString(),
              QStringLiteral("Endereço do remetente inválido (sem-arroba): Endereço de e-mail inválido."));
}

} // namespace
