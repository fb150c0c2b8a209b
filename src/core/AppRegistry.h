#pragma once

// The process-wide service locator. The connection, its message and channel, the classes that a
// later unit may replace (login form, downloader, analytics) and interfaces are found here by
// class or by interface id, so that low-level code need not know the program's concrete classes.
//
//   TAppRegistry::Instance().Add(TFormLogin::staticMetaObject);
//   TAppRegistry::Instance().Add(TFormLoginOrbenta::staticMetaObject);   // replaces its ancestor
//   const QMetaObject *cls = TAppRegistry::Instance().GetClass(TFormLogin::staticMetaObject);
//
// Interfaces are abstract classes declared with Q_DECLARE_INTERFACE; their id is the text given
// there (a braced GUID). A QObject that lists the interface in Q_INTERFACES can be registered
// under it; so can a shared reference to any implementation.

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class TAppRegistry
{
public:
    TAppRegistry() = default;
    TAppRegistry(const TAppRegistry &) = delete;
    TAppRegistry &operator=(const TAppRegistry &) = delete;

    // The program's one registry, made on first use by any thread.
    static TAppRegistry &Instance();

    // Registers an object under the name of a class. The registry does not own it.
    void Add(const QMetaObject &cls, QObject *obj, bool replace = false);
    // Registers a class; a descendant of a registered class takes that class's place.
    void Add(const QMetaObject &cls);
    // Registers a QObject under an interface id; the object must implement the interface.
    void Add(const char *iid, QObject *component, bool replaceIfExists = false);

    // Registers a shared reference to an interface; the registry keeps it alive.
    template <class I> void AddInterface(std::shared_ptr<I> intf, bool replaceIfExists = false)
    {
        const char *iid = qobject_interface_iid<I *>();
        addInterfaceRef(iid, std::static_pointer_cast<void>(std::move(intf)), replaceIfExists);
    }

    // Looks an interface up; raises "Interface %s não registrada." when there is none.
    template <class I> I *Get() const
    {
        const char *iid = qobject_interface_iid<I *>();
        QObject *component = nullptr;
        std::shared_ptr<void> ref;
        lookupInterface(iid, &component, &ref);
        if (component) {
            I *intf = qobject_cast<I *>(component);
            if (!intf)
                raiseUnsupported(iid);
            return intf;
        }
        return static_cast<I *>(ref.get());
    }
    template <class I> bool Has() const { return hasInterface(qobject_interface_iid<I *>()); }

    // The first registered class, in registration order, that is or descends from `cls`.
    const QMetaObject *GetClass(const QMetaObject &cls) const;
    QObject *GetByClass(const QMetaObject &cls) const;
    QObject *FindByClass(const QMetaObject &cls) const;
    template <class T> T *GetByClass() const { return qobject_cast<T *>(GetByClass(T::staticMetaObject)); }

    void Remove(const char *iid);
    void Remove(QObject *obj);

    int ClassCount() const;

private:
    struct Entry
    {
        QString key; // class name, or the braced interface id
        QPointer<QObject> obj;
    };

    void addInterfaceRef(const char *iid, std::shared_ptr<void> ref, bool replaceIfExists);
    void lookupInterface(const char *iid, QObject **component, std::shared_ptr<void> *ref) const;
    bool hasInterface(const char *iid) const;
    [[noreturn]] static void raiseUnsupported(const char *iid);
    int indexOf(const QString &key) const;
    void removeInterfaceLocked(const QString &key);
    // The registry key of `iid`, made free for a new registration (the old one dropped when
    // replacing), or EError when it is taken; the mutex must be held.
    QString claimInterfaceKeyLocked(const char *iid, bool replaceIfExists);

    mutable QMutex m_mutex;
    std::vector<Entry> m_list;
    std::vector<const QMetaObject *> m_classList;
    std::map<QString, std::shared_ptr<void>> m_interfaceList; // keyed by upper-case id
};
