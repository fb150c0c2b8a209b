/*
 * Builds the clients the grid and consult tests run on, as a pure function of the row number, so a
 * test can work out any expected value. The same formulas fill the tables of a real server and the
 * column store of an in-process provider. That provider keeps two copies: a SQLite table that
 * decides which slots match a WHERE text, and the store that supplies the values sent back. Slot
 * numbers tie the two together, so an edit that a later request must both filter on and return has
 * to reach both. A small XLSX reader at the end turns exported sheets back into texts.
 */
#include "GridFixture.h"

#include "data/Delta.h"
#include "data/SQLUtils.h"
#include "server/Database.h"
#include "server/ServerFaults.h"
#include "server/ServerInstance.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

namespace {

// Puts the SQL Server dialect in place for the whole test run, and takes it away after the last
// test. A test that needs another dialect would have to put this one back.
class TSQLUtilsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>()); }
    void TearDown() override { TSQLUtils::Uninstall(); }
};

// Registered during static initialisation, because googletest must know its environments before
// RUN_ALL_TESTS. Googletest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new TSQLUtilsEnvironment);

// Accents and letter case are mixed on purpose: by plain character codes "ana" and "árvore" would
// both sort after "Zé". The formulas below take the index modulo 8, so the length of this array
// and that number must change together.
const char16_t *const Nomes[] = {u"Álvaro", u"ana", u"Bruno", u"Célia", u"Zé", u"árvore", u"Édson", u"Carla"};

// Year, month and day with fixed widths and no separators, so comparing two texts in SQLite gives
// the same result as comparing the dates.
QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

const char16_t *const NomesCidades[5] = {u"Santos", u"São Paulo", u"Campinas", u"Sorocaba", u"Jundiaí"};

// The number is written in decimal, padded to 12 digits, which gives 38 characters with the
// braces: the size of the ID columns. fixedGuid(7) ends in 000000000007.
QString fixedGuid(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar(u'0'));
}

// Another first block than fixedGuid, so a city and a client with the same number still have
// different ids.
QString cidadeId(int n)
{
    return QStringLiteral("{11111111-0000-0000-0000-%1}").arg(n, 12, 10, QChar(u'0'));
}

// The order of the fields is a contract: the flags set by index below, the bound parameters of the
// server's INSERT and the column numbers the test provider writes all count on it. A new field
// belongs at the end, or all of those have to move.
TFieldDefs clienteDefs()
{
    TFieldDefs defs;
    auto add = [&](const char *name, TFieldType type, int size, const char16_t *label) {
        TFieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        // Labels come as UTF-16 because they carry accents, which fromLatin1 would garble if the
        // source bytes are UTF-8.
        d.displayLabel = QString::fromUtf16(label);
        defs.append(d);
    };
    add("ID", TFieldType::ftFixedChar, 38, u"ID");
    add("CODIGO", TFieldType::ftInteger, 0, u"Código");
    add("NOME", TFieldType::ftString, 60, u"Nome");
    add("CIDADE_ID", TFieldType::ftFixedChar, 38, u"Cidade ID");
    add("CIDADE", TFieldType::ftString, 40, u"Cidade");
    add("DATA", TFieldType::ftDateTime, 0, u"Data");
    add("VALOR", TFieldType::ftCurrency, 0, u"Valor");
    add("ATIVO", TFieldType::ftFixedChar, 1, u"Ativo");
    add("EXCLUIDO", TFieldType::ftFixedChar, 1, u"Excluído");
    // Indexes follow the calls above: 0 is ID, 3 is CIDADE_ID, 7 is ATIVO and 8 is EXCLUIDO. The
    // two ids and the deleted flag are hidden, which leaves six visible columns, CODIGO first.
    defs[0].inKey = true;
    defs[0].visible = false;
    defs[3].visible = false;
    defs[7].tag = 10;
    defs[8].visible = false;
    return defs;
}

// Codes start at 1. Code 9 wraps round to the first name and gives "Álvaro 9"; the number at the
// end keeps the names distinct. A code of 0 would index before the array.
QString nomeCliente(int codigo)
{
    return QString::fromUtf16(Nomes[(codigo - 1) % 8]) + QStringLiteral(" %1").arg(codigo);
}

// Codes 1, 6, 11 and so on fall in city 0, Santos. With a multiple of five rows every city gets
// the same number of clients.
int cidadeCliente(int codigo)
{
    return (codigo - 1) % 5;
}

