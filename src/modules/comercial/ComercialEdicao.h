#pragma once

#include <QLineEdit>
#include <QString>

// A named line edit of a register form, at least `largura` wide.
inline QLineEdit *ComercialLineEdit(QWidget *parent, const char *name, int largura = 280)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(largura);
    return edit;
}

// Opens a register's edit form on the data module, for a new record or the current one.
template <class TForm, class TDM>
bool ComercialAbrirEdicao(QWidget *owner, TDM *dm, bool novo)
{
    auto *form = new TForm(owner);
    form->SetDataModule(dm);
    return novo ? form->Novo(true) : form->Editar(true);
}
