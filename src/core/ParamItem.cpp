/*
 * Reads and writes settings through public calls that take the manager's lock and hand over to
 * virtual primitives, which keep the value in memory, in an ini file or the keyring, or in a row
 * of the server table. The text-based stores convert through ParamText both ways, and the type of
 * the default decides what a stored text becomes. Server primitives open the store first, then
 * look a row up or take a copy, change it and store it whole.
 */
#include "ParamItem.h"

#include "ParamManager.h"

#include "base/DateTime.h"
#include "base/IniFile.h"

#include <QDir>

namespace ParamText {

QString FromValue(const QVariant &value)
{
    // Null becomes an empty text, which a local setting later reads as unset.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    // Seventeen significant digits bring a double back from its text unchanged.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 17);
    default: return value.toString();
    }
}

// A text that does not parse as the default's type leaves the switch and is returned as a text.
// With an integer default, " 12 " gives the integer 12, while "abc" stays "abc".
QVariant ToValue(const QString &text, const QVariant &defaultValue)
{
    bool ok = false;
    switch (defaultValue.typeId()) {
    case QMetaType::Bool: {
        const QString t = text.trimmed().toLower();
        if (t == u"true" || t == u"1" || t == u"-1")
            return true;
        if (t == u"false" || t == u"0")
            return false;
        break;
    }
    case QMetaType::Int: {
        const int i = text.trimmed().toInt(&ok);
        if (ok)
            return i;
        break;
    }
    case QMetaType::LongLong: {
        const qlonglong i = text.trimmed().toLongLong(&ok);
        if (ok)
            return i;
        break;
    }
    case QMetaType::Double: {
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            return d;
        break;
    }
    default: break;
    }
    return text;
}

} // namespace ParamText

