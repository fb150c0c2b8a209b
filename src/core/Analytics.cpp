/*
 * Decides whether usage analytics runs and which class carries it out. GetAnalytics makes the
 * program's object on first use through CreateAnalytics, which takes the class from the registry.
 * The application id and registry key must be set before Iniciar, which asserts both, reads the
 * switch files and calls DoIniciar if none of them turns analytics off. The tracking and Do
 * methods are empty here and are meant for overriding.
 */
#include "Analytics.h"

#include "AppRegistry.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QDir>
#include <QStandardPaths>

#include <memory>

TAnalytics::TAnalytics(QObject *parent) : QObject(parent), m_switchFiles(DefaultSwitchFiles()) {}

QStringList TAnalytics::DefaultSwitchFiles()
{
    // GenericConfigLocation lists the user's folder first; the machine-wide ones are read first.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    std::reverse(folders.begin(), folders.end());
    QStringList files;
    for (const QString &f : folders)
        files << QDir(f).filePath(QStringLiteral("Orbenta/Orbenta.ini"));
    return files;
}

bool TAnalytics::SwitchedOff(const QStringList &files, const QString &key)
{
    // Slashes become backslashes and those at the ends go, so "/SOFTWARE/Orbenta/" also names the
    // section "SOFTWARE\Orbenta".
    QString section = key;
    section.replace(u'/', u'\\');
    while (section.startsWith(u'\\'))
        section.remove(0, 1);
    while (section.endsWith(u'\\'))
        section.chop(1);
    for (const QString &path : files) {
        try {
            TIniFile ini(path);
            if (!ini.load())
                continue;
            const QString v = ini.readString(section, QStringLiteral("DisableAnalytics")).trimmed().toLower();
            // One true value in any file is enough; a 0 in a file read later does not undo it.
            if (v == u"1" || v == u"true" || v == u"sim" || v == u"yes")
                return true;
        } catch (const EError &) {
            // An unreadable file does not switch analytics off.
        }
    }
    return false;
}

void TAnalytics::Iniciar()
{
    ORBENTA_ASSERT(!m_appId.isEmpty());
    ORBENTA_ASSERT(!m_chaveRegistro.isEmpty());
    if (SwitchedOff(m_switchFiles, m_chaveRegistro))
        return;
    // Set before DoIniciar, so an override already sees Ativo() as true.
    m_ativo = true;
    DoIniciar();
}

void TAnalytics::Parar()
{
    if (m_ativo)
        DoParar();
}

void TAnalytics::TrackEvent(const QString &, const QString &) {}
void TAnalytics::TrackEvent(const QString &, const QString &, const QVariant &) {}
void TAnalytics::DoParar() {}
void TAnalytics::DoIniciar() {}

TAnalytics *CreateAnalytics(TAppRegistry &registry)
{
    const QMetaObject *cls = nullptr;
    try {
        cls = registry.GetClass(TAnalytics::staticMetaObject);
    } catch (const EError &) {
        // An EError from the lookup is taken to mean that nothing is registered, and this class
        // becomes the entry.
        registry.Add(TAnalytics::staticMetaObject);
        cls = &TAnalytics::staticMetaObject;
    }
    QObject *obj = cls->newInstance();
    // newInstance gives null without a suitable invokable constructor, and the cast gives null for
    // a foreign class, so one assertion catches both.
    auto *analytics = qobject_cast<TAnalytics *>(obj);
    ORBENTA_ASSERT_MSG(analytics != nullptr,
                       QStringLiteral("%1 needs a Q_INVOKABLE constructor").arg(QString::fromLatin1(cls->className())));
    return analytics;
}

TAnalytics &GetAnalytics()
{
    static std::unique_ptr<TAnalytics> instance(CreateAnalytics(TAppRegistry::Instance()));
    return *instance;
}

#include "moc_Analytics.cpp"
