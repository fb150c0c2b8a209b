/*
 * Keeps an ordered list of data-module classes and makes instances from it through Qt's
 * meta-object system. Registration copies the class pointers into a plain list, lets
 * RegistrarClasse choose the slot, and writes the result back to m_items at the same index.
 * Creation takes the first entry that fits and puts its stored ids on the new module's main data
 * set. Entries hold pointers to meta-objects, which must outlive the manager.
 */
#include "DataModuleManager.h"

#include "CustomDM.h"

#include "base/Exceptions.h"

int RegistrarClasse(std::vector<const QMetaObject *> &classes, const QMetaObject &classe)
{
    for (std::size_t i = 0; i < classes.size(); ++i) {
        // Qt's inherits is also true for the class itself, so a repeated registration lands here.
        // With [A, B] and C derived from B, the list becomes [A, C] and 1 is returned.
        if (classe.inherits(classes[i])) {
            classes[i] = &classe;
            return int(i);
        }
        if (classes[i]->inherits(&classe))
            return -1;
    }
    classes.push_back(&classe);
    return int(classes.size()) - 1;
}

void TDataModuleManager::RegistrarDataModule(const QMetaObject &AClasse)
{
    RegistrarDataModule(AClasse, {}, {}, {});
}

void TDataModuleManager::RegistrarDataModule(const QMetaObject &AClasse, const QString &PermissaoEdicaoID,
                                             const QString &PermissaoExclusaoID, const QString &PermissaoRestauracaoID)
{
    std::vector<const QMetaObject *> classes;
    for (const TDataModuleItem &item : m_items)
        classes.push_back(item.Classe);
    // The copy has the order of m_items, so the index fits both; one equal to m_items.size() means
    // the class was appended.
    const int index = RegistrarClasse(classes, AClasse);
    if (index < 0)
        return;
    if (std::size_t(index) < m_items.size())
        m_items[std::size_t(index)].Classe = &AClasse; // the first registration's ids stay
    else
        m_items.push_back({&AClasse, PermissaoEdicaoID, PermissaoExclusaoID, PermissaoRestauracaoID});
}

TCustomDM *TDataModuleManager::InstanciarDataModule(const QMetaObject &AClasse, QObject *AOwner)
{
    for (const TDataModuleItem &item : m_items) {
        if (!item.Classe->inherits(&AClasse))
            continue;
        TCustomDM *dm = CriarDataModule(*item.Classe, AOwner);
        if (TQueryDataSet *ds = dm->DataSet()) {
            // An empty id leaves whatever the module's constructor set.
            if (!item.PermissaoEdicaoID.isEmpty())
                ds->PermissaoEdicaoID = item.PermissaoEdicaoID;
            if (!item.PermissaoExclusaoID.isEmpty())
                ds->PermissaoExclusaoID = item.PermissaoExclusaoID;
            if (!item.PermissaoRestauracaoID.isEmpty())
                ds->PermissaoRestauracaoID = item.PermissaoRestauracaoID;
        }
        return dm;
    }
    throw EError(QStringLiteral("Classe de DataModule não registrada, ") + QLatin1StringView(AClasse.className()));
}

TDataModuleManager &GetDataModuleManager()
{
    static TDataModuleManager instance;
    return instance;
}

TCustomDM *CriarDataModule(const QMetaObject &classe, QObject *owner)
{
    QObject *obj = classe.newInstance(Q_ARG(QObject *, owner));
    auto *dm = qobject_cast<TCustomDM *>(obj);
    // Null here means either no matching invokable constructor or an object outside TCustomDM;
    // deleting null does nothing, so one branch serves both.
    if (!dm) {
        delete obj;
        orbentaAssertFailed("CriarDataModule",
                            QStringLiteral("%1 não tem construtor Q_INVOKABLE (QObject *) de TCustomDM")
                                .arg(QLatin1StringView(classe.className())),
                            __FILE__, __LINE__);
    }
    return dm;
}
