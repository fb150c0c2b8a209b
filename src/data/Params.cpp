/*
 * Keeps a request's parameters in order of creation and turns them into CBOR and back. Lookup by
 * name goes through FindParam, which CreateParam uses to keep one entry per name, letter case
 * ignored. encode writes a map with format, version and a list of entries; decode checks that
 * header and rebuilds the entries through CreateParam, so the two must change together.
 */
#include "Params.h"

#include "DataPacket.h"

#include <QCborArray>
#include <QCborMap>

TParam &TParams::CreateParam(TFieldType type, const QString &name)
{
    // An existing entry is overwritten in place, so references held to it stay valid, but its
    // value goes back to null and its type and spelling become the new ones.
    if (TParam *p = FindParam(name)) {
        *p = TParam(name, type);
        return *p;
    }
    m_items.emplace_back(name, type);
    return m_items.back();
}

TParam *TParams::FindParam(const QString &name)
{
    for (TParam &p : m_items)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TParam *TParams::FindParam(const QString &name) const
{
    return const_cast<TParams *>(this)->FindParam(name);
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *p = FindParam(name))
        return *p;
    throw EError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

void TParams::ClearValues()
{
    for (TParam &p : m_items)
        p.Clear();
}

QByteArray TParams::encode() const
{
    QCborArray list;
    for (const TParam &p : m_items) {
        QCborMap m;
        m.insert(u"name"_qs, p.Name());
        m.insert(u"type"_qs, fieldTypeName(p.DataType()));
        m.insert(u"value"_qs, TPacketCodec::cellToCbor(p.DataType(), p.Value()));
        list.append(m);
    }
    QCborMap map;
    map.insert(u"format"_qs, u"orbenta.params"_qs);
    map.insert(u"version"_qs, 1);
    map.insert(u"params"_qs, list);
    return map.toCborValue().toCbor();
}

TParams TParams::decode(const QByteArray &bytes)
{
    TParams out;
    // No bytes mean no parameters, not a malformed block.
    if (bytes.isEmpty())
        return out;
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !root.isMap())
        TPacketCodec::fail(QStringLiteral("parâmetros ilegíveis"));
    TPacketCodec::checkHeader(root.toMap(), QStringLiteral("orbenta.params"));
    for (const QCborValue &item : root.toMap().value(u"params"_qs).toArray()) {
        const QCborMap m = item.toMap();
        const TFieldType type = fieldTypeFromName(m.value(u"type"_qs).toString());
        const QString name = m.value(u"name"_qs).toString();
        if (type == TFieldType::ftUnknown || name.isEmpty())
            TPacketCodec::fail(QStringLiteral("parâmetro sem nome ou tipo"));
        // A repeated name replaces the earlier entry: "PDATA" then "pdata" yields one parameter,
        // holding the second value.
        out.CreateParam(type, name).SetValue(TPacketCodec::cellFromCbor(type, m.value(u"value"_qs), name));
    }
    return out;
}
