// The compose-and-send dialog against a small SMTP server on loopback: recipients leave the
// list as their messages go out, the failed ones stay and are offered again, the editor runs no
// script of the message, local images travel inline; and the checks, the questions and the
// e-mail prompt of the main window.

#include "MainTestSupport.h"
#include "../mail/FakeSmtpServer.h"
#include "../ui/ModalDriver.h"

#include "ui/mail/EmailUsuario.h"
#include "ui/mail/EnviarEmail.h"

#include "data/ClientDataSet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

namespace {

// Drives the compose dialog from its settings through to what a loopback SMTP server receives. The
// fixture starts a server without STARTTLS or authentication that refuses one address, and gives
// the dialog a settings reader and writer bound to a map, so a test can see what was saved. Those
// accessors are static on the dialog class and outlast a test. Sending goes on in the event loop,
// so a test triggers the action, waits while a helper answers the boxes, and only then looks at
// the list, the box texts and the messages.
class EnviarEmail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepararParametros();
        FakeSmtpOptions o;
        o.offerStartTls = false;
        o.authMechanisms.clear();
        // Only the retry test writes to this address; the other sending tests leave it out, so
        // their runs end without a failure.
        o.rejectRecipients = {QStringLiteral("recusa@tv.com.br")};
        smtp = std::make_unique<FakeSmtpServer>(o);
        // The port is read from the running server, so the server has to be built before this map
        // is filled.
        valores = {{QStringLiteral("SMTP_HOST"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("SMTP_PORTA"), smtp->port()},
                   {QStringLiteral("SMTP_SSL"), false},
                   {QStringLiteral("SMTP_AUT"), false},
                   {QStringLiteral("SMTP_REMETENTE"), QStringLiteral("radio@radio.com.br")},
                   {QStringLiteral("SMTP_REMETENTE_NOME"), QStringLiteral("Rádio Central")}};
        // The reader yields an invalid QVariant for a key the map lacks. Both functions capture
        // the fixture, so they must be replaced before it is destroyed.
        TFormEnviarEmail::SetSettings([this](const QString &k) { return valores.value(k); },
                                      [this](const QString &k, const QVariant &v) { valores.insert(k, v); });
    }
    void TearDown() override
    {
        // Takes out the accessors that captured this fixture. Left in place, a dialog built by a
        // later test would read its settings through a destroyed object.
        TFormEnviarEmail::SetSettings([](const QString &) { return QVariant(); },
                                      [](const QString &, const QVariant &) {});
    }

    // Sends and waits for the end of the run (every box answered by `caixas`).
    static void enviar(TFormEnviarEmail &dlg, TRespostaCaixas &caixas, int caixasEsperadas)
    {
        dlg.ActionEnviar->trigger();
        // Both conditions are needed: Enviando() is false before a run as well as after it, and
        // the box count tells the two apart. Count the question plus each box at the end of a
        // pass: 2 for a clean run, 3 when one retry is made and the next one declined. A failed
        // assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(processarAte([&] { return !dlg.Enviando() && caixas.textos.size() >= caixasEsperadas; }, 20'000))
            << caixas.textos.join(u'|').toStdString();
    }

    std::unique_ptr<FakeSmtpServer> smtp;
    // Works in both directions: the dialog takes its defaults from here, and the values it saves
    // land here under their own keys.
    QVariantMap valores;
    QTemporaryDir dir;
};

} // namespace

