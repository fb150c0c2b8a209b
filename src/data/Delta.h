#pragma once

// The delta: the pending changes of one client data set as they travel to the server, and the
// server's answer (the reconcile packet). A delta holds the field definitions and one change per
// changed record: its kind, the client's record id, the key values, the old values (modify and
// delete) and the new values (insert and modify). A new value that the user never wrote is
// "unassigned" (CBOR undefined), distinct from Null: the server then keeps the column as it is
// (modify) or leaves it to its default (insert).
//
// The reconcile packet answers a delta: the records the server refused, each with its message,
// and the values of the applied records as the server stored them (server-side defaults).
//
//   TDelta d = dataSet.Delta();
//   QByteArray bytes = d.encode();
//   TDelta back = TDelta::decode(bytes);      // EPacketError when malformed

#include "FieldDef.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

enum class TUpdateKind : std::uint8_t { ukModify = 0, ukInsert = 1, ukDelete = 2 };

QString updateKindName(TUpdateKind kind); // "modify", "insert", "delete"

struct TDeltaChange
{
    TUpdateKind kind = TUpdateKind::ukModify;
    std::int64_t id = 0; // the client's record id, echoed by the answer
    std::vector<TVariant> key; // values of the key fields (old values for modify/delete)
    std::vector<TVariant> oldValues; // every field; empty for an insert
    std::vector<TVariant> newValues; // every field, unassigned when not written; empty for a delete
};

struct TDelta
{
    TFieldDefs fields;
    QStringList keyFields;
    std::vector<TDeltaChange> changes;

    bool isEmpty() const { return changes.empty(); }
    QByteArray encode() const;
    static TDelta decode(const QByteArray &bytes);
};

struct TReconcileError
{
    std::int64_t id = 0;
    TUpdateKind kind = TUpdateKind::ukModify;
    QString message;
    int errorCode = 0;
};

struct TAppliedRecord
{
    std::int64_t id = 0;
    std::vector<TVariant> values; // by the delta's fields; unassigned keeps the client's value
};

struct TReconcilePacket
{
    std::vector<TReconcileError> errors;
    std::vector<TAppliedRecord> applied;

    QByteArray encode(const TFieldDefs &fields) const;
    // An empty byte array is an answer without errors or server values.
    static TReconcilePacket decode(const QByteArray &bytes, const TFieldDefs &fields);
};
