#pragma once

// The registry of every setting of the program. Each unit registers its settings with their
// defaults at start-up (`RegisterParam`); any code reads or writes them by name afterwards. A
// setting lives in the local "Params.ini" of the user (`psLocal`), in the server's parameter
// table (`psRemote`) or in memory for the session (`psSession`); a server setting has one value
// for the installation, per company, per user or per user and company. The manager also holds
// the current company and user, which the session sets at login and at each company switch.
//
//   GetParamManager().RegisterParam("UnidadesPorSegundo", 1, ssCompany, psRemote);
//   int ups = GetParamManager().ParamByName("UnidadesPorSegundo").AsInteger();
//
// The server table is loaded on the main thread (`OpenRemote`); worker threads read the loaded
// rows, and what they write is handed to the main thread, which sends it to the server.

#include "ParamItem.h"
#include "ParamStores.h"

#include <QHash>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TParamManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxNameLength = 30;
    static const QString UserSuffix; // "_USUARIO"

    explicit TParamManager(QObject *parent = nullptr);
    ~TParamManager() override;

    void RegisterParam(const QString &name, const QVariant &defaultValue, TParamSystemScope systemScope,
                       TParamPersistenceScope persistence, TParamEncryption encryption = peEncryptionOff);
    TParamItem &ParamByName(const QString &name) const;
    bool HasParam(const QString &name) const;
    QVariant GetParamValue(const QString &name) const;
    void SetParamValue(const QString &name, const QVariant &value);
    // The user's own value ("<name>_USUARIO") when it is registered and not empty, else the value
    // of `name` (the company's).
    QVariant GetUserOrCompanyValue(const QString &name) const;
    QStringList ParamNames() const; // in registration order

    // Loads the server table (main thread); called after login. Reading a server setting on the
    // main thread opens it too.
    void OpenRemote();
    // Reloads the server table when no write is pending; nothing while it was never opened.
    void Refresh();
    void SetRemoteBackendFactory(TRemoteParamStore::BackendFactory factory);
    // Forgets the server table and its backend (end of the session's link); main thread.
    void CloseRemote();
    TRemoteParamStore &RemoteStore() { return *m_remote; }

    void SetSecretStore(std::shared_ptr<ISecretStore> store);
    ISecretStore &SecretStore();

    QString CompanyID() const;
    void SetCompanyID(const QString &id);
    QString UserID() const;
    void SetUserID(const QString &id);

    QString AppDataCompanyFolder() const;
    void SetAppDataCompanyFolder(const QString &folder);
    // The user's configuration folder that "Params.ini" and other per-user files go to, created
    // on demand, with a trailing "/": the configuration root, the maker's folder, the program's
    // name.
    QString AppDataFolder() const;
    // Replaces the configuration root (the user's configuration folder) and the program's name.
    void SetAppDataRoot(const QString &root, const QString &programName = {});

    // Held during every value read and write; re-entrant.
    QRecursiveMutex &Lock() const { return m_lock; }
    bool OnMainThread() const;

Q_SIGNALS:
    // A write made on a worker thread was refused by the server.
    void remoteWriteFailed(const QString &name, const QString &message);

private:
    friend class TParamItem;

    mutable QRecursiveMutex m_lock;
    QHash<QString, TParamItem *> m_index; // upper-case name
    std::vector<std::unique_ptr<TParamItem>> m_items;
    std::unique_ptr<TRemoteParamStore> m_remote;
    std::shared_ptr<ISecretStore> m_secrets;
    QString m_companyId;
    QString m_userId;
    QString m_companyFolder;
    QString m_root;
    QString m_programName;
};

// The program's manager, made on first call (on the main thread, at start-up).
TParamManager &GetParamManager();
