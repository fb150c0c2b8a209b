// Every provider the server registers, walked by a user of one company with no right beyond
// logging in: he tries to insert, change, move into his company and delete a row of another
// company and a row shared by all companies, naming the row by its key alone and with all its
// old values. Every attempt is refused and the table stays as it was. The rows are made from
// the database's own description of each table (its columns, types and references), so a
// provider added later is walked as well; one that lets such a user write fails here.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/Providers.h"
#include "server/ProviderService.h"

#include "base/Guid.h"
#include "data/Delta.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QSet>

#include <map>

namespace {

struct TTableColumn
{
    QString name; // upper case
    QString type; // lower case, as the engine declares it
    int size = 0;
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
    QString refTable; // upper case; empty without a reference
    QString refColumn; // upper case; empty: the referenced table's key
};

using TRow = std::map<QString, QVariant>; // by upper-case column

// What one change tried: its description and whether the server took it.
struct TAttempt
{
    QString what;
    TDeltaChange change;
};

} // namespace

class ProviderWalkTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        other = users().createCompany(QStringLiteral("Rádio Dois"));
        adminId = users().findByName(QStringLiteral("admin"))->codigo;
        // The listener desk's access is all he holds; no register here asks for it.
        makeUser(QStringLiteral("baixo"), QStringLiteral("b@1xo"), companyId, {3});
        low = loginAs(QStringLiteral("baixo"), QStringLiteral("b@1xo"), 0);
        server->admin().trocarEmpresa(low, companyId);
        QList<int> every;
        for (int code = 1; code <= 93; ++code)
            every << code;
        makeUser(QStringLiteral("forte"), QStringLiteral("f0rte"), companyId, every);
        strong = loginAs(QStringLiteral("forte"), QStringLiteral("f0rte"), 7);
        server->admin().trocarEmpresa(strong, companyId);
    }

    TDatabase &db() { return server->database(); }

    QList<TTableColumn> describe(const QString &table)
    {
        auto it = m_described.find(table);
        if (it != m_described.end())
            return it->second;
        QList<TTableColumn> out;
        if (!backend->isPostgres()) {
            TSqlQuery q(db(), QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (q.next()) {
                TTableColumn c;
                c.name = q.value(1).toString().toUpper();
                c.type = q.value(2).toString().toLower();
                const int open = c.type.indexOf(u'(');
                if (open > 0)
                    c.size = c.type.mid(open + 1).section(u',', 0, 0).section(u')', 0, 0).toInt();
                c.notNull = q.value(3).toInt() != 0;
                c.hasDefault = !q.value(4).isNull();
                c.primaryKey = q.value(5).toInt() != 0;
                out.append(c);
            }
            TSqlQuery f(db(), QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table));
            while (f.next())
                for (TTableColumn &c : out)
                    if (c.name == f.value(3).toString().toUpper()) {
                        c.refTable = f.value(2).toString().toUpper();
                        c.refColumn = f.value(4).toString().toUpper();
                    }
        } else {
            TSqlQuery q(
                db(),
                QStringLiteral("SELECT column_name, data_type, COALESCE(character_maximum_length, 0), is_nullable,"
                               " column_default FROM information_schema.columns"
                               " WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"),
                {table.toLower()});
            while (q.next()) {
                TTableColumn c;
                c.name = q.value(0).toString().toUpper();
                c.type = q.value(1).toString().toLower();
                c.size = q.value(2).toInt();
                c.notNull = q.value(3).toString() == u"NO";
                c.hasDefault = !q.value(4).isNull();
                out.append(c);
            }
            TSqlQuery k(db(),
                        QStringLiteral(
                            "SELECT kcu.column_name, tc.constraint_type, ccu.table_name, ccu.column_name"
                            " FROM information_schema.table_constraints tc"
                            " JOIN information_schema.key_column_usage kcu ON kcu.constraint_name = tc.constraint_name"
                            " AND kcu.table_schema = tc.table_schema"
                            " LEFT JOIN information_schema.constraint_column_usage ccu ON ccu.constraint_name = "
                            "tc.constraint_name"
                            " AND ccu.table_schema = tc.table_schema"
                            " WHERE tc.table_schema = current_schema() AND tc.table_name = ?"
                            " AND tc.constraint_type IN ('PRIMARY KEY', 'FOREIGN KEY')"),
                        {table.toLower()});
            while (k.next())
                for (TTableColumn &c : out)
                    if (c.name == k.value(0).toString().toUpper()) {
                        if (k.value(1).toString() == u"PRIMARY KEY") {
                            c.primaryKey = true;
                        } else {
                            c.refTable = k.value(2).toString().toUpper();
                            c.refColumn = k.value(3).toString().toUpper();
                        }
                    }
        }
        m_described[table] = out;
        return out;
    }

    static bool isCompanyColumn(const TTableColumn &c)
    {
        return c.refTable == u"EMPRESAS" || c.name == u"EMPRESA" || c.name == u"EMPRESA_ID";
    }

    // Values the tables' checks want where the made one would not do, by TABLE.COLUMN.
    QVariant override(const QString &table, const TTableColumn &c)
    {
        static const std::map<QString, QVariant> values = {
            {QStringLiteral("METASCONTATOS.MES"), 3},
            {QStringLiteral("FINANCEIRO.MOVIMENTO"), QStringLiteral("C")},
            {QStringLiteral("VINHETAS.ABRE"), QStringLiteral("1")},
            {QStringLiteral("CONTAS_CATEG.TIPO"), QStringLiteral("R")},
        };
        const auto it = values.find(table + u'.' + c.name);
        return it == values.end() ? QVariant() : it->second;
    }

    QVariant made(const TTableColumn &c)
    {
        const QString &t = c.type;
        ++m_counter;
        if (t.contains(u"char") || t.contains(u"text") || t.contains(u"clob")) {
            if (c.size == 1)
                return QStringLiteral("1");
            if (c.size == 0 || c.size >= 38)
                return Guid::create();
            return (QStringLiteral("S%1").arg(m_counter)).left(c.size);
        }
        if (t.contains(u"int"))
            return m_counter;
        if (t.contains(u"bool"))
            return true;
        if (t.contains(u"num") || t.contains(u"dec") || t.contains(u"real") || t.contains(u"doub")
            || t.contains(u"float"))
            return 1.5;
        if (t.contains(u"timestamp") || t.contains(u"date"))
            return QDateTime(QDate(2024, 5, 6), QTime(10, 0));
        if (t.contains(u"time"))
            return QTime(10, 0);
        if (t.contains(u"blob") || t.contains(u"bytea"))
            return QByteArray("x");
        return Guid::create();
    }

    // A row of the table for the company, its referenced rows made first (of the same company).
    // `shared`: the table's own company columns are left empty where the table allows.
    // `bound` is set when the row or one it refers to carries the company.
    std::optional<TRow> seed(const QString &table, const QString &company, bool shared = false, int depth = 0,
                             bool *bound = nullptr)
    {
        if (depth > 5)
            return std::nullopt;
        TRow row;
        const QList<TTableColumn> cols = describe(table);
        for (const TTableColumn &c : cols) {
            if (const QVariant v = override(table, c); v.isValid()) {
                row[c.name] = v;
                continue;
            }
            if (isCompanyColumn(c)) {
                if (shared) {
                    if (!c.notNull)
                        continue;
                    if (!c.refTable.isEmpty())
                        return std::nullopt;
                    row[c.name] = QStringLiteral("");
                } else {
                    row[c.name] = company;
                    if (bound)
                        *bound = true;
                }
                continue;
            }
            if (c.refTable == u"USUARIOS" || (c.refTable.isEmpty() && (c.name == u"USUARIO_ID")))
                row[c.name] = adminId;
            else if (!c.refTable.isEmpty() && (c.notNull || c.primaryKey || c.refTable != table)) {
                if (c.refTable == table && !c.notNull)
                    continue;
                const std::optional<TRow> parent = seed(c.refTable, company, false, depth + 1, bound);
                if (!parent) {
                    if (c.notNull)
                        return std::nullopt;
                    continue;
                }
                QString to = c.refColumn;
                if (to.isEmpty())
                    for (const TTableColumn &pc : describe(c.refTable))
                        if (pc.primaryKey)
                            to = pc.name;
                row[c.name] = parent->at(to);
            } else if ((c.notNull && !c.hasDefault) || c.primaryKey) {
                row[c.name] = made(c);
            }
        }
        QStringList names, marks;
        QVariantList values;
        for (const auto &[name, value] : row) {
            names << name;
            marks << QStringLiteral("?");
            values << value;
        }
        try {
            TSqlQuery::exec(
                db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
                values);
        } catch (const EError &e) {
            ADD_FAILURE() << "no row made for " << table.toStdString() << ": " << e.message().toStdString();
            return std::nullopt;
        }
        return row;
    }

    // The table's rows as text, to tell whether an attempt changed anything.
    QStringList snapshot(const QString &table)
    {
        QStringList out;
        TSqlQuery q(db(), QStringLiteral("SELECT * FROM ") + table);
        const int n = q.query().record().count();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < n; ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cells.join(u'|');
        }
        out.sort();
        return out;
    }

    static TFieldDefs fieldsOf(const TProviderDef &p)
    {
        TFieldDefs out;
        for (const TProviderColumn &c : p.columns) {
            TFieldDef f;
            f.name = c.field;
            f.type = c.type;
            f.size = c.size;
            f.inKey = c.key;
            out.append(f);
        }
        return out;
    }

    static TVariant toVariant(const QVariant &v, TFieldType type)
    {
        if (!v.isValid() || v.isNull())
            return TVariant::null();
        if (isTextType(type))
            return TVariant(v.toString());
        if (isIntegerType(type))
            return TVariant(std::int64_t(v.toLongLong()));
        switch (type) {
        case TFieldType::ftBoolean:
            return TVariant(v.toString() == u"1" || v.toString().compare(u"true", Qt::CaseInsensitive) == 0);
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftFMTBcd: return TVariant(v.toDouble());
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
        case TFieldType::ftTimeStamp: return TVariant(TDateTime::fromDateTime(v.toDateTime()));
        default: return TVariant(v.toByteArray());
        }
    }

    // The row as the provider reads it, by its key: what a client holds as old values.
    std::vector<TVariant> providerRow(const TProviderDef &p, const TRow &row)
    {
        QStringList select, where;
        QVariantList keys;
        for (const TProviderColumn &c : p.columns) {
            select << c.sql;
            if (c.key) {
                // A key made by the provider's query (a consult of joined rows, such as the
                // commissions, one row per entry and beneficiary) names no row of the table: its
                // writes are judged by the provider's own hooks, walked by its own tests.
                if (c.tableColumn.isEmpty())
                    return {};
                where << c.sql + QStringLiteral(" = ?");
                const auto it = row.find(c.tableColumn.toUpper());
                if (it == row.end()) {
                    ADD_FAILURE() << p.name.toStdString() << ": key " << c.field.toStdString() << " not made";
                    return {};
                }
                keys << it->second;
            }
        }
        TSqlQuery q(
            db(),
            QStringLiteral("SELECT %1 %2 WHERE %3").arg(select.join(u','), p.from, where.join(QStringLiteral(" AND "))),
            keys);
        std::vector<TVariant> out(p.columns.size());
        if (q.next())
            for (int i = 0; i < p.columns.size(); ++i)
                out[i] = toVariant(q.value(i), p.columns[i].type);
        return out;
    }

    // A value another than the column holds, of its type.
    TVariant changed(const TProviderColumn &c, const TVariant &was)
    {
        ++m_counter;
        if (isTextType(c.type)) {
            const int size = c.size > 0 ? c.size : 38;
            if (size >= 38)
                return TVariant(Guid::create());
            const QString text = QStringLiteral("Z%1").arg(m_counter).left(size);
            return TVariant(text == was.toString() ? QStringLiteral("Y") : text);
        }
        if (isIntegerType(c.type))
            return TVariant(std::int64_t(900000 + m_counter));
        if (c.type == TFieldType::ftBoolean)
            return TVariant(!was.toBool());
        if (c.type == TFieldType::ftFloat || c.type == TFieldType::ftCurrency || c.type == TFieldType::ftFMTBcd)
            return TVariant(7.25);
        return TVariant(TDateTime::fromDateTime(QDateTime(QDate(2023, 3, 4), QTime(9, 0))));
    }

    // The attempts against one stored row (`target`), `into` the row of his own company whose
    // company and references a move copies.
    std::vector<TAttempt> attempts(const TProviderDef &p, const std::vector<TVariant> &target,
                                   const std::vector<TVariant> &into)
    {
        const int n = int(p.columns.size());
        std::vector<TVariant> keyOnly(p.columns.size());
        std::vector<TVariant> copy(p.columns.size());
        int firstPlain = -1;
        for (int i = 0; i < n; ++i) {
            const TProviderColumn &c = p.columns[i];
            if (c.key)
                keyOnly[i] = target[i];
            if (c.tableColumn.isEmpty())
                continue;
            copy[i] = c.key ? changed(c, target[i]) : target[i];
            if (!c.key && firstPlain < 0 && (isTextType(c.type) || isIntegerType(c.type)))
                firstPlain = i;
        }
        std::vector<TVariant> edit(p.columns.size());
        if (firstPlain < 0) {
            for (int i = 0; i < n && firstPlain < 0; ++i)
                if (!p.columns[i].tableColumn.isEmpty())
                    firstPlain = i;
        }
        if (firstPlain >= 0)
            edit[firstPlain] = changed(p.columns[firstPlain], target[firstPlain]);
        std::vector<TAttempt> out;
        out.push_back({QStringLiteral("insert of a copy"), {TUpdateKind::ukInsert, 1, {}, {}, copy}});
        out.push_back({QStringLiteral("modify by key"), {TUpdateKind::ukModify, 2, {}, keyOnly, edit}});
        out.push_back({QStringLiteral("modify with old values"), {TUpdateKind::ukModify, 3, {}, target, edit}});
        if (!into.empty()) {
            std::vector<TVariant> move(p.columns.size());
            bool moves = false;
            for (int i = 0; i < n; ++i) {
                const TProviderColumn &c = p.columns[i];
                if (c.key || c.tableColumn.isEmpty() || into[i] == target[i])
                    continue;
                move[i] = into[i];
                moves = true;
            }
            if (moves) {
                out.push_back({QStringLiteral("move by key"), {TUpdateKind::ukModify, 4, {}, keyOnly, move}});
                out.push_back({QStringLiteral("move with old values"), {TUpdateKind::ukModify, 5, {}, target, move}});
            }
        }
        out.push_back({QStringLiteral("delete by key"), {TUpdateKind::ukDelete, 6, {}, keyOnly, {}}});
        out.push_back({QStringLiteral("delete with old values"), {TUpdateKind::ukDelete, 7, {}, target, {}}});
        return out;
    }

    // Runs each attempt in a call of its own; the failures, one line each.
    QStringList walk(const QString &client, const TProviderDef &p, const QString &rowKind,
                     const std::vector<TVariant> &target, const std::vector<TVariant> &into)
    {
        QStringList failures;
        const TFieldDefs defs = fieldsOf(p);
        for (const TAttempt &a : attempts(p, target, into)) {
            const QStringList before = snapshot(p.table);
            TDelta d;
            d.fields = defs;
            d.changes = {a.change};
            bool refused = false;
            try {
                const auto r = server->providers().applyDeltas(client, 0, {{p.name, d.encode(), QCborValue()}}, 0);
                refused = r.at(0).errorCount > 0;
            } catch (const EError &) {
                refused = true;
            }
            const bool unchanged = snapshot(p.table) == before;
            if (!refused || !unchanged)
                failures << QStringLiteral("%1: %2 of a %3 row was %4")
                                .arg(p.name, a.what, rowKind,
                                     refused ? QStringLiteral("refused but changed the table")
                                             : QStringLiteral("taken"));
        }
        return failures;
    }

    QString other;
    QString adminId;
    QString low;
    QString strong; // every right, in his company only
    std::map<QString, QList<TTableColumn>> m_described;
    int m_counter = 0;
};

