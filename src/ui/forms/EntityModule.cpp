/*
 * Opens the screens of one register and links them to its data module. CriarFormEdicao is the
 * common path for Novo, both Editar calls and Visualizar: it makes the edit form, gives it a data
 * module and leaves the rest to the form's method of the same name. GetFormInstance does the same
 * for the consult screen, and Selecionar runs that screen as a chooser. The fields set by the
 * concrete module must be filled before these calls, since they decide which classes are created.
 */
#include "EntityModule.h"

#include "AutoEdit.h"
#include "BaseEditForm.h"

#include "ui/consulta/BaseConsultaCadastro.h"

#include "core/CustomDM.h"
#include "core/DataModuleManager.h"
#include "core/OrbentaLib.h"

#include <memory>

namespace {
// The function-local static is built on first use, so a program can set the factory even from
// another file's static initialisation. An empty function means the standard consult.
TEntityModule::TFabricaConsulta &fabricaConsulta()
{
    static TEntityModule::TFabricaConsulta f;
    return f;
}
} // namespace

void TEntityModule::SetFabricaConsultaCadastro(TFabricaConsulta fabrica)
{
    fabricaConsulta() = std::move(fabrica);
}

// Writes the id to the field the caller passes by reference. An empty id clears that field and
// stops there, so no blank entry reaches the Permissions and Messages lists.
void TEntityModule::definirPermissao(QString &campo, const QString &id, const QString &caption)
{
    campo = id;
    if (id.isEmpty())
        return;
    Permissions.append({id, caption});
    Messages.append({id, QString()});
}

void TEntityModule::SetEditPermissionID(const QString &id)
{
    definirPermissao(m_edit, id, QStringLiteral("Editar"));
}

void TEntityModule::SetDeletePermissionID(const QString &id)
{
    definirPermissao(m_delete, id, QStringLiteral("Excluir"));
}

void TEntityModule::SetRestaurarPermissionID(const QString &id)
{
    definirPermissao(m_restaurar, id, QStringLiteral("Restaurar"));
}

void TEntityModule::RegistrarDataModule()
{
    // The ids go out as they stand at this moment, so the permission setters have to run earlier.
    // A module without a data module class registers nothing.
    if (DataModuleClass)
        GetDataModuleManager().RegistrarDataModule(*DataModuleClass, m_edit, m_delete, m_restaurar);
}

TCustomDM *TEntityModule::GetDataModule(QObject *AOwner)
{
    ORBENTA_ASSERT(DataModuleClass);
    return GetDataModuleManager().InstanciarDataModule(*DataModuleClass, AOwner);
}

const QMetaObject *TEntityModule::GetManFormClass(TCustomDM *)
{
    return ManFormClass ? ManFormClass : &TFormAutoEdit::staticMetaObject;
}

TFormBaseEdit *TEntityModule::CriarFormEdicao(TCustomDM *ADataModule)
{
    const QMetaObject *classe = GetManFormClass(ADataModule);
    // newInstance gives null when no invokable constructor takes a QWidget pointer, and the cast
    // gives null for a class of another family, so one test below catches both.
    QObject *obj = classe->newInstance(Q_ARG(QWidget *, nullptr));
    auto *form = qobject_cast<TFormBaseEdit *>(obj);
    if (!form) {
        delete obj;
        orbentaAssertFailed("CriarFormEdicao",
                            QStringLiteral("%1 não é um TFormBaseEdit com construtor Q_INVOKABLE (QWidget *)")
                                .arg(QLatin1StringView(classe->className())),
                            __FILE__, __LINE__);
    }
    // The guard frees the form if creating or attaching the data module throws.
    std::unique_ptr<TFormBaseEdit> guard(form);
    if (qobject_cast<TFormAutoEdit *>(form))
        form->setWindowTitle(Caption());
    // A data module made here has the form as owner; one that was passed in keeps its own.
    form->SetDataModule(ADataModule ? ADataModule : GetDataModule(form));
    return guard.release();
}

