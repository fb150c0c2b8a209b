#include "LookupData.h"

#include "CustomDM.h"
#include "DataModuleManager.h"
#include "NotificationService.h"

#include "base/Exceptions.h"

#include <QThread>

TLookup::TLookup()
{
    TNotificationService::Instance().Subscribe(MsgEmpresaAlterada, this, &TLookup::EmpresaAlterada);
}

TLookup::~TLookup()
{
    TNotificationService::Instance().UnSubscribeAll(this);
}

void TLookup::Registrar(const QMetaObject &Classe)
{
    RegistrarClasse(m_classes, Classe);
}

void TLookup::Registrar(TCustomDM *Instancia)
{
    ORBENTA_ASSERT(Instancia);
    std::unique_ptr<TCustomDM> owned(Instancia);
    const QMetaObject *classe = Instancia->metaObject();
    Registrar(*classe);
    for (std::size_t i = 0; i < m_instancias.size(); ++i)
        if (m_instancias[i]->metaObject() == classe) {
            release(m_instancias[i].get());
            break;
        }
    owned->setParent(nullptr);
    m_instancias.push_back(std::move(owned));
}

TCustomDM *TLookup::shared(const QMetaObject &classe)
{
    for (const auto &dm : m_instancias)
        if (dm->metaObject()->inherits(&classe))
            return dm.get();
    for (const QMetaObject *registered : m_classes) {
        if (!registered->inherits(&classe))
            continue;
        std::unique_ptr<TCustomDM> dm(CriarDataModule(*registered, nullptr));
        TCustomDM *p = dm.get();
        m_instancias.push_back(std::move(dm));
        try {
            p->OpenLookups();
        } catch (...) {
            m_instancias.pop_back();
            throw;
        }
        if (m_refresher.registrar)
            m_refresher.registrar(p);
        return p;
    }
    throw EError(QStringLiteral("Classe de Lookup não registrada: %1 ").arg(QLatin1StringView(classe.className())));
}

TCustomDM *TLookup::Obter(const QMetaObject &Classe)
{
    TCustomDM *dm = shared(Classe);
    if (dm->SomenteCloneLookup())
        throw EError(QStringLiteral("Este GetLookup precisa ser clonado: %1")
                         .arg(QLatin1StringView(dm->metaObject()->className())));
    return dm;
}

TCustomDM *TLookup::Clonar(const QMetaObject &Classe, QObject *AOwner)
{
    return copy(Classe, AOwner, true);
}

TCustomDM *TLookup::Copiar(const QMetaObject &Classe, QObject *AOwner)
{
    return copy(Classe, AOwner, false);
}

namespace {

// A refresh reopens the shared list on new records; a clone left on the old ones misses a record
// made meanwhile (a person created inline, then "Pessoa inválido." on saving the form that names
// it). While the clone still shows the records it took from the shared list it moves onto the new
// ones, keeping its own fields, filter and order; a clone reopened on records of its own (another
// query, its own parameters) is left alone.
void seguirReabertura(TClientDataSet &origem, TClientDataSet &clone)
{
    std::weak_ptr<const TRecordData> tomados = origem.Records();
    QObject::connect(&origem, &TDataSet::dataSetChanged, &clone, [&origem, &clone, tomados]() mutable {
        const std::shared_ptr<const TRecordData> anteriores = tomados.lock();
        if (!anteriores || clone.Records().lock() != anteriores || !origem.Active()
            || origem.Records().lock() == anteriores)
            return;
        if (clone.FollowRecords(origem, clone.KeyFieldNames()))
            tomados = origem.Records();
    });
}

} // namespace

TCustomDM *TLookup::copy(const QMetaObject &classe, QObject *owner, bool shareData)
{
    // A worker never touches the shared instances, which live on this object's thread and are
    // refreshed there: it gets an instance of its own that reads through its own link.
    if (QThread::currentThread() != thread())
        return propria(classe, owner);
    TCustomDM *source = shared(classe);
    TCustomDM *dm = CriarDataModule(*source->metaObject(), owner);
    try {
        for (TClientDataSet *from : source->DataSets()) {
            if (!from->Active())
                continue;
            auto *to = dm->findChild<TClientDataSet *>(from->objectName(), Qt::FindDirectChildrenOnly);
            if (!to)
                continue;
            if (shareData) {
                auto *qFrom = qobject_cast<TQueryDataSet *>(from);
                auto *qTo = qobject_cast<TQueryDataSet *>(to);
                if (qFrom && qTo)
                    qTo->CloneCursor(*qFrom, true);
                else
                    to->CloneCursor(*from, true);
                seguirReabertura(*from, *to);
            } else {
                // Without its provider the data set opens what SetData gives instead of
                // fetching again.
                IDataSetProvider *provider = to->Provider();
                to->SetProvider(nullptr);
                try {
                    to->SetData(from->Data());
                } catch (...) {
                    to->SetProvider(provider);
                    throw;
                }
                to->SetProvider(provider);
            }
        }
    } catch (...) {
        if (!owner)
            delete dm;
        throw;
    }
    return dm;
}

TCustomDM *TLookup::propria(const QMetaObject &classe, QObject *owner)
{
    for (const QMetaObject *registered : m_classes) {
        if (!registered->inherits(&classe))
            continue;
        TCustomDM *dm = CriarDataModule(*registered, owner);
        try {
            dm->OpenLookups();
        } catch (...) {
            if (!owner)
                delete dm;
            throw;
        }
        return dm;
    }
    throw EError(QStringLiteral("Classe de Lookup não registrada: %1 ").arg(QLatin1StringView(classe.className())));
}

void TLookup::release(TCustomDM *dm)
{
    for (auto it = m_instancias.begin(); it != m_instancias.end(); ++it)
        if (it->get() == dm) {
            if (m_refresher.remover)
                m_refresher.remover(dm);
            m_instancias.erase(it);
            return;
        }
}

void TLookup::Remover(TCustomDM *Instancia)
{
    release(Instancia);
}

void TLookup::EmpresaAlterada(QObject *)
{
    for (std::size_t i = m_instancias.size(); i-- > 0;) {
        bool remover = false;
        m_instancias[i]->CompanyChanged(remover);
        if (remover)
            release(m_instancias[i].get());
    }
}

void TLookup::Clear()
{
    while (!m_instancias.empty())
        release(m_instancias.back().get());
    m_classes.clear();
}

void TLookup::LiberarInstancias()
{
    while (!m_instancias.empty())
        release(m_instancias.back().get());
}

TLookup &GetLookup()
{
    static TLookup instance;
    return instance;
}

#include "moc_LookupData.cpp"
