// One file, though long: the read road (GetRecords) and the apply road (ApplyDeltas with its
// delta writer) share, and must keep identical, the conversions between packet values and each
// engine's column values, the SQLite row reader and binder, the named-parameter binding and the
// rights test of a caller; kept together, a type is never read one way and written another.

#include "ProviderService.h"

#include "ConditionParser.h"
#include "Database.h"
#include "DatabaseErrors.h"
#include "LogText.h"
#include "ServerContext.h"
#include "ServerFaults.h"
#include "Transaction.h"
#include "UserStore.h"

#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/Delta.h"

#include <QCborArray>
#include <QCborMap>
#include <QCryptographicHash>
#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <QStringDecoder>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>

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
    case TAccess::akAnySession: return true;
    case TAccess::akAdministrator: return caller.fullAccess;
    case TAccess::akRight:
        if (caller.fullAccess)
            return true;
        if (caller.session.companyId.isEmpty())
            return false;
        return TUserStore(db).hasRight(caller.session.userId, caller.session.companyId, access.rightCode)
               || (access.otherRightCode != 0
                   && TUserStore(db).hasRight(caller.session.userId, caller.session.companyId, access.otherRightCode));
    case TAccess::akNobody: return false;
    }
    return false;
}

// The text a date-time is stored as on SQLite, "yyyy-MM-ddTHH:mm:ss.zzz" (what the Qt driver
// writes for a local QDateTime), formatted from the wall-clock value itself: no time-zone
// lookup per value. Empty for a year outside 1..9999.
QString sqliteDateText(const TDateTime &value)
{
    const QDate d = value.date();
    const std::int64_t ms = value.msOfDay();
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return QString();
    char buf[24];
    const auto put = [&buf](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            buf[at + i] = char('0' + number % 10);
    };
    put(0, d.year(), 4);
    buf[4] = '-';
    put(5, d.month(), 2);
    buf[7] = '-';
    put(8, d.day(), 2);
    buf[10] = 'T';
    put(11, int(ms / 3'600'000), 2);
    buf[13] = ':';
    put(14, int(ms / 60'000 % 60), 2);
    buf[16] = ':';
    put(17, int(ms / 1000 % 60), 2);
    buf[19] = '.';
    put(20, int(ms % 1000), 3);
    return QString::fromLatin1(buf, 23);
}

// Reads "yyyy-MM-ddTHH:mm:ss[.zzz]" or "yyyy-MM-dd HH:mm:ss[.zzz]" as a wall-clock value; false
// for any other shape (which then goes through QDateTime's parser).
bool parseSqliteDate(const char *text, int size, TDateTime &out)
{
    if (size != 19 && size != 23)
        return false;
    int value[7] = {};
    const int starts[7] = {0, 5, 8, 11, 14, 17, 20};
    const int digits[7] = {4, 2, 2, 2, 2, 2, 3};
    const char separators[6] = {'-', '-', 'T', ':', ':', '.'};
    const int parts = size == 23 ? 7 : 6;
    for (int p = 0; p < parts; ++p) {
        for (int i = 0; i < digits[p]; ++i) {
            const char c = text[starts[p] + i];
            if (c < '0' || c > '9')
                return false;
            value[p] = value[p] * 10 + (c - '0');
        }
        if (p + 1 < parts) {
            const char sep = text[starts[p] + digits[p]];
            if (sep != separators[p] && !(p == 2 && sep == ' '))
                return false;
        }
    }
    const QDate date(value[0], value[1], value[2]);
    if (!date.isValid() || value[3] > 23 || value[4] > 59 || value[5] > 59)
        return false;
    out = TDateTime::fromDaysAndMs(dateTimeEpoch().daysTo(date),
                                   ((value[3] * 60 + value[4]) * 60 + value[5]) * 1000 + value[6]);
    return true;
}

QVariant toSql(const TVariant &v, TFieldType type, bool sqlite = false)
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
    if (isDateLikeType(type) || type == TFieldType::ftDate || type == TFieldType::ftTime) {
        if (sqlite)
            if (QString text = sqliteDateText(v.toDateTime()); !text.isEmpty())
                return text;
        return v.toDateTime().toDateTime();
    }
    return v.toBytes();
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
        if (v.metaType().id() == QMetaType::QString) {
            const QByteArray text = v.toString().toLatin1();
            TDateTime value;
            if (parseSqliteDate(text.constData(), int(text.size()), value))
                return TVariant(value);
        }
        const QDateTime dt = TProviderService::readDateTime(v);
        return dt.isValid() ? TVariant(TDateTime::fromDateTime(dt)) : TVariant::null();
    }
    return TVariant(v.toByteArray());
}

bool isDateColumn(TFieldType type)
{
    return isDateLikeType(type) || type == TFieldType::ftDate || type == TFieldType::ftTime;
}

