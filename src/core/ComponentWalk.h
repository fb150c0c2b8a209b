#pragma once

// Every object inside a container, depth first, each once: the container itself, then each
// child and everything below it, in child order. A screen base uses it to set up all its grids,
// editors and fields in one loop.
//
//   for (QLineEdit *edit : RecursiveComponents<QLineEdit>(form))
//       edit->setClearButtonEnabled(true);

#include <QList>
#include <QObject>

// All objects, or only those of `filter` (or a class derived from it); the walk goes on below
// objects that fail the filter.
QList<QObject *> RecursiveComponents(QObject *container, const QMetaObject *filter = nullptr);

template <class T> QList<T *> RecursiveComponents(QObject *container)
{
    QList<T *> result;
    for (QObject *object : RecursiveComponents(container, &T::staticMetaObject))
        result.append(static_cast<T *>(object));
    return result;
}
