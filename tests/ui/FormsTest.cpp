// Form and dialog bases: the deferred after-show, freeing on close, Ctrl+V, the message and
// question dialogs, the input dialog, balloons and the per-form settings file.
#include "ModalDriver.h"

#include "../core/Printers.h"

#include "core/ParamManager.h"
#include "ui/forms/HintUtils.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/MessageForm.h"
#include "ui/forms/OvbExecForm.h"
#include "ui/forms/PerguntaForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Replaces the after-show hook with a counter and does not call the base version. The inherited
// constructors let the same wrapper sit on TFormBase and on TFormOvbExec, whose constructor is
// given a parent argument below.
template <class Base> class TContador : public Base
{
public:
    using Base::Base;
    int aposExibir = 0;
    void DoAfterShow() override { ++aposExibir; }
};

// Lets queued work finish: five passes, because handling one posted event may post another.
// Deferred deletions need the explicit send at the end, since processEvents() called outside a
// running event loop does not deliver them. Without it a form released by deleteLater() would
// still look alive to the QPointer checks.
void processar()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(FormBase, AfterShowRunsOnceAndExecutingDialogsSkipIt)
{
    TContador<TFormBase> form;
    form.show();
    processar();
    EXPECT_EQ(form.aposExibir, 1);
    // A second round of events must leave the count at 1; a hook that was queued again would show
    // up here as 2.
    processar();
    EXPECT_EQ(form.aposExibir, 1);

    // Made on the heap because closing destroys it; a stack object would be destroyed a second
    // time at the end of the scope. The counter is read before Esc is sent, as afterwards only the
    // QPointer may be consulted.
    auto *exec = new TContador<TFormOvbExec>(nullptr);
    QPointer<TFormOvbExec> vivo(exec);
    exec->show();
    processar();
    EXPECT_EQ(exec->aposExibir, 0);
    QTest::keyClick(exec, Qt::Key_Escape); // Esc closes it; without owner it frees itself
    processar();
    EXPECT_TRUE(vivo.isNull());
}

TEST(FormBase, FreedOnCloseOnlyWhenAsked)
{
    auto *fica = new TFormBase;
    auto *vai = new TFormBase;
    vai->SetDestruirAoFechar(true);
    // The QPointers turn null when their form is destroyed, so they can be tested after the close
    // without touching freed memory. The form that did not ask to be freed is merely hidden by
    // close(), which is why the test deletes it itself.
    QPointer<TFormBase> a(fica), b(vai);
    fica->show();
    vai->show();
    fica->close();
    vai->close();
    processar();
    EXPECT_FALSE(a.isNull());
    EXPECT_TRUE(b.isNull());
    delete fica;
}

TEST(FormBase, CtrlVBelongsToTheForm)
{
    TFormBase form;
    auto *edit = new QLineEdit(&form);
    auto *botao = new QPushButton(QStringLiteral("B"), &form);
    new QVBoxLayout(&form);
    form.layout()->addWidget(edit);
    form.layout()->addWidget(botao);
    // Counts how often the competing Ctrl+V action fires. It must still be 0 at the end, whether
    // the key went to the button, to the editor or to OnPaste.
    int atalho = 0;
    auto *acao = new QAction(&form);
    acao->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    form.addAction(acao);
    QObject::connect(acao, &QAction::triggered, [&] { ++atalho; });
    QGuiApplication::clipboard()->setText(QStringLiteral("colado"));
    form.show();
    form.activateWindow();
    botao->setFocus();
    // Qt matches a window's short-cuts while that window is active. Going on with an inactive form
    // would leave the counter at 0 for the wrong reason, so the test stops here instead.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));

    // A button does not claim Ctrl+V, so an ordinary window would fire its short-cut here.
    QTest::keyClick(botao, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(atalho, 0); // no OnPaste: the form's own Ctrl+V short-cut never fires
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("colado")); // the editor still pastes

    int colagens = 0;
    // Returning true reports the paste as handled, so the key goes no further and the editor stays
    // empty. The editor is cleared first because it still holds "colado" from the previous step.
    form.OnPaste = [&] {
        ++colagens;
        return true;
    };
    edit->clear();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(colagens, 1);
    EXPECT_EQ(atalho, 0);
    EXPECT_TRUE(edit->text().isEmpty()); // the form took the paste
}

