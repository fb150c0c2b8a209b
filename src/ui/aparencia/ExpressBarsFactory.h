#pragma once

// Builds the tool bar of a screen from its actions: one button per action (caption and icon),
// in list order, the hint taken from the caption when the action has none, checkable actions as
// toggle buttons, and a separator before the first button of each new group. An action's group
// is its "groupIndex" property (0 when unset) and its category the "category" property.
//
//   QToolBar *bar = GetExpressBarsFactory().CreateToolBar(form, form->actions(), QString());

#include <QList>
#include <QString>

class QAction;
class QToolBar;
class QWidget;

class TExpressBarsFactory
{
public:
    // `category` empty: every action; else only the actions of that category.
    QToolBar *CreateToolBar(QWidget *owner, const QList<QAction *> &actions, const QString &category = {});
    QWidget *LastOwner() const { return m_owner; }

private:
    QWidget *m_owner = nullptr;
};

TExpressBarsFactory &GetExpressBarsFactory();