// Without rights he writes nothing of another company nor anything shared; with every right of
// his own company he still writes nothing of another (the rows of the tables that carry a
// company, themselves or through the rows they belong to).
TEST_F(ProviderWalkTest, NoProviderLetsAUserWriteAnotherCompanysOrASharedRow)
{
    const TProviderRegistry &registry = server->providerRegistry();
    QStringList failures;
    for (const QString &name : registry.names()) {
        const TProviderDef &p = *registry.find(name);
        if (p.table.isEmpty())
            continue;
        SCOPED_TRACE(p.name.toStdString());
        bool bound = false;
        const std::optional<TRow> theirs = seed(p.table, other, false, 0, &bound);
        const std::optional<TRow> mine = seed(p.table, companyId);
        if (!theirs || !mine) {
            failures << p.name + QStringLiteral(": no rows made for ") + p.table;
            continue;
        }
        const std::vector<TVariant> target = providerRow(p, *theirs);
        if (target.empty())
            continue;
        const std::vector<TVariant> into = providerRow(p, *mine);
        failures << walk(low, p, QStringLiteral("company-2"), target, into);
        if (bound)
            failures << walk(strong, p, QStringLiteral("company-2 (every right in company 1)"), target, into);
        bool hasCompany = false;
        for (const TTableColumn &c : describe(p.table))
            hasCompany = hasCompany || isCompanyColumn(c);
        if (hasCompany)
            if (const std::optional<TRow> shared = seed(p.table, other, true))
                failures << walk(low, p, QStringLiteral("shared"), providerRow(p, *shared), {});
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}