// 2024 is a leap year, so code 366 is 31 December and code 367 starts again at 1 January.
QDate dataCliente(int codigo)
{
    return QDate(2024, 1, 1).addDays((codigo - 1) % 366);
}

// Raw units are ten-thousandths: code 1 is 1000, or 0.10, and code 2 is 3500, or 0.35. Code 98 is
// back at 0.10.
TCurrency valorCliente(int codigo)
{
    return TCurrency::fromRaw(std::int64_t(1000 + ((codigo - 1) % 97) * 2500));
}

// Creates and fills both tables first, then registers the providers that read them. The CREATE
// statements have no IF NOT EXISTS, so it expects a database without these tables.
void PrepararClientes(TServerInstance &server, int rows)
{
    TDatabase &db = server.database();
    TSqlQuery::exec(db,
                    QStringLiteral("CREATE TABLE CIDADES_CLIENTE (ID CHAR(38) NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                                   "ATIVO CHAR(1))"));
    for (int i = 0; i < 5; ++i)
        TSqlQuery::exec(db, QStringLiteral("INSERT INTO CIDADES_CLIENTE VALUES (?, ?, '1')"),
                        {cidadeId(i), QString::fromUtf16(NomesCidades[i])});
    TSqlQuery::exec(db, QStringLiteral("CREATE TABLE CLIENTES (ID CHAR(38) NOT NULL PRIMARY KEY, CODIGO INTEGER, "
                                       "NOME VARCHAR(60), CIDADE_ID CHAR(38), CIDADE VARCHAR(40), DATA TIMESTAMP, "
                                       "VALOR NUMERIC(18,4), ATIVO CHAR(1), EXCLUIDO CHAR(1))"));
    // One prepared INSERT inside one transaction, so that a large row count does not cost a commit
    // for each row.
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.prepare(QStringLiteral("INSERT INTO CLIENTES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int codigo = 1; codigo <= rows; ++codigo) {
        q.bindValue(0, fixedGuid(codigo));
        q.bindValue(1, codigo);
        q.bindValue(2, nomeCliente(codigo));
        q.bindValue(3, cidadeId(cidadeCliente(codigo)));
        q.bindValue(4, QString::fromUtf16(NomesCidades[cidadeCliente(codigo)]));
        q.bindValue(5, QDateTime(dataCliente(codigo), QTime(0, 0)));
        q.bindValue(6, valorCliente(codigo).toDouble());
        // Every third client is inactive, starting with the first: codes 1, 4, 7 and so on hold
        // "0".
        q.bindValue(7, (codigo - 1) % 3 == 0 ? QStringLiteral("0") : QStringLiteral("1"));
        q.bindValue(8, QStringLiteral("0"));
        if (!q.exec())
            throw EError(q.lastError().text());
    }
    c.commit();

    // Turns a field definition into a provider column. The SQL is qualified with T, so each FROM
    // clause below has to use that alias. The key is recognised by the name ID, not by the
    // definition's inKey, which is why the hand-made city fields need no key flag.
    auto coluna = [](const TFieldDef &d) {
        TProviderColumn col;
        col.field = d.name;
        col.sql = QStringLiteral("T.") + d.name;
        col.type = d.type;
        col.size = d.size;
        col.tableColumn = d.name;
        col.key = d.name == u"ID";
        col.hidden = !d.visible;
        col.label = d.displayLabel;
        // Turned off for date-like types and left on for the rest.
        col.compare = !isDateLikeType(d.type);
        return col;
    };
    TProviderDef clientes;
    clientes.name = QStringLiteral("dspCliente");
    clientes.table = QStringLiteral("CLIENTES");
    clientes.from = QStringLiteral("FROM CLIENTES T");
    clientes.orderBy = QStringLiteral("T.CODIGO");
    for (const TFieldDef &d : clienteDefs())
        clientes.columns.append(coluna(d));
    clientes.insert = clientes.modify = clientes.remove = TAccess{TAccess::akAnySession};
    // The flag is read at each write, not when the provider is registered, so a test can switch
    // refusals on and off while the server runs.
    clientes.beforeWrite = [](const TRowContext &, std::vector<TVariant> &, const std::vector<TVariant> &) {
        if (RecusarGravacao)
            ServerFaults::refuse(QStringLiteral("Registro em uso por outro usuário"));
    };
    server.providerRegistry().add(std::move(clientes));

    // Only the reading side is filled in here: unlike the clients, the cities get no table name
    // and no write access.
    TProviderDef cidades;
    cidades.name = QStringLiteral("dspCidadeCliente");
    cidades.from = QStringLiteral("FROM CIDADES_CLIENTE T");
    cidades.orderBy = QStringLiteral("T.NOME");
    TFieldDef id{};
    id.name = QStringLiteral("ID");
    id.type = TFieldType::ftFixedChar;
    id.size = 38;
    // The later fields start as copies of the one before and override what differs. ATIVO keeps
    // the fixed-character type of ID and changes just its name and size.
    TFieldDef nome = id;
    nome.name = QStringLiteral("NOME");
    nome.type = TFieldType::ftString;
    nome.size = 40;
    TFieldDef ativo = id;
    ativo.name = QStringLiteral("ATIVO");
    ativo.size = 1;
    cidades.columns = {coluna(id), coluna(nome), coluna(ativo)};
    server.providerRegistry().add(std::move(cidades));
}

// Here i counts from 0, so i % 5 matches (codigo - 1) % 5 in the functions above; the two sets of
// formulas have to stay equal. The SQLite table is created last because it is copied from the
// filled store.
TTestProvider::TTestProvider(int rows) : store(clienteDefs())
{
    store.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const std::uint32_t s = store.appendRow();
        store.setValue(0, s, TVariant(fixedGuid(i + 1)));
        store.setValue(1, s, TVariant(std::int64_t(i + 1)));
        store.setValue(2, s, TVariant(QString::fromUtf16(Nomes[i % 8]) + QStringLiteral(" %1").arg(i + 1)));
        store.setValue(3, s, TVariant(cidadeId(i % 5)));
        store.setValue(4, s, TVariant(QString::fromUtf16(NomesCidades[i % 5])));
        store.setValue(5, s, TVariant(TDateTime::fromDate(QDate(2024, 1, 1).addDays(i % 366))));
        store.setValue(6, s, TVariant(TCurrency::fromRaw(std::int64_t(1000 + (i % 97) * 2500))));
        store.setValue(7, s, TVariant(i % 3 == 0 ? QStringLiteral("0") : QStringLiteral("1")));
        store.setValue(8, s, TVariant(QStringLiteral("0")));
        // Changes arrive with the record's ID, while both copies are addressed by slot; this map
        // links them.
        m_slotOfId[fixedGuid(i + 1)] = int(s);
    }
    m_removed.assign(rows, false);
    // Qt's connection names are global to the process, and adding a name twice replaces the first
    // connection. The counter gives each provider its own in-memory database.
    static int counter = 0;
    m_connection = QStringLiteral("uigrid%1").arg(++counter);
    criarTabela();
}

TTestProvider::~TTestProvider()
{
    // The temporary handle is gone at the end of this statement. Qt wants no handle left on a
    // connection when it is removed.
    QSqlDatabase::database(m_connection).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// The database lives only as long as its connection stays open. SLOT is the primary key and holds
// the row's number in the store.
void TTestProvider::criarTabela()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        throw EError(db.lastError().text());
    QSqlQuery q(db);
    q.exec(
        QStringLiteral("CREATE TABLE t (SLOT INTEGER PRIMARY KEY, ID TEXT, CODIGO INTEGER, NOME TEXT, CIDADE_ID TEXT, "
                       "CIDADE TEXT, DATA TEXT, VALOR REAL, ATIVO TEXT, EXCLUIDO TEXT)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (std::uint32_t s = 0; s < store.rowCount(); ++s) {
        q.addBindValue(int(s));
        q.addBindValue(store.value(0, s).toString());
        q.addBindValue(qlonglong(store.value(1, s).toInt()));
        q.addBindValue(store.value(2, s).toString());
        q.addBindValue(store.value(3, s).toString());
        q.addBindValue(store.value(4, s).toString());
        q.addBindValue(dateText(store.value(5, s).toDateTime().date()));
        q.addBindValue(store.value(6, s).toCurrency().toDouble());
        q.addBindValue(store.value(7, s).toString());
        q.addBindValue(store.value(8, s).toString());
        if (!q.exec())
            throw EError(q.lastError().text());
    }
    db.commit();
}

// Handles just three forms: #NAME# becomes NAME, a next-day expression becomes a literal, and a
// cut to midnight is dropped. For example #DATA# < DATEADD(DAY, 1, '20240131') becomes DATA <
// '20240201'. Other text passes unchanged.
QString TTestProvider::ParaSQLite(const QString &where)
{
    QString w = where;
    w.replace(QRegularExpression(QStringLiteral("#(\\w+)#")), QStringLiteral("\\1"));
    // DATEADD(DAY, 1, 'yyyymmdd'): the next day's literal.
    static const QRegularExpression next(QStringLiteral("DATEADD\\(DAY, 1, '(\\d{8})'\\)"));
    // Matches again from the start after each replacement, since the old positions no longer hold.
    // The literal put in does not match the pattern, so the loop ends.
    for (auto m = next.match(w); m.hasMatch(); m = next.match(w)) {
        const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")).addDays(1);
        w.replace(m.capturedStart(), m.capturedLength(), u'\'' + dateText(d) + u'\'');
    }
    // The stored dates have no time part, so the bare column already equals its own midnight. The
    // capture stops at the first closing parenthesis, so it suits a plain column and not a nested
    // call.
    static const QRegularExpression day(QStringLiteral("DATEADD\\(DD, 0, DATEDIFF\\(DD,0, ([^)]+)\\)\\)"));
    w.replace(day, QStringLiteral("\\1"));
    return w;
}

// SQLite only chooses the slots; the values come from the store. The owner data is taken as the
// WHERE text, and when it is empty every row in the table is returned. Provider name and
// parameters are ignored.
QByteArray TTestProvider::GetRecords(const QString &, const TParams &, const QString &ownerData)
{
    // Recorded before the query runs, so a request that SQLite refuses is counted too.
    ++getRecordsCalls;
    lastOwnerData = ownerData;
    std::vector<std::uint32_t> order;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    const QString sql = QStringLiteral("SELECT SLOT FROM t")
                        + (ownerData.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ParaSQLite(ownerData))
                        + QStringLiteral(" ORDER BY SLOT");
    // The message carries the translated SQL, so a failing test shows which condition SQLite could
    // not run.
    if (!q.exec(sql))
        throw EError(QStringLiteral("Condição recusada: ") + q.lastError().text() + QStringLiteral(" em ") + sql);
    while (q.next())
        order.push_back(std::uint32_t(q.value(0).toInt()));
    return TDataPacket::encode(store, &order);
}

int TTestProvider::slotOf(const QString &id) const
{
    const auto it = m_slotOfId.find(id);
    return it == m_slotOfId.end() ? -1 : it->second;
}

// Gives one result for each delta, in the same order, and ignores the error limit. Deltas are
// recorded before the refusal is decided, so a test can inspect refused ones as well.
std::vector<TProviderUpdateResult> TTestProvider::ApplyDeltas(const std::vector<TProviderDelta> &deltas, int)
{
    std::vector<TProviderUpdateResult> out;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    for (const TProviderDelta &d : deltas) {
        const TDelta delta = TDelta::decode(d.delta);
        lastDeltas.push_back(delta);
        TReconcilePacket answer;
        if (refuseNextApply) {
            for (const TDeltaChange &c : delta.changes)
                answer.errors.push_back({c.id, c.kind, QStringLiteral("Registro em uso por outro usuário"), 0});
        } else {
            for (const TDeltaChange &c : delta.changes) {
                const int slot = slotOf(c.key.front().toString());
                // An id the map does not hold is passed over without an error, so an insert adds
                // no row here.
                if (slot < 0)
                    continue;
                QSqlQuery q(db);
                if (c.kind == TUpdateKind::ukDelete) {
                    RemoverPorCodigo(int(store.value(1, slot).toInt()));
                    continue;
                }
                for (int f = 0; f < delta.fields.size(); ++f) {
                    // An unassigned value means the change does not touch this field. Writing it
                    // would wipe what the store holds.
                    if (c.newValues[f].isUnassigned())
                        continue;
                    const int col = store.indexOf(delta.fields[f].name);
                    store.setValue(col, slot, c.newValues[f]);
                    // Only these two fields are copied to SQLite, so a later WHERE sees their new
                    // values; other fields change in the store alone. A column name cannot be
                    // bound as a parameter, hence the text insertion.
                    if (delta.fields[f].name == QStringLiteral("EXCLUIDO")
                        || delta.fields[f].name == QStringLiteral("NOME")) {
                        q.prepare(QStringLiteral("UPDATE t SET %1 = ? WHERE SLOT = ?").arg(delta.fields[f].name));
                        q.addBindValue(c.newValues[f].toString());
                        q.addBindValue(slot);
                        q.exec();
                    }
                }
            }
        }
        out.push_back({answer.encode(delta.fields), d.provider, int(answer.errors.size()), d.ownerData});
    }
    // A refusal lasts for one call, covering all of its deltas; the next call is applied normally.
    refuseNextApply = false;
    return out;
}

// Slots were given out in order from 0, so the slot is the code less one. Both copies are written:
// the table for filtering, the store for the values returned.
void TTestProvider::RenomearPorCodigo(int codigo, const QString &nome)
{
    const int slot = codigo - 1;
    store.setValue(2, slot, TVariant(nome));
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE t SET NOME = ? WHERE SLOT = ?"));
    q.addBindValue(nome);
    q.addBindValue(slot);
    q.exec();
}

// Takes the row out of SQLite only. The store keeps it, so the slots of the other rows do not
// shift, and requests no longer return it.
void TTestProvider::RemoverPorCodigo(int codigo)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("DELETE FROM t WHERE SLOT = ?"));
    q.addBindValue(codigo - 1);
    q.exec();
}

