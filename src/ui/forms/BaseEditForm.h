#pragma once

// TFormBaseEdit is the base of every screen that edits one record of a data module's main data
// set: new record, edit, the save sequence (required fields, Validar, save through the view
// model under the wait cursor, AposGravar), cancel back to the state at the start of the edit,
// and read-only display (Visualizar, a read-only data set, or a user without the data set's edit
// right). The form frees itself on close unless told otherwise.
//
//   auto *form = new TFormCidade(nullptr);
//   form->SetDataModule(dm);
//   if (form->Editar(true)) ...              // modal; true when closed with OK

#include "BaseForm.h"
#include "DataSource.h"

#include "core/BaseEditViewModel.h"
#include "core/CustomDM.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class TFormBaseEdit : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormBaseEdit(QWidget *owner = nullptr, bool destruirAoFechar = true);
    TFormBaseEdit(QWidget *owner, TCustomDM *dataModule, bool destruirDataModule);
    ~TFormBaseEdit() override;

    TCustomDM *DataModule() const { return m_dataModule; }
    TDataSet *DataSet() const { return m_dataSet; }
    TBaseEditViewModel &ViewModel() const { return *m_viewModel; }
    TDataSource *DataSource = nullptr;
    const QMetaObject *DataModuleClass = nullptr;

    virtual void InicializarNovo() {}
    virtual void AposGravar() {}
    virtual void PrepararGravacao();
    virtual void Cancelar();
    virtual void IniciarEdicao();
    virtual TDataSet *GetDataSetPrincipal() const;
    virtual void Validar() {}
    virtual bool AplicarAtualizacoes();
    virtual void ValidarCamposObrigatorios(QWidget *control);
    virtual void SetDataModule(TCustomDM *value);
    virtual void SetDataSet(TDataSet *value);
    virtual void SalvarAlteracoes();
    virtual bool Novo(bool applyUpdates);
    virtual bool Editar(bool applyUpdates);
    virtual bool Editar(TDataSet *dataSet, bool applyUpdates);
    virtual bool Editar(const QString &id);

    bool Novo(TDataSet *dataSet, bool applyUpdates);
    bool Novo(TCustomDM *dataModule, bool applyUpdates);
    bool Editar(TCustomDM *dataModule, bool applyUpdates);
    bool Visualizar(const QString &id);
    void Gravar();
    void GravarEContinuar();
    void CarregarRegistro(const QString &id);

    // Whether the record is shown without edits: a read-only data set, or no edit right.
    bool SomenteLeitura() const;

    QAction *ActionOk = nullptr;
    QAction *ActionCancelar = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancelar = nullptr;

    // The OK action: saves (unless read-only) and closes with OK; a failure keeps the form open.
    void ActionOkExecute();

    // Closing with Cancel (Cancelar, Escape, the window's close box) a record changed since the
    // form was shown or last saved first asks whether to drop the changes; "Não" keeps the form
    // open. The question is a seam: the program's own is a message box with "Não" as default.
    using TPerguntaDescartar = std::function<bool(QWidget *form)>;
    static TPerguntaDescartar SetPerguntaDescartar(TPerguntaDescartar pergunta);
    // Whether the record differs from the form's state when shown or last saved.
    bool HaAlteracoes();
    // The record as it stands is where the user starts from (what the program itself wrote, and
    // applied, after a save: a print's stamps, an authority's answer).
    void ConsiderarSemAlteracoes();
    void done(int result) override;

protected:
    void FormClose(bool &liberar) override;
    void TratarAposExibir() override;
    void showEvent(QShowEvent *event) override;
    // Where descendants put their editors, and the footer of the buttons.
    QWidget *Conteudo = nullptr;
    QVBoxLayout *LayoutConteudo = nullptr;
    QHBoxLayout *LayoutRodape = nullptr;

    // Tests one control for an empty required field.
    void TestarObrigatorio(QWidget *control);
    // The editor bound to a field of the form (a binding's editor or a lookup combo).
    QWidget *EditorDoCampo(const TField *field) const;

private:
    void construir(bool destruirAoFechar);
    bool semDireitoDeEdicao() const;

    QString retrato() const;

    QString m_retrato;
    bool m_temRetrato = false;
    int m_alteracoesNoRetrato = 0;
    QPointer<TCustomDM> m_dataModule;
    QPointer<TDataSet> m_dataSet;
    std::unique_ptr<TBaseEditViewModel> m_viewModel;
};
