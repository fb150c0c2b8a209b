#pragma once

#include "ui/consulta/BaseConsultaCadastro.h"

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
