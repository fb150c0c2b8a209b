#pragma once

// The stores behind the parameter manager. The server's parameter table (provider "dspParam")
// is reached through `IParamBackend`, which the data-set unit implements; `TRemoteParamStore`
// keeps the table's rows in memory, loaded once on the main thread, so that any thread reads a
// setting without a round trip. Secrets kept on this machine go to the desktop keyring through
// `ISecretStore`; where no keyring answers, a secret is simply not remembered.
//
//   manager.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
//   manager.OpenRemote();   // after login, on the main thread

#include "ParamItem.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One row of the server's parameter table.
struct TParamRow
{
    QString nome; // NOME
    QString empresaId; // EMPRESA_ID, empty for global and user rows
    QString usuarioId; // USUARIO_ID, empty for global and company rows
    std::optional<QString> valor; // VALOR; nullopt is NULL
    std::optional<QByteArray> dados; // DADOS (blob); nullopt is NULL
    bool secret = false; // the server keeps VALOR encrypted at rest

    bool operator==(const TParamRow &) const = default;
};

class IParamBackend
{
public:
    virtual ~IParamBackend() = default;
    // The whole table as the server gives it to this session. Main thread.
    virtual std::vector<TParamRow> Load() = 0;
    // Writes one row to the server at once; raises the server's error. Main thread.
    virtual void Apply(const TParamRow &row) = 0;
    virtual bool HasCompanyField() const { return true; }
    virtual bool HasUserField() const { return true; }
    // Length of the VALOR column.
    virtual int ValueSize() const { return 1000; }
};

class ISecretStore
{
public:
    virtual ~ISecretStore() = default;
    // nullopt when nothing is kept under the key or no keyring answers.
    virtual std::optional<QString> ReadSecret(const QString &key) = 0;
    // False when the secret could not be remembered.
    virtual bool WriteSecret(const QString &key, const QString &value) = 0;
    virtual void DeleteSecret(const QString &key) = 0;
    // Whether a keyring answers at all (a secret written now can be read back later).
    virtual bool Disponivel() { return true; }
};

// The desktop keyring (Secret Service, KWallet ...) through qtkeychain. Each call waits for the
// keyring at most `timeoutMs`; it never falls back to a plain file.
class TKeychainSecretStore : public ISecretStore
{
public:
    explicit TKeychainSecretStore(QString service, int timeoutMs = 5000);
    std::optional<QString> ReadSecret(const QString &key) override;
    bool WriteSecret(const QString &key, const QString &value) override;
    void DeleteSecret(const QString &key) override;
    // Asked of the keyring once, then remembered.
    bool Disponivel() override;

private:
    QString m_service;
    int m_timeoutMs;
    std::optional<bool> m_disponivel;
};

// The loaded rows of the server table. Every method runs with the manager's lock held.
class TRemoteParamStore
{
public:
    using BackendFactory = std::function<std::unique_ptr<IParamBackend>()>;

    explicit TRemoteParamStore(TParamManager &manager);
    ~TRemoteParamStore();

    void SetBackendFactory(BackendFactory factory) { m_factory = std::move(factory); }
    bool IsOpen() const { return m_open; }
    bool HasBackendFactory() const { return bool(m_factory); }
    // Creates the backend and loads the rows, once; main thread only.
    void Open();
    // Loads the rows again unless a write is still on its way to the server; main thread only.
    void Refresh();
    // Drops the backend and the loaded rows (the session's link to the server ended); the next
    // read opens the store again through the factory.
    void Close();
    // Writes made on worker threads that the main thread has not applied yet.
    int PendingCount() const { return m_pending; }

    void CheckScope(TParamSystemScope scope) const;
    // The row of the parameter by its system scope, or -1.
    int Locate(TParamSystemScope scope, const QString &name, const QString &companyId) const;
    const TParamRow &Row(int index) const { return m_rows[std::size_t(index)]; }
    // The row to write: the located one, else a new one keyed by scope (not yet stored).
    TParamRow RowForWrite(TParamSystemScope scope, const QString &name, const QString &companyId) const;
    int ValueSize() const;
    // Sends the row to the server (on the main thread at once, from a worker through the main
    // thread) and keeps it in the loaded rows.
    void Store(const TParamRow &row);

private:
    void keep(const TParamRow &row);
    void applyQueued(const TParamRow &row);

    TParamManager &m_manager;
    BackendFactory m_factory;
    std::unique_ptr<IParamBackend> m_backend;
    std::vector<TParamRow> m_rows;
    bool m_open = false;
    int m_pending = 0;
};
