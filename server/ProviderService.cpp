#include "ProviderService.h"

#include "ConditionParser.h"
#include "Database.h"
#include "DatabaseErrors.h"
#include "ServerContext.h"
#include "ServerFaults.h"
#include "Transaction.h"
#include "UserStore.h"

#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/Delta.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <memory>

Q_LOGGING_CATEGORY(lcProviders, "orbenta.server.providers")

namespace {

// A refused row: its message goes back in the reconcile packet of its data set.
ORBENTA_EXCEPTION(ERowRefused, EError)

struct TCaller
{
    TSession session;
    bool fullAccess = false;
};

bool allowed(const TAccess &access, const TCaller &caller, TDatabase &db)
{
    switch (access.kind) {
    case TAccess::akAnySession:
        return true;
    case TAccess::akAdministrator:
        return caller.fullAccess;
    case TAccess::akRight:
        return caller.fullAccess
               || (!caller.session.companyId.isEmpty()
                   && TUserStore(db).hasRight(caller.session.userId, caller.session.companyId, access.rightCode));
    case TAccess::akNobody:
        return false;
    }
    return false;
}

QVariant toSql(const TVariant &v, TFieldType type)
{
    if (v.isNullOrUnassigned())
        return QVariant();
    if (isTextType(type)) {
        // An empty text is '' in the database, never NULL (the global rows of PARAMETROS).
        const QString text = v.toString();
        return text.isNull() ? QStringLiteral("") : text;
    }
    if (isIntegerType(type))
        return qlonglong(v.toInt());
    if (type == TFieldType::ftBoolean)
        return int(v.toBool() ? 1 : 0);
    if (type == TFieldType::ftFloat)
        return v.toDouble();
    if (type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd)
        return v.toCurrency().toDouble();
    if (isDateLikeType(type) || type == TFieldType::ftDate || type == TFieldType::ftTime)
        return v.toDateTime().toDateTime();
    return v.toBytes();
}

QDateTime readDateTime(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

TVariant fromSql(const QVariant &v, TFieldType type)
{
    if (v.isNull())
        return TVariant::null();
    if (isTextType(type))
        return TVariant(v.toString());
    if (isIntegerType(type))
        return TVariant(std::int64_t(v.toLongLong()));
    if (type == TFieldType::ftBoolean)
        return TVariant(v.toLongLong() != 0);
    if (type == TFieldType::ftFloat)
        return TVariant(v.toDouble());
    if (type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd)
        return TVariant(TCurrency::fromDouble(v.toDouble()));
    if (isDateLikeType(type) || type == TFieldType::ftDate || type == TFieldType::ftTime) {
        const QDateTime dt = readDateTime(v);
        return dt.isValid() ? TVariant(TDateTime::fromDateTime(dt)) : TVariant::null();
    }
    return TVariant(v.toByteArray());
}

TFieldDefs fieldDefsOf(const TProviderDef &p)
{
    TFieldDefs defs;
    for (const TProviderColumn &c : p.columns) {
        TFieldDef d;
        d.name = c.field;
        d.type = c.type;
        d.size = c.size;
        d.origin = c.sql;
        d.required = c.required;
        d.readOnly = c.tableColumn.isEmpty();
        d.visible = !c.hidden;
        d.inKey = c.key;
        d.displayLabel = c.label;
        defs.append(d);
    }
    return defs;
}

// Replaces ":NAME" in the provider's fixed text by "?" and collects the values, the session's
// for session parameters.
QString bindNamed(const TProviderDef &p, const QString &text, const TCaller &caller, const TParams &params,
                  QVariantList &values)
{
    static const QRegularExpression named(QStringLiteral(":([A-Z_][A-Z0-9_]*)"));
    QString out;
    qsizetype last = 0;
    auto it = named.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last) + u'?';
        last = m.capturedEnd();
        const QString name = m.captured(1);
        const auto decl = std::find_if(p.params.begin(), p.params.end(),
                                       [&](const TProviderParam &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (decl == p.params.end())
            throw EError(QStringLiteral("parameter %1 of provider %2 is not declared").arg(name, p.name));
        switch (decl->source) {
        case TParamSource::psSessionCompany:
            values.append(caller.session.companyId);
            break;
        case TParamSource::psSessionUser:
            values.append(caller.session.userId);
            break;
        case TParamSource::psSessionFullAccess:
            values.append(caller.fullAccess ? 1 : 0);
            break;
        case TParamSource::psClient: {
            const TParam *given = params.FindParam(name);
            values.append(given ? toSql(given->Value(), decl->type) : QVariant());
            break;
        }
        }
    }
    return out + text.mid(last);
}

QList<TConditionColumn> conditionColumns(const TProviderDef &p)
{
    QList<TConditionColumn> out;
    for (const TProviderColumn &c : p.columns)
        if (!isBlobType(c.type) || isMemoType(c.type))
            out.append({c.field, c.sql, c.sql, c.type});
    return out;
}

// Applies the changes of one delta; throws ERowRefused for the first refused row, with the row
// in `failed`.
class TDeltaWriter
{
public:
    TDeltaWriter(TDatabase &db, const TProviderDef &p, const TCaller &caller)
        : m_db(db)
        , m_p(p)
        , m_caller(caller)
    {
    }

    void apply(const TDelta &delta, const TDeltaChange *&failed)
    {
        // Field of the delta -> column of the provider.
        m_map.assign(delta.fields.size(), -1);
        for (int i = 0; i < delta.fields.size(); ++i)
            m_map[i] = m_p.columnIndex(delta.fields[i].name);
        for (const TDeltaChange &change : delta.changes) {
            failed = &change;
            applyChange(change);
        }
        failed = nullptr;
    }

private:
    [[noreturn]] void refuse(const QString &text) { throw ERowRefused(ServerFaults::ValidationPrefix + text); }

    // The row's values by provider column; unassigned where the delta has nothing.
    std::vector<TVariant> byColumn(const std::vector<TVariant> &values, bool refuseUnwritable)
    {
        std::vector<TVariant> row(m_p.columns.size());
        for (std::size_t i = 0; i < values.size() && i < m_map.size(); ++i) {
            if (values[i].isUnassigned())
                continue;
            if (m_map[i] < 0) {
                if (refuseUnwritable)
                    refuse(QStringLiteral("O campo %1 não pode ser gravado.").arg(m_deltaFields->at(int(i)).name));
                continue;
            }
            row[m_map[i]] = values[i];
        }
        return row;
    }

    QString scopeValue(const std::vector<TVariant> &row, const QString &column) const
    {
        const int i = m_p.columnIndex(column);
        return i < 0 || row[i].isNullOrUnassigned() ? QString() : row[i].toString().trimmed();
    }

    void checkScope(std::vector<TVariant> &row, bool insert)
    {
        if (!m_p.companyColumn.isEmpty()) {
            const int i = m_p.columnIndex(m_p.companyColumn);
            if (insert && row[i].isUnassigned() && m_p.companyScope == TScope::scSession)
                row[i] = TVariant(m_caller.session.companyId);
            const QString company = scopeValue(row, m_p.companyColumn);
            if (m_p.companyScope == TScope::scSession) {
                if (m_caller.session.companyId.isEmpty())
                    refuse(QStringLiteral("Nenhuma empresa selecionada."));
                if (company != m_caller.session.companyId)
                    refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
            } else if (m_p.companyScope == TScope::scAccessibleOrEmpty && !company.isEmpty() && !m_caller.fullAccess
                       && !accessible().contains(company)) {
                refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
            }
        }
        if (!m_p.userColumn.isEmpty()) {
            const int i = m_p.columnIndex(m_p.userColumn);
            if (insert && row[i].isUnassigned() && m_p.userScope == TScope::scSession)
                row[i] = TVariant(m_caller.session.userId);
            const QString user = scopeValue(row, m_p.userColumn);
            const bool own = user == m_caller.session.userId;
            if ((m_p.userScope == TScope::scSession && !own)
                || (m_p.userScope == TScope::scAccessibleOrEmpty && !user.isEmpty() && !own))
                refuse(QStringLiteral("Registro de outro usuário: acesso negado."));
        }
    }

    const QSet<QString> &accessible()
    {
        if (!m_accessibleLoaded) {
            for (const TCompanyRecord &c : TUserStore(m_db).availableCompanies(m_caller.session.userId, 0))
                m_accessible.insert(c.codigo);
            m_accessibleLoaded = true;
        }
        return m_accessible;
    }

    // Old values merged under the new ones: what the row holds after the change.
    static std::vector<TVariant> merged(const std::vector<TVariant> &oldRow, const std::vector<TVariant> &newRow)
    {
        std::vector<TVariant> out = oldRow;
        for (std::size_t i = 0; i < newRow.size(); ++i)
            if (!newRow[i].isUnassigned())
                out[i] = newRow[i];
        return out;
    }

    void applyChange(const TDeltaChange &change)
    {
        const TRowContext ctx{m_caller.session, m_caller.fullAccess, m_db};
        switch (change.kind) {
        case TUpdateKind::ukInsert: {
            if (!allowed(m_p.insert, m_caller, m_db))
                refuse(QStringLiteral("Sem permissão para incluir em %1.").arg(m_p.name));
            std::vector<TVariant> row = byColumn(change.newValues, true);
            checkScope(row, true);
            if (m_p.beforeWrite)
                m_p.beforeWrite(ctx, row, {});
            insert(row);
            break;
        }
        case TUpdateKind::ukModify: {
            if (!allowed(m_p.modify, m_caller, m_db))
                refuse(QStringLiteral("Sem permissão para alterar %1.").arg(m_p.name));
            std::vector<TVariant> oldRow = byColumn(change.oldValues, false);
            checkScope(oldRow, false);
            std::vector<TVariant> newRow = byColumn(change.newValues, true);
            std::vector<TVariant> after = merged(oldRow, newRow);
            checkScope(after, false);
            if (m_p.beforeWrite)
                m_p.beforeWrite(ctx, newRow, oldRow);
            update(oldRow, newRow);
            break;
        }
        case TUpdateKind::ukDelete: {
            if (!allowed(m_p.remove, m_caller, m_db))
                refuse(QStringLiteral("Sem permissão para excluir de %1.").arg(m_p.name));
            std::vector<TVariant> oldRow = byColumn(change.oldValues, false);
            checkScope(oldRow, false);
            remove(oldRow);
            break;
        }
        }
    }

    QSqlQuery &prepared(const QString &sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) {
            auto q = std::make_unique<QSqlQuery>(m_db.connection());
            if (!q->prepare(sql))
                throw EDatabaseError(QStringLiteral("%1 [%2]").arg(q->lastError().text(), sql));
            it = m_statements.emplace(sql, std::move(q)).first;
        }
        return *it->second;
    }

    int run(const QString &verb, const QString &sql, const QVariantList &values)
    {
        QSqlQuery &q = prepared(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw ERowRefused(TDatabaseErrors::normalise(m_db, m_p.table, verb, q.lastError()));
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    }

    QVariant bound(const TVariant &v, const TProviderColumn &c)
    {
        // A client data set holds an empty text as Null; a key column never is Null, so there it
        // is the empty key (the global rows of PARAMETROS), in new and old values alike.
        if (c.key && isTextType(c.type) && v.isNullOrUnassigned())
            return QStringLiteral("");
        try {
            return toSql(v, c.type);
        } catch (const EError &) {
            refuse(QStringLiteral("Valor inválido para o campo %1.").arg(c.field));
        }
    }

    void insert(const std::vector<TVariant> &row)
    {
        QStringList cols;
        QStringList marks;
        QVariantList values;
        QSet<QString> written;
        for (int i = 0; i < m_p.columns.size(); ++i) {
            const TProviderColumn &c = m_p.columns[i];
            if (c.tableColumn.isEmpty())
                continue;
            if (row[i].isUnassigned()) {
                if (!m_p.insertDefaults.contains(c.tableColumn)) {
                    if (c.key)
                        refuse(QStringLiteral("Registro sem chave: %1.").arg(c.field));
                    continue;
                }
            }
            cols.append(c.tableColumn);
            marks.append(QStringLiteral("?"));
            values.append(row[i].isUnassigned() ? m_p.insertDefaults.value(c.tableColumn) : bound(row[i], c));
            written.insert(c.tableColumn);
        }
        for (auto it = m_p.insertDefaults.begin(); it != m_p.insertDefaults.end(); ++it) {
            if (written.contains(it.key()))
                continue;
            cols.append(it.key());
            marks.append(QStringLiteral("?"));
            values.append(it.value());
        }
        run(QStringLiteral("INSERT"), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(m_p.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
    }

    // "KEY = ? AND COL = ? AND OTHER IS NULL ..." over the key and the compared old values.
    QString matchOld(const std::vector<TVariant> &oldRow, QVariantList &values)
    {
        QStringList parts;
        for (int i = 0; i < m_p.columns.size(); ++i) {
            const TProviderColumn &c = m_p.columns[i];
            if (c.tableColumn.isEmpty() || (!c.key && !c.compare))
                continue;
            if (oldRow[i].isUnassigned()) {
                if (c.key)
                    refuse(QStringLiteral("Registro sem chave: %1.").arg(c.field));
                continue;
            }
            if (oldRow[i].isNull() && !(c.key && isTextType(c.type))) {
                parts.append(c.tableColumn + QStringLiteral(" IS NULL"));
            } else {
                parts.append(c.tableColumn + QStringLiteral(" = ?"));
                values.append(bound(oldRow[i], c));
            }
        }
        return parts.join(QStringLiteral(" AND "));
    }

    void update(const std::vector<TVariant> &oldRow, const std::vector<TVariant> &newRow)
    {
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < m_p.columns.size(); ++i) {
            const TProviderColumn &c = m_p.columns[i];
            if (c.tableColumn.isEmpty() || newRow[i].isUnassigned())
                continue;
            sets.append(c.tableColumn + QStringLiteral(" = ?"));
            values.append(bound(newRow[i], c));
        }
        if (sets.isEmpty())
            return;
        const QString where = matchOld(oldRow, values);
        if (run(QStringLiteral("UPDATE"), QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_p.table, sets.join(QStringLiteral(", ")), where),
                values)
            != 1)
            throw ERowRefused(TProviderService::RecordChangedText);
    }

    void remove(const std::vector<TVariant> &oldRow)
    {
        QVariantList values;
        const QString where = matchOld(oldRow, values);
        if (run(QStringLiteral("DELETE"), QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_p.table, where), values) != 1)
            throw ERowRefused(TProviderService::RecordChangedText);
    }

public:
    const TFieldDefs *m_deltaFields = nullptr;

private:
    TDatabase &m_db;
    const TProviderDef &m_p;
    const TCaller &m_caller;
    std::vector<int> m_map;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    QSet<QString> m_accessible;
    bool m_accessibleLoaded = false;
};

TCaller callerOf(TServerContext &context, const QString &clientId)
{
    TCaller c;
    c.session = context.requireSession(clientId);
    c.fullAccess = TUserStore(context.db()).hasFullAccess(c.session.userId);
    return c;
}

std::optional<QByteArray> storedResult(TDatabase &db, const QString &clientId, quint64 requestId)
{
    TSqlQuery q(db, QStringLiteral("SELECT RESULTADO FROM APPLY_RESULTS WHERE CLIENT_ID = ? AND REQUEST_ID = ?"),
                {clientId, qlonglong(requestId)});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

} // namespace

TProviderService::TProviderService(TServerContext &context, const TProviderRegistry &registry)
    : m_context(context)
    , m_registry(registry)
{
}

const TProviderDef &TProviderService::requireProvider(const QString &name) const
{
    const TProviderDef *p = m_registry.find(name);
    if (!p)
        ServerFaults::refuse(QStringLiteral("Provedor desconhecido: %1").arg(name));
    return *p;
}

TRecordsAnswer TProviderService::getRecords(const QString &clientId, const QString &provider, const TParams &params,
                                            const QString &where, int count)
{
    const TCaller caller = callerOf(m_context, clientId);
    const TProviderDef &p = requireProvider(provider);
    TDatabase &db = m_context.db();
    if (!allowed(p.read, caller, db))
        ServerFaults::deny(QStringLiteral("Sem permissão para consultar %1.").arg(p.name));
    TSqlFragment condition;
    try {
        condition = TConditionParser(conditionColumns(p), db.dialect()).parse(where);
    } catch (const EConditionRefused &e) {
        qCWarning(lcProviders, "condition for %s refused (user %s): %s", qPrintable(p.name),
                  qPrintable(caller.session.userName), qPrintable(e.message()));
        ServerFaults::refuse(QStringLiteral("Condição de pesquisa recusada: %1").arg(e.message()));
    }
    QStringList select;
    for (const TProviderColumn &c : p.columns)
        select.append(c.sql);
    QVariantList values;
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + u' ' + p.from;
    QStringList filters;
    if (!p.fixedWhere.isEmpty())
        filters.append(u'(' + bindNamed(p, p.fixedWhere, caller, params, values) + u')');
    if (!condition.sql.isEmpty()) {
        filters.append(u'(' + condition.sql + u')');
        values.append(condition.values);
    }
    if (!filters.isEmpty())
        sql += QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));
    if (!p.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + p.orderBy;
    if (count >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(count);

    TSqlQuery q(db, sql, values);
    const TFieldDefs defs = fieldDefsOf(p);
    TColumnStore store(defs);
    const TRowContext ctx{caller.session, caller.fullAccess, db};
    std::vector<TVariant> row(p.columns.size());
    while (q.next()) {
        for (int i = 0; i < p.columns.size(); ++i)
            row[i] = fromSql(q.value(i), p.columns[i].type);
        if (p.afterRead)
            p.afterRead(ctx, row);
        const std::uint32_t slot = store.appendRow();
        for (int i = 0; i < p.columns.size(); ++i)
            store.setValue(i, slot, row[i]);
    }
    return {TDataPacket::encode(store), int(store.rowCount())};
}

QByteArray TProviderService::getParams(const QString &clientId, const QString &provider)
{
    const TCaller caller = callerOf(m_context, clientId);
    const TProviderDef &p = requireProvider(provider);
    if (!allowed(p.read, caller, m_context.db()))
        ServerFaults::deny(QStringLiteral("Sem permissão para consultar %1.").arg(p.name));
    TParams params;
    for (const TProviderParam &d : p.params)
        if (d.source == TParamSource::psClient)
            params.CreateParam(d.type, d.name);
    return params.encode();
}

QStringList TProviderService::getProviderNames(const QString &clientId)
{
    const TCaller caller = callerOf(m_context, clientId);
    QStringList out;
    for (const QString &name : m_registry.names())
        if (allowed(m_registry.find(name)->read, caller, m_context.db()))
            out.append(name);
    return out;
}

void TProviderService::execute(const QString &clientId, const QString &provider, const QString &commandText)
{
    m_context.requireSession(clientId);
    requireProvider(provider);
    ServerFaults::refuse(QStringLiteral("Comando desconhecido em %1: %2").arg(provider, commandText.left(60)));
}

std::vector<TApplyResult> TProviderService::applyDeltas(const QString &clientId, quint64 requestId,
                                                        const std::vector<TApplyEntry> &entries, int)
{
    const TCaller caller = callerOf(m_context, clientId);
    TDatabase &db = m_context.db();
    if (requestId != 0)
        if (const auto stored = storedResult(db, clientId, requestId))
            return decodeResults(*stored);

    std::vector<const TProviderDef *> defs;
    std::vector<TDelta> deltas;
    for (const TApplyEntry &e : entries) {
        const TProviderDef &p = requireProvider(e.provider);
        if (p.table.isEmpty())
            ServerFaults::refuse(QStringLiteral("O provedor %1 é somente leitura.").arg(p.name));
        defs.push_back(&p);
        deltas.push_back(TDelta::decode(e.delta));
    }

    std::vector<TApplyResult> results;
    QStringList changed;
    bool failed = false;
    {
        TScopedTransaction tx(db);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            TApplyResult r;
            r.providerName = entries[i].provider;
            r.ownerData = entries[i].ownerData;
            if (!failed) {
                TDeltaWriter writer(db, *defs[i], caller);
                writer.m_deltaFields = &deltas[i].fields;
                const TDeltaChange *row = nullptr;
                try {
                    writer.apply(deltas[i], row);
                    if (!deltas[i].isEmpty() && !changed.contains(defs[i]->name))
                        changed.append(defs[i]->name);
                } catch (const EError &e) {
                    // EServerValidationError of a row hook lands here as well: its text is the user's.
                    failed = true;
                    TReconcilePacket packet;
                    packet.errors.push_back({row ? row->id : 0, row ? row->kind : TUpdateKind::ukModify, e.message(), 1});
                    r.data = packet.encode(deltas[i].fields);
                    r.errorCount = 1;
                    qCWarning(lcProviders, "apply of %s refused (user %s): %s", qPrintable(defs[i]->name),
                              qPrintable(caller.session.userName), qPrintable(e.message()));
                }
            }
            if (r.errorCount == 0)
                r.data = TReconcilePacket().encode(deltas[i].fields);
            results.push_back(std::move(r));
        }
        if (failed)
            return results; // the transaction rolls back: nothing of this call is stored
        if (requestId != 0) {
            TSqlQuery::exec(db, QStringLiteral("DELETE FROM APPLY_RESULTS WHERE CRIADO_EM < ?"),
                            {QDateTime::currentDateTime().addDays(-2)});
            TSqlQuery::exec(db, QStringLiteral("INSERT INTO APPLY_RESULTS (CLIENT_ID, REQUEST_ID, RESULTADO, CRIADO_EM) VALUES (?, ?, ?, ?)"),
                            {clientId, qlonglong(requestId), encodeResults(results), QDateTime::currentDateTime()});
        }
        tx.commit();
    }
    for (const QString &provider : std::as_const(changed))
        m_context.publishChange(provider, clientId);
    return results;
}

QByteArray TProviderService::encodeResults(const std::vector<TApplyResult> &results)
{
    QCborArray array;
    for (const TApplyResult &r : results) {
        QCborMap m;
        m.insert(QStringLiteral("Data"), r.data);
        m.insert(QStringLiteral("ErrorCount"), r.errorCount);
        m.insert(QStringLiteral("OwnerData"), r.ownerData);
        m.insert(QStringLiteral("ProviderName"), r.providerName);
        array.append(m);
    }
    return QCborValue(array).toCbor();
}

std::vector<TApplyResult> TProviderService::decodeResults(const QByteArray &bytes)
{
    std::vector<TApplyResult> out;
    const QCborArray array = QCborValue::fromCbor(bytes).toArray();
    for (const QCborValue &v : array) {
        const QCborMap m = v.toMap();
        TApplyResult r;
        r.data = m.value(QStringLiteral("Data")).toByteArray();
        r.errorCount = int(m.value(QStringLiteral("ErrorCount")).toInteger());
        r.ownerData = m.value(QStringLiteral("OwnerData"));
        r.providerName = m.value(QStringLiteral("ProviderName")).toString();
        out.push_back(std::move(r));
    }
    return out;
}
