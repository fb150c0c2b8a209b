#pragma once

// Writing a whole frame to a connected plain socket from any thread. The channel and the
// listener write this way so that a caller or a server worker puts its frame on the wire itself,
// without a hop to the socket's thread; the writer holds the connection's write lock, and the
// socket's thread takes the same lock before it closes the descriptor. Writers use a duplicate of
// the socket's descriptor, owned and closed by the layer, so that the number can never come to
// name another file while a write is under way.

#include <QtGlobal>

class TRpcFrame;

// Blocks until every byte is in the kernel, the peer is gone, or timeoutMs passed without progress.
bool rpcWriteAll(qintptr descriptor, const char *data, qsizetype size, int timeoutMs);
// The same for a frame, its pieces gathered by the kernel: a large binary is not copied first.
bool rpcWriteFrame(qintptr descriptor, const TRpcFrame &frame, int timeoutMs);
// Writes what the socket takes now of the frame's bytes from offset on, without waiting: the
// bytes written (0 when the socket's buffer is full), -1 when the peer is gone.
qint64 rpcWriteFrameSome(qintptr descriptor, const TRpcFrame &frame, qsizetype offset);

// Reads what the descriptor has, without waiting: the bytes read, 0 when nothing is there yet,
// -1 when the peer closed the connection or the read failed.
qint64 rpcReadSome(qintptr descriptor, char *data, qsizetype size);
// Waits until the descriptor has something to read (or the peer is gone); false when timeoutMs
// (negative: without limit) passed first.
bool rpcWaitReadable(qintptr descriptor, int timeoutMs);

// Sets the socket's receive low-water mark: readiness is reported once that many bytes are in
// (or the kernel's buffer fills, or the peer closes). False when it could not be set.
bool rpcSetReceiveLowWater(qintptr descriptor, int bytes);

// Ends both directions of the connection (nothing when there is no descriptor): whoever waits on
// it wakes.
void rpcShutdownDescriptor(qintptr descriptor);

// A duplicate of the descriptor (-1 when there is none) and its closing, which sets it to -1.
qintptr rpcDuplicateDescriptor(qintptr descriptor);
void rpcCloseDescriptor(qintptr &descriptor);
