#pragma once

// TDataSource ties a data set to the editors bound to its fields (TFieldBinding): it reloads
// them when the cursor moves, the data set changes state (insert, edit, post, cancel, open,
// close), or a field changes,
// and makes them read-only when the data set or the field may not be edited. UpdateRecord has
// every editor post the value it holds, as the data-aware editors do before a save.
//
//   auto *ds = new TDataSource(this);
//   ds->SetDataSet(dm->cdsCidade);
//   new TEditBinding(ui->editNome, ds, "NOME");

#include <QList>
#include <QObject>
#include <QPointer>

#include "data/DataSet.h"

class TDataSet;
class TField;
class TFieldBinding;

class TDataSource : public QObject
{
    Q_OBJECT

public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    // Typing into an editor puts the data set into edit state.
    bool AutoEdit = true;
    // The screen shows the record without letting it be changed (no edit right, Visualizar).
    bool SomenteLeitura() const { return m_somenteLeitura; }
    void SetSomenteLeitura(bool value);

    // Whether a field's editor may change it now: open data set not read-only, writable data field.
    bool PodeEditar(const TField &field) const;
    // Puts the data set into edit state for a change; false when it cannot.
    bool IniciarAlteracao();
    // Every editor posts its pending value into its field.
    void UpdateRecord();
    void ReloadAll();

    const QList<TFieldBinding *> &Bindings() const { return m_bindings; }
    TFieldBinding *BindingOf(const QObject *editor) const;
    // Counts the changes the user made in the bound editors (typing, choosing, ticking).
    int AlteracoesDoUsuario() const { return m_alteracoesDoUsuario; }

signals:
    void dataSetReplaced();

private:
    friend class TFieldBinding;
    void add(TFieldBinding *b) { m_bindings.append(b); }
    void remove(TFieldBinding *b) { m_bindings.removeAll(b); }
    void fieldChanged(TField *field);
    void stateChanged();
    void refreshReadOnly();

    QPointer<TDataSet> m_dataSet;
    QList<TFieldBinding *> m_bindings;
    QList<QMetaObject::Connection> m_connections;
    TFieldBinding *m_writer = nullptr;
    bool m_somenteLeitura = false;
    int m_alteracoesDoUsuario = 0;
};
