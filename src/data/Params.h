#pragma once

// The named parameters of a provider request ("PEMPRESA", "PDATA" ...), each with its type and
// value, and their CBOR form for the request. Names compare without letter case.
//
//   ds.Params().CreateParam(TFieldType::ftFixedChar, "PEMPRESA").SetValue(empresaId);

#include "FieldDef.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>

#include <deque>

class TParam
{
public:
    TParam(QString name, TFieldType type) : m_name(std::move(name)), m_type(type) {}

    const QString &Name() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    const TVariant &Value() const { return m_value; }
    void SetValue(const TVariant &v) { m_value = v; }
    bool IsNull() const { return m_value.isNullOrUnassigned(); }
    void Clear() { m_value = TVariant::null(); }
    QString AsString() const { return m_value.toString(); }

private:
    QString m_name;
    TFieldType m_type;
    TVariant m_value = TVariant::null();
};

class TParams
{
public:
    TParam &CreateParam(TFieldType type, const QString &name);
    TParam *FindParam(const QString &name);
    const TParam *FindParam(const QString &name) const;
    // Raises EError "Parâmetro '%s' não encontrado" for an unknown name.
    TParam &ParamByName(const QString &name);
    int Count() const { return int(m_items.size()); }
    TParam &operator[](int i) { return m_items[i]; }
    const TParam &operator[](int i) const { return m_items[i]; }
    void ClearValues();
    void Clear() { m_items.clear(); }

    QByteArray encode() const;
    static TParams decode(const QByteArray &bytes); // EPacketError when malformed

private:
    // A deque keeps every parameter where it is while others are added: callers hold the
    // references CreateParam and FindParam hand out (a filter reads one parameter, then creates
    // the next).
    std::deque<TParam> m_items;
};
