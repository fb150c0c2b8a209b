#pragma once

// An in-memory stand-in for the server's providers: tables by provider name, requests filtered
// by the simple equality conditions and parameters the data sets send, and applies that change
// the tables all or nothing, so that a reopened data set shows what was saved.

#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/DataSetProvider.h"
#include "data/Delta.h"

#include <QRegularExpression>

#include <functional>
#include <map>
#include <optional>

class TMemoryProvider : public IDataSetProvider
{
public:
    std::map<QString, TColumnStore> tables; // upper-case provider name
    // Parameters that filter a provider's rows: provider -> parameter -> column.
    std::map<QString, std::map<QString, QString>> paramColumns;
    // A message refuses the change (the whole call then changes nothing).
    std::function<std::optional<QString>(const QString &provider, const TDeltaChange &)> refuse;

    int getRecordsCalls = 0;
    int applyCalls = 0;
    QStringList lastAppliedProviders;

    TColumnStore &table(const QString &provider, const TFieldDefs &defs)
    {
        auto it = tables.find(provider.toUpper());
        if (it == tables.end())
            it = tables.emplace(provider.toUpper(), TColumnStore(defs)).first;
        return it->second;
    }

    static void addRow(TColumnStore &store, const std::vector<TVariant> &values)
    {
        const std::uint32_t slot = store.appendRow();
        for (int c = 0; c < store.columnCount() && std::size_t(c) < values.size(); ++c)
            store.setValue(c, slot, values[std::size_t(c)]);
    }

    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override
    {
        ++getRecordsCalls;
        const TColumnStore &all = tables.at(provider.toUpper());
        std::vector<std::pair<int, QString>> tests;
        static const QRegularExpression cond(QStringLiteral("#?(\\w+)#?\\s*=\\s*'([^']*)'"));
        for (auto m = cond.globalMatch(ownerData); m.hasNext();) {
            const auto match = m.next();
            tests.emplace_back(all.indexOf(match.captured(1)), match.captured(2));
        }
        if (auto pc = paramColumns.find(provider.toUpper()); pc != paramColumns.end())
            for (const auto &[param, column] : pc->second)
                if (const TParam *p = params.FindParam(param))
                    tests.emplace_back(all.indexOf(column), p->AsString());
        std::vector<std::uint32_t> rows;
        for (std::uint32_t r = 0; r < all.rowCount(); ++r) {
            bool ok = true;
            for (const auto &[col, value] : tests)
                ok = ok && col >= 0 && all.value(col, r).toString() == value;
            if (ok)
                rows.push_back(r);
        }
        return TDataPacket::encode(all, &rows);
    }

    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int) override
    {
        ++applyCalls;
        lastAppliedProviders.clear();
        std::map<QString, TColumnStore> work = tables;
        std::vector<TProviderUpdateResult> results;
        int totalErrors = 0;
        for (const TProviderDelta &d : deltas) {
            lastAppliedProviders << d.provider;
            const TDelta delta = TDelta::decode(d.delta);
            TReconcilePacket answer;
            TColumnStore &store = work.at(d.provider.toUpper());
            for (const TDeltaChange &change : delta.changes) {
                std::optional<QString> erro = refuse ? refuse(d.provider, change) : std::nullopt;
                if (!erro)
                    erro = applyChange(store, delta, change);
                if (erro)
                    answer.errors.push_back({change.id, change.kind, *erro, 1});
            }
            totalErrors += int(answer.errors.size());
            results.push_back({answer.encode(delta.fields), d.provider, int(answer.errors.size()), TVariant()});
        }
        if (totalErrors == 0)
            tables = std::move(work);
        return results;
    }

private:
    static int findRow(const TColumnStore &store, const TDelta &delta, const TDeltaChange &change)
    {
        for (std::uint32_t r = 0; r < store.rowCount(); ++r) {
            bool ok = true;
            for (int k = 0; k < delta.keyFields.size(); ++k)
                ok = ok && store.value(store.indexOf(delta.keyFields[k]), r) == change.key[std::size_t(k)];
            if (ok)
                return int(r);
        }
        return -1;
    }

    static std::optional<QString> applyChange(TColumnStore &store, const TDelta &delta, const TDeltaChange &change)
    {
        if (change.kind == TUpdateKind::ukInsert) {
            const std::uint32_t slot = store.appendRow();
            for (int f = 0; f < delta.fields.size(); ++f)
                if (const int col = store.indexOf(delta.fields[f].name);
                    col >= 0 && !change.newValues[std::size_t(f)].isUnassigned())
                    store.setValue(col, slot, change.newValues[std::size_t(f)]);
            return std::nullopt;
        }
        const int row = findRow(store, delta, change);
        if (row < 0)
            return QStringLiteral("Record not found or changed by another user");
        if (change.kind == TUpdateKind::ukModify) {
            for (int f = 0; f < delta.fields.size(); ++f)
                if (const int col = store.indexOf(delta.fields[f].name);
                    col >= 0 && !change.newValues[std::size_t(f)].isUnassigned())
                    store.setValue(col, std::uint32_t(row), change.newValues[std::size_t(f)]);
            return std::nullopt;
        }
        TColumnStore rest(store.fieldDefs());
        for (std::uint32_t r = 0; r < store.rowCount(); ++r) {
            if (int(r) == row)
                continue;
            std::vector<TVariant> values;
            for (int c = 0; c < store.columnCount(); ++c)
                values.push_back(store.value(c, r));
            addRow(rest, values);
        }
        store = std::move(rest);
        return std::nullopt;
    }
};
