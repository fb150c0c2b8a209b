#pragma once

// TFormBaseConsultaCadastro is the consult of a register: Novo, Editar, Excluir (soft delete
// when the data set has a deleted-flag field, else the grid's selected rows deleted) and
// Atualizar, and a selection mode in which other screens pick a record. The deletions go
// through TBaseConsultaCadastroViewModel. New and Editar go, in this order, to an
// `IEditorCadastro` when one is set, to the register's feature module (`Module`, a
// TEntityModule), to an edit form of `ManFormClass` (TFormAutoEdit by default) over `DataModule`,
// or to one over the data set alone. The generic consult of a feature module is this class
// (TEntityModule::GetFormInstance makes it through IConsultaCadastro).
//
// A data set marks itself read-only for the register screens with the dynamic property
// "ReadOnly" (true): Novo, Editar and Excluir are then hidden.

#include "BaseConsultaGrid.h"

#include "ui/forms/EntityModule.h"

#include <functional>

class TBaseConsultaCadastroViewModel : public QObject
{
    Q_OBJECT

public:
    explicit TBaseConsultaCadastroViewModel(QObject *parent = nullptr) : QObject(parent) {}

    TQueryDataSet *DataSet = nullptr;
    // When set, replaces the data set's own soft delete for each record.
    std::function<void(TQueryDataSet &)> OnMarcarRegistroComoExcluido;

    // Soft-deletes every record the data set shows and applies with no error tolerated: when
    // the server refuses, every pending change is cancelled; otherwise the data set is
    // refreshed when it can be. Returns the number of refused records.
    int MarcarComoExcluidos();
};

// What creates and edits a register's records; true when the user confirmed.
class IEditorCadastro
{
public:
    virtual ~IEditorCadastro() = default;
    virtual bool Novo(TQueryDataSet &dataSet) = 0;
    virtual bool Editar(TQueryDataSet &dataSet) = 0;
};

class TFormBaseEdit;

class TFormBaseConsultaCadastro : public TFormBaseConsultaGrid, public IConsultaCadastro
{
    Q_OBJECT
    Q_INTERFACES(IConsultaCadastro)

public:
    Q_INVOKABLE explicit TFormBaseConsultaCadastro(QWidget *parent = nullptr);

    TCustomDM *DataModule() const;
    // The data module's main data set becomes the consult's (it must have one).
    void SetDataModule(TCustomDM *value) override;
    TEntityModule *Module() const { return m_module; }
    void SetModule(TEntityModule *module) override { m_module = module; }
    void SetPesquisarOnShow(bool pesquisar) override { PesquisarOnShow = pesquisar; }
    const QMetaObject *ManFormClass = nullptr;
    // The edit form of ManFormClass (TFormAutoEdit when none), without owner, over this screen;
    // a TFormAutoEdit takes this screen's caption.
    TFormBaseEdit *CriarFormEdicao();

    QAction *ActionNovo = nullptr;
    QAction *ActionEditar = nullptr;
    QAction *ActionExcluir = nullptr;
    QAction *ActionSelecionar = nullptr;
    QAction *ActionRefreshDataSet = nullptr;
    TBaseConsultaCadastroViewModel *ViewModel = nullptr;
    IEditorCadastro *Editor = nullptr;
    bool Selecionando() const { return m_selecionando; }

    // The question before a delete; replaced by tests. Default: the question box with a
    // warning icon, "Excluir" and "Cancelar".
    static std::function<bool(QWidget *parent, const QString &texto)> &PerguntaExclusao();

    void SetDataSet(TQueryDataSet *value) override;
    void HideFilterBar();
    void ExcluirRegistros();
    void Inserir() override;
    void AbrirRegistro() override;
    void Excluir() override;
    virtual void MarcarRegistrosExcluidos();
    virtual void Editar();
    virtual void Novo();
    bool Selecionar() override;

private:
    void atualizarCadastro();
    bool m_selecionando = false;
    QPointer<TCustomDM> m_dataModule;
    QPointer<TEntityModule> m_module;
};

// Opens a register's edit form on the data module, for a new record or the current one: the
// body of a register consult's Novo and Editar.
template <class TForm, class TDM> bool AbrirEdicaoCadastro(QWidget *owner, TDM *dm, bool novo)
{
    auto *form = new TForm(owner);
    form->SetDataModule(dm);
    return novo ? form->Novo(true) : form->Editar(true);
}
