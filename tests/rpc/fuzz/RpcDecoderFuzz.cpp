// libFuzzer target of the frame reader and the message decoder: any bytes either decode or are
// refused with ERpcProtocolError; nothing else may happen (no crash, no other exception, no
// unbounded buffering). Build with clang: cmake -DORBENTA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++

#include "rpc/RpcCodec.h"
#include "rpc/RpcErrors.h"

#include <cstddef>
#include <cstdint>

namespace {

void touch(const TRpcPacket &packet)
{
    // Reading every parameter as every type exercises the typed accessors on hostile values.
    for (const auto &param : packet.params.items()) {
        try {
            (void)RpcValue::toString(param.value(), param.name);
        } catch (const ERpcProtocolError &) {
        }
        try {
            (void)RpcValue::toInteger(param.value(), param.name);
        } catch (const ERpcProtocolError &) {
        }
        try {
            (void)RpcValue::toDateTime(param.value(), param.name);
        } catch (const ERpcProtocolError &) {
        }
        try {
            (void)RpcValue::toCurrency(param.value(), param.name);
        } catch (const ERpcProtocolError &) {
        }
        try {
            (void)RpcValue::toBinary(param.value(), param.name);
        } catch (const ERpcProtocolError &) {
        }
    }
}

void decodeOne(const QByteArray &payload)
{
    try {
        touch(TRpcCodec::decode(payload));
    } catch (const ERpcProtocolError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    decodeOne(bytes);
    (void)TRpcCodec::peekRequestId(bytes.left(TRpcFrameReader::OversizedPrefixSize));

    // The same bytes as a stream of frames, fed in uneven chunks, under a small limit.
    TRpcFrameReader reader(4096);
    qsizetype offset = 0;
    qsizetype chunk = 1;
    while (offset < bytes.size()) {
        reader.append(bytes.mid(offset, chunk));
        offset += chunk;
        chunk = chunk * 3 % 61 + 1;
        while (auto item = reader.next()) {
            if (item->oversized)
                (void)TRpcCodec::peekRequestId(item->payload);
            else
                decodeOne(item->payload);
        }
        if (reader.pendingBytes() > 4096 + TRpcCodec::FrameHeaderSize + 64)
            __builtin_trap(); // the limit must bound what is held
    }
    return 0;
}
