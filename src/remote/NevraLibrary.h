#pragma once

// Records and array of the product library "NevraLibrary". Its faults arrive as the classes of
// "LibRO" (ELoginError ...) or as the generic remote error.

#include "LibRO.h"

// One aired item of a playout system's broadcast log.
class TRegistroIrradiacao : public TROComplexType
{
public:
    QString Arquivo;
    TDateTime DataHora;

    QString className() const override { return QStringLiteral("TRegistroIrradiacao"); }
    void fromCbor(const QCborMap &map) override;
    void Assign(const TRegistroIrradiacao &source) { *this = source; }

protected:
    void writeFields(TFields &fields) const override;
};

// Spelled so: the array of TRegistroIrradiacao that ImportarIrradicao carries.
// encoded() is the same CBOR as toCbor() writes, built straight to bytes: a batch of thousands of
// records is sent without a map per record.
class TRegistroIrradicaoArray : public TROArray<TRegistroIrradiacao>
{
public:
    QByteArray encoded() const;
};

// The user as the product login's first two forms return it.
class TUsuario : public TUserInfo
{
public:
    QString ContatoID;

    QString className() const override { return QStringLiteral("TUsuario"); }
    void fromCbor(const QCborMap &map) override;
    // The TUserInfo part from any user; ContatoID only from another TUsuario.
    void Assign(const TUserInfo &source);

protected:
    void writeFields(TFields &fields) const override;
};

namespace NevraLibrary {

inline const QString LibraryName = QStringLiteral("NevraLibrary");
inline const QString Namespaces = QStringLiteral("NevraLibrary;uRODataSnap;LibRO");

} // namespace NevraLibrary
