#pragma once

// TFrameLookupV2 is the lookup of a foreign key in filter areas and edit forms: a lookup combo
// over the list of the referenced entity (the shared instance of its module's RepositorioClass,
// else of its DataModuleClass) and a "..." button whose menu searches (the module's selection
// screen), creates or edits the referenced record through the entity's feature module. Frames
// used as plain pickers bind the combo to the "ID" field of their own in-memory data set.
//
//   frame->SetEntityModuleClass(TCidadeModule::staticMetaObject);
//   frame->SetDataBinding(&dm->cdsCliente.FieldByName("CIDADE_ID"));

#include "LookupComboBox.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QToolButton;
class TCustomDM;
class TEntityModule;
class TQueryDataSet;

class TFrameLookupV2 : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameLookupV2(QWidget *parent = nullptr);
    ~TFrameLookupV2() override;

    TLookupComboBox *Combo = nullptr;
    QToolButton *ButtonAcoes = nullptr;
    QAction *ActionNovo = nullptr;
    QAction *ActionEditar = nullptr;
    QAction *ActionPesquisar = nullptr;
    // The frame's own one-field data set ("ID", 38) for frames not bound to a real record.
    TQueryDataSet &dxMemData() { return *m_memData; }

    // Takes the registered module of the class and fills the combo from its list.
    void SetEntityModuleClass(const QMetaObject &moduleClass);
    TEntityModule *Module() const { return m_module; }
    TQueryDataSet *ListDataSet() const { return m_lista; }
    // Binds the combo to a field: choosing writes the key into it, and the combo follows the
    // field's value as the record changes.
    void SetDataBinding(TField *field);
    TField *DataBinding() const { return m_field; }
    void ConfigureInMemoryDataSource();
    // The frame's own data module for searching, creating and editing (made on first use).
    TCustomDM *DataModule();

    bool SelecionarAutomaticamenteQuandoApenasUm = false;
    std::function<void(TFrameLookupV2 *)> OnAfterEdit;

    void Pesquisar();
    void Novo();
    void Editar();

private:
    void atribuir();
    void sincronizar();
    void atualizarAcoes();
    void recarregarLista();

    std::unique_ptr<TQueryDataSet> m_memData;
    QPointer<TEntityModule> m_module;
    QPointer<TQueryDataSet> m_lista;
    QPointer<TCustomDM> m_dataModule;
    TField *m_field = nullptr;
    QMetaObject::Connection m_fieldConnections[4];
};