// Binds one value as the Qt driver binds it.
int bindSqlite(sqlite3_stmt *st, int index, const QVariant &v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, index);
    QString text;
    switch (v.metaType().id()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(st, index, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::QDateTime: text = v.toDateTime().toString(Qt::ISODateWithMs); break;
    case QMetaType::QTime: text = v.toTime().toString(u"hh:mm:ss.zzz"); break;
    default: text = v.toString();
    }
    return sqlite3_bind_text16(st, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// The rows of a query on SQLite read with the library's own calls straight into the column
// store. Texts and date-times take the short road; any other cell becomes what the Qt driver
// would have made of it and is converted as on every other backend.
class TSqliteRowReader
{
public:
    TSqliteRowReader(TDatabase &db, const QString &sql, const QVariantList &values) : m_sql(sql)
    {
        m_db = sqliteHandleOf(db);
        if (!m_db)
            throw EDatabaseError(QStringLiteral("the SQLite driver gave no handle"));
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_st, nullptr) != SQLITE_OK)
            fail();
        for (int i = 0; i < values.size(); ++i)
            if (bindSqlite(m_st, i + 1, values[i]) != SQLITE_OK)
                fail();
    }
    ~TSqliteRowReader() { sqlite3_finalize(m_st); }
    TSqliteRowReader(const TSqliteRowReader &) = delete;
    TSqliteRowReader &operator=(const TSqliteRowReader &) = delete;

    void readInto(const QList<TProviderColumn> &columns, TColumnStore &store)
    {
        for (;;) {
            const int rc = sqlite3_step(m_st);
            if (rc == SQLITE_DONE)
                return;
            if (rc != SQLITE_ROW)
                fail();
            const std::uint32_t slot = store.appendRow();
            for (int c = 0; c < columns.size(); ++c)
                readCell(c, columns[c].type, store, slot);
        }
    }

private:
    [[noreturn]] void fail() { throwStatementError(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql); }

    void readCell(int c, TFieldType type, TColumnStore &store, std::uint32_t slot)
    {
        const int kind = sqlite3_column_type(m_st, c);
        if (kind == SQLITE_NULL)
            return; // a new row's cells are Null
        if (kind == SQLITE_TEXT && (isTextType(type) || isDateColumn(type))) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_st, c));
            const int size = sqlite3_column_bytes(m_st, c);
            if (isTextType(type)) {
                QChar *out = store.beginText(c, slot, std::size_t(size));
                QChar *end = m_decoder.appendToBuffer(out, QByteArrayView(text, size));
                store.finishText(c, slot, std::size_t(end - out));
                return;
            }
            TDateTime value;
            if (parseSqliteDate(text, size, value)) {
                store.setValue(c, slot, TVariant(value));
                return;
            }
        }
        QVariant cell;
        switch (kind) {
        case SQLITE_INTEGER: cell = qlonglong(sqlite3_column_int64(m_st, c)); break;
        case SQLITE_FLOAT: cell = sqlite3_column_double(m_st, c); break;
        case SQLITE_BLOB:
            cell = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_st, c)), sqlite3_column_bytes(m_st, c));
            break;
        default:
            cell = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_st, c)),
                                     sqlite3_column_bytes(m_st, c));
        }
        store.setValue(c, slot, fromSql(cell, type));
    }

    QString m_sql;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};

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
        const auto decl = std::find_if(p.params.begin(), p.params.end(), [&](const TProviderParam &d) {
            return d.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (decl == p.params.end())
            throw EError(QStringLiteral("parameter %1 of provider %2 is not declared").arg(name, p.name));
        switch (decl->source) {
        case TParamSource::psSessionCompany: values.append(caller.session.companyId); break;
        case TParamSource::psSessionUser: values.append(caller.session.userId); break;
        case TParamSource::psSessionFullAccess: values.append(caller.fullAccess ? 1 : 0); break;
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
        : m_db(db), m_p(p), m_caller(caller), m_sqlite(db.dialect().isSqlite())
    {}

    // Applies the rows in order. A refused row goes to `errors`; with `perRow` each row runs in
    // a savepoint of its own, so the rows after a refused one still run (and report their own
    // errors) on a transaction the refusal left intact. Stops once `budget` errors were found
    // (budget < 0: never); without `perRow` the first error stops.
    void apply(const TDelta &delta, bool perRow, int budget, std::vector<TReconcileError> &errors)
    {
        applied.clear();
        // Field of the delta -> column of the provider.
        m_deltaFields = &delta.fields;
        m_map.assign(delta.fields.size(), -1);
        for (int i = 0; i < delta.fields.size(); ++i)
            m_map[i] = m_p.columnIndex(delta.fields[i].name);
        park(delta);
        for (const TDeltaChange &change : delta.changes) {
            if (perRow)
                TSqlQuery::exec(m_db, QStringLiteral("SAVEPOINT ORB_ROW"));
            QString refusal;
            try {
                applyChange(change);
            } catch (const EError &e) {
                // EServerValidationError of a row hook lands here as well: its text is the user's.
                refusal = e.message();
            }
            if (refusal.isEmpty()) {
                if (m_stored)
                    applied.push_back(std::move(*m_stored));
                m_stored.reset();
                if (perRow)
                    TSqlQuery::exec(m_db, QStringLiteral("RELEASE SAVEPOINT ORB_ROW"));
                continue;
            }
            m_stored.reset();
            errors.push_back({change.id, change.kind, refusal, 1});
            if (!perRow)
                return;
            TSqlQuery::exec(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ORB_ROW"));
            TSqlQuery::exec(m_db, QStringLiteral("RELEASE SAVEPOINT ORB_ROW"));
            if (budget >= 0 && int(errors.size()) >= budget)
                return;
        }
    }

    // The inserted and modified rows as the table holds them now, where they differ from what
    // the client sent (server defaults, values the row hooks set): the client takes them, so the
    // old values of its next update or delete are the stored ones.
    std::vector<TAppliedRecord> applied;
    // Further change events the row hooks named (TRowContext::announcements).
    QStringList announcements;

private:
    [[noreturn]] void refuse(const QString &text) { throw ERowRefused(ServerFaults::ValidationPrefix + text); }

    // The caller's right to insert, modify or delete, asked once per delta.
    bool may(const TAccess &access)
    {
        auto it = m_allowed.find(&access);
        if (it == m_allowed.end())
            it = m_allowed.emplace(&access, allowed(access, m_caller, m_db)).first;
        return it->second;
    }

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

    // The stored row's scope: nothing is filled in.
    void checkScope(const std::vector<TVariant> &row)
    {
        std::vector<TVariant> copy = row;
        checkScope(copy, false);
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

    // Parks the rows that move inside the provider's rearranged key (TProviderDef::parkedKey)
    // before any row is written. A row whose key or old value does not match is left alone:
    // its own statement refuses it as changed by another user.
    void park(const TDelta &delta)
    {
        m_parked.clear();
        if (m_p.parkedKey.isEmpty())
            return;
        std::vector<int> cols;
        for (const QString &field : m_p.parkedKey)
            cols.push_back(m_p.columnIndex(field));
        const int parkCol = cols.front();
        if (parkCol < 0 || m_p.columns[parkCol].tableColumn.isEmpty())
            return;
        const TProviderColumn &pc = m_p.columns[parkCol];
        int next = -1;
        for (const TDeltaChange &change : delta.changes) {
            if (change.kind == TUpdateKind::ukInsert)
                continue;
            const std::vector<TVariant> oldV = byColumn(change.oldValues, false);
            if (oldV[parkCol].isNullOrUnassigned())
                continue;
            if (change.kind == TUpdateKind::ukModify) {
                const std::vector<TVariant> newV = byColumn(change.newValues, false);
                bool moves = false;
                for (int c : cols)
                    if (c >= 0 && !newV[c].isUnassigned() && !(newV[c] == oldV[c]))
                        moves = true;
                if (!moves)
                    continue;
            }
            QStringList where;
            QVariantList values{next};
            bool keyed = true;
            for (int i = 0; i < m_p.columns.size(); ++i) {
                const TProviderColumn &c = m_p.columns[i];
                if (!c.key)
                    continue;
                if (oldV[i].isNullOrUnassigned() || c.tableColumn.isEmpty()) {
                    keyed = false;
                    break;
                }
                where.append(c.tableColumn + QStringLiteral(" = ?"));
                values.append(bound(oldV[i], c));
            }
            if (!keyed || where.isEmpty())
                continue;
            where.append(pc.tableColumn + QStringLiteral(" = ?"));
            values.append(bound(oldV[parkCol], pc));
            if (run(QStringLiteral("UPDATE"),
                    QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                        .arg(m_p.table, pc.tableColumn, where.join(QStringLiteral(" AND "))),
                    values)
                == 1) {
                m_parked.emplace(change.id, std::make_pair(next, oldV[parkCol]));
                --next;
            }
        }
    }

    // A parked row's old values as the table holds them now; a modify that leaves the parked
    // column as it was writes it back.
    void unpark(const TDeltaChange &change, std::vector<TVariant> &sentOld, std::vector<TVariant> *newRow)
    {
        const auto it = m_parked.find(change.id);
        if (it == m_parked.end())
            return;
        const int parkCol = m_p.columnIndex(m_p.parkedKey.front());
        sentOld[parkCol] = TVariant(it->second.first);
        if (newRow && (*newRow)[parkCol].isUnassigned())
            (*newRow)[parkCol] = it->second.second;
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
        const TRowContext ctx{m_caller.session, m_caller.fullAccess, m_db, &announcements};
        switch (change.kind) {
        case TUpdateKind::ukInsert: {
            if (!may(m_p.insert))
                refuse(QStringLiteral("Sem permissão para incluir este registro."));
            std::vector<TVariant> row = byColumn(change.newValues, true);
            const std::vector<TVariant> sent = row;
            checkScope(row, true);
            if (m_p.beforeWrite)
                m_p.beforeWrite(ctx, row, {});
            insert(row);
            readStored(change.id, row, sent, ctx);
            break;
        }
        case TUpdateKind::ukModify: {
            if (!may(m_p.modify))
                refuse(QStringLiteral("Sem permissão para alterar este registro."));
            std::vector<TVariant> sentOld = byColumn(change.oldValues, false);
            std::vector<TVariant> newRow = byColumn(change.newValues, true);
            unpark(change, sentOld, &newRow);
            // Scope, rights and the row hooks judge the row as the table holds it, never the
            // old values the client sends (a delta may name the key alone).
            const std::vector<TVariant> oldRow = storedRow(sentOld, ctx);
            checkScope(oldRow);
            std::vector<TVariant> after = merged(oldRow, newRow);
            checkScope(after, false);
            if (m_p.beforeWrite)
                m_p.beforeWrite(ctx, newRow, oldRow);
            update(sentOld, oldRow, newRow);
            readStored(change.id, merged(oldRow, newRow), merged(sentOld, newRow), ctx);
            break;
        }
        case TUpdateKind::ukDelete: {
            if (!may(m_p.remove))
                refuse(QStringLiteral("Sem permissão para excluir este registro."));
            std::vector<TVariant> sentOld = byColumn(change.oldValues, false);
            unpark(change, sentOld, nullptr);
            const std::vector<TVariant> oldRow = storedRow(sentOld, ctx);
            checkScope(oldRow);
            if (m_p.beforeDelete)
                m_p.beforeDelete(ctx, oldRow);
            remove(sentOld, oldRow);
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
                throwStatementError(q->lastError(), sql);
            it = m_statements.emplace(sql, std::move(q)).first;
        }
        return *it->second;
    }

    int run(const QString &verb, const QString &sql, const QVariantList &values)
    {
        return run(verb, prepared(sql), values);
    }

    int run(const QString &verb, QSqlQuery &q, const QVariantList &values)
    {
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
            return toSql(v, c.type, m_sqlite);
        } catch (const EError &) {
            refuse(QStringLiteral("Valor inválido para o campo %1.").arg(c.field));
        }
    }

    // The statement of the inserts that write these columns (one flag per provider column),
    // made once per shape for the whole delta.
    struct TInsertShape
    {
        QSqlQuery *query = nullptr;
        QStringList defaults; // table columns filled from insertDefaults after the row's values
    };

    const TInsertShape &insertShape(const QByteArray &writes)
    {
        auto it = m_insertShapes.find(writes);
        if (it != m_insertShapes.end())
            return it->second;
        QStringList cols;
        QSet<QString> written;
        for (int i = 0; i < m_p.columns.size(); ++i) {
            if (writes[i] == '1') {
                cols.append(m_p.columns[i].tableColumn);
                written.insert(m_p.columns[i].tableColumn);
            }
        }
        TInsertShape shape;
        for (auto d = m_p.insertDefaults.begin(); d != m_p.insertDefaults.end(); ++d) {
            if (!written.contains(d.key())) {
                cols.append(d.key());
                shape.defaults.append(d.key());
            }
        }
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i)
            marks.append(QStringLiteral("?"));
        shape.query = &prepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(m_p.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        return m_insertShapes.emplace(writes, std::move(shape)).first->second;
    }

    void insert(const std::vector<TVariant> &row)
    {
        QByteArray writes(m_p.columns.size(), '0');
        QVariantList values;
        values.reserve(m_p.columns.size() + m_p.insertDefaults.size());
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
            writes[i] = '1';
            values.append(row[i].isUnassigned() ? m_p.insertDefaults.value(c.tableColumn) : bound(row[i], c));
        }
        const TInsertShape &shape = insertShape(writes);
        for (const QString &column : shape.defaults)
            values.append(m_p.insertDefaults.value(column));
        run(QStringLiteral("INSERT"), *shape.query, values);
    }

    // Reads the row just written back by its key (`written`: the row's values by provider column,
    // unassigned where the insert left a column to its default) and keeps, by delta field, the
    // stored values that differ from what the client holds (`sent`). A column the client wrote
    // and the table keeps in another form (an enciphered text) is left as the client has it.
    void readStored(std::int64_t id, const std::vector<TVariant> &written, const std::vector<TVariant> &sent,
                    const TRowContext &ctx)
    {
        QVariantList values;
        for (int i = 0; i < m_p.columns.size(); ++i) {
            const TProviderColumn &c = m_p.columns[i];
            if (!c.key)
                continue;
            if (!written[i].isUnassigned())
                values.append(bound(written[i], c));
            else if (m_p.insertDefaults.contains(c.tableColumn))
                values.append(m_p.insertDefaults.value(c.tableColumn));
            else
                return; // a key the database makes: nothing to find the row by
        }
        if (values.isEmpty())
            return;
        QSqlQuery &q = prepared(byKeySql());
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throwStatementError(q.lastError(), m_storedSql);
        std::vector<TVariant> stored(m_p.columns.size());
        const bool one = q.next();
        if (one)
            for (int i = 0; i < m_p.columns.size(); ++i)
                stored[i] = fromSql(q.value(i), m_p.columns[i].type);
        const bool more = one && q.next();
        q.finish();
        if (!one || more)
            return;
        if (m_p.afterRead)
            m_p.afterRead(ctx, stored);
        TAppliedRecord record;
        record.id = id;
        record.values.assign(m_map.size(), TVariant());
        bool differs = false;
        for (std::size_t k = 0; k < m_map.size(); ++k) {
            const int i = m_map[k];
            if (i < 0)
                continue;
            const TProviderColumn &c = m_p.columns[i];
            if (!c.key && !c.compare && !sent[i].isNullOrUnassigned())
                continue;
            const TVariant client = sent[i].isUnassigned() ? TVariant::null() : sent[i];
            if (stored[i] == client)
                continue;
            record.values[k] = stored[i];
            differs = true;
        }
        if (differs)
            m_stored = std::move(record);
    }

    // The statement reading one row of the provider by its key (its SELECT over its FROM, no
    // fixed WHERE).
    const QString &byKeySql()
    {
        if (m_storedSql.isEmpty()) {
            QStringList select, keys;
            for (const TProviderColumn &c : m_p.columns) {
                select.append(c.sql);
                if (c.key)
                    keys.append(c.sql + QStringLiteral(" = ?"));
            }
            m_storedSql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + u' ' + m_p.from
                          + QStringLiteral(" WHERE ") + keys.join(QStringLiteral(" AND "));
        }
        return m_storedSql;
    }

    // The row a modify or delete names, read by its key inside the transaction (on PostgreSQL
    // locked first, so nobody moves it before the statement runs), as a read gives it to the
    // client. No row: the record is gone or its key changed.
    std::vector<TVariant> storedRow(const std::vector<TVariant> &sentOld, const TRowContext &ctx)
    {
        QVariantList keys;
        QStringList tableKeys;
        for (int i = 0; i < m_p.columns.size(); ++i) {
            const TProviderColumn &c = m_p.columns[i];
            if (!c.key)
                continue;
            if (sentOld[i].isUnassigned())
                refuse(QStringLiteral("Registro sem chave: %1.").arg(c.field));
            keys.append(bound(sentOld[i], c));
            tableKeys.append(c.tableColumn.isEmpty() ? QString() : c.tableColumn + QStringLiteral(" = ?"));
        }
        if (keys.isEmpty())
            refuse(QStringLiteral("O provedor %1 não tem chave.").arg(m_p.name));
        if (!m_sqlite && !tableKeys.contains(QString())) {
            QSqlQuery &lock = prepared(QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE")
                                           .arg(m_p.table, tableKeys.join(QStringLiteral(" AND "))));
            for (int i = 0; i < keys.size(); ++i)
                lock.bindValue(i, keys[i]);
            if (!lock.exec())
                throwStatementError(lock.lastError(), lock.lastQuery());
            lock.finish();
        }
        QSqlQuery &q = prepared(byKeySql());
        for (int i = 0; i < keys.size(); ++i)
            q.bindValue(i, keys[i]);
        if (!q.exec())
            throwStatementError(q.lastError(), m_storedSql);
        if (!q.next()) {
            q.finish();
            throw ERowRefused(TProviderService::RecordChangedText);
        }
        std::vector<TVariant> stored(m_p.columns.size());
        for (int i = 0; i < m_p.columns.size(); ++i)
            stored[i] = fromSql(q.value(i), m_p.columns[i].type);
        q.finish();
        if (m_p.afterRead)
            m_p.afterRead(ctx, stored);
        return stored;
    }

    // "KEY = ? AND COL = ? AND OTHER IS NULL ..." over the key and the compared old values the
    // client sent, and the company and user columns as the stored row holds them: a row moved
    // meanwhile is not written.
    QString matchOld(const std::vector<TVariant> &oldRow, const std::vector<TVariant> &stored, QVariantList &values)
    {
        QStringList parts;
        for (const QString &scope : {m_p.companyColumn, m_p.userColumn}) {
            const int i = scope.isEmpty() ? -1 : m_p.columnIndex(scope);
            if (i < 0 || m_p.columns[i].tableColumn.isEmpty())
                continue;
            const TProviderColumn &c = m_p.columns[i];
            if (stored[i].isNullOrUnassigned() && !(c.key && isTextType(c.type))) {
                parts.append(c.tableColumn + QStringLiteral(" IS NULL"));
            } else {
                parts.append(c.tableColumn + QStringLiteral(" = ?"));
                values.append(bound(stored[i], c));
            }
        }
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

    void update(const std::vector<TVariant> &sentOld, const std::vector<TVariant> &stored,
                const std::vector<TVariant> &newRow)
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
        const QString where = matchOld(sentOld, stored, values);
        if (run(QStringLiteral("UPDATE"),
                QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_p.table, sets.join(QStringLiteral(", ")), where),
                values)
            != 1)
            throw ERowRefused(TProviderService::RecordChangedText);
    }

    void remove(const std::vector<TVariant> &sentOld, const std::vector<TVariant> &stored)
    {
        QVariantList values;
        const QString where = matchOld(sentOld, stored, values);
        if (run(QStringLiteral("DELETE"), QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_p.table, where), values) != 1)
            throw ERowRefused(TProviderService::RecordChangedText);
    }

    TDatabase &m_db;
    const TProviderDef &m_p;
    const TCaller &m_caller;
    std::vector<int> m_map;
    const TFieldDefs *m_deltaFields = nullptr;
    const bool m_sqlite;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    std::map<QByteArray, TInsertShape> m_insertShapes;
    std::map<const TAccess *, bool> m_allowed;
    QSet<QString> m_accessible;
    bool m_accessibleLoaded = false;
    QString m_storedSql;
    std::optional<TAppliedRecord> m_stored; // of the row being applied
    // Change id -> (the parked value, the value it held), for the delta being applied.
    std::map<std::int64_t, std::pair<int, TVariant>> m_parked;
};

TCaller callerOf(TServerContext &context, const QString &clientId)
{
    TCaller c;
    c.session = context.requireSession(clientId);
    c.fullAccess = TUserStore(context.db()).hasFullAccess(c.session.userId);
    return c;
}

// What identifies the content of an apply: a stored answer is given back only to a request
// with the same client id, request id and content. Request ids are counted per channel, so a
// second channel of the same client (a worker's) may reuse an id for other changes.
QByteArray requestFingerprint(const std::vector<TApplyEntry> &entries, int maxErrors)
{
    QCborArray content{maxErrors};
    for (const TApplyEntry &e : entries)
        content.append(QCborArray{e.provider, e.delta, e.ownerData});
    return QCryptographicHash::hash(QCborValue(content).toCbor(), QCryptographicHash::Sha256);
}

// The stored answer of this request, when there is one for the same content.
std::optional<std::vector<TApplyResult>> storedResult(TDatabase &db, const QString &clientId, quint64 requestId,
                                                      const QByteArray &fingerprint)
{
    TSqlQuery q(db, QStringLiteral("SELECT RESULTADO FROM APPLY_RESULTS WHERE CLIENT_ID = ? AND REQUEST_ID = ?"),
                {clientId, qlonglong(requestId)});
    if (!q.next())
        return std::nullopt;
    const QCborValue stored = QCborValue::fromCbor(q.value(0).toByteArray());
    // Answers stored before the content was recorded are a bare array.
    if (stored.isMap() && stored.toMap().value(QStringLiteral("Pedido")).toByteArray() != fingerprint)
        return std::nullopt;
    return TProviderService::decodeResults(q.value(0).toByteArray());
}

// The parameters a command runs with: the declared ones only (anything else the client sent
// is refused), the session's values for session parameters.
TParams commandParams(const TProviderCommand &command, const TProviderDef &p, const TCaller &caller,
                      const TParams &given)
{
    TParams declared;
    for (int i = 0; i < given.Count(); ++i) {
        const QString &name = given[i].Name();
        if (std::none_of(command.params.begin(), command.params.end(),
                         [&](const TProviderParam &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; })) {
            qCWarning(lcProviders, "command %s of %s refused (user %s): undeclared parameter %s",
                      qPrintable(command.name), qPrintable(p.name), qPrintable(logSafe(caller.session.userName)),
                      qPrintable(name.left(40)));
            ServerFaults::refuse(QStringLiteral("Parâmetro desconhecido para %1: %2").arg(command.name, name.left(40)));
        }
    }
    for (const TProviderParam &d : command.params) {
        TParam &param = declared.CreateParam(d.type, d.name);
        switch (d.source) {
        case TParamSource::psSessionCompany: param.SetValue(TVariant(caller.session.companyId)); break;
        case TParamSource::psSessionUser: param.SetValue(TVariant(caller.session.userId)); break;
        case TParamSource::psSessionFullAccess:
            param.SetValue(TVariant(std::int64_t(caller.fullAccess ? 1 : 0)));
            break;
        case TParamSource::psClient:
            if (const TParam *value = given.FindParam(d.name))
                param.SetValue(value->Value());
            break;
        }
    }
    return declared;
}

} // namespace

