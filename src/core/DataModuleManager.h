#pragma once

// The registry of data-module classes. Feature modules register the class of their data module
// with the edit, delete and restore permission ids; InstanciarDataModule makes the registered
// class (the most derived one registered) and copies those ids onto its main data set. A unit
// may replace a registered data module by a descendant, whatever the order of registration.
//
//   GetDataModuleManager().RegistrarDataModule(TClienteDM::staticMetaObject, "{...}", "{...}", "{...}");
//   auto *dm = GetDataModuleManager().InstanciarDataModule(TClienteDM::staticMetaObject, this);

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <vector>

class TCustomDM;

struct TDataModuleItem
{
    const QMetaObject *Classe = nullptr;
    QString PermissaoEdicaoID;
    QString PermissaoExclusaoID;
    QString PermissaoRestauracaoID;
};

// The class replacement rule shared with TLookup: walking `classes` in order, a class that is or
// descends from an entry's class takes its place; an entry that descends from the class keeps it
// out; else it is appended. Returns the index the class now sits at, or -1 when it was kept out.
int RegistrarClasse(std::vector<const QMetaObject *> &classes, const QMetaObject &classe);

class TDataModuleManager
{
public:
    void RegistrarDataModule(const QMetaObject &AClasse);
    void RegistrarDataModule(const QMetaObject &AClasse, const QString &PermissaoEdicaoID,
                             const QString &PermissaoExclusaoID, const QString &PermissaoRestauracaoID);
    // A new data module of the registered class that is or descends from AClasse; raises
    // "Classe de DataModule não registrada, <class>" when there is none.
    TCustomDM *InstanciarDataModule(const QMetaObject &AClasse, QObject *AOwner);
    template <class T> T *InstanciarDataModule(QObject *AOwner)
    {
        return static_cast<T *>(InstanciarDataModule(T::staticMetaObject, AOwner));
    }

    const std::vector<TDataModuleItem> &Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    std::vector<TDataModuleItem> m_items;
};

TDataModuleManager &GetDataModuleManager();

// Makes an instance of a data-module class through its Q_INVOKABLE (QObject *owner) constructor.
TCustomDM *CriarDataModule(const QMetaObject &classe, QObject *owner);
