#pragma once

// The data packet: the records of one provider request as they travel from the server to a
// client data set, in CBOR. The packet is a map holding "format" ("orbenta.packet"),
// "version" (1), "fields" (one map per column: name, type, size, origin, tag, required,
// readOnly, visible, inKey, label), "rowCount" and "rows" (one array of cells per row). A cell
// is CBOR null for Null, a text, an integer (money as ten-thousandths), a double (floats and
// date-times as days since 1899-12-30), a boolean or a byte string. Client and server share this
// codec; it knows nothing of cursors.
//
//   QByteArray bytes = TDataPacket::encode(store);
//   TColumnStore back = TDataPacket::decode(bytes);   // EPacketError when malformed

#include "ColumnStore.h"
#include "FieldDef.h"
#include "Variant.h"

#include "base/Exceptions.h"

#include <QByteArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>

#include <cstdint>
#include <vector>

// A packet or delta that does not follow the format; the message says where.
ORBENTA_EXCEPTION(EPacketError, EError)

namespace TDataPacket {

// The rows of `store` in `order` order (every row when order is null).
QByteArray encode(const TColumnStore &store, const std::vector<std::uint32_t> *order = nullptr);
TColumnStore decode(const QByteArray &bytes);

} // namespace TDataPacket

// Helpers shared by the packet, delta and reconcile codecs.
namespace TPacketCodec {

[[noreturn]] void fail(const QString &detail);
QCborValue fieldDefsToCbor(const TFieldDefs &defs);
TFieldDefs fieldDefsFromCbor(const QCborValue &value);
// A cell as CBOR: undefined for unassigned, null for Null, else by the field's type.
QCborValue cellToCbor(TFieldType type, const TVariant &value);
// The value of a cell for a field of `type`; a cell of the wrong kind fails.
TVariant cellFromCbor(TFieldType type, const QCborValue &cell, const QString &fieldName);
// Checks the "format" and "version" entries of a packet map.
void checkHeader(const QCborMap &map, const QString &format);

} // namespace TPacketCodec
