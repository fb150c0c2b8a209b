#pragma once

class QWidget;

// Opens a register's edit form on the data module, for a new record or the current one.
template <class TForm, class TDM>
bool ComercialAbrirEdicao(QWidget *owner, TDM *dm, bool novo)
{
    auto *form = new TForm(owner);
    form->SetDataModule(dm);
    return novo ? form->Novo(true) : form->Editar(true);
}
