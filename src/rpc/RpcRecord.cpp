/*
 * Raises the array's index errors and turns a record into a map, sorted here so that writeFields()
 * may add fields in any order.
 */
#include "RpcRecord.h"

#include <algorithm>

void rpcArrayIndexOutOfBounds(qsizetype index)
{
    throw ERpcError(QStringLiteral("Array index out of bounds (%1).").arg(index));
}

void rpcArrayInvalidIndex(qsizetype index)
{
    throw ERpcError(QStringLiteral("Invalid index %1").arg(index));
}

QCborMap TROComplexType::toCbor() const
{
    TFields fields;
    writeFields(fields);
    // Compares by character code: "Zone" comes before "area".
    std::sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QCborMap map;
    for (const auto &[name, value] : fields)
        map.insert(name, value);
    return map;
}
