/*
 * Converts an irradiation record and a user record that extends TUserInfo to and from CBOR maps
 * keyed by field name, so the writing and reading halves must spell each name alike. An array of
 * the first kind is also encoded byte by byte, and that code must agree with writeFields.
 */
#include "NevraLibrary.h"

#include <cstring>

void TRegistroIrradiacao::writeFields(TFields &f) const
{
    f << std::pair{QStringLiteral("Arquivo"), RpcValue::fromString(Arquivo)}
      << std::pair{QStringLiteral("DataHora"), RpcValue::fromDateTime(DataHora)};
}

// A field added to writeFields must be added here too, in name order, with the map count of 2
// raised.
QByteArray TRegistroIrradicaoArray::encoded() const
{
    using RpcValue::appendCborHead;
    QByteArray out;
    out.reserve(16 + Count() * 64);
    appendCborHead(out, 4, quint64(Count()));
    for (qsizetype i = 0; i < Count(); ++i) {
        const TRegistroIrradiacao *r = Items(i);
        if (!r) {
            out.append(char(0xf6)); // null, an empty slot
            continue;
        }
        // The fields in the order of their names, as a record's map has them.
        appendCborHead(out, 5, 2);
        // 0x67 heads a text of 7 bytes, hence 8 in all. The literal is split because "A" would
        // otherwise extend the hex escape.
        out.append("\x67"
                   "Arquivo",
                   8);
        const QByteArray arquivo = r->Arquivo.toUtf8();
        appendCborHead(out, 3, quint64(arquivo.size()));
        out.append(arquivo);
        out.append("\x68"
                   "DataHora",
                   9);
        appendCborHead(out, 6, quint64(RpcValue::DateTimeTag));
        const double dia = r->DataHora.value();
        // The bits go out highest byte first: 1.0 becomes 3F F0 and six zero bytes.
        quint64 bits = 0;
        std::memcpy(&bits, &dia, sizeof bits);
        out.append(char(0xfb));
        for (int b = 7; b >= 0; --b)
            out.append(char((bits >> (8 * b)) & 0xff));
    }
    return out;
}

void TRegistroIrradiacao::fromCbor(const QCborMap &m)
{
    Arquivo = RpcValue::toString(m.value(QLatin1String("Arquivo")), QStringLiteral("Arquivo"));
    DataHora = RpcValue::toDateTime(m.value(QLatin1String("DataHora")), QStringLiteral("DataHora"));
}

void TUsuario::writeFields(TFields &f) const
{
    TUserInfo::writeFields(f);
    f << std::pair{QStringLiteral("ContatoID"), RpcValue::fromString(ContatoID)};
}

void TUsuario::fromCbor(const QCborMap &m)
{
    TUserInfo::fromCbor(m);
    ContatoID = RpcValue::toString(m.value(QLatin1String("ContatoID")), QStringLiteral("ContatoID"));
}

void TUsuario::Assign(const TUserInfo &source)
{
    if (this == &source)
        return;
    TUserInfo::Assign(source);
    // With a plain TUserInfo as source, ContatoID keeps its present value.
    if (const auto *usuario = dynamic_cast<const TUsuario *>(&source))
        ContatoID = usuario->ContatoID;
}
