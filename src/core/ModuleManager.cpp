/*
 * Keeps the program's modules in registration order and passes their permission data on to the
 * authorisation object. RegisterModule checks a module completely before storing it, so a refused
 * one leaves the registry as it was; lookups by class or id then walk the same list.
 */
#include "ModuleManager.h"

#include "Autorizacao.h"
#include "OrbentaLib.h"

#include "base/Exceptions.h"

#include <QFile>

namespace {

// Drops the first "&" and leaves later ones: "&Som && Luz" becomes "Som && Luz".
QString semPrimeiroE(const QString &text)
{
    QString s = text;
    const qsizetype i = s.indexOf(u'&');
    if (i >= 0)
        s.remove(i, 1);
    return s;
}

} // namespace

TModule::TModule(QObject *parent) : QObject(parent) {}

TModule::~TModule() = default;

QString TModule::Caption() const
{
    return semPrimeiroE(MenuCaption);
}

QString TModule::Category() const
{
    return semPrimeiroE(MenuCategory);
}

QByteArray TModule::Glyph() const
{
    QFile f(QStringLiteral(":/glyphs/") + LimparGUID(ID));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TModuleManager::RegisterModule(TModule *AModule)
{
    // Owning the pointer from the first line frees the module when a check below throws.
    std::unique_ptr<TModule> module(AModule);
    ORBENTA_ASSERT(module);
    ORBENTA_ASSERT(!module->ID.isEmpty());
    ORBENTA_ASSERT(!module->MenuCategory.isEmpty());
    ORBENTA_ASSERT(!module->MenuCaption.isEmpty());
    // Ids are compared without regard to letter case.
    if (FindModule(module->ID))
        throw EError(QStringLiteral("Module ID already registered: %1").arg(module->ID));
    // Entries clash when identifier and caption both match one of an earlier module.
    for (const TPermissionEntry &entry : module->Permissions)
        for (const auto &other : m_modules)
            if (other->Permissions.contains(entry))
                throw EError(QStringLiteral("Permission already registered! Module: %1, ID: %2")
                                 .arg(module->Caption(), entry.first + u'=' + entry.second));

    // Moving the unique_ptr leaves the object where it is, so this reference stays valid.
    TModule &m = *module;
    m_modules.push_back(std::move(module));

    TAutorizacao &autorizacao = GetAutorizacao();
    if (!m.RequirePermission)
        autorizacao.AdicionarPermissaoNaoRequerida(m.ID);
    for (const TPermissionEntry &message : m.Messages)
        autorizacao.AddPermissionMessage(message);
    m.Messages.clear();
    // Runs last, when the module can already be found in the registry.
    m.RegistrarDataModule();
}

TModule &TModuleManager::GetModule(const QMetaObject &ModuleClass) const
{
    // With several matches the earliest registered wins.
    for (const auto &m : m_modules)
        if (m->metaObject()->inherits(&ModuleClass))
            return *m;
    orbentaAssertFailed("GetModule",
                        QStringLiteral("Módulo não registrado: %1").arg(QLatin1StringView(ModuleClass.className())),
                        __FILE__, __LINE__);
}

TModule *TModuleManager::FindModule(const QString &id) const
{
    for (const auto &m : m_modules)
        if (m->ID.compare(id, Qt::CaseInsensitive) == 0)
            return m.get();
    return nullptr;
}

void TModuleManager::CreateWidgets()
{
    for (const auto &m : m_modules)
        m->CreateWidgets();
}

TModuleManager &GetModuleManager()
{
    // Built on first call, so units registering during static initialisation find it ready.
    static TModuleManager instance;
    return instance;
}

#include "moc_ModuleManager.cpp"