QDateTime TProviderService::readDateTime(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

TProviderService::TProviderService(TServerContext &context, const TProviderRegistry &registry)
    : m_context(context), m_registry(registry)
{}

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
    if (!allowed(p.read, caller, db)) {
        qCWarning(lcProviders, "read of %s refused (user %s): no right", qPrintable(p.name),
                  qPrintable(logSafe(caller.session.userName)));
        ServerFaults::deny(QStringLiteral("Sem permissão para consultar estes registros."));
    }
    TSqlFragment condition;
    try {
        condition = TConditionParser(conditionColumns(p), db.dialect(), p.namedConditions, caller.session.companyId,
                                     caller.session.userId)
                        .parse(where);
    } catch (const EConditionRefused &e) {
        qCWarning(lcProviders, "condition for %s refused (user %s): %s", qPrintable(p.name),
                  qPrintable(logSafe(caller.session.userName)), qPrintable(e.message()));
        ServerFaults::refuse(QStringLiteral("Condição de pesquisa recusada: %1").arg(e.message()));
    }
    TParams readParams = params;
    if (p.beforeRead)
        p.beforeRead(TRowContext{caller.session, caller.fullAccess, db}, readParams);
    if (p.maxRows > 0 && (count < 0 || count > p.maxRows))
        count = p.maxRows + 1;
    QStringList select;
    for (const TProviderColumn &c : p.columns)
        select.append(c.sql);
    QVariantList values;
    const QString from = p.bindFromParams ? bindNamed(p, p.from, caller, readParams, values) : p.from;
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + u' ' + from;
    QStringList filters;
    if (!p.fixedWhere.isEmpty())
        filters.append(u'(' + bindNamed(p, p.fixedWhere, caller, readParams, values) + u')');
    if (!condition.sql.isEmpty()) {
        filters.append(u'(' + condition.sql + u')');
        values.append(condition.values);
    }
    if (!filters.isEmpty())
        sql += QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));
    if (!p.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + p.groupBy;
    if (!p.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + p.orderBy;
    if (count >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(count);

    const TFieldDefs defs = fieldDefsOf(p);
    TColumnStore store(defs);
    const auto refuseOverLimit = [&] {
        if (p.maxRows > 0 && int(store.rowCount()) > p.maxRows)
            ServerFaults::refuse(p.maxRowsMessage);
    };
    if (db.dialect().isSqlite() && !p.afterRead) {
        TSqliteRowReader(db, sql, values).readInto(p.columns, store);
        refuseOverLimit();
        return {TDataPacket::encode(store), int(store.rowCount())};
    }
    TSqlQuery q(db, sql, values);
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
    refuseOverLimit();
    return {TDataPacket::encode(store), int(store.rowCount())};
}

QByteArray TProviderService::getParams(const QString &clientId, const QString &provider)
{
    const TCaller caller = callerOf(m_context, clientId);
    const TProviderDef &p = requireProvider(provider);
    if (!allowed(p.read, caller, m_context.db()))
        ServerFaults::deny(QStringLiteral("Sem permissão para consultar estes registros."));
    TParams params;
    for (const TProviderParam &d : p.params)
        if (d.source == TParamSource::psClient)
            params.CreateParam(d.type, d.name);
    return params.encode();
}

QByteArray TProviderService::dataRequest(const QString &clientId, const QString &provider)
{
    const TCaller caller = callerOf(m_context, clientId);
    const TProviderDef &p = requireProvider(provider);
    if (!allowed(p.read, caller, m_context.db()))
        ServerFaults::deny(QStringLiteral("Sem permissão para consultar estes registros."));
    return QByteArray();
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

void TProviderService::execute(const QString &clientId, const QString &provider, const QString &commandText,
                               TParams &params)
{
    const TCaller caller = callerOf(m_context, clientId);
    const TProviderDef &p = requireProvider(provider);
    const TProviderCommand *command = p.command(commandText);
    // The text is the client's: logged shortened and on one line.
    const QString shown = commandText.simplified().left(60);
    if (!command) {
        qCWarning(lcProviders, "unknown command refused on %s (user %s): %s", qPrintable(p.name),
                  qPrintable(logSafe(caller.session.userName)), qPrintable(logSafe(shown)));
        ServerFaults::refuse(QStringLiteral("Comando desconhecido em %1: %2").arg(p.name, shown));
    }
    TDatabase &db = m_context.db();
    if (!allowed(command->access, caller, db)) {
        qCWarning(lcProviders, "command %s of %s refused (user %s): no right", qPrintable(command->name),
                  qPrintable(p.name), qPrintable(logSafe(caller.session.userName)));
        ServerFaults::deny(QStringLiteral("Sem permissão para executar esta operação."));
    }
    TParams declared = commandParams(*command, p, caller, params);
    {
        TScopedTransaction tx(db);
        TCommandContext ctx{caller.session, caller.fullAccess, db, declared};
        command->run(ctx);
        tx.commit();
    }
    qCInfo(lcProviders, "command %s of %s run (user %s)", qPrintable(command->name), qPrintable(p.name),
           qPrintable(logSafe(caller.session.userName)));
    params = declared;
    if (command->changesData)
        m_context.publishChange(p.name, clientId);
}

std::vector<TApplyResult> TProviderService::applyDeltas(const QString &clientId, quint64 requestId,
                                                        const std::vector<TApplyEntry> &entries, int maxErrors)
{
    const TCaller caller = callerOf(m_context, clientId);
    TDatabase &db = m_context.db();
    const QByteArray fingerprint = requestId != 0 ? requestFingerprint(entries, maxErrors) : QByteArray();
    auto answered = [&]() {
        return requestId != 0 ? storedResult(db, clientId, requestId, fingerprint) : std::nullopt;
    };
    if (const auto stored = answered())
        return *stored;

    std::vector<const TProviderDef *> defs;
    std::vector<TDelta> deltas;
    for (const TApplyEntry &e : entries) {
        const TProviderDef &p = requireProvider(e.provider);
        if (p.table.isEmpty())
            ServerFaults::refuse(QStringLiteral("O provedor %1 é somente leitura.").arg(p.name));
        defs.push_back(&p);
        deltas.push_back(TDelta::decode(e.delta));
    }

    // MaxErrors as the data-set providers take it: 0 stops at the first refused row, n > 0
    // goes on until more than n rows were refused, a negative value goes through every row.
    // Whatever it says, one refused row leaves the whole call unstored: the client keeps every
    // change of a save pending when any data set reports an error, so a partial commit would
    // be stored and later sent again.
    const bool perRow = maxErrors != 0;
    const int budget = maxErrors < 0 ? -1 : maxErrors + 1;
    std::vector<TApplyResult> results;
    QStringList changed;
    int errorTotal = 0;
    // The writers' prepared statements outlive the transaction: PostgreSQL cannot free them
    // inside a transaction an error aborted, and would keep them on the connection.
    std::vector<std::unique_ptr<TDeltaWriter>> writers;
    // A repeat that arrives while its first request is still being applied (the client lost the
    // connection meanwhile) must not apply again nor fail: it waits for the first to finish (on
    // SQLite at the start of the transaction, on PostgreSQL at the rows or the stored answer the
    // first holds) and is then answered from the first's stored result.
    try {
        TScopedTransaction tx(db);
        if (const auto stored = answered())
            return *stored;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            TApplyResult r;
            r.providerName = entries[i].provider;
            r.ownerData = entries[i].ownerData;
            TReconcilePacket packet;
            if (budget < 0 || errorTotal < budget) {
                writers.push_back(std::make_unique<TDeltaWriter>(db, *defs[i], caller));
                writers.back()->apply(deltas[i], perRow, budget < 0 ? -1 : budget - errorTotal, packet.errors);
                packet.applied = std::move(writers.back()->applied);
                if (!deltas[i].isEmpty() && !changed.contains(defs[i]->name))
                    changed.append(defs[i]->name);
            }
            for (const TReconcileError &e : packet.errors)
                qCWarning(lcProviders, "apply of %s refused (user %s): %s", qPrintable(defs[i]->name),
                          qPrintable(logSafe(caller.session.userName)), qPrintable(e.message));
            r.errorCount = int(packet.errors.size());
            errorTotal += r.errorCount;
            r.data = packet.encode(deltas[i].fields);
            results.push_back(std::move(r));
        }
        if (errorTotal == 0) {
            if (requestId != 0) {
                // An answer kept under the same id for other content (another channel's) gives way.
                TSqlQuery::exec(
                    db,
                    QStringLiteral(
                        "DELETE FROM APPLY_RESULTS WHERE CRIADO_EM < ? OR (CLIENT_ID = ? AND REQUEST_ID = ?)"),
                    {QDateTime::currentDateTime().addDays(-2), clientId, qlonglong(requestId)});
                QCborMap stored;
                stored.insert(QStringLiteral("Pedido"), fingerprint);
                stored.insert(QStringLiteral("Resultados"), QCborValue::fromCbor(encodeResults(results)));
                TSqlQuery::exec(
                    db,
                    QStringLiteral(
                        "INSERT INTO APPLY_RESULTS (CLIENT_ID, REQUEST_ID, RESULTADO, CRIADO_EM) VALUES (?, ?, ?, ?)"),
                    {clientId, qlonglong(requestId), QCborValue(stored).toCbor(), QDateTime::currentDateTime()});
            }
            tx.commit();
        }
    } catch (...) {
        // Rolled back; a first request that committed meanwhile answers for it.
        std::optional<std::vector<TApplyResult>> stored;
        try {
            stored = answered();
        } catch (...) {
        }
        if (stored)
            return *stored;
        throw;
    }
    if (errorTotal > 0) {
        // Nothing of this call is stored; a concurrent first request may have been.
        if (const auto stored = answered())
            return *stored;
        return results;
    }
    for (const QString &provider : std::as_const(changed))
        m_context.publishChange(provider, clientId);
    QStringList announced;
    for (const auto &w : writers)
        for (const QString &text : std::as_const(w->announcements))
            if (!announced.contains(text))
                announced.append(text);
    for (const QString &text : std::as_const(announced))
        m_context.publishChange(text, clientId);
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
    const QCborValue stored = QCborValue::fromCbor(bytes);
    const QCborArray array =
        stored.isMap() ? stored.toMap().value(QStringLiteral("Resultados")).toArray() : stored.toArray();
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
