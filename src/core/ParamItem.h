#pragma once

// One registered setting of the parameter manager. Its persistence scope decides where the
// value lives: the local "Params.ini" (`TLocalParamItem`), the server's parameter table
// (`TRemoteParamItem`) or memory (`TParamItem` itself, for session settings). Every value read
// and write holds the manager's lock, so worker threads may read settings while the main thread
// writes them. An unset value reads as the default.
//
//   TParamItem &p = GetParamManager().ParamByName("UnidadesPorSegundo");
//   int ups = p.AsInteger();

#include "base/Exceptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <optional>

enum TParamSystemScope { ssGlobal, ssCompany, ssUser, ssUserCompany };
enum TParamPersistenceScope { psLocal, psRemote, psSession };
enum TParamEncryption { peEncryptionOff, peEncryptionOn };

ORBENTA_EXCEPTION(EParamNotFound, EError)
ORBENTA_EXCEPTION(EParamAlreadyRegistered, EError)
ORBENTA_EXCEPTION(EUserCompanyNotSet, EError)

class TParamManager;

namespace ParamText {
// The fixed text form of a value in "Params.ini" and in VALOR: "True"/"False", plain numbers
// with a dot, texts as they are; a date-time is already a number of days by then.
QString FromValue(const QVariant &value);
// Back from text, to the type of the default when the text is one (a Boolean, an integer, a
// number); any other text stays a text.
QVariant ToValue(const QString &text, const QVariant &defaultValue);
} // namespace ParamText

class TParamItem
{
public:
    explicit TParamItem(TParamManager &manager);
    virtual ~TParamItem() = default;
    TParamItem(const TParamItem &) = delete;
    TParamItem &operator=(const TParamItem &) = delete;

    TParamManager &ParamManager() const { return m_manager; }
    const QString &ParamName() const { return m_name; }
    const QVariant &DefaultValue() const { return m_default; }
    TParamSystemScope SystemScope() const { return m_systemScope; }
    TParamPersistenceScope PersistenceScope() const { return m_persistence; }
    TParamEncryption Encryption() const { return m_encryption; }

    QVariant Value() const;
    // A date-time is kept as its number of days; Null brings the default back.
    void SetValue(const QVariant &value);
    QVariant ValueByCompany(const QString &companyId) const;
    // Writes under another company; the manager's company is put back also when this raises.
    void SetValueByCompany(const QString &companyId, const QVariant &value);

    int AsInteger() const;
    void SetAsInteger(int value);
    bool AsBoolean() const;
    QString AsString() const;

    QString BlobAsString() const;
    void SetBlobAsString(const QString &text);
    QString BlobAsStringByCompany(const QString &companyId) const;
    void SetBlobAsStringByCompany(const QString &companyId, const QString &text);
    virtual void SaveToStream(QIODevice &stream) const;
    virtual void LoadFromStream(QIODevice &stream);
    virtual void SetBlobNull();

protected:
    // The store's primitives, always called with the manager's lock held.
    virtual QString InternalGetBlobAsString(const QString &companyId) const;
    virtual QVariant InternalGetValue(const QString &name, const QString &companyId) const;
    virtual void InternalSetValue(const QString &name, const QVariant &value);
    virtual void InternalSetBlobAsString(const QString &companyId, const QString &text);

    // The value field: what the last write gave (session settings keep it as their value).
    const QVariant &ValueField() const { return m_value; }

private:
    friend class TParamManager;

    TParamManager &m_manager;
    QString m_name;
    QVariant m_default;
    TParamSystemScope m_systemScope = ssGlobal;
    TParamPersistenceScope m_persistence = psSession;
    TParamEncryption m_encryption = peEncryptionOff;
    QVariant m_value;
};

// A setting of the local "Params.ini", section "Params". An encrypted one never reaches the file:
// it is kept in the desktop keyring, or not at all.
class TLocalParamItem : public TParamItem
{
public:
    using TParamItem::TParamItem;

protected:
    QVariant InternalGetValue(const QString &name, const QString &companyId) const override;
    void InternalSetValue(const QString &name, const QVariant &value) override;

private:
    QString secretKey(const QString &name) const;
};

// A setting of the server's parameter table; an encrypted one is marked for the server, which
// keeps it encrypted at rest.
class TRemoteParamItem : public TParamItem
{
public:
    using TParamItem::TParamItem;
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    void SetBlobNull() override;

protected:
    QString InternalGetBlobAsString(const QString &companyId) const override;
    QVariant InternalGetValue(const QString &name, const QString &companyId) const override;
    void InternalSetValue(const QString &name, const QVariant &value) override;
    void InternalSetBlobAsString(const QString &companyId, const QString &text) override;

private:
    void writeBlob(const std::optional<QByteArray> &bytes);
};