bool TEntityModule::Novo(TCustomDM *ADataModule)
{
    TFormBaseEdit *form = CriarFormEdicao(ADataModule);
    TCustomDM *dm = form->DataModule();
    TQueryDataSet *ds = dm->DataSet();
    ORBENTA_ASSERT(ds);
    // The data set must be open before Append, and one already inserting is left on its pending
    // record. AfterInsert follows, so an override finds the new record ready for default values
    // before the form takes over.
    if (!ds->Active())
        ds->OpenEmpty();
    if (ds->State() != TDataSetState::dsInsert)
        ds->Append();
    AfterInsert(dm);
    return form->Novo(dm, true);
}

bool TEntityModule::Editar(TCustomDM *ADataModule, bool ApplyUpdates)
{
    ORBENTA_ASSERT(ADataModule);
    return CriarFormEdicao(ADataModule)->Editar(ApplyUpdates);
}

bool TEntityModule::Editar(TCustomDM *ADataModule, const QString &AID)
{
    ORBENTA_ASSERT(!AID.isEmpty());
    return CriarFormEdicao(ADataModule)->Editar(AID);
}

bool TEntityModule::Visualizar(const QString &AID)
{
    return CriarFormEdicao(nullptr)->Visualizar(AID);
}

TFormBase *TEntityModule::GetFormInstance(QWidget *AOwner, TCustomDM *ADataModule)
{
    TFormBase *form = nullptr;
    if (FormClass) {
        form = qobject_cast<TFormBase *>(FormClass->newInstance(Q_ARG(QWidget *, AOwner)));
        ORBENTA_ASSERT(form);
    } else {
        form = fabricaConsulta() ? fabricaConsulta()(AOwner) : new TFormBaseConsultaCadastro(AOwner);
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("TFormBaseConsultaCadastro"));
        // The module's ID in the name keeps two registers apart when both use the generic screen.
        form->setObjectName(form->objectName() + LimparGUID(ID));
        form->setWindowTitle(Caption());
        if (auto *doc = qobject_cast<IDocumentModule *>(form))
            doc->SetDocumentID(ID);
        if (auto *consulta = qobject_cast<IConsultaCadastro *>(form))
            consulta->SetPesquisarOnShow(PesquisarOnShow);
    }
    // A screen that set its own document ID keeps it.
    if (auto *doc = qobject_cast<IDocumentModule *>(form); doc && doc->GetDocumentID().isEmpty())
        doc->SetDocumentID(ID);
    // A screen of its own that made its data module of the entity's class works on that one:
    // a second module would leave its own actions (new, edit) on records the list does not show.
    TCustomDM *dm = ADataModule;
    if (!dm && FormClass && DataModuleClass)
        for (TCustomDM *proprio : form->findChildren<TCustomDM *>(QString(), Qt::FindDirectChildrenOnly))
            if (proprio->metaObject()->inherits(DataModuleClass) && proprio->DataSet()) {
                // The first direct child of that class, or of a subclass, that has a data set
                // wins.
                dm = proprio;
                break;
            }
    if (!dm)
        dm = GetDataModule(form);
    if (auto *consulta = qobject_cast<IConsultaCadastro *>(form)) {
        consulta->SetDataModule(dm);
        consulta->SetModule(this);
    } else if (auto *edit = qobject_cast<TFormBaseEdit *>(form)) {
        edit->SetDataModule(dm);
    }
    return form;
}

bool TEntityModule::Selecionar(TCustomDM *ADataModule)
{
    ORBENTA_ASSERT(ADataModule);
    std::unique_ptr<TFormBase> form(GetFormInstance(nullptr, ADataModule));
    // The unique_ptr owns the form, so the form must not free itself on closing, or it would be
    // deleted twice.
    form->SetDestruirAoFechar(false);
    PrepararSelecao(form.get());
    auto *consulta = qobject_cast<IConsultaCadastro *>(form.get());
    ORBENTA_ASSERT(consulta);
    return consulta->Selecionar();
}

#include "moc_EntityModule.cpp"