TEST(FormBase, SettingsFileUnderTheConfigurationFolder)
{
    QTemporaryDir dir;
    // Points the configuration folder at a temporary directory, so the settings written below do
    // not land in the user's own profile. It has to come before the form asks for its file.
    GetParamManager().SetAppDataRoot(dir.path(), QStringLiteral("teste"));
    const QString pasta = GetParamManager().AppDataFolder();
    {
        TFormBase form;
        form.GetIni().writeString(QStringLiteral("Layout"), QStringLiteral("Altura"), QStringLiteral("120"));
        EXPECT_EQ(form.GetIni().path(), pasta + QStringLiteral("TFormBase.ini"));
    }
    // Reads through a fresh object once the form is gone, so the value 120 can come from the disk
    // alone and not from the form's memory.
    TIniFile ini(pasta + QStringLiteral("TFormBase.ini"));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(QStringLiteral("Layout"), QStringLiteral("Altura")), QStringLiteral("120"));
}

// The pairs look swapped but are what is expected: Aviso shows the asterisk and Informacao the
// exclamation mark. Putting them "right" in the form would break this table.
TEST(Dialogs, MessageFormIconsAreCrossedAgainstTheirNames)
{
    struct Caso
    {
        std::function<void()> mostrar;
        int icone;
    } casos[] = {
        {[] { TFormMensagem::Aviso(QStringLiteral("T"), QStringLiteral("M")); }, TFormMensagem::idiAsterisk},
        {[] { TFormMensagem::Informacao(QStringLiteral("T"), QStringLiteral("M")); }, TFormMensagem::idiExclamation},
        {[] { TFormMensagem::Erro(QStringLiteral("T"), QStringLiteral("M")); }, TFormMensagem::idiHand},
    };
    for (const Caso &c : casos) {
        int visto = 0;
        QString titulo;
        ComModal(c.mostrar, [&](QWidget *w) {
            auto *f = qobject_cast<TFormMensagem *>(w);
            // A modal window of another class gives -1, which matches none of the expected icons,
            // so the case fails without a null pointer being used.
            visto = f ? f->Icone() : -1;
            titulo = f ? f->windowTitle() : QString();
            // Ends the dialog's event loop; until then the call that opened it does not return and
            // the loop over the cases stands still.
            w->close();
        });
        EXPECT_EQ(visto, c.icone);
        // The window title is the same for all three kinds; the "T" passed in does not appear
        // there.
        EXPECT_EQ(titulo, QStringLiteral("Atenção"));
    }
}

TEST(Dialogs, QuestionStoresDoNotAskOnlyWhenAnswered)
{
    TParamManager &pm = GetParamManager();
    // The parameter manager is shared by the whole process, so the parameter is registered if it
    // is not there yet, and its value is put back to false because an earlier run may have left it
    // true.
    if (!pm.HasParam(QStringLiteral("NaoPerguntarTeste")))
        pm.RegisterParam(QStringLiteral("NaoPerguntarTeste"), false, ssGlobal, psSession);
    pm.SetParamValue(QStringLiteral("NaoPerguntarTeste"), false);

    bool resposta = false;
    ComModal(
        [&] {
            // The third argument renames the Yes button, and the No button then reads "Cancelar".
            // The second call below leaves it out and gets "Não".
            resposta = TFormPergunta::Perguntar(QStringLiteral("Gerar?"), QStringLiteral("NaoPerguntarTeste"),
                                                QStringLiteral("Gerar"));
        },
        [](QWidget *w) {
            auto *f = static_cast<TFormPergunta *>(w);
            EXPECT_EQ(f->ButtonSim->text(), QStringLiteral("Gerar"));
            EXPECT_EQ(f->ButtonNao->text(), QStringLiteral("Cancelar"));
            // With No as the default button, a stray Enter declines the question.
            EXPECT_TRUE(f->ButtonNao->isDefault());
            EXPECT_TRUE(f->CheckBoxNaoPerguntar->isVisible());
            f->CheckBoxNaoPerguntar->setChecked(true);
            f->close(); // closed without an answer
        });
    EXPECT_FALSE(resposta);
    // The box was ticked, yet closing without an answer counts as No and leaves the parameter
    // false. Ticking has an effect once a button answers, as the second round shows with Yes.
    EXPECT_FALSE(pm.ParamByName(QStringLiteral("NaoPerguntarTeste")).AsBoolean());

    ComModal(
        [&] { resposta = TFormPergunta::Perguntar(QStringLiteral("Gerar?"), QStringLiteral("NaoPerguntarTeste")); },
        [](QWidget *w) {
            auto *f = static_cast<TFormPergunta *>(w);
            EXPECT_EQ(f->ButtonNao->text(), QStringLiteral("Não"));
            f->CheckBoxNaoPerguntar->setChecked(true);
            f->ButtonSim->click();
        });
    EXPECT_TRUE(resposta);
    EXPECT_TRUE(pm.ParamByName(QStringLiteral("NaoPerguntarTeste")).AsBoolean());
}

