/*
 * Drives the rich text frames and two small dialogs as a user would, with nobody at the screen.
 * The frame tests act on a real QTextEdit and look at the resulting format, text or opened
 * address. The dialog tests pass callbacks in place of the modal run and the outside actions, so
 * nothing waits for input; a cancelled dialog shows as EAbort and a refused entry as
 * EValidationError.
 */
#include "report/RichEditFrame.h"
#include "ui/PequenosDialogos.h"

#include "core/Abort.h"
#include "data/DataSet.h"

#include <QDateEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include <gtest/gtest.h>

TEST(RichEditFrameTest, BoldTwiceGivesBackTheFirstStyleAndKeepsItalic)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("uma frase"));
    TFrameBaseRichEdit frame;
    frame.setMemo(&edit);
    QTextCursor c = edit.textCursor();
    c.setPosition(0);
    // Positions lie between characters, so 0 to 3 selects "uma".
    c.setPosition(3, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy; the selection takes effect only once it is set back.
    edit.setTextCursor(c);
    frame.AlternarItalico();
    frame.AlternarNegrito();
    EXPECT_GE(edit.currentCharFormat().fontWeight(), QFont::Bold);
    frame.AlternarNegrito();
    EXPECT_LT(edit.currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(edit.currentCharFormat().fontItalic());

    frame.Maiusculas();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("UMA frase"));
    // The selection must outlive the replaced text, so that a further command acts on the same
    // word.
    EXPECT_TRUE(edit.textCursor().hasSelection());
}

TEST(RichEditFrameTest, ClickedLinksOpenOnlyWebAndMailAddresses)
{
    const struct
    {
        const char *href;
        bool abre;
    } casos[] = {
        {"http://www.radiocentral.com.br/programacao", true},
        {"https://ouvinte.radiocentral.com.br/pedido?id=7", true},
        {"HTTPS://WWW.RADIOCENTRAL.COM.BR", true},
        {"mailto:contato@radiocentral.com.br", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"radiocentral-player:tocar?faixa=12", false},
        {"docs/manual.pdf", false},
        {"/usr/bin/xterm", false},
        {"C:/Windows/System32/calc.exe", false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.href);
        TDBRichEditFrame frame;
        QStringList abertos;
        // The callback collects the address instead of opening it. Frame and list are new for each
        // case, so a click cannot leave traces in the next one.
        frame.AbrirEndereco = [&](const QString &endereco) { abertos << endereco; };
        // The click needs real coordinates, so the frame gets a size and is shown before the text
        // is laid out.
        frame.resize(400, 200);
        frame.show();
        QTextEdit *memo = frame.MemoTexto();
        memo->setHtml(QStringLiteral("<a href=\"%1\">um link</a> e mais texto").arg(QString::fromLatin1(caso.href)));
        // A real click on the link's text, as the user makes it.
        QTextCursor c(memo->document());
        // Position 3 falls inside "um link", which spans 0 to 7. cursorRect answers in viewport
        // coordinates, hence the click goes to the viewport and not to the editor itself.
        c.setPosition(3);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->cursorRect(c).center());
        if (caso.abre) {
            ASSERT_EQ(abertos.size(), 1);
            // Compared as QUrl because it lowercases scheme and host, so the upper-case address
            // matches whichever way it was passed on.
            EXPECT_EQ(QUrl(abertos.first()), QUrl(QString::fromLatin1(caso.href)));
        } else {
            EXPECT_TRUE(abertos.isEmpty());
        }
    }
}

TEST(PequenosDialogosTest, DateDialogAbortsOnCancelAndRefusesAnEmptyDate)
{
    EXPECT_THROW(TFormDialogData::ObterData(QStringLiteral("Início"), TDateTime(TFormDialogData::DataVazia),
                                            [](TFormDialogData &) { return int(QDialog::Rejected); }),
                 EAbort);
    TFormDialogData vazio;
    try {
        // With no date set, accept() throws instead of closing, and the exception carries the
        // editor that holds the bad entry.
        vazio.accept();
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe uma data."));
        EXPECT_EQ(e.control(), vazio.Editor());
    }
    const TDateTime dia = TDateTime::fromDate(QDate(2024, 2, 29));
    const TDateTime d = TFormDialogData::ObterData(QStringLiteral("Início"), dia, [](TFormDialogData &dlg) {
        // accept() followed by result() stands in for a modal run that the user confirms.
        dlg.accept();
        return dlg.result();
    });
    EXPECT_EQ(d.date(), QDate(2024, 2, 29));
}

TEST(PequenosDialogosTest, ClientSearchWithoutMatchesShowsTheMessageOnly)
{
    TDataSet clientes;
    clientes.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 10);
    clientes.AddField(QStringLiteral("NOMEFANTASIA"), TFieldType::ftString, 60);
    clientes.CreateDataSet();
    QString informado;
    bool listou = false;
    TFormEscolherCliente::THooks hooks;
    hooks.pesquisar = [] { return std::optional<QString>(QStringLiteral("zzz")); };
    hooks.abrirClientes = [&](const QString &) { return &clientes; };
    // The comma operator first records that the list was shown, then returns Accepted as the
    // dialog's result.
    hooks.executar = [&](TFormEscolherCliente &) { return listou = true, int(QDialog::Accepted); };
    hooks.informar = [&](const QString &t) { informado = t; };
    QString aberto;
    hooks.abrirCliente = [&](const QString &c) { aberto = c; };
    TFormEscolherCliente::Executar(hooks);
    EXPECT_EQ(informado, QStringLiteral("Nenhum cliente encontrado!"));
    EXPECT_FALSE(listou);

    // The same hooks run again, now with one row. listou is still false from the first run, so a
    // true value can only come from this one, and the chosen row's CODIGO must reach abrirCliente.
    clientes.Append();
    clientes.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("42"));
    clientes.FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QStringLiteral("Padaria Sol"));
    clientes.Post();
    TFormEscolherCliente::Executar(hooks);
    EXPECT_TRUE(listou);
    EXPECT_EQ(aberto, QStringLiteral("42"));
}
