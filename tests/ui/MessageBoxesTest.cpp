/*
 * Checks the message box helpers by opening real modal boxes and answering them from a timer, and
 * checks the wait cursor around a piece of work. The helpers block until answered, so respond()
 * starts its timer first, copies what the box shows and then clicks a button. The tests compare
 * that copy after the box has gone. The application title and the override cursor are global to
 * the process, so one test resets the title at its end and another first makes sure that no cursor
 * is set.
 */
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"

#include "core/AppInfo.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

// Stays at its defaults when no box was seen, so an empty caption means that nothing was answered.
struct Shown
{
    QString caption;
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs `show` and answers the message box it opens with `button`, reporting what it showed.
// The box is modal, so the answer comes from a timer running inside the box's own event loop.
Shown respond(QMessageBox::StandardButton button, const std::function<void()> &show)
{
    Shown shown;
    int tries = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries > 1000)
                timer.stop(); // no box came: the test fails on the empty caption
            return;
        }
        // Stopped before the click, so no later tick can answer a second box. The texts are copied
        // first because the click closes the box.
        timer.stop();
        shown = {box->windowTitle(), box->text(), box->informativeText(), box->icon()};
        box->button(button)->click();
    });
    timer.start(1);
    show();
    return shown;
}

} // namespace

TEST(MessageBoxes, CaptionsAndIcons)
{
    AppInfo::setTitle(QStringLiteral("Orbenta Comercial"));
    struct Case
    {
        std::function<void()> show;
        const char *caption;
        QMessageBox::Icon icon;
    } cases[] = {
        {[] { MostrarErro(QStringLiteral("texto")); }, "Orbenta Comercial", QMessageBox::Critical},
        {[] { MostrarAlerta(QStringLiteral("texto")); }, "Alerta", QMessageBox::Warning},
        {[] { MostrarInformacao(QStringLiteral("texto")); }, "Informação", QMessageBox::Information},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        const Shown shown = respond(QMessageBox::Ok, c.show);
        EXPECT_EQ(shown.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(shown.text, QStringLiteral("texto"));
        EXPECT_EQ(shown.icon, c.icon);
    }
    // Clears the application title, which the error box takes as its caption, while the other two
    // kinds have fixed captions.
    AppInfo::setTitle({});
}

TEST(MessageBoxes, AnErrorHoldingABarShowsItsTitleAndItsBodyApart)
{
    const Shown shown = respond(QMessageBox::Ok, [] {
        MostrarErro(QStringLiteral(
            "Não há saldo suficiente para programar novas inserções: | \n- Programa: Manhã\n- Formato: Spot 30"));
    });
    EXPECT_EQ(shown.text, QStringLiteral("Não há saldo suficiente para programar novas inserções:"));
    // The space and line break after the bar are gone, but the break between the two items stays.
    EXPECT_EQ(shown.informative, QStringLiteral("- Programa: Manhã\n- Formato: Spot 30"));
    struct Case
    {
        // A bar with a space before it splits the text even when none follows. The bar in
        // "cut|hh:nn:ss" has no space on either side, and the whole text stays in the title with
        // an empty body.
        const char *texto, *titulo, *corpo;
    } cases[] = {
        {"Saldo não encontrado |Consulte o saldo.", "Saldo não encontrado", "Consulte o saldo."},
        {"a.txt, linha 3: esperado \"cut|hh:nn:ss\".", "a.txt, linha 3: esperado \"cut|hh:nn:ss\".", ""},
        {"Sem barra", "Sem barra", ""},
    };
    for (const Case &c : cases) {
        const auto [titulo, corpo] = DividirTituloMensagem(QString::fromUtf8(c.texto));
        EXPECT_EQ(titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(corpo, QString::fromUtf8(c.corpo));
    }
}

TEST(MessageBoxes, ConfirmarIsTrueOnlyOnYes)
{
    bool answer = false;
    const Shown shown = respond(
        QMessageBox::Yes, [&] { answer = Confirmar(QStringLiteral("Excluir %1?"), QStringLiteral("o contrato 12")); });
    EXPECT_TRUE(answer);
    EXPECT_EQ(shown.caption, QStringLiteral("Atenção"));
    EXPECT_EQ(shown.text, QStringLiteral("Excluir o contrato 12?"));
    EXPECT_EQ(shown.icon, QMessageBox::Question);

    // The variable still holds true from the Yes answer, so the No has to change it.
    respond(QMessageBox::No, [&] { answer = Confirmar(QStringLiteral("Sair?")); });
    EXPECT_FALSE(answer);
}

TEST(CursorEspera, RestoredAfterTheWorkAlsoWhenItRaises)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    Qt::CursorShape during = Qt::ArrowCursor;
    ExecutarComCursorEspera([&] { during = QApplication::overrideCursor()->shape(); });
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The exception must reach the caller and the cursor must still be taken off; overrideCursor()
    // returns null once no override is left.
    EXPECT_THROW(ExecutarComCursorEspera([] { throw EValidationError(QStringLiteral("falhou")); }), EValidationError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