TEST(Dialogs, InputReturnsTheTextOnlyOnOk)
{
    // Both start values are the opposite of what a cancel should give or leave unnoticed: ok must
    // change from true to false, while "antes" must survive the text typed before the cancel.
    QString retorno = QStringLiteral("antes");
    bool ok = true;
    ComModal([&] { ok = TFormInput::Text(QStringLiteral("Nova pasta"), QStringLiteral("Nome:"), retorno); },
             [](QWidget *w) {
                 auto *f = static_cast<TFormInput *>(w);
                 EXPECT_EQ(f->windowTitle(), QStringLiteral("Nova pasta"));
                 EXPECT_EQ(f->LayoutItemEdit->text(), QStringLiteral("Nome:"));
                 // The caller's value is proposed, as "1" for "Vezes".
                 EXPECT_EQ(f->Edit->text(), QStringLiteral("antes"));
                 f->Edit->setText(QStringLiteral("digitado"));
                 f->ButtonCancelar->click();
             });
    EXPECT_FALSE(ok);
    EXPECT_EQ(retorno, QStringLiteral("antes"));
    // The variable still holds "antes" here, but the password dialog opens empty: unlike Text(),
    // it does not propose the current value.
    ComModal([&] { ok = TFormInput::Password(QStringLiteral("Senha"), QStringLiteral("Senha:"), retorno); },
             [](QWidget *w) {
                 auto *f = static_cast<TFormInput *>(w);
                 EXPECT_EQ(f->Edit->echoMode(), QLineEdit::Password);
                 EXPECT_TRUE(f->Edit->text().isEmpty());
                 f->Edit->setText(QStringLiteral("segredo"));
                 f->ButtonOK->click();
             });
    EXPECT_TRUE(ok);
    EXPECT_EQ(retorno, QStringLiteral("segredo"));
}

TEST(Hints, BalloonOnAVisibleControlAndBoxesOtherwise)
{
    EXPECT_EQ(THintUtils::DuracaoMs(QString(40, u'x')), 4500);

    QWidget janela;
    auto *edit = new QLineEdit(&janela);
    janela.show();
    THintUtils::MostrarErro(edit, QStringLiteral("\"Nome\" é obrigatório."));
    // Stops the test when there is no balloon, since the following lines dereference it.
    ASSERT_TRUE(THintUtils::BalaoAtual());
    EXPECT_EQ(THintUtils::BalaoAtual()->property("titulo").toString(), QStringLiteral("Atenção"));
    // The icon is a picture, not a symbol character the font may lack (drawn as a box).
    const auto *icone = THintUtils::BalaoAtual()->findChild<QLabel *>(QStringLiteral("IconeHint"));
    ASSERT_TRUE(icone);
    EXPECT_FALSE(icone->pixmap().isNull());
    // Accented letters pass, as "é" is U+00E9; anything from U+2000 upwards, where punctuation
    // signs, arrows and pictograms are found, fails.
    for (const QChar c : THintUtils::BalaoAtual()->text())
        EXPECT_LT(c.unicode(), 0x2000) << "a symbol character in the balloon's text";
    EXPECT_EQ(THintUtils::Timer()->interval(), THintUtils::DuracaoMs(QStringLiteral("\"Nome\" é obrigatório.")));
    // Takes the balloon away, so its absence further down tells that the disabled control did not
    // raise a new one.
    THintUtils::Esconder();

    edit->setEnabled(false); // a disabled control gets the error box
    QString caixa;
    ComModal([&] { THintUtils::MostrarErro(edit, QStringLiteral("texto")); },
             [&](QWidget *w) {
                 caixa = qobject_cast<QMessageBox *>(w) ? static_cast<QMessageBox *>(w)->text() : QString();
                 w->close();
             });
    EXPECT_EQ(caixa, QStringLiteral("texto"));
    EXPECT_FALSE(THintUtils::BalaoAtual());

    QString titulo;
    // The control is still disabled. A bar in the text moves the error from the plain QMessageBox
    // to TFormMensagem, with "Bloqueado" as title and "Use outro cadastro" as message, both
    // without the spaces around the bar.
    ComModal([&] { THintUtils::MostrarErro(edit, QStringLiteral("Bloqueado | Use outro cadastro")); },
             [&](QWidget *w) {
                 auto *f = qobject_cast<TFormMensagem *>(w);
                 titulo = f ? f->LabelTitulo->text() + u'/' + f->LabelMensagem->text() : QString();
                 w->close();
             });
    EXPECT_EQ(titulo, QStringLiteral("Bloqueado/Use outro cadastro"));
}