// Follows one clean run from the defaults to the received data. Two recipients must give two
// messages with a single envelope recipient each, in the order they were added.
TEST_F(EnviarEmail, SendsEachRecipientAndEmptiesTheListWithoutAnyScriptOfTheMessage)
{
    TFormEnviarEmail dlg;
    EXPECT_EQ(dlg.RemetenteNome(), QStringLiteral("Rádio Central"));
    EXPECT_EQ(dlg.EditEndereco->text(), QStringLiteral("radio@radio.com.br"));
    dlg.AdicionarDestinatario(QStringLiteral("ana@tv.com.br"), QStringLiteral("Ana"), {});
    dlg.AdicionarDestinatario(QStringLiteral("bia@tv.com.br"), QStringLiteral("Bia"), {});
    dlg.SetAssunto(QStringLiteral("Programação de março"));
    dlg.SetTexto(QStringLiteral("<p>Olá, segue a <b>programação</b>.</p><script>document.write('roubado')</script>"));
    // Checked before anything is sent, because the received data alone would not show whether the
    // editor had ever held the script's text.
    EXPECT_FALSE(dlg.Editor->toHtml().contains(QLatin1String("roubado")));

    TRespostaCaixas caixas;
    enviar(dlg, caixas, 2);
    EXPECT_EQ(caixas.textos, (QStringList{QStringLiteral("A mensagem será enviada para 2 pessoa(s). Confirma?"),
                                          QStringLiteral("Envio de e-mail(s) finalizado.")}));
    EXPECT_TRUE(dlg.Enviado());
    EXPECT_EQ(dlg.DataSet().RecordCount(), 0);
    const QList<ReceivedMail> mails = smtp->messages();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].rcpt, QStringList{QStringLiteral("ana@tv.com.br")});
    EXPECT_EQ(mails[1].rcpt, QStringList{QStringLiteral("bia@tv.com.br")});
    // Only the unaccented start of the word is searched for, since the accented letters after it
    // may travel encoded.
    EXPECT_TRUE(mails[0].data.contains("programa"));
    EXPECT_FALSE(mails[0].data.contains("roubado"));
    EXPECT_FALSE(mails[0].data.contains("script"));
    // The sender typed is the user's own from now on.
    EXPECT_EQ(valores.value(QStringLiteral("SMTP_REMETENTE_NOME_USUARIO")).toString(), QStringLiteral("Rádio Central"));
    // Neither of the two user keys is in the map SetUp fills, so a value here can only come from
    // the dialog's writer.
    EXPECT_EQ(valores.value(QStringLiteral("SMTP_REMETENTE_USUARIO")).toString(), QStringLiteral("radio@radio.com.br"));
}

// The refused address stands in the middle on purpose: "bia" comes after it and must still get her
// message, so one failure does not end the pass.
TEST_F(EnviarEmail, FailedRecipientsStayAndTheRetryAsksNoConfirmationAgain)
{
    TFormEnviarEmail dlg;
    for (const char *e : {"ana@tv.com.br", "recusa@tv.com.br", "bia@tv.com.br"})
        dlg.AdicionarDestinatario(QString::fromLatin1(e), QString(), {});
    dlg.SetAssunto(QStringLiteral("Aviso"));
    dlg.SetTexto(QStringLiteral("<p>Texto</p>"));
    TRespostaCaixas caixas;
    // Yes starts the run for 3, Yes retries the one left over, No gives up. Once the sequence is
    // used up the helper answers Yes by default, so without the final No the retries would go on
    // until the wait expires.
    caixas.sequencia = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No};
    enviar(dlg, caixas, 3);
    const QString falha = QStringLiteral("Falha ao enviar 1 e-mail(s).\r\n\r\nTentar enviá-lo(s) novamente?");
    EXPECT_EQ(caixas.textos,
              (QStringList{QStringLiteral("A mensagem será enviada para 3 pessoa(s). Confirma?"), falha, falha}));
    ASSERT_EQ(dlg.DataSet().RecordCount(), 1);
    dlg.DataSet().First();
    EXPECT_EQ(dlg.DataSet().FieldByName(QStringLiteral("EMAIL")).AsString(), QStringLiteral("recusa@tv.com.br"));
    EXPECT_FALSE(dlg.Enviado());
    // The first pass tries 3 recipients and the retry 1, yet only 2 messages arrive: those already
    // delivered are not sent a second time.
    EXPECT_EQ(smtp->messages().size(), 2);
}

