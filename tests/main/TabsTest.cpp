// The tabs of the work area: one tab and one form per request, the caption rules, no empty tab
// after a failed construction, the form freed with its tab, and the rename of a tab.

#include "MainTestSupport.h"
#include "../ui/ModalDriver.h"

#include "ui/forms/InputForm.h"
#include "ui/main/FloatDock.h"
#include "ui/main/FormTabSheet.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The constructor is Q_INVOKABLE so that AbrirFormEmAba and AbrirForm, which get just the
// meta-object, can build the form by reflection. The signature, one QWidget parent, has to stay in
// step with what such a call passes.
class TFormAba : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormAba(QWidget *parent = nullptr) : QWidget(parent)
    {
        // This title is what the tests expect as the tab's caption when the opener gives none, and
        // as the text the rename box starts with.
        setWindowTitle(QStringLiteral("Clientes"));
    }
};

class TFormQuebrada : public QWidget
{
    Q_OBJECT
public:
    // Q_INVOKABLE as in TFormAba, so the failure happens inside the opener's reflective
    // construction and not in the test's own code.
    Q_INVOKABLE explicit TFormQuebrada(QWidget *parent = nullptr) : QWidget(parent)
    {
        throw EValidationError(QStringLiteral("Sem acesso ao cadastro."));
    }
};

// Stands for the announcer's cards frame, which its desk registers.
class TFrameFichaLocutorCon : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFichaLocutorCon(QWidget *parent = nullptr) : QWidget(parent) {}
};

} // namespace

// The frame registry is static and shared by the windows, so the frame is registered before the
// first opening and removed at the end; otherwise later tests in the same process would still find
// it.
TEST(FloatDock, EachOpeningIsAWindowOfItsOwnWithTheFrameAndAMissingDeskIsAMessage)
{
    TFormFloatDock::RegistrarFrame(TFrameFichaLocutorCon::staticMetaObject);
    // QPointer turns null when its window is destroyed, which is how the test sees that a window
    // freed itself.
    QPointer<TFormFloatDock> a = TFormFloatDock::Criar();
    QPointer<TFormFloatDock> b = TFormFloatDock::Criar();
    a->AbrirFichas();
    b->AbrirFichas();
    EXPECT_NE(a.data(), b.data());
    EXPECT_TRUE(a->isVisible() && b->isVisible());
    EXPECT_FALSE(a->isModal());
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Fichas"));
    ASSERT_NE(qobject_cast<TFrameFichaLocutorCon *>(a->Frame()), nullptr);
    EXPECT_EQ(a->Frame()->parentWidget(), a.data());
    {
        // A desk this program does not bring: a message, and the program goes on.
        TRespostaCaixas caixas(QMessageBox::Ok);
        // Only the cards frame was registered above, so this desk is missing. The call is made on
        // b, which already shows its cards, to prove further down that a failed opening does not
        // disturb a window in use.
        EXPECT_FALSE(b->AbrirJornalismo());
        EXPECT_EQ(caixas.textos,
                  QStringList{QStringLiteral("A janela \"Jornalismo\" não está disponível neste programa.")});
        // A new window that got nothing to show goes with the message.
        QPointer<TFormFloatDock> vazia = TFormFloatDock::Criar();
        EXPECT_FALSE(vazia->AbrirMensagens());
        // Deferred deletes wait for an event loop, and none runs here, so they are delivered by
        // hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(vazia.isNull());
    }
    // The failure left the window as it was.
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Fichas"));
    EXPECT_TRUE(b->isVisible());
    // Closing frees the window.
    a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    // b was never closed, so nothing else frees it.
    delete b.data();
    TFormFloatDock::RemoverFrames();
}

TEST(Tabs, EveryRequestOpensItsOwnTabAndForm)
{
    QTabWidget pc;
    QWidget *a = AbrirFormEmAba(&TFormAba::staticMetaObject, &pc);
    QWidget *b = AbrirFormEmAba(&TFormAba::staticMetaObject, &pc);
    ASSERT_EQ(pc.count(), 2);
    EXPECT_NE(a, b);
    // The cast relies on the opener adding TFormTabSheet pages and no other kind of widget.
    EXPECT_EQ(static_cast<TFormTabSheet *>(pc.widget(0))->Form(), a);
    EXPECT_EQ(static_cast<TFormTabSheet *>(pc.widget(1))->Form(), b);
    // The newest tab becomes the current one: after two openings the index is 1.
    EXPECT_EQ(pc.currentIndex(), 1);
    EXPECT_EQ(pc.tabText(0), QStringLiteral("Clientes"));
}

