#pragma once

// TFormAutoEdit builds a whole edit form from the fields of the data set it is given: one
// editor per visible field, chosen by the field's type (text, masked text, "1"/"0" check box,
// money, date, date and time, time, memo), under a caption taken from the field's label, and a
// grid below for each detail of the data set. It is the edit form of every register that has
// none of its own.
//
//   TFormAutoEdit form(nullptr, "Cidades");
//   form.SetDataModule(dm);
//   form.Editar(true);

#include "BaseEditDx.h"

#include <QList>

class QTableView;

class TFormAutoEdit : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormAutoEdit(QWidget *owner = nullptr, bool destruirAoFechar = true);
    TFormAutoEdit(QWidget *owner, const QString &caption);

    virtual QWidget *CriarEditor(TField &field);
    virtual void CriarEditores();

    void SetDataSet(TDataSet *value) override;
    bool Novo(bool applyUpdates) override;
    bool Editar(bool applyUpdates) override;
    using TFormBaseEdit::Editar;
    using TFormBaseEdit::Novo;

    // The editor of a field ("Edit" + field name), null when it got none.
    QWidget *Editor(const QString &fieldName) const;
    const QList<QTableView *> &GridsDetalhe() const { return m_grids; }
    // Sizes the editors and the form as it does when shown.
    void Dimensionar();

protected:
    void FormShow() override;

private:
    void limpar();

    QList<QWidget *> m_editores;
    QList<QTableView *> m_grids;
};