// Sends one message whose image is named by a file address, then compares what travelled with what
// the editor still holds.
TEST_F(EnviarEmail, ALocalImageTravelsInlineAndStaysLocalInTheEditor)
{
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The picture itself is never compared; the test follows only the way the message refers to
    // it.
    f.write(QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, '\x02'));
    // Closing flushes QFile's buffer, so the bytes are on disk before the dialog needs the image.
    f.close();
    TFormEnviarEmail dlg;
    dlg.AdicionarDestinatario(QStringLiteral("ana@tv.com.br"), QStringLiteral("Ana"), {});
    dlg.SetAssunto(QStringLiteral("Logo"));
    dlg.SetTexto(QStringLiteral("<p>Nosso logo:</p><img src=\"%1\">").arg(QUrl::fromLocalFile(png).toString()));
    TRespostaCaixas caixas;
    enviar(dlg, caixas, 2);
    ASSERT_EQ(smtp->messages().size(), 1);
    const QByteArray data = smtp->messages()[0].data;
    // A cid: address in the HTML points to the message part whose Content-ID carries the same
    // identifier, so one is of no use without the other.
    EXPECT_TRUE(data.contains("cid:"));
    EXPECT_TRUE(data.contains("Content-ID"));
    EXPECT_FALSE(data.contains("file:///"));
    // The change to cid: applies to the outgoing copy alone; the editor's text keeps the address
    // it was given.
    EXPECT_TRUE(dlg.Texto().contains(QUrl::fromLocalFile(png).toString()));
}

namespace {

// One row pairs a number of recipients with the words the question must begin with. Only the
// beginning is compared, as the long question goes on after it.
struct ConfirmCase
{
    // Becomes part of the test's name, so it has to be unique within the suite and made of
    // letters, digits or underscores.
    const char *name;
    int destinatarios;
    QString inicio;
};

class EnviarConfirmacao : public ::testing::TestWithParam<ConfirmCase>
{};

} // namespace

// Runs as far as the question and answers No, so no SMTP server is needed and no sending may be
// under way afterwards.
TEST_P(EnviarConfirmacao, MoreThanTenRecipientsGetTheLongQuestion)
{
    PrepararParametros();
    // With no stored settings the sender has to be filled in below; otherwise the sender checks
    // would stop the run before the question.
    TFormEnviarEmail::SetSettings([](const QString &) { return QVariant(); }, [](const QString &, const QVariant &) {});
    TFormEnviarEmail dlg;
    dlg.SetRemetenteNome(QStringLiteral("Rádio"));
    dlg.EditEndereco->setText(QStringLiteral("radio@radio.com.br"));
    dlg.SetAssunto(QStringLiteral("Aviso"));
    dlg.SetTexto(QStringLiteral("<p>Texto</p>"));
    // Each address is different, so the count in the question does not depend on how repeated ones
    // are treated.
    for (int i = 0; i < GetParam().destinatarios; ++i)
        dlg.AdicionarDestinatario(QStringLiteral("ouvinte%1@radio.com.br").arg(i), QString(), {});
    TRespostaCaixas caixas(QMessageBox::No);
    dlg.ActionEnviar->trigger();
    // No waiting is needed: the question is answered inside trigger(), by the helper's timer
    // running in the box's own event loop. The assertion is fatal because the next line reads the
    // first text.
    ASSERT_EQ(caixas.textos.size(), 1);
    EXPECT_TRUE(caixas.textos[0].startsWith(GetParam().inicio)) << caixas.textos[0].toStdString();
    EXPECT_FALSE(dlg.Enviando());
}

// The two rows sit on either side of the limit: 10 still gets the short question, 11 the long one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnviarConfirmacao,
    ::testing::Values(ConfirmCase{"Ten", 10, QStringLiteral("A mensagem será enviada para 10 pessoa(s). Confirma?")},
                      ConfirmCase{"Eleven", 11,
                                  QStringLiteral("Esta mensagem tem 11 destinatários.\r\n\r\nTodos os e-mails")}),
    [](const ::testing::TestParamInfo<ConfirmCase> &row) { return std::string(row.param.name); });

// Each step mends only what the last message complained of, which fixes the order of the checks as
// well: recipients, then the sender's name, then the sender's address.
TEST(EnviarEmailDialogo, ChecksNameTheControlConcerned)
{
    PrepararParametros();
    TFormEnviarEmail::SetSettings([](const QString &) { return QVariant(); }, [](const QString &, const QVariant &) {});
    TFormEnviarEmail dlg;
    TErrosCapturados erros;
    dlg.ActionEnviar->trigger();
    EXPECT_EQ(erros.mensagem, QStringLiteral("Informe o(s) destinatário(s)."));
    EXPECT_EQ(erros.controle, dlg.GridDestinatarios);
    dlg.AdicionarDestinatario(QStringLiteral("ana@tv.com.br"), QString(), {});
    dlg.ActionEnviar->trigger();
    EXPECT_EQ(erros.mensagem, QStringLiteral("Informe o nome do remetente."));
    dlg.SetRemetenteNome(QStringLiteral("Rádio"));
    // Nothing follows the at sign, so the field is filled in but the address is still refused.
    dlg.EditEndereco->setText(QStringLiteral("radio@"));
    dlg.ActionEnviar->trigger();
    EXPECT_EQ(erros.mensagem, QStringLiteral("E-mail do remetente é inválido."));
    EXPECT_EQ(erros.controle, dlg.EditEndereco);
}

