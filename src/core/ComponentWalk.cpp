/*
 * Collects a QObject tree by recursion, parents before children, with one set of seen objects
 * shared by the whole walk.
 */
#include "core/ComponentWalk.h"

#include <QSet>

namespace {

void visit(QObject *object, const QMetaObject *filter, QSet<QObject *> &seen, QList<QObject *> &out)
{
    // An object reached twice comes out once, at its first visit.
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (!filter || object->metaObject()->inherits(filter))
        out.append(object);
    for (QObject *child : object->children())
        visit(child, filter, seen, out);
}

} // namespace

// A null container gives an empty list, because visit returns before it touches the object.
QList<QObject *> RecursiveComponents(QObject *container, const QMetaObject *filter)
{
    QList<QObject *> result;
    QSet<QObject *> seen;
    visit(container, filter, seen, result);
    return result;
}
