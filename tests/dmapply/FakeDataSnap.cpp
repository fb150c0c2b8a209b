/*
 * Serves record reads and delta batches from tables held in memory. Both operations run under one
 * mutex, which also covers the stored answers. A read encodes a table into a data packet. A batch
 * is decoded delta by delta and applied to a copy of the tables, which replaces the real ones only
 * if no record was refused. The answer is stored under client id and request id before the
 * connection may be cut, so a client that lost it can repeat the request.
 */
#include "FakeDataSnap.h"

#include <QThread>

#include "remote/LibROProxies.h"
#include "rpc/RpcValue.h"

TFakeDataSnap::TFakeDataSnap()
{
    // The handlers capture this, so the object must stay where it is for as long as the server can
    // call them.
    auto service = std::make_shared<TDeclaredService>(LibRO::LibraryName, QStringLiteral("DataSnapService"));
    service->addOperation(QStringLiteral("AS_GetRecords"), [this](TRpcCall &call) { getRecords(call); });
    service->addOperation(QStringLiteral("ApplyDeltas"), [this](TRpcCall &call) { applyDeltas(call); });
    server.registerService(service->library(), service->interfaceName(), service);
}

TFieldDef TFakeDataSnap::def(const char *name, TFieldType type, int size)
{
    TFieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

int TFakeDataSnap::rowCount(const QString &provider) const
{
    // An unknown provider makes at() throw here, so a misspelt name does not pass for an empty
    // table.
    QMutexLocker lock(&m_mutex);
    return int(tables.at(provider).rows.size());
}

TVariant TFakeDataSnap::value(const QString &provider, const QString &key, const QString &field) const
{
    QMutexLocker lock(&m_mutex);
    const Table &t = tables.at(provider);
    // The key is compared as text with column 0 and the field name with exact case. An unknown row
    // or field gives an empty variant.
    for (const auto &row : t.rows)
        if (row[0].toString() == key)
            for (int i = 0; i < t.defs.size(); ++i)
                if (t.defs[i].name == field)
                    return row[std::size_t(i)];
    return TVariant();
}

void TFakeDataSnap::getRecords(TRpcCall &call)
{
    QMutexLocker lock(&m_mutex);
    // Counted before the provider is looked up, so a read that fails is included.
    ++getRecordsCalls;
    const QString provider = call.in().asString(QStringLiteral("ProviderName"));
    lastOwnerData = call.in().asString(QStringLiteral("OwnerData"));
    lastParams = TParams::decode(call.in().asBinary(QStringLiteral("Params")));
    const auto it = tables.find(provider);
    if (it == tables.end())
        throw EROException(QStringLiteral("Provider não encontrado: ") + provider);
    TColumnStore store(it->second.defs);
    for (const auto &row : it->second.rows) {
        const std::uint32_t slot = store.appendRow();
        for (int c = 0; c < int(row.size()); ++c)
            store.setValue(c, slot, row[std::size_t(c)]);
    }
    call.setResult(RpcValue::fromBinary(TDataPacket::encode(store)));
    call.setOut(QStringLiteral("RecsOut"), RpcValue::fromInteger(int(store.rowCount())));
    call.setOut(QStringLiteral("Params"), RpcValue::fromBinary(QByteArray()));
    call.setOut(QStringLiteral("OwnerData"), RpcValue::fromString(lastOwnerData));
}

namespace {

// Returns -1 when the column is absent, which the rules in apply use to skip tables they do not
// concern.
int column(const TFieldDefs &defs, const QString &name)
{
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// A refused record is reported and the loop goes on, so one request can return several errors.
// Accepted changes are visible to the later ones of the same batch, so a name freed by a delete
// can be used again by an insert after it.
std::vector<TReconcileError> TFakeDataSnap::apply(std::map<QString, Table> &work, const QString &provider,
                                                  const TDelta &delta)
{
    std::vector<TReconcileError> errors;
    Table &t = work.at(provider);
    auto find = [&](const TVariant &key) {
        for (std::size_t r = 0; r < t.rows.size(); ++r)
            if (t.rows[r][0] == key)
                return int(r);
        return -1;
    };
    auto refuse = [&](const TDeltaChange &c, const QString &message) { errors.push_back({c.id, c.kind, message, 1}); };
    for (const TDeltaChange &c : delta.changes) {
        // The delta's columns map onto the table's by name.
        auto at = [&](const std::vector<TVariant> &values, const QString &name) {
            // Unassigned means "not sent", which differs from null, a value in its own right.
            const int i = column(delta.fields, name);
            return i < 0 || std::size_t(i) >= values.size() ? TVariant() : values[std::size_t(i)];
        };
        // Declared ahead of the goto below, because C++ does not allow a jump to a label past the
        // initialisation of a variable still in scope there.
        std::vector<TVariant> row;
        const int r = c.kind == TUpdateKind::ukInsert ? -1 : find(c.key.at(0));
        if (c.kind != TUpdateKind::ukInsert) {
            bool same = r >= 0;
            // Only the old values that were sent are compared. If the client read QTD 1 and the
            // table now holds 2, the change is refused, and a row that is gone ends the same way.
            for (int i = 0; same && i < t.defs.size(); ++i) {
                const TVariant old = at(c.oldValues, t.defs[i].name);
                if (!old.isUnassigned() && TVariant::compare(old, t.rows[std::size_t(r)][std::size_t(i)]) != 0)
                    same = false;
            }
            if (!same) {
                refuse(c, QStringLiteral("Record not found or changed by another user"));
                continue;
            }
        }
        if (c.kind == TUpdateKind::ukDelete) {
            // The search runs over the working copy, so contacts deleted by an earlier delta of
            // the same batch no longer block their client.
            if (provider == QLatin1String("dspCliente"))
                for (const auto &[name, other] : work)
                    if (const int fk = column(other.defs, QStringLiteral("CLIENTE_ID")); fk >= 0)
                        for (const auto &o : other.rows)
                            if (o[std::size_t(fk)] == c.key.at(0)) {
                                refuse(c, QStringLiteral(
                                              "The DELETE statement conflicted with the REFERENCE constraint "
                                              "\"FK_CONTATO_CLIENTE\". The conflict occurred in table \"CONTATO\"."));
                                // Leaves the nested loops and skips the erase; a continue would
                                // only move on to the next row of the inner loop.
                                goto next;
                            }
            t.rows.erase(t.rows.begin() + r);
            continue;
        }
        // An update starts from the stored row, so columns that were not sent keep their values;
        // an insert starts with nulls.
        row = r >= 0 ? t.rows[std::size_t(r)] : std::vector<TVariant>(std::size_t(t.defs.size()), TVariant::null());
        for (int i = 0; i < t.defs.size(); ++i) {
            const TVariant v = at(c.newValues, t.defs[i].name);
            if (!v.isUnassigned())
                row[std::size_t(i)] = v;
        }
        // Checked on the merged row: -1 is refused, while 0 and null pass.
        if (const int qtd = column(t.defs, QStringLiteral("QTD"));
            qtd >= 0 && !row[std::size_t(qtd)].isNullOrUnassigned() && row[std::size_t(qtd)].toInt() < 0) {
            refuse(c, QStringLiteral("ValidationError: A quantidade não pode ser negativa."));
            continue;
        }
        // A NOT NULL column, as the server words it.
        if (const int numero = column(t.defs, QStringLiteral("NUMERO"));
            numero >= 0 && provider == QLatin1String("dspTelefone") && row[std::size_t(numero)].isNullOrUnassigned()) {
            refuse(c, QStringLiteral("ValidationError: O campo NUMERO é obrigatório."));
            continue;
        }
        if (const int nome = column(t.defs, QStringLiteral("NOME"));
            nome >= 0 && provider == QLatin1String("dspCliente")) {
            bool duplicate = false;
            // A row does not clash with itself, so an update may keep its name. For an insert r is
            // -1 and every row is compared.
            for (std::size_t o = 0; o < t.rows.size(); ++o)
                if (int(o) != r && t.rows[o][std::size_t(nome)] == row[std::size_t(nome)])
                    duplicate = true;
            if (duplicate) {
                refuse(c, QStringLiteral("Violation of UNIQUE KEY constraint 'UNQ_CLIENTE_NOME'. Cannot insert "
                                         "duplicate key in object 'dbo.CLIENTE'."));
                continue;
            }
        }
        if (r >= 0)
            t.rows[std::size_t(r)] = row;
        else
            t.rows.push_back(row);
    next:;
    }
    return errors;
}

void TFakeDataSnap::applyDeltas(TRpcCall &call)
{
    // The wait comes before the lock, so reads are still answered while a save is delayed.
    if (const int delay = applyDelayMs; delay > 0)
        QThread::msleep(delay);
    QMutexLocker lock(&m_mutex);
    ++applyCalls;
    const std::pair<QString, quint64> id{call.clientId(), call.context().requestId};
    requestIds.push_back(id.second);
    // A repeat raises applyCalls but not applied. Refused batches are stored as well and get the
    // same errors again.
    if (const auto stored = m_results.find(id); stored != m_results.end()) {
        call.setResult(stored->second);
        dropIfAsked(lock);
        return;
    }
    TDeltaArray deltas;
    deltas.fromCbor(call.in().asArray(QStringLiteral("ADeltaArray")));
    std::map<QString, Table> work = tables;
    TUpdateResultArray results;
    int errorCount = 0;
    for (auto e = deltas.GetEnumerator(); e.MoveNext();) {
        const TDelta delta = TDelta::decode(e.Current()->Delta);
        TReconcilePacket answer;
        answer.errors = apply(work, e.Current()->Provider, delta);
        TUpdateResult *r = results.Add();
        r->ProviderName = e.Current()->Provider;
        r->ErrorCount = qint32(answer.errors.size());
        r->Data = answer.encode(delta.fields);
        r->OwnerData = e.Current()->OwnerData;
        errorCount += r->ErrorCount;
    }
    // One refused record in any delta discards the whole copy, including the changes that passed.
    if (errorCount == 0) {
        tables = std::move(work);
        ++applied;
    }
    const QCborValue result = results.toCbor();
    // Stored before the connection can be dropped; otherwise the repeat would apply the batch a
    // second time.
    m_results[id] = result;
    call.setResult(result);
    dropIfAsked(lock);
}

void TFakeDataSnap::dropIfAsked(QMutexLocker<QMutex> &lock)
{
    if (dropAfterCommit > 0 && clientChannel) {
        --dropAfterCommit;
        // Released first so that closing the channel does not happen while other requests wait for
        // the mutex.
        lock.unlock();
        clientChannel->deactivate();
    }
}
