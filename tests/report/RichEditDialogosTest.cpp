#include "report/RichEditFrame.h"
#include "ui/PequenosDialogos.h"

#include "core/Abort.h"
#include "data/DataSet.h"

#include <QDateEdit>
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
    c.setPosition(3, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    frame.AlternarItalico();
    frame.AlternarNegrito();
    EXPECT_GE(edit.currentCharFormat().fontWeight(), QFont::Bold);
    frame.AlternarNegrito();
    EXPECT_LT(edit.currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(edit.currentCharFormat().fontItalic());

    frame.Maiusculas();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("UMA frase"));
    EXPECT_TRUE(edit.textCursor().hasSelection());
}

TEST(PequenosDialogosTest, DateDialogAbortsOnCancelAndRefusesAnEmptyDate)
{
    EXPECT_THROW(TFormDialogData::ObterData(QStringLiteral("Início"), TDateTime(TFormDialogData::DataVazia),
                                            [](TFormDialogData &) { return int(QDialog::Rejected); }),
                 EAbort);
    TFormDialogData vazio;
    try {
        vazio.accept();
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe uma data."));
        EXPECT_EQ(e.control(), vazio.Editor());
    }
    const TDateTime dia = TDateTime::fromDate(QDate(2024, 2, 29));
    const TDateTime d = TFormDialogData::ObterData(QStringLiteral("Início"), dia, [](TFormDialogData &dlg) {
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
    hooks.executar = [&](TFormEscolherCliente &) { return listou = true, int(QDialog::Accepted); };
    hooks.informar = [&](const QString &t) { informado = t; };
    QString aberto;
    hooks.abrirCliente = [&](const QString &c) { aberto = c; };
    TFormEscolherCliente::Executar(hooks);
    EXPECT_EQ(informado, QStringLiteral("Nenhum cliente encontrado!"));
    EXPECT_FALSE(listou);

    clientes.Append();
    clientes.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("42"));
    clientes.FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QStringLiteral("Padaria Sol"));
    clientes.Post();
    TFormEscolherCliente::Executar(hooks);
    EXPECT_TRUE(listou);
    EXPECT_EQ(aberto, QStringLiteral("42"));
}
