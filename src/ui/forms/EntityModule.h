#pragma once

// TEntityModule is the feature of one register: its data-module class, its consult screen and
// its edit form (TFormAutoEdit when it has none), and the edit, delete and restore permission
// ids that the data-module registry copies onto the main data set of each data module made.
//
//   class TCidadeModule : public TEntityModule {
//   public:
//       TCidadeModule() {
//           ID = "{...}"; MenuCategory = "&Cadastros"; MenuCaption = "Cidades";
//           DataModuleClass = &TCidadeDM::staticMetaObject;
//           SetEditPermissionID("93");
//       }
//   };
//   GetModuleManager().GetModule<TCidadeModule>().Editar(cidadeId);

#include "core/ModuleManager.h"

#include <functional>

class QWidget;
class TCustomDM;
class TFormBase;
class TFormBaseEdit;
class TEntityModule;

// What the register consult screen offers the module (the consult base implements it).
class IConsultaCadastro
{
public:
    virtual ~IConsultaCadastro() = default;
    virtual void SetDataModule(TCustomDM *dataModule) = 0;
    virtual void SetModule(TEntityModule *module) = 0;
    virtual void SetPesquisarOnShow(bool pesquisar) = 0;
    // Shows the consult for choosing a record; true when one was chosen.
    virtual bool Selecionar() = 0;
};
#define IConsultaCadastro_iid "{5E0B7C21-6F3A-4C1E-9B8D-2D7A4E9F1C36}"
Q_DECLARE_INTERFACE(IConsultaCadastro, IConsultaCadastro_iid)

class TEntityModule : public TVisualModule
{
    Q_OBJECT

public:
    using TVisualModule::TVisualModule;

    bool PesquisarOnShow = false;
    const QMetaObject *DataModuleClass = nullptr;
    const QMetaObject *ManFormClass = nullptr;
    const QMetaObject *RepositorioClass = nullptr;

    QString EditPermissionID() const { return m_edit; }
    QString DeletePermissionID() const { return m_delete; }
    QString RestaurarPermissionID() const { return m_restaurar; }
    void SetEditPermissionID(const QString &id);
    void SetDeletePermissionID(const QString &id);
    void SetRestaurarPermissionID(const QString &id);

    // The generic register consult: TFormBaseConsultaCadastro unless a program replaces it.
    using TFabricaConsulta = std::function<TFormBase *(QWidget *owner)>;
    static void SetFabricaConsultaCadastro(TFabricaConsulta fabrica);

    void RegistrarDataModule() override;
    virtual void PrepararSelecao(TFormBase *) {}
    virtual void AfterInsert(TCustomDM *) {}
    virtual TCustomDM *GetDataModule(QObject *AOwner);
    virtual bool Selecionar(TCustomDM *ADataModule);
    virtual const QMetaObject *GetManFormClass(TCustomDM *ADataModule);

    TFormBase *GetFormInstance(QWidget *AOwner, TCustomDM *ADataModule);
    bool Novo(TCustomDM *ADataModule);
    bool Editar(TCustomDM *ADataModule, bool ApplyUpdates);
    bool Editar(const QString &AID) { return Editar(nullptr, AID); }
    bool Editar(TCustomDM *ADataModule, const QString &AID);
    bool Visualizar(const QString &AID);
    TFormBaseEdit *CriarFormEdicao(TCustomDM *ADataModule);

private:
    void definirPermissao(QString &campo, const QString &id, const QString &caption);

    QString m_edit;
    QString m_delete;
    QString m_restaurar;
};
