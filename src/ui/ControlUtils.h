#pragma once

// Small helpers over many controls at once: enabling a list of controls, running a form class
// modally, and giving one handler to the same event of every component of a form.
//
//   AttachEventToAll(this, "clicked()", this, "marcarAlterado()", &QAbstractButton::staticMetaObject);

#include <QList>
#include <QMetaObject>

class QObject;
class QWidget;

// Sets `enabled` on every control of the list (null entries are skipped).
void HabilitarControles(const QList<QWidget *> &controles, bool enabled);

// Creates a form of the class (a QDialog descendant with a Q_INVOKABLE constructor taking its
// parent), shows it modally without owner, frees it and tells whether it closed with OK.
bool ExecutarFormModal(const QMetaObject &formClass);

// Walks every object below `owner` (its children, recursively); for each one of `filter`'s
// class (any class when null) that has the signal `signalSignature` ("clicked()"): when the
// signal has no receiver yet, connects it to `method` of `receiver`; an already handled signal
// keeps its handler. With no receiver and no method the signal is cleared instead (every
// connection removed). Returns the number of objects changed.
int AttachEventToAll(QObject *owner, const char *signalSignature, QObject *receiver, const char *method,
                     const QMetaObject *filter = nullptr);
