#pragma once

// The feature registry. Each feature unit creates its module object at start-up and hands it to
// RegisterModule; the main windows build their menus from the registered modules and open the
// screens they name. A module carries a braced GUID id, its menu group and caption, the
// permissions it declares (id = caption) and the settings pages it adds to the configuration
// dialogs.
//
//   auto *m = new TCidadeModule;            // fills ID, MenuCategory, MenuCaption ...
//   GetModuleManager().RegisterModule(m);   // the manager owns it from here
//   auto &cidades = GetModuleManager().GetModule<TCidadeModule>();

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

using TPermissionEntry = QPair<QString, QString>; // identifier, caption (or message)

// A settings page of the configuration dialogs.
struct TConfigItem
{
    TConfigItem(const QMetaObject *configFrameClass, QString tabCaption, QString id, bool requirePermission)
        : ConfigFrameClass(configFrameClass), TabCaption(std::move(tabCaption)), ID(std::move(id)),
          RequirePermission(requirePermission)
    {}
    const QMetaObject *ConfigFrameClass;
    QString TabCaption;
    QString ID;
    bool RequirePermission;
};

class TModule : public QObject
{
    Q_OBJECT

public:
    explicit TModule(QObject *parent = nullptr);
    ~TModule() override;

    QString ID;
    QString MenuCategory;
    QString MenuCaption;
    bool InMenu = true;
    bool InToolbar = false;
    bool RequirePermission = true;
    QList<TPermissionEntry> Permissions;
    // Permission messages; handed to the checker and dropped at registration.
    QList<TPermissionEntry> Messages;
    std::vector<std::unique_ptr<TConfigItem>> ConfigFrames;

    // MenuCaption and MenuCategory without their first "&".
    QString Caption() const;
    QString Category() const;
    // The raw bytes of the module's glyph resource (":/glyphs/<id without braces and dashes>"),
    // empty when the program carries none.
    QByteArray Glyph() const;

    virtual void RegistrarDataModule() {}
    virtual void CreateWidgets() {}
};

// A module that opens a screen.
class TVisualModule : public TModule
{
    Q_OBJECT

public:
    using TModule::TModule;
    const QMetaObject *FormClass = nullptr;
    bool Modal = false;
    // The menu entry's shortcut (a key sequence text, "Ctrl+G") and hint; empty: none.
    QString MenuShortcut;
    QString MenuHint;
};

// A form that shows one document (a day, a record) exposes its id, so that the main window finds
// the tab already showing it.
class IDocumentModule
{
public:
    virtual ~IDocumentModule() = default;
    virtual QString GetDocumentID() const = 0;
    virtual void SetDocumentID(const QString &id) = 0;
};
#define IDocumentModule_iid "{12BDCE48-820E-41DE-84FF-C650B068BC42}"
Q_DECLARE_INTERFACE(IDocumentModule, IDocumentModule_iid)

class TModuleManager
{
public:
    TModuleManager() = default;
    TModuleManager(const TModuleManager &) = delete;
    TModuleManager &operator=(const TModuleManager &) = delete;

    // Takes ownership of the module, also when registration refuses it.
    void RegisterModule(TModule *AModule);
    // The first module that is of the class or of a descendant (assertion when none).
    TModule &GetModule(const QMetaObject &ModuleClass) const;
    template <class T> T &GetModule() const { return static_cast<T &>(GetModule(T::staticMetaObject)); }
    TModule *FindModule(const QString &id) const;
    int ModuleCount() const { return int(m_modules.size()); }
    TModule &Modules(int index) const { return *m_modules[std::size_t(index)]; }
    void CreateWidgets();
    void Clear() { m_modules.clear(); }

private:
    std::vector<std::unique_ptr<TModule>> m_modules;
};

TModuleManager &GetModuleManager();
