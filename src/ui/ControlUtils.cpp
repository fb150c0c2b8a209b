/*
 * Acts on many widgets or forms through Qt's meta-object system, so classes and signals are chosen
 * at run time. AttachEventToAll gathers the components below an owner, looks up the signal on each
 * one's own class, then connects or clears it depending on whether a receiver is already attached,
 * which temReceptor answers. ExecutarFormModal likewise builds a dialog from its meta-object alone
 * and keeps ownership of it until the modal loop ends.
 */
#include "ControlUtils.h"

#include "base/Exceptions.h"
#include "core/ComponentWalk.h"

#include <QDialog>
#include <QMetaMethod>
#include <QWidget>

#include <memory>

namespace {

// QObject::isSignalConnected is protected; naming it through a derived class gives a pointer
// to the base's member, which may then be called on any object.
struct TSignalProbe : QObject
{
    using QObject::isSignalConnected;
};

bool temReceptor(const QObject *object, const QMetaMethod &signal)
{
    constexpr auto isConnected = &TSignalProbe::isSignalConnected;
    return (object->*isConnected)(signal);
}

} // namespace

void HabilitarControles(const QList<QWidget *> &controles, bool enabled)
{
    for (QWidget *controle : controles)
        if (controle)
            controle->setEnabled(enabled);
}

bool ExecutarFormModal(const QMetaObject &formClass)
{
    ORBENTA_ASSERT_MSG(formClass.inherits(&QDialog::staticMetaObject),
                       QStringLiteral("%1 não é um formulário").arg(QString::fromLatin1(formClass.className())));
    std::unique_ptr<QObject> object(formClass.newInstance(Q_ARG(QWidget *, nullptr)));
    ORBENTA_ASSERT_MSG(
        object != nullptr,
        QStringLiteral("%1 não tem construtor invocável").arg(QString::fromLatin1(formClass.className())));
    // The cast is unchecked; it relies on the inherits test above having established that the
    // class descends from QDialog.
    auto *form = static_cast<QDialog *>(object.get());
    // The unique_ptr owns the form, so a class that sets delete-on-close itself would otherwise be
    // destroyed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    return form->exec() == QDialog::Accepted;
}

int AttachEventToAll(QObject *owner, const char *signalSignature, QObject *receiver, const char *method,
                     const QMetaObject *filter)
{
    ORBENTA_ASSERT(owner != nullptr);
    ORBENTA_ASSERT(signalSignature != nullptr && *signalSignature != '\0');
    // An empty method alone selects clearing, whatever the receiver is.
    const bool limpar = method == nullptr || *method == '\0';
    ORBENTA_ASSERT_MSG(limpar || receiver != nullptr, QStringLiteral("Método sem objeto"));

    // Lookup by signature compares exact text, so spacing is normalized first: "toggled( bool )"
    // becomes "toggled(bool)".
    const QByteArray signalName = QMetaObject::normalizedSignature(signalSignature);
    const QByteArray methodName = limpar ? QByteArray() : QMetaObject::normalizedSignature(method);
    int alterados = 0;
    const QList<QObject *> components = RecursiveComponents(owner, filter);
    for (QObject *component : components) {
        if (component == owner)
            continue; // the components it owns, not the owner itself
        const int signalIndex = component->metaObject()->indexOfSignal(signalName.constData());
        if (signalIndex < 0)
            continue;
        const QMetaMethod signal = component->metaObject()->method(signalIndex);
        if (limpar) {
            if (temReceptor(component, signal)) {
                QObject::disconnect(component, signal, nullptr, QMetaMethod());
                ++alterados;
            }
            continue;
        }
        // This also makes a repeated call harmless: signals connected the first time now have a
        // receiver, so they are skipped and not counted.
        if (temReceptor(component, signal))
            continue; // a handler set by the form itself stays
        const int slotIndex = receiver->metaObject()->indexOfMethod(methodName.constData());
        ORBENTA_ASSERT_MSG(slotIndex >= 0, QStringLiteral("%1 não tem o método %2")
                                               .arg(QString::fromLatin1(receiver->metaObject()->className()),
                                                    QString::fromLatin1(methodName)));
        QObject::connect(component, signal, receiver, receiver->metaObject()->method(slotIndex));
        ++alterados;
    }
    return alterados;
}