// The fields have to be added before EXCLUIDO can be looked up among them. The data set is
// returned closed, so the caller opens it, and the provider stays the caller's.
std::unique_ptr<TQueryDataSet> criarClientes(IDataSetProvider &provider)
{
    auto ds = std::make_unique<TQueryDataSet>();
    ds->setObjectName(QStringLiteral("cdsClientes"));
    ds->SetProvider(&provider);
    ds->SetProviderName(QStringLiteral("dspCliente"));
    for (const TFieldDef &d : clienteDefs())
        ds->AddField(d);
    ds->SetPKField(QStringLiteral("ID"));
    ds->SetExcluidoField(ds->FindField(QStringLiteral("EXCLUIDO")));
    return ds;
}

// ---- XLSX reader ------------------------------------------------------------------------------

namespace {

// Gives an empty array both when the archive cannot be opened and when it has no entry with
// exactly this name.
QByteArray zipEntry(const QString &path, const char *name)
{
    archive *a = archive_read_new();
    archive_read_support_format_zip(a);
    QByteArray out;
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 65536) == ARCHIVE_OK) {
        archive_entry *entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            if (qstrcmp(archive_entry_pathname(entry), name) == 0) {
                char buffer[65536];
                la_ssize_t n;
                // Zero means the end of the entry and a negative number an error; either one ends
                // the loop with what was read so far.
                while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
                    out.append(buffer, n);
                break;
            }
            archive_read_data_skip(a);
        }
    }
    archive_read_free(a);
    return out;
}

