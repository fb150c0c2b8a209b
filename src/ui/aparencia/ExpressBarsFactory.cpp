/*
 * Turns a list of actions into a fixed tool bar, filtering by category and separating groups as it
 * goes. The bar is a child of the owner, which therefore deletes it.
 */
#include "ExpressBarsFactory.h"

#include <QAction>
#include <QToolBar>

QToolBar *TExpressBarsFactory::CreateToolBar(QWidget *owner, const QList<QAction *> &actions, const QString &category)
{
    m_owner = owner;
    auto *bar = new QToolBar(owner);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    int group = 0;
    bool first = true;
    for (QAction *a : actions) {
        if (!category.isEmpty() && a->property("category").toString() != category)
            continue;
        const int g = a->property("groupIndex").toInt();
        // Any change of group counts, also a return to an earlier one: groups 0, 0, 1, 0 get
        // separators before the third and fourth buttons.
        if (g != group) {
            if (!first)
                bar->addSeparator();
            group = g;
        }
        if (a->toolTip().isEmpty() || a->toolTip() == a->text()) {
            QString hint = a->text();
            if (const qsizetype amp = hint.indexOf(u'&'); amp >= 0)
                hint.remove(amp, 1);
            a->setToolTip(hint);
        }
        bar->addAction(a);
        first = false;
    }
    return bar;
}

TExpressBarsFactory &GetExpressBarsFactory()
{
    static TExpressBarsFactory factory;
    return factory;
}
