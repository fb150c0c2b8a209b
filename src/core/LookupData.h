#pragma once

// TLookup shares the read-mostly data modules that many screens look values up in (cities,
// branches, accounts ...). There is one live shared instance per registered class, opened on
// first use; each screen takes its own copy with Clonar (data sets share the shared instance's
// records, with filters and positions of their own) or Copiar (data sets get a copy of them).
// A company change asks every shared instance whether it should be dropped and made again.
// Clonar and Copiar on a worker thread give an instance of its own, opened there (the shared
// ones live on the main thread); Obter is for the main thread only.
//
//   TLookup::Registrar(TCidadeDM::staticMetaObject);                 // unit initialisation
//   auto *cidades = GetLookup().Clonar<TCidadeDM>(this);              // a screen's own copy

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TCustomDM;

class TLookup : public QObject
{
    Q_OBJECT

public:
    TLookup();
    ~TLookup() override;

    // The refresher that keeps shared instances fresh on the server's change events.
    struct TRefresher
    {
        std::function<void(TCustomDM *)> registrar;
        std::function<void(TCustomDM *)> remover;
    };
    void SetRefresher(TRefresher refresher) { m_refresher = std::move(refresher); }

    void Registrar(const QMetaObject &Classe);
    // Registers the instance's class and makes the instance the shared one (the lookup owns it).
    void Registrar(TCustomDM *Instancia);
    // The shared instance itself; raises for a clone-only module.
    TCustomDM *Obter(const QMetaObject &Classe);
    TCustomDM *Clonar(const QMetaObject &Classe, QObject *AOwner);
    TCustomDM *Copiar(const QMetaObject &Classe, QObject *AOwner);
    template <class T> T *Obter() { return static_cast<T *>(Obter(T::staticMetaObject)); }
    template <class T> T *Clonar(QObject *AOwner) { return static_cast<T *>(Clonar(T::staticMetaObject, AOwner)); }
    template <class T> T *Copiar(QObject *AOwner) { return static_cast<T *>(Copiar(T::staticMetaObject, AOwner)); }
    void Remover(TCustomDM *Instancia);

    // The session switched company (MsgEmpresaAlterada).
    void EmpresaAlterada(QObject *sender);

    const std::vector<const QMetaObject *> &ClassesRegistradas() const { return m_classes; }
    int InstanciaCount() const { return int(m_instancias.size()); }
    // Frees every shared instance and forgets every class (shutdown, tests).
    void Clear();
    // Frees every shared instance, keeping the classes (the end of a session: the instances
    // read through its connection).
    void LiberarInstancias();

private:
    TCustomDM *shared(const QMetaObject &classe);
    TCustomDM *copy(const QMetaObject &classe, QObject *owner, bool shareData);
    // A worker's own instance of the class, opened on its thread.
    TCustomDM *propria(const QMetaObject &classe, QObject *owner);
    void release(TCustomDM *dm);

    std::vector<const QMetaObject *> m_classes;
    std::vector<std::unique_ptr<TCustomDM>> m_instancias;
    TRefresher m_refresher;
};

TLookup &GetLookup();
