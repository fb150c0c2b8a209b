/*
 * Checks the helpers that attach a slot to a signal across the widgets under a form, enable or
 * disable several widgets at once, and run a dialog known only by its meta-object. A small counter
 * object supplies the slot, and a dialog that accepts itself lets the modal call return without a
 * user. Both classes have Q_OBJECT inside a .cpp file, so the .moc include at the end is needed.
 */
#include "ui/ControlUtils.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class TContadorChamadas : public QObject
{
    Q_OBJECT
public:
    int chamadas = 0;
public Q_SLOTS:
    void contar() { ++chamadas; }
};

class TDialogoOk : public QDialog
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets the constructor be called through the meta-object.
    Q_INVOKABLE explicit TDialogoOk(QWidget *parent = nullptr) : QDialog(parent)
    {
        // The timer fires only in a running event loop, so accept() comes after the constructor
        // has returned.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

} // namespace

TEST(ControlUtils, AttachEventToAllKeepsExistingHandlers)
{
    QWidget form;
    auto *semHandler = new QPushButton(&form);
    auto *comHandler = new QPushButton(&form);
    auto *dentro = new QWidget(&form);
    auto *netoBotao = new QPushButton(dentro);
    auto *check = new QCheckBox(&form);
    new QLineEdit(&form); // no clicked() signal: left alone

    int proprio = 0;
    QObject::connect(comHandler, &QPushButton::clicked, [&] { ++proprio; });
    TContadorChamadas contador;

    const int alterados = AttachEventToAll(&form, "clicked()", &contador, "contar()", &QPushButton::staticMetaObject);
    // semHandler and the nested netoBotao make 2; comHandler keeps its own handler and is not
    // counted.
    EXPECT_EQ(alterados, 2);
    semHandler->click();
    netoBotao->click();
    comHandler->click();
    check->click(); // not of the filter's class
    EXPECT_EQ(contador.chamadas, 2);
    EXPECT_EQ(proprio, 1);

    // no method: the event is cleared on every component that has it
    AttachEventToAll(&form, "clicked()", nullptr, nullptr);
    comHandler->click();
    semHandler->click();
    EXPECT_EQ(proprio, 1);
    EXPECT_EQ(contador.chamadas, 2);
}

TEST(ControlUtils, AttachEventToAllPreconditions)
{
    QWidget form;
    TContadorChamadas contador;
    EXPECT_THROW(AttachEventToAll(nullptr, "clicked()", &contador, "contar()"), EAssertionFailed);
    EXPECT_THROW(AttachEventToAll(&form, "", &contador, "contar()"), EAssertionFailed);
    EXPECT_THROW(AttachEventToAll(&form, "clicked()", nullptr, "contar()"), EAssertionFailed);
}

TEST(ControlUtils, HabilitarControlesAndModalForm)
{
    QWidget a, b;
    // The null entry must be skipped without stopping the widgets after it.
    HabilitarControles({&a, nullptr, &b}, false);
    EXPECT_FALSE(a.isEnabled());
    EXPECT_FALSE(b.isEnabled());
    HabilitarControles({&a, &b}, true);
    EXPECT_TRUE(a.isEnabled() && b.isEnabled());

    EXPECT_TRUE(ExecutarFormModal(TDialogoOk::staticMetaObject));
    EXPECT_THROW(ExecutarFormModal(QWidget::staticMetaObject), EAssertionFailed);
}

#include "ControlUtilsTest.moc"