// Reads the letters as a number in base 26 without a zero: "C5" gives 2, and "AB12" gives 1 * 26 +
// 2 - 1 = 27. Letters are expected in upper case, and a reference without letters gives -1.
int columnOfRef(const QString &ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.unicode() - u'A' + 1);
    }
    return col - 1;
}

} // namespace

// Loads the shared texts first, because cells refer to them by position.
std::vector<QStringList> lerXlsx(const QString &path)
{
    QStringList shared;
    const QByteArray sharedXml = zipEntry(path, "xl/sharedStrings.xml");
    for (QXmlStreamReader x(sharedXml); !x.atEnd();) {
        x.readNext();
        // Each si element is one shared text, but formatted text splits it into several t
        // elements, which are joined here.
        if (x.isStartElement() && x.name() == QStringLiteral("si"))
            shared.append(QString());
        if (x.isStartElement() && x.name() == QStringLiteral("t"))
            shared.back() += x.readElementText();
    }
    std::vector<QStringList> rows;
    const QByteArray sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
    QXmlStreamReader x(sheet);
    QString type;
    int col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QStringLiteral("row")) {
            rows.emplace_back();
        } else if (x.name() == QStringLiteral("c")) {
            type = x.attributes().value(QStringLiteral("t")).toString();
            col = columnOfRef(x.attributes().value(QStringLiteral("r")).toString());
        } else if (x.name() == QStringLiteral("v") || x.name() == QStringLiteral("t")) {
            // The v element holds a number or a shared index, while t holds text written inside
            // the cell itself. Both apply to the last c element seen, whose type and column were
            // kept.
            QString text = x.readElementText();
            if (type == QStringLiteral("s"))
                text = shared.value(text.toInt());
            QStringList &row = rows.back();
            // XLSX may leave empty cells out. If A is followed by D, the row grows from one entry
            // to four, so the index stays the column number.
            while (row.size() <= col)
                row.append(QString());
            row[col] = text;
        }
    }
    return rows;
}
