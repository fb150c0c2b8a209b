/*
 * Reads a CBOR packet straight from its bytes into a column store, without building a value tree
 * for the rows. Ler runs a reader whose cursor moves forward over one top-level map; cabeca
 * decodes the item heads, and texto, pular, lerLinhas and celula build on it. The fields entry
 * must come before the rows, because the columns decide how each cell is read. A false result can
 * come after the store has been replaced or partly filled, so its content counts only when the
 * result is true.
 */
#include "PacketRapido.h"

#include "DataPacket.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <cstring>
#include <vector>

namespace {

// One pass over the bytes; every read is bounded by the end, nesting by 64 levels.
class TPacketRapidoLeitor
{
public:
    // Keeps pointers into the array instead of a copy, so the bytes must outlive the reader.
    explicit TPacketRapidoLeitor(const QByteArray &bytes)
        : m_p(reinterpret_cast<const unsigned char *>(bytes.constData())), m_fim(m_p + bytes.size()),
          m_tamanho(bytes.size())
    {}

    bool ler(TColumnStore &out)
    {
        quint8 major = 0;
        quint64 entradas = 0;
        // Major type 5 is a map, and its argument is the number of key and value pairs.
        if (!cabeca(major, entradas) || major != 5)
            return false;
        bool formato = false, campos = false, linhas = false;
        // Stays at -1 while no rowCount has been read, which turns off both the reservation by
        // that count and the final comparison.
        qint64 contagem = -1;
        for (quint64 e = 0; e < entradas; ++e) {
            QByteArrayView chave;
            if (!texto(chave))
                return false;
            if (chave == "format") {
                QByteArrayView valor;
                if (!texto(valor) || valor != "orbenta.packet")
                    return false;
                formato = true;
            } else if (chave == "version") {
                quint64 v = 0;
                if (!cabeca(major, v) || major != 0 || v != 1)
                    return false;
            } else if (chave == "fields") {
                const unsigned char *inicio = m_p;
                // pular moves the cursor over the whole value, so inicio and m_p then mark the
                // exact bytes to decode. A second field list is refused, since it would replace
                // the store.
                if (campos || !pular(0))
                    return false;
                QCborParserError erro;
                // Only the small field list goes through Qt's value tree; fromRawData lends it the
                // bytes without copying them.
                const QCborValue defs = QCborValue::fromCbor(
                    QByteArray::fromRawData(reinterpret_cast<const char *>(inicio), qsizetype(m_p - inicio)), &erro);
                if (erro.error != QCborError::NoError)
                    return false;
                out = TColumnStore(TPacketCodec::fieldDefsFromCbor(defs));
                campos = true;
            } else if (chave == "rowCount") {
                quint64 v = 0;
                if (!cabeca(major, v) || major != 0)
                    return false;
                // Capped before the change to a signed type, as a huge count could otherwise turn
                // negative and pass for an absent one.
                contagem = qint64(std::min<quint64>(v, quint64(1) << 32));
            } else if (chave == "rows") {
                if (!campos || linhas || !lerLinhas(out, contagem))
                    return false;
                linhas = true;
            } else if (!pular(0)) {
                // Unknown keys are stepped over, whatever their value holds.
                return false;
            }
        }
        // Bytes after the map are refused, and format, fields and rows must all have been seen. A
        // rowCount, if present, has to equal the rows stored, even when it came after them.
        return m_p == m_fim && formato && campos && linhas && (contagem < 0 || contagem == qint64(out.rowCount()));
    }

private:
    // An item's head with its argument; false when truncated, of indefinite length or reserved.
    bool cabeca(quint8 &major, quint64 &valor)
    {
        if (m_p >= m_fim)
            return false;
        const unsigned char b = *m_p++;
        // The top three bits give the major type, and the low five the argument or the size of the
        // argument.
        major = quint8(b >> 5);
        const unsigned info = b & 0x1f;
        if (info < 24) {
            valor = info;
            return true;
        }
        // Codes 24 to 27 announce 1, 2, 4 or 8 further bytes, highest first. The bytes 19 01 f4
        // give major 0 and code 25, so two bytes follow: 0x01f4, or 500.
        static constexpr int bytesDe[] = {1, 2, 4, 8};
        if (info > 27)
            return false;
        const int n = bytesDe[info - 24];
        if (m_fim - m_p < n)
            return false;
        valor = 0;
        for (int i = 0; i < n; ++i)
            valor = (valor << 8) | m_p[i];
        m_p += n;
        return true;
    }

    bool texto(QByteArrayView &v)
    {
        quint8 major = 0;
        quint64 n = 0;
        if (!cabeca(major, n) || major != 3 || quint64(m_fim - m_p) < n)
            return false;
        // A view into the packet, not a copy; it is valid only while the packet's bytes are.
        v = QByteArrayView(reinterpret_cast<const char *>(m_p), qsizetype(n));
        m_p += n;
        return true;
    }

