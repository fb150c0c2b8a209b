/*
 * Describes three registry modules and the data module behind each, then makes them reachable by
 * menu and by screen name. Each data module constructor selects its own dataset, and each module
 * constructor hands its identifier, caption and meta-object to one shared helper.
 * RegistrarModulosSagax creates and registers the modules; the screen callbacks find them again by
 * identifier when they run.
 */
#include "SagaxModulos.h"

#include "ui/main/BaseMain.h"

#include "core/ModuleManager.h"

namespace {

void sagaxModulo(TEntityModule &m, const QString &id, const char *caption, const QMetaObject &dataModule)
{
    m.ID = id;
    m.MenuCategory = QStringLiteral("&Cadastros");
    m.MenuCaption = QString::fromUtf8(caption);
    // Only the address is kept, so the meta-object must outlive the module; the callers pass
    // static ones.
    m.DataModuleClass = &dataModule;
    m.PesquisarOnShow = true;
}

} // namespace

TSagaxTipoDM::TSagaxTipoDM(QObject *owner) : TSagaxDM(owner)
{
    SetDataSet(cdsSagaxTipo);
}

TSagaxProdutoraDM::TSagaxProdutoraDM(QObject *owner) : TSagaxDM(owner)
{
    SetDataSet(cdsSagaxProdutora);
}

TSagaxClasseDM::TSagaxClasseDM(QObject *owner) : TSagaxDM(owner)
{
    SetDataSet(cdsSagaxClasse);
}

TSagaxTipoModule::TSagaxTipoModule()
{
    sagaxModulo(*this, SagaxModuloIDs::Tipo, "Sagax - Tipo de conteúdo", TSagaxTipoDM::staticMetaObject);
}

TSagaxProdutoraModule::TSagaxProdutoraModule()
{
    sagaxModulo(*this, SagaxModuloIDs::Produtora, "Sagax - Produtora", TSagaxProdutoraDM::staticMetaObject);
}

TSagaxClasseModule::TSagaxClasseModule()
{
    sagaxModulo(*this, SagaxModuloIDs::Classe, "Sagax - Classe de conteúdo", TSagaxClasseDM::staticMetaObject);
}

void RegistrarModulosSagax()
{
    TModuleManager &m = GetModuleManager();
    // The first identifier stands for all three, so a repeated call returns before anything is
    // allocated.
    if (m.FindModule(SagaxModuloIDs::Tipo))
        return;
    for (TModule *modulo :
         std::initializer_list<TModule *>{new TSagaxTipoModule, new TSagaxProdutoraModule, new TSagaxClasseModule}) {
        DefinirModulosMenu(*modulo, {1, 2});
        m.RegisterModule(modulo);
    }
    // The administration window opens them by their screens' names.
    for (const auto &[tela, id] : {std::pair{"TFormSagaxTipoCon", SagaxModuloIDs::Tipo},
                                   {"TFormSagaxProdutoraCon", SagaxModuloIDs::Produtora},
                                   {"TFormSagaxClasseCon", SagaxModuloIDs::Classe}})
        TBaseMainForm::RegistrarTela(QString::fromLatin1(tela), [id](TBaseMainForm &principal) {
            // Looked up at each opening; when the module is absent or is not a TVisualModule, the
            // cast gives null and nothing opens.
            if (auto *modulo = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(id)))
                principal.AbrirModulo(*modulo);
        });
}