namespace {

// A date-time is kept as its number of days, as the settings store it.
QVariant normalized(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return TDateTime::fromDateTime(value.toDateTime()).value();
    if (value.typeId() == QMetaType::QDate)
        return TDateTime::fromDate(value.toDate()).value();
    return value;
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

TParamItem::TParamItem(TParamManager &manager) : m_manager(manager) {}

QVariant TParamItem::Value() const
{
    return ValueByCompany(m_manager.CompanyID());
}

QVariant TParamItem::ValueByCompany(const QString &companyId) const
{
    QMutexLocker lock(&m_manager.Lock());
    return InternalGetValue(m_name, companyId);
}

void TParamItem::SetValue(const QVariant &value)
{
    QMutexLocker lock(&m_manager.Lock());
    // The field is assigned here because the base InternalSetValue does nothing: for a session
    // setting this assignment is the whole write.
    m_value = normalized(value);
    InternalSetValue(m_name, m_value);
}

void TParamItem::SetValueByCompany(const QString &companyId, const QVariant &value)
{
    QMutexLocker lock(&m_manager.Lock());
    // InternalSetValue has no company argument and the server item takes the company from the
    // manager, so the manager is switched for the duration of the write. The guard is declared
    // after the lock and is therefore destroyed before it: the old company is back before another
    // thread can take the lock.
    struct Restore
    {
        TParamManager &m;
        QString saved;
        ~Restore() { m.SetCompanyID(saved); }
    } restore{m_manager, m_manager.CompanyID()};
    m_manager.SetCompanyID(companyId);
    SetValue(value);
}

int TParamItem::AsInteger() const
{
    return Value().toInt();
}

void TParamItem::SetAsInteger(int value)
{
    SetValue(value);
}

bool TParamItem::AsBoolean() const
{
    const QVariant v = Value();
    // A value that is not a Boolean goes through its text, so the integer -1 and the text "1" both
    // give true. Text that ToValue does not recognise is left to QVariant's own conversion.
    return v.typeId() == QMetaType::Bool ? v.toBool() : ParamText::ToValue(v.toString(), false).toBool();
}

QString TParamItem::AsString() const
{
    return ParamText::FromValue(Value());
}

QString TParamItem::BlobAsString() const
{
    return BlobAsStringByCompany(m_manager.CompanyID());
}

void TParamItem::SetBlobAsString(const QString &text)
{
    SetBlobAsStringByCompany(m_manager.CompanyID(), text);
}

QString TParamItem::BlobAsStringByCompany(const QString &companyId) const
{
    QMutexLocker lock(&m_manager.Lock());
    return InternalGetBlobAsString(companyId);
}

void TParamItem::SetBlobAsStringByCompany(const QString &companyId, const QString &text)
{
    QMutexLocker lock(&m_manager.Lock());
    InternalSetBlobAsString(companyId, text);
}

// Only the server item overrides the blob operations. For session and local settings streaming
// does nothing and the blob reads as an empty text.
void TParamItem::SaveToStream(QIODevice &) const {}
void TParamItem::LoadFromStream(QIODevice &) {}
void TParamItem::SetBlobNull() {}

QString TParamItem::InternalGetBlobAsString(const QString &) const
{
    return {};
}

QVariant TParamItem::InternalGetValue(const QString &, const QString &) const
{
    return isNullValue(m_value) ? m_default : m_value;
}

void TParamItem::InternalSetValue(const QString &, const QVariant &) {}

void TParamItem::InternalSetBlobAsString(const QString &, const QString &) {}

// --- local file ---------------------------------------------------------------------------

namespace {

const QString ParamsFile = QStringLiteral("Params.ini");
const QString ParamsSection = QStringLiteral("Params");

} // namespace

QString TLocalParamItem::secretKey(const QString &name) const
{
    // The folder is part of the key, so programs or company folders with different data folders
    // keep separate keyring entries. After a change of folder the earlier entries are no longer
    // found.
    return ParamManager().AppDataFolder() + name;
}

QVariant TLocalParamItem::InternalGetValue(const QString &name, const QString &) const
{
    QString text;
    if (Encryption() == peEncryptionOn) {
        text = ParamManager().SecretStore().ReadSecret(secretKey(name)).value_or(QString());
    } else {
        // The file is read anew on each call; the item caches nothing from it.
        TIniFile ini(QDir(ParamManager().AppDataFolder()).filePath(ParamsFile));
        ini.load();
        text = ini.readString(ParamsSection, name);
    }
    // An empty text counts as unset, whether the key is missing, the keyring gave no answer or an
    // empty text was written.
    return text.isEmpty() ? DefaultValue() : ParamText::ToValue(text, DefaultValue());
}

void TLocalParamItem::InternalSetValue(const QString &name, const QVariant &value)
{
    const QString text = ParamText::FromValue(value);
    if (Encryption() == peEncryptionOn) {
        ISecretStore &secrets = ParamManager().SecretStore();
        if (text.isEmpty())
            secrets.DeleteSecret(secretKey(name));
        else
            secrets.WriteSecret(secretKey(name), text); // not remembered when no keyring answers
        return;
    }
    TIniFile ini(QDir(ParamManager().AppDataFolder()).filePath(ParamsFile));
    ini.load();
    ini.writeString(ParamsSection, name, text);
    ini.save();
}

// --- server table -------------------------------------------------------------------------

QVariant TRemoteParamItem::InternalGetValue(const QString &name, const QString &companyId) const
{
    TRemoteParamStore &store = ParamManager().RemoteStore();
    // Open must precede CheckScope, which needs the backend that Open creates. Once the table is
    // loaded the call returns at once, also on worker threads.
    store.Open();
    store.CheckScope(SystemScope());
    const int i = store.Locate(SystemScope(), name, companyId);
    // A missing row and a row without a value both read as the default. An empty text in the row
    // is a stored value, unlike in the local store.
    if (i < 0 || !store.Row(i).valor)
        return DefaultValue();
    return ParamText::ToValue(*store.Row(i).valor, DefaultValue());
}

void TRemoteParamItem::InternalSetValue(const QString &name, const QVariant &value)
{
    TRemoteParamStore &store = ParamManager().RemoteStore();
    store.Open();
    store.CheckScope(SystemScope());
    const QString text = ParamText::FromValue(value);
    ORBENTA_ASSERT_MSG(text.size() <= store.ValueSize(), QStringLiteral("O valor excede o tamanho permitido"));
    // This is a copy of the present row, if there is one, so changing the value keeps the blob.
    // The blob writers keep the value in the same way.
    TParamRow row = store.RowForWrite(SystemScope(), name, ParamManager().CompanyID());
    // Null clears the value but keeps the row, which may still carry a blob.
    if (isNullValue(value))
        row.valor.reset();
    else
        row.valor = text;
    row.secret = Encryption() == peEncryptionOn;
    store.Store(row);
}

QString TRemoteParamItem::InternalGetBlobAsString(const QString &companyId) const
{
    ORBENTA_ASSERT_MSG(Encryption() == peEncryptionOff, QStringLiteral("Encrypted parameters have no blob"));
    TRemoteParamStore &store = ParamManager().RemoteStore();
    store.Open();
    const int i = store.Locate(SystemScope(), ParamName(), companyId);
    if (i >= 0 && store.Row(i).dados)
        return QString::fromUtf8(*store.Row(i).dados);
    // Without a blob the default's text form is returned, for example "True" for a Boolean default
    // of true.
    return ParamText::FromValue(DefaultValue());
}

void TRemoteParamItem::InternalSetBlobAsString(const QString &companyId, const QString &text)
{
    TRemoteParamStore &store = ParamManager().RemoteStore();
    store.Open();
    TParamRow row = store.RowForWrite(SystemScope(), ParamName(), companyId);
    row.dados = text.toUtf8();
    row.secret = Encryption() == peEncryptionOn;
    store.Store(row);
}

// LoadFromStream and SetBlobNull are public and come here without passing through a locking base
// method, so the lock is taken here. The row is that of the manager's current company.
void TRemoteParamItem::writeBlob(const std::optional<QByteArray> &bytes)
{
    QMutexLocker lock(&ParamManager().Lock());
    TRemoteParamStore &store = ParamManager().RemoteStore();
    store.Open();
    TParamRow row = store.RowForWrite(SystemScope(), ParamName(), ParamManager().CompanyID());
    row.dados = bytes;
    row.secret = Encryption() == peEncryptionOn;
    store.Store(row);
}

void TRemoteParamItem::SaveToStream(QIODevice &stream) const
{
    QMutexLocker lock(&ParamManager().Lock());
    TRemoteParamStore &store = ParamManager().RemoteStore();
    store.Open();
    const int i = store.Locate(SystemScope(), ParamName(), ParamManager().CompanyID());
    // The bytes are written as stored, without text decoding. With no blob nothing is written,
    // whereas InternalGetBlobAsString falls back to the default.
    if (i >= 0 && store.Row(i).dados)
        stream.write(*store.Row(i).dados);
}

void TRemoteParamItem::LoadFromStream(QIODevice &stream)
{
    // An empty stream stores an empty blob, which is distinct from the absent one that SetBlobNull
    // leaves: the first reads as an empty text, the second as the default.
    writeBlob(stream.readAll());
}

void TRemoteParamItem::SetBlobNull()
{
    writeBlob(std::nullopt);
}