// Loads four rows through the constructor that takes a data set and the names of its name and
// address fields, then copies the resulting list.
TEST(EnviarEmailDialogo, LoadingADataSetListsEachAddressOnceAndCopyingFormatsThem)
{
    PrepararParametros();
    TClientDataSet ouvintes;
    ouvintes.AddField(QStringLiteral("NOME"), TFieldType::ftString, 50);
    ouvintes.AddField(QStringLiteral("EMAIL"), TFieldType::ftString, 100);
    ouvintes.CreateDataSet();
    const auto linha = [&](const QString &nome, const QVariant &email) {
        ouvintes.Append();
        ouvintes.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        // An invalid QVariant leaves the field unassigned, which gives the row with no address at
        // all.
        if (email.isValid())
            ouvintes.FieldByName(QStringLiteral("EMAIL")).SetAsString(email.toString());
        ouvintes.Post();
    };
    linha(QStringLiteral("Ana"), QStringLiteral("ana@tv.com.br"));
    linha(QStringLiteral("Ana de novo"), QStringLiteral("ANA@TV.com.br"));
    linha(QStringLiteral("Sem e-mail"), QVariant());
    linha(QString(), QStringLiteral("bia@tv.com.br"));
    TFormEnviarEmail dlg(nullptr, ouvintes, QStringLiteral("NOME"), QStringLiteral("EMAIL"));
    EXPECT_EQ(dlg.DataSet().RecordCount(), 2);

    TRespostaCaixas caixas(QMessageBox::Ok);
    dlg.ActionCopiarEnderecosExecute();
    // Each entry ends with a comma, the last included; an entry without a name is reduced to the
    // address in angle brackets.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"Ana\" <ana@tv.com.br>,<bia@tv.com.br>,"));
    EXPECT_EQ(caixas.textos, QStringList{QStringLiteral("Endereços de e-mail copiados para a área de transferência.")});
}

TEST(EmailUsuario, AValidAddressIsNeverAskedAndAnEmptyAnswerIsRefused)
{
    // Counts calls to the writer, because a valid address must not be saved again either.
    int gravacoes = 0;
    TEmailUsuario::CadastrarEmailUsuario([] { return QStringLiteral("ana@radio.com.br"); },
                                         [&](const QString &) { ++gravacoes; });
    EXPECT_EQ(gravacoes, 0);

    QString gravado;
    TRespostaCaixas caixas(QMessageBox::Ok);
    // The first function stays inside the prompt until it is accepted; the second works on the
    // open window meanwhile.
    ComModal(
        [&] { TEmailUsuario::CadastrarEmailUsuario([] { return QString(); }, [&](const QString &e) { gravado = e; }); },
        [&](QWidget *w) {
            auto *prompt = qobject_cast<TFormInputEmailUsuario *>(w);
            ASSERT_NE(prompt, nullptr);
            EXPECT_FALSE(prompt->ButtonCancelar->isVisible());
            prompt->reject(); // Esc and the close button do nothing
            ASSERT_TRUE(prompt->isVisible());
            prompt->ButtonOK->click(); // empty: refused with the explanation
            ASSERT_TRUE(processarAte([&] { return !caixas.textos.isEmpty(); }));
            EXPECT_TRUE(prompt->isVisible());
            // The blanks around the address are part of the case: the value saved at the end has
            // none.
            prompt->Edit->setText(QStringLiteral("  maria@radio.com.br "));
            prompt->ButtonOK->click();
        });
    EXPECT_EQ(caixas.textos, QStringList{TFormInputEmailUsuario::TextoExplicacao});
    EXPECT_EQ(gravado, QStringLiteral("maria@radio.com.br"));
}
