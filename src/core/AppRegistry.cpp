/*
 * Keeps objects, classes and shared interface references in three containers guarded by one mutex.
 * Objects registered by class name and by interface id share one list, while shared references
 * have their own map, so claiming or removing an interface id has to deal with both. Public
 * methods take the lock and work through helpers that expect it to be held already. Failed
 * registrations and required lookups raise EError; the optional ones answer null or false.
 */
#include "AppRegistry.h"

#include "base/Exceptions.h"

namespace {

QString iidText(const char *iid)
{
    return QString::fromLatin1(iid);
}

// Interface ids compare without letter case, like the GUID texts they are.
QString iidKey(const char *iid)
{
    return iidText(iid).toUpper();
}

} // namespace

TAppRegistry &TAppRegistry::Instance()
{
    static TAppRegistry instance; // thread-safe first construction
    return instance;
}

// The caller must hold the mutex. Ignoring case lets one search serve class names, stored as
// written, and interface ids, stored in upper case.
int TAppRegistry::indexOf(const QString &key) const
{
    for (int i = 0; i < int(m_list.size()); ++i) {
        if (m_list[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TAppRegistry::Add(const QMetaObject &cls, QObject *obj, bool replace)
{
    ORBENTA_ASSERT(obj != nullptr);
    const QString name = QString::fromLatin1(cls.className());
    QMutexLocker lock(&m_mutex);
    const int i = indexOf(name);
    if (i >= 0) {
        // An entry whose object has been destroyed still occupies its name, so registering that
        // name again needs replace.
        if (!replace)
            throw EError(QStringLiteral("Classe %1 já registrada.").arg(name));
        m_list.erase(m_list.begin() + i);
    }
    m_list.push_back({name, obj});
}

void TAppRegistry::Add(const QMetaObject &cls)
{
    QMutexLocker lock(&m_mutex);
    for (const QMetaObject *&registered : m_classList) {
        // A class also inherits itself, so adding it twice keeps one entry. Overwriting in place
        // keeps the position in the order GetClass searches. An ancestor added after its
        // descendant is appended, and GetClass still finds the descendant first.
        if (cls.inherits(registered)) {
            registered = &cls;
            return;
        }
    }
    m_classList.push_back(&cls);
}

QString TAppRegistry::claimInterfaceKeyLocked(const char *iid, bool replaceIfExists)
{
    const QString key = iidKey(iid);
    // Replacing clears the id from both containers, so an object can take over from a shared
    // reference and the other way round.
    if (replaceIfExists)
        removeInterfaceLocked(key);
    else if (indexOf(key) >= 0 || m_interfaceList.count(key))
        throw EError(QStringLiteral("Interface %1 já registrada.").arg(iidText(iid)));
    return key;
}

void TAppRegistry::Add(const char *iid, QObject *component, bool replaceIfExists)
{
    ORBENTA_ASSERT(component != nullptr);
    // Checked before the id is claimed, so a rejected object leaves the earlier registration in
    // place even when replacing.
    if (!component->qt_metacast(iid))
        throw EError(QStringLiteral("Interface %1 não suportada pelo objeto sendo registrado.").arg(iidText(iid)));
    QMutexLocker lock(&m_mutex);
    const QString key = claimInterfaceKeyLocked(iid, replaceIfExists);
    m_list.push_back({key, component});
}

void TAppRegistry::addInterfaceRef(const char *iid, std::shared_ptr<void> ref, bool replaceIfExists)
{
    // A null reference is refused before the claim, for the same reason.
    if (!ref)
        throw EError(QStringLiteral("Interface %1 não suportada.").arg(iidText(iid)));
    QMutexLocker lock(&m_mutex);
    const QString key = claimInterfaceKeyLocked(iid, replaceIfExists);
    m_interfaceList[key] = std::move(ref);
}

// Fills exactly one of the two outputs or raises. Get relies on this: a component still null means
// that the result is in ref.
void TAppRegistry::lookupInterface(const char *iid, QObject **component, std::shared_ptr<void> *ref) const
{
    QMutexLocker lock(&m_mutex);
    const QString key = iidKey(iid);
    const int i = indexOf(key);
    // A component destroyed since its registration counts as not registered.
    if (i >= 0 && m_list[i].obj) {
        *component = m_list[i].obj.data();
        return;
    }
    const auto it = m_interfaceList.find(key);
    if (it == m_interfaceList.end())
        throw EError(QStringLiteral("Interface %1 não registrada.").arg(iidText(iid)));
    *ref = it->second;
}

bool TAppRegistry::hasInterface(const char *iid) const
{
    QMutexLocker lock(&m_mutex);
    const QString key = iidKey(iid);
    const int i = indexOf(key);
    return (i >= 0 && m_list[i].obj) || m_interfaceList.count(key) > 0;
}

void TAppRegistry::raiseUnsupported(const char *iid)
{
    throw EError(QStringLiteral("Interface %1 não suportada.").arg(iidText(iid)));
}

const QMetaObject *TAppRegistry::GetClass(const QMetaObject &cls) const
{
    QMutexLocker lock(&m_mutex);
    for (const QMetaObject *registered : m_classList) {
        // The test runs the opposite way from Add: here the registered class must be the requested
        // one or descend from it.
        if (registered->inherits(&cls))
            return registered;
    }
    throw EError(QStringLiteral("Classe %1 não registrada.").arg(QString::fromLatin1(cls.className())));
}

QObject *TAppRegistry::FindByClass(const QMetaObject &cls) const
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOf(QString::fromLatin1(cls.className()));
    // Null means either no entry or an object destroyed since, because the QPointer clears itself.
    return i >= 0 ? m_list[i].obj.data() : nullptr;
}

QObject *TAppRegistry::GetByClass(const QMetaObject &cls) const
{
    // Called without the lock, since FindByClass takes it and a QMutex is not recursive.
    QObject *obj = FindByClass(cls);
    if (!obj)
        throw EError(QStringLiteral("Classe %1 não registrada.").arg(QString::fromLatin1(cls.className())));
    return obj;
}

// The mutex must be held. A key found in neither container is no error.
void TAppRegistry::removeInterfaceLocked(const QString &key)
{
    const int i = indexOf(key);
    if (i >= 0)
        m_list.erase(m_list.begin() + i);
    m_interfaceList.erase(key);
}

void TAppRegistry::Remove(const char *iid)
{
    QMutexLocker lock(&m_mutex);
    removeInterfaceLocked(iidKey(iid));
}

void TAppRegistry::Remove(QObject *obj)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        // Removes the first entry only; an object registered under two keys needs two calls.
        // Returning at once matters, because erase invalidates the iterator.
        if (it->obj == obj) {
            m_list.erase(it);
            return;
        }
    }
    throw EError(QStringLiteral("Objeto não encontrado."));
}

int TAppRegistry::ClassCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_classList.size());
}
