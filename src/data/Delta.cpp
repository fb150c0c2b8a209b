/*
 * Writes deltas and reconcile packets as CBOR maps and reads them back, raising through fail when
 * the content is malformed. Cell lists carry no names: each value is matched to a field by
 * position, so both ends must use the same definitions in the same order. A delta carries its own
 * definitions, whereas a reconcile packet does not and needs them passed to both encode and
 * decode. Both decoders start in parseMap, which checks the header before anything else is read.
 */
#include "Delta.h"

#include "DataPacket.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

using TPacketCodec::fail;

namespace {

QCborArray cellsToCbor(const TFieldDefs &fields, const std::vector<TVariant> &values)
{
    QCborArray out;
    // Runs over the values, so fields must hold at least as many definitions; an empty list gives
    // an empty array.
    for (int i = 0; i < int(values.size()); ++i)
        out.append(TPacketCodec::cellToCbor(fields[i].type, values[i]));
    return out;
}

std::vector<TVariant> cellsFromCbor(const TFieldDefs &fields, const QCborValue &value, const char *what)
{
    // The count must match exactly, as a shorter list would shift or lose values: 4 cells for 5
    // fields are refused. An absent entry is not an array and fails here too. The name in `what`
    // only serves the message.
    if (!value.isArray() || value.toArray().size() != fields.size())
        fail(QStringLiteral("a lista \"%1\" não tem %2 valores").arg(QLatin1StringView(what)).arg(fields.size()));
    const QCborArray array = value.toArray();
    std::vector<TVariant> out;
    out.reserve(array.size());
    for (int i = 0; i < array.size(); ++i)
        out.push_back(TPacketCodec::cellFromCbor(fields[i].type, array.at(i), fields[i].name));
    return out;
}

TUpdateKind kindFromCbor(const QCborValue &v)
{
    const QString name = v.toString();
    // Compares against updateKindName so that reading and writing share one spelling. A new kind
    // must be added both to this list and to that switch. A value that is not text reads as an
    // empty string, matches nothing and is refused.
    for (TUpdateKind k : {TUpdateKind::ukModify, TUpdateKind::ukInsert, TUpdateKind::ukDelete})
        if (updateKindName(k) == name)
            return k;
    fail(QStringLiteral("tipo de alteração \"%1\" desconhecido").arg(name));
}

QCborMap parseMap(const QByteArray &bytes, const QString &format)
{
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    // The order matters: bytes that parse may still not be a map, and only a map can have its
    // format and version checked.
    if (error.error != QCborError::NoError)
        fail(error.errorString());
    if (!root.isMap())
        fail(QStringLiteral("o conteúdo não é um mapa CBOR"));
    const QCborMap map = root.toMap();
    TPacketCodec::checkHeader(map, format);
    return map;
}

} // namespace

QString updateKindName(TUpdateKind kind)
{
    // These words travel in the packets, so changing one makes packets from the other end
    // unreadable.
    switch (kind) {
    case TUpdateKind::ukModify: return QStringLiteral("modify");
    case TUpdateKind::ukInsert: return QStringLiteral("insert");
    case TUpdateKind::ukDelete: return QStringLiteral("delete");
    }
    return {};
}

QByteArray TDelta::encode() const
{
    QCborMap map;
    map.insert(u"format"_qs, u"orbenta.delta"_qs);
    map.insert(u"version"_qs, 1);
    map.insert(u"fields"_qs, TPacketCodec::fieldDefsToCbor(fields));
    map.insert(u"keyFields"_qs, QCborArray::fromStringList(keyFields));
    // Definitions of the key fields in keyFields order, needed to give each key cell its type.
    // With fields ID and NOME and keyFields "id", keyDefs holds just ID and every key list has one
    // cell.
    TFieldDefs keyDefs;
    for (const QString &k : keyFields)
        for (const TFieldDef &d : fields)
            if (d.name.compare(k, Qt::CaseInsensitive) == 0)
                keyDefs.append(d);
    QCborArray list;
    for (const TDeltaChange &c : changes) {
        QCborMap m;
        m.insert(u"kind"_qs, updateKindName(c.kind));
        m.insert(u"id"_qs, qint64(c.id));
        m.insert(u"key"_qs, cellsToCbor(keyDefs, c.key));
        // An insert has no old values and a delete no new ones; the entry is left out entirely,
        // and decode skips the same lists by kind.
        if (c.kind != TUpdateKind::ukInsert)
            m.insert(u"old"_qs, cellsToCbor(fields, c.oldValues));
        if (c.kind != TUpdateKind::ukDelete)
            m.insert(u"new"_qs, cellsToCbor(fields, c.newValues));
        list.append(m);
    }
    map.insert(u"changes"_qs, list);
    return map.toCborValue().toCbor();
}

