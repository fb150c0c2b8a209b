/*
 * Climbs the parent chain from the object's parent, so a window passed in is never its own answer;
 * null gives null.
 */
#include "ui/OwnerForm.h"

#include <QWidget>

QWidget *OwnerForm(QObject *component)
{
    for (QObject *owner = component ? component->parent() : nullptr; owner; owner = owner->parent()) {
        auto *widget = qobject_cast<QWidget *>(owner);
        if (widget && widget->isWindow())
            return widget;
    }
    return nullptr;
}