    bool pular(int profundidade)
    {
        if (profundidade > 64)
            return false;
        quint8 major = 0;
        quint64 n = 0;
        if (!cabeca(major, n))
            return false;
        switch (major) {
        case 0:
        case 1:
        // The head already covers the whole item here: integers, simple values and floats keep
        // their content in the argument.
        case 7: return true;
        case 2:
        case 3:
            if (quint64(m_fim - m_p) < n)
                return false;
            m_p += n;
            return true;
        case 4:
        case 5: {
            const quint64 itens = major == 5 ? n * 2 : n;
            if (itens > quint64(m_fim - m_p))
                return false;
            for (quint64 i = 0; i < itens; ++i)
                if (!pular(profundidade + 1))
                    return false;
            return true;
        }
        // Major type 6, a tag, wraps exactly one item. Skipping it counts as a level, so a chain
        // of tags also meets the depth limit.
        default: return pular(profundidade + 1);
        }
    }

    bool lerLinhas(TColumnStore &store, qint64 contagem)
    {
        quint8 major = 0;
        quint64 n = 0;
        if (!cabeca(major, n) || major != 4 || n > quint64(m_fim - m_p))
            return false;
        // Every row takes at least one byte: the bytes bound what the count may reserve.
        store.reserve(std::uint32_t(std::min<quint64>(contagem >= 0 ? quint64(contagem) : n, quint64(m_tamanho))));
        const int cols = store.columnCount();
        std::vector<TStorageKind> tipos;
        std::vector<bool> int32;
        // The storage kinds are worked out once per column, not again for each cell.
        for (const TFieldDef &d : store.fieldDefs()) {
            tipos.push_back(storageKindOf(d.type));
            int32.push_back(storageKindOf(d.type) == TStorageKind::Int32);
        }
        for (quint64 r = 0; r < n; ++r) {
            quint64 celulas = 0;
            // A row is an array with exactly one cell per column, in the order of the field list.
            if (!cabeca(major, celulas) || major != 4 || celulas != quint64(cols))
                return false;
            const std::uint32_t slot = store.appendRow();
            for (int c = 0; c < cols; ++c)
                if (!celula(store, tipos[std::size_t(c)], int32[std::size_t(c)], c, slot))
                    return false;
        }
        return true;
    }

    bool celula(TColumnStore &store, TStorageKind tipo, bool int32, int col, std::uint32_t slot)
    {
        if (m_p >= m_fim)
            return false;
        // 0xf6 is CBOR's null. Nothing is written, so the cell stays as appendRow left it.
        if (*m_p == 0xf6) {
            ++m_p;
            return true;
        }
        quint8 major = 0;
        quint64 v = 0;
        switch (tipo) {
        case TStorageKind::Int32:
        case TStorageKind::Int64: {
            // Major type 1 stores a negative number as -1 - v: the byte 29 has v = 9 and means
            // -10. With v at most INT64_MAX, the lowest result is exactly INT64_MIN, so the
            // subtraction cannot overflow.
            if (!cabeca(major, v) || major > 1 || v > quint64(INT64_MAX))
                return false;
            const qint64 i = major == 0 ? qint64(v) : -1 - qint64(v);
            if (int32 && (i < INT32_MIN || i > INT32_MAX))
                return false;
            store.setInt64(col, slot, i);
            return true;
        }
        case TStorageKind::Double: {
            // The first byte is looked at before cabeca consumes it, because cabeca does not
            // report whether the float had 8 bytes (0xfb) or 4 (0xfa).
            const unsigned char b = *m_p;
            if (b == 0xfb || b == 0xfa) {
                if (!cabeca(major, v))
                    return false;
                if (b == 0xfb) {
                    double d;
                    // cabeca has already put the bytes in order, so v holds the bit pattern of the
                    // double and is copied, not converted.
                    std::memcpy(&d, &v, sizeof d);
                    store.setDouble(col, slot, d);
                } else {
                    const quint32 bits = quint32(v);
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    store.setDouble(col, slot, double(f));
                }
                return true;
            }
            if (!cabeca(major, v) || major > 1 || v > quint64(INT64_MAX))
                return false;
            // A whole number is accepted in a floating column too, so 3 is stored as 3.0.
            store.setDouble(col, slot, double(major == 0 ? qint64(v) : -1 - qint64(v)));
            return true;
        }
        case TStorageKind::Bool:
            if (*m_p != 0xf4 && *m_p != 0xf5)
                return false;
            // 0xf5 is true and 0xf4 false; the cursor moves on in the same step.
            store.setBool(col, slot, *m_p++ == 0xf5);
            return true;
        case TStorageKind::Text: {
            QByteArrayView utf8;
            if (!texto(utf8))
                return false;
            // The byte count is an upper limit for the characters: "é" takes two bytes but one
            // QChar. finishText therefore receives the length really written.
            QChar *out = store.beginText(col, slot, std::size_t(utf8.size()));
            QChar *end = m_decoder.appendToBuffer(out, utf8);
            if (m_decoder.hasError())
                return false;
            store.finishText(col, slot, std::size_t(end - out));
            return true;
        }
        case TStorageKind::Bytes:
            if (!cabeca(major, v) || major != 2 || quint64(m_fim - m_p) < v)
                return false;
            // This constructor copies the bytes, so the value does not depend on the packet
            // staying alive.
            store.setBytes(col, slot, QByteArray(reinterpret_cast<const char *>(m_p), qsizetype(v)));
            m_p += v;
            return true;
        }
        return false;
    }

    const unsigned char *m_p;
    const unsigned char *m_fim;
    qsizetype m_tamanho;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};

} // namespace

namespace TPacketRapido {

bool Ler(const QByteArray &bytes, TColumnStore &out)
{
    return TPacketRapidoLeitor(bytes).ler(out);
}

} // namespace TPacketRapido
