#pragma once

// The packets this program writes (TDataPacket::encode), read straight from their bytes:
// definite lengths, the five keys with the fields before the rows, cells of the column's kind.
// The stream reader costs more per cell than most cells do. Anything this reader does not
// expect (another writer's forms, a malformed packet) makes it give up; TDataPacket::decode then
// reads the packet with the stream reader, which also says exactly what is wrong with it.
//
//   TColumnStore store;
//   if (!TPacketRapido::Ler(bytes, store)) { /* the stream reader's turn */ }

#include <QByteArray>

class TColumnStore;

namespace TPacketRapido {

// True with the packet's rows in `out`; false leaves `out` to be discarded. A packet whose
// field definitions are wrong raises EPacketError as the stream reader would.
bool Ler(const QByteArray &bytes, TColumnStore &out);

} // namespace TPacketRapido
