// The common look applied on show (the "Hoje" button of date editors, memos' scroll bars,
// icons of actions), the icon theme's fallback, and the file-name editor's browse button.

#include "ui/aparencia/DXConfigurador.h"
#include "ui/aparencia/IconesTema.h"
#include "ui/controles/EditData.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/forms/BaseForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QToolBar>
#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Nothing here asks for the common look by hand: the editors get only their layout, and the checks
// read what showing the form did to them.
TEST(Aparencia, ShowingAFormGivesDateEditorsOneTodayButtonAndMemosAScrollBar)
{
    TFormBase form;
    auto *layout = new QVBoxLayout(&form);
    auto *data = new TEditData(&form);
    auto *memo = new QPlainTextEdit(&form);
    auto *barra = new QToolBar(&form);
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *novo = barra->addAction(QStringLiteral("Novo"));
    novo->setObjectName(QStringLiteral("ActionNovo"));
    // The offset of 6 skips the word "Action", so "ActionEditar" gets the caption "Editar" while
    // its object name stays whole.
    for (const char *nome : {"ActionEditar", "ActionExcluir", "ActionPesquisar", "ActionImprimir"})
        barra->addAction(QString::fromLatin1(nome + 6))->setObjectName(QString::fromLatin1(nome));
    layout->addWidget(barra);
    layout->addWidget(data);
    layout->addWidget(memo);
    TIconesTema::Iniciar();
    form.show();
    form.hide();
    form.show(); // a second show adds nothing
    const auto hoje = data->findChildren<QAction *>(QStringLiteral("ActionHoje"));
    // Two buttons would mean that the second show added its own. The ASSERT also protects the
    // hoje.first() calls below, which need a non-empty list.
    ASSERT_EQ(hoje.size(), 1);
    EXPECT_TRUE(data->Vazio());
    hoje.first()->trigger();
    EXPECT_EQ(data->Data(), QDate::currentDate());
    // Read-only editors keep their date.
    data->Limpar();
    data->setReadOnly(true);
    // The editor was emptied before it was locked, so a trigger that still worked would leave a
    // date behind.
    hoje.first()->trigger();
    EXPECT_TRUE(data->Vazio());
    // The button sits after the whole date, also in an editor given only its minimum width.
    data->setReadOnly(false);
    data->SetData(QDate(2026, 12, 31));
    // (what a squeezed layout grants it)
    data->setFixedWidth(std::max(data->minimumWidth(), data->minimumSizeHint().width()));
    // Lets the pending layout events of the narrowed editor run before any geometry is read.
    QCoreApplication::processEvents();
    auto *linha = data->findChild<QLineEdit *>();
    ASSERT_TRUE(linha);
    // With the cursor after the last character, its rectangle marks where the date ends.
    linha->setCursorPosition(int(linha->text().size()));
    QToolButton *botao = nullptr;
    // The last match wins, and a visible button counts even if its default action is not the
    // "Hoje" one.
    for (auto *b : linha->findChildren<QToolButton *>())
        if (b->defaultAction() == hoje.first() || b->isVisible())
            botao = b;
    ASSERT_TRUE(botao);
    // The cursor rectangle is in the coordinates of the line edit, as is the geometry of a direct
    // child, so the two x values compare directly.
    EXPECT_LE(linha->inputMethodQuery(Qt::ImCursorRectangle).toRect().right(), botao->geometry().left())
        << linha->text().toStdString();
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The action got its theme icon from the installed fallback theme.
    EXPECT_FALSE(novo->icon().isNull());
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    form.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/Aparencia.png"));
}

TEST(Aparencia, IconNamesComeFromTheActionNameThenTheCaption)
{
    EXPECT_EQ(TIconesTema::NomeIcone(QStringLiteral("ActionExcluir"), QStringLiteral("Apagar")),
              QStringLiteral("edit-delete"));
    // The accelerator mark in the caption must not keep it from being recognised.
    EXPECT_EQ(TIconesTema::NomeIcone(QStringLiteral("ActionModulo{X}"), QStringLiteral("&Configuração")),
              QStringLiteral("preferences-system"));
    // Neither text is known, so the answer is an empty name and not some general icon.
    EXPECT_TRUE(TIconesTema::NomeIcone(QStringLiteral("ActionQualquer"), QStringLiteral("Qualquer")).isEmpty());
    TIconesTema::Iniciar();
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    EXPECT_FALSE(TIconesTema::Icone(QStringLiteral("document-save")).isNull());
}

TEST(Aparencia, FileNameEditTakesTheChosenNameAndKeepsItsTextWhenTheDialogIsCancelled)
{
    QString resposta = QStringLiteral("/srv/automacao/banco.fdb");
    QString inicioPedido;
    // Starts at a mode the test never asks for, so mdAbrir below can only come from a dialog call.
    TcxFileNameEdit::TModo modoPedido = TcxFileNameEdit::mdSalvar;
    const auto anterior = TcxFileNameEdit::SetDialogo(
        [&](QWidget *, const QString &, const QString &inicio, const QString &, TcxFileNameEdit::TModo modo) {
            inicioPedido = inicio;
            modoPedido = modo;
            return resposta;
        });
    TcxFileNameEdit edit;
    QStringList mudancas;
    QObject::connect(&edit, &TcxFileNameEdit::textChanged, [&](const QString &t) { mudancas << t; });
    edit.SetText(QStringLiteral("/srv/antigo/x.fdb"));
    edit.Botao()->click();
    EXPECT_EQ(edit.Text(), QStringLiteral("/srv/automacao/banco.fdb"));
    // The dialog starts in the folder of the current text: /srv/antigo/x.fdb gives /srv/antigo.
    EXPECT_EQ(inicioPedido, QStringLiteral("/srv/antigo"));
    EXPECT_EQ(modoPedido, TcxFileNameEdit::mdAbrir);
    // An empty answer stands for a cancelled dialog.
    resposta.clear();
    edit.Botao()->click();
    EXPECT_EQ(edit.Text(), QStringLiteral("/srv/automacao/banco.fdb"));
    // With the mode changed, a dialog opened by mistake would leave mdPasta in modoPedido.
    edit.SetModo(TcxFileNameEdit::mdPasta);
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.Botao()->isEnabled());
    // Called directly, because a disabled button ignores click().
    edit.Procurar();
    EXPECT_EQ(modoPedido, TcxFileNameEdit::mdAbrir); // no dialog for a read-only editor
    // One entry for SetText() and one for the chosen name; the cancelled dialog adds none.
    EXPECT_EQ(mudancas, (QStringList{QStringLiteral("/srv/antigo/x.fdb"), QStringLiteral("/srv/automacao/banco.fdb")}));
    TcxFileNameEdit::SetDialogo(anterior);
}