TEST(Tabs, AGivenCaptionWinsAndALaterTitleChangeKeepsTheTab)
{
    QTabWidget pc;
    auto *form = new TFormAba;
    auto *sheet = new TFormTabSheet(&pc);
    // The form's own title is "Clientes" at this point, so the caption on the tab can come from
    // nowhere but the argument.
    ExibirFormNaAba(form, sheet, QStringLiteral("Programação 12/03"));
    EXPECT_EQ(pc.tabText(0), QStringLiteral("Programação 12/03"));
    form->setWindowTitle(QStringLiteral("Outro"));
    EXPECT_EQ(pc.tabText(0), QStringLiteral("Programação 12/03"));
    // Docking makes the sheet the form's parent, which ties their lifetimes together.
    EXPECT_EQ(form->parentWidget(), sheet);
}

TEST(Tabs, AFormThatFailsToBuildLeavesNoTab)
{
    QTabWidget pc;
    EXPECT_THROW(AbrirFormEmAba(&TFormQuebrada::staticMetaObject, &pc), EValidationError);
    EXPECT_EQ(pc.count(), 0);
    // The count alone would miss a sheet that was created as a child of the tab widget but never
    // added as a page, or was removed without being freed.
    EXPECT_TRUE(pc.findChildren<TFormTabSheet *>().isEmpty());
}

TEST(Tabs, ADockedFormWithoutOwnerGoesWithItsTab)
{
    QTabWidget pc;
    // The form starts without a parent, so if docking did not hand it to the sheet it would
    // outlive the tab.
    QPointer<QWidget> form = new TFormAba;
    TFormTabSheet *sheet = AdicionarFormEmAba(form, &pc);
    delete sheet;
    EXPECT_TRUE(form.isNull());
}

namespace {

struct RenameCase
{
    // Becomes the suffix of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so no blanks here.
    const char *name;
    QString typed;
    QString expected;
};

class TabRename : public ::testing::TestWithParam<RenameCase>
{};

} // namespace

// The main window's rename, driven through its input box.
#include "ui/main/BaseMain.h"
#include "ui/main/SessaoPrincipal.h"

namespace {

// The least a main window needs to be built in a test: a named user and company, no password
// change due, no companies to switch to, and every authorization granted.
struct TSessaoVazia : ISessaoPrincipal
{
    QString UsuarioNome() const override { return QStringLiteral("Ana"); }
    QString UsuarioEmail() const override { return QStringLiteral("ana@radio.com.br"); }
    void GravarUsuarioEmail(const QString &) override {}
    bool PrecisaTrocarSenha() override { return false; }
    QString EmpresaID() const override { return {}; }
    QString EmpresaNome() const override { return QStringLiteral("Rádio"); }
    QList<TEmpresaMenu> Empresas() const override { return {}; }
    bool VerificarAutorizacao(int) const override { return true; }
    void TrocarEmpresa(const QString &) override {}
    void Logout() override {}
};

} // namespace

TEST_P(TabRename, BlanksKeepTheCaptionAndOtherTextIsTakenAsTyped)
{
    PrepararParametros();
    TBaseMainForm form(std::make_shared<TSessaoVazia>());
    form.AbrirForm(&TFormAba::staticMetaObject);
    const QString typed = GetParam().typed;
    // RenomearAba blocks on its input box, so the second function does the typing and confirming
    // while the first is still inside the call.
    ComModal([&] { form.RenomearAba(0); },
             [&](QWidget *w) {
                 auto *input = qobject_cast<TFormInput *>(w);
                 ASSERT_NE(input, nullptr);
                 // The box opens with the present caption, so confirming it untouched would change
                 // nothing.
                 EXPECT_EQ(input->Edit->text(), QStringLiteral("Clientes"));
                 input->Edit->setText(typed);
                 input->ButtonOK->click();
             });
    EXPECT_EQ(form.PageControl->tabText(0), GetParam().expected);
}

// Blank text counts as no answer, yet blanks around real text are not trimmed: "   " leaves
// "Clientes", while "  Meus clientes " is kept with its spaces.
INSTANTIATE_TEST_SUITE_P(Cases, TabRename,
                         ::testing::Values(RenameCase{"Blanks", QStringLiteral("   "), QStringLiteral("Clientes")},
                                           RenameCase{"Empty", QString(), QStringLiteral("Clientes")},
                                           RenameCase{"SurroundingBlanksKept", QStringLiteral("  Meus clientes "),
                                                      QStringLiteral("  Meus clientes ")}),
                         [](const ::testing::TestParamInfo<RenameCase> &row) { return std::string(row.param.name); });

#include "TabsTest.moc"