TDelta TDelta::decode(const QByteArray &bytes)
{
    const QCborMap map = parseMap(bytes, QStringLiteral("orbenta.delta"));
    TDelta d;
    d.fields = TPacketCodec::fieldDefsFromCbor(map.value(u"fields"_qs));
    TFieldDefs keyDefs;
    for (const QCborValue &k : map.value(u"keyFields"_qs).toArray()) {
        const QString name = k.toString();
        bool found = false;
        for (const TFieldDef &def : d.fields)
            if (def.name.compare(name, Qt::CaseInsensitive) == 0) {
                keyDefs.append(def);
                found = true;
            }
        // Without its definition the key cells could not be typed, so an unknown key name stops
        // the decoding.
        if (!found)
            fail(QStringLiteral("campo chave \"%1\" não está entre os campos").arg(name));
        d.keyFields.append(name);
    }
    const QCborValue changes = map.value(u"changes"_qs);
    // An empty array is a valid delta without changes, but a missing entry is an error.
    if (!changes.isArray())
        fail(QStringLiteral("faltam as alterações"));
    for (const QCborValue &item : changes.toArray()) {
        if (!item.isMap())
            fail(QStringLiteral("alteração que não é um mapa"));
        const QCborMap m = item.toMap();
        TDeltaChange c;
        // Read first, because the kind decides which of the two value lists must be present.
        c.kind = kindFromCbor(m.value(u"kind"_qs));
        // The answer refers to records by this id, so a change without one could not be matched to
        // its record.
        if (!m.value(u"id"_qs).isInteger())
            fail(QStringLiteral("alteração sem identificador"));
        c.id = m.value(u"id"_qs).toInteger();
        c.key = cellsFromCbor(keyDefs, m.value(u"key"_qs), "key");
        if (c.kind != TUpdateKind::ukInsert)
            c.oldValues = cellsFromCbor(d.fields, m.value(u"old"_qs), "old");
        if (c.kind != TUpdateKind::ukDelete)
            c.newValues = cellsFromCbor(d.fields, m.value(u"new"_qs), "new");
        d.changes.push_back(std::move(c));
    }
    return d;
}

QByteArray TReconcilePacket::encode(const TFieldDefs &fields) const
{
    QCborMap map;
    map.insert(u"format"_qs, u"orbenta.reconcile"_qs);
    map.insert(u"version"_qs, 1);
    QCborArray errs;
    for (const TReconcileError &e : errors) {
        QCborMap m;
        m.insert(u"id"_qs, qint64(e.id));
        m.insert(u"kind"_qs, updateKindName(e.kind));
        m.insert(u"message"_qs, e.message);
        // Zero means no code and is omitted; decode restores it through the default of toInteger.
        if (e.errorCode)
            m.insert(u"code"_qs, e.errorCode);
        errs.append(m);
    }
    map.insert(u"errors"_qs, errs);
    QCborArray rows;
    for (const TAppliedRecord &a : applied) {
        QCborMap m;
        m.insert(u"id"_qs, qint64(a.id));
        // The values must follow the order of `fields`, since the packet does not include the
        // definitions.
        m.insert(u"values"_qs, cellsToCbor(fields, a.values));
        rows.append(m);
    }
    map.insert(u"applied"_qs, rows);
    return map.toCborValue().toCbor();
}

TReconcilePacket TReconcilePacket::decode(const QByteArray &bytes, const TFieldDefs &fields)
{
    TReconcilePacket p;
    if (bytes.isEmpty())
        return p;
    const QCborMap map = parseMap(bytes, QStringLiteral("orbenta.reconcile"));
    // Unlike the changes of a delta, a missing "errors" or "applied" entry simply yields no items,
    // because toArray returns an empty array. An item that is not a map becomes an empty one and
    // then fails the id check.
    for (const QCborValue &item : map.value(u"errors"_qs).toArray()) {
        const QCborMap m = item.toMap();
        if (!m.value(u"id"_qs).isInteger())
            fail(QStringLiteral("erro sem identificador de registro"));
        TReconcileError e;
        e.id = m.value(u"id"_qs).toInteger();
        e.kind = kindFromCbor(m.value(u"kind"_qs));
        e.message = m.value(u"message"_qs).toString();
        e.errorCode = static_cast<int>(m.value(u"code"_qs).toInteger(0));
        p.errors.push_back(e);
    }
    for (const QCborValue &item : map.value(u"applied"_qs).toArray()) {
        const QCborMap m = item.toMap();
        if (!m.value(u"id"_qs).isInteger())
            fail(QStringLiteral("registro aplicado sem identificador"));
        TAppliedRecord a;
        a.id = m.value(u"id"_qs).toInteger();
        // Each applied record must list a value for every field; unassigned cells mark those where
        // the client's value stays.
        a.values = cellsFromCbor(fields, m.value(u"values"_qs), "values");
        p.applied.push_back(std::move(a));
    }
    return p;
}
