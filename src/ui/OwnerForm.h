#pragma once

// The form a component sits on: the nearest window up its parent chain.
//
//   if (QWidget *form = OwnerForm(sender())) form->raise();

class QObject;
class QWidget;

// Null when no window holds the object.
QWidget *OwnerForm(QObject *component);
