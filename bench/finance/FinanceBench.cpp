// The finance ledger over loopback TCP: an application server in this process on a SQLite file
// with one million entries of five companies over three years (clients, accounts, payment
// methods and categories joined in), and two figures against the sqlite3 library alone in this
// process:
// - one company's month of entries from "dspLanc" into a client data set, against the same
//   SELECT read into the same column store;
// - 10 000 new entries with one cost-centre share each saved in one call (the entries' and the
//   shares' deltas together), against inserting the same rows with prepared statements in one
//   transaction.
// - the monthly closing summary ("dspFechamentoMensal") of one company's month, against the same
//   sums as one GROUP BY over the company's entries.
// The last three lines are the figures the project tracks:
//   finance_month_fetch_vs_sqlite_ratio <x>   finance_apply_10k_vs_sqlite_ratio <x>
//   monthly_closing_vs_groupby_ratio <x> (goal: at most 2)

#include "common/BestOf.h"
#include "common/LoopbackClient.h"
#include "common/SqliteRows.h"

#include "comercial/ComercialArea.h"
#include "financeiro/FinanceiroArea.h"

#include "base/Guid.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/Providers.h"
#include "server/ServerInstance.h"
#include "server/UserStore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int Companies = 5;
constexpr int Months = 36;
// Does not divide evenly by 5 companies x 36 months: each company's month gets 5555 entries, and
// the 100 left over go to the first month of the first company.
constexpr int Entries = 1'000'000;
constexpr int Clients = 2'000;
// Also the distance between two series of new entries: series s uses the numbers s x 10 000 to s x
// 10 000 + 9 999.
constexpr int ApplyRows = 10'000;
constexpr int Runs = 3;
// The month fetched: the 18th of the three years, of the first company.
constexpr int FetchedMonth = 17;

const QString AdminPassword = QStringLiteral("bench-adm1n");
// The 36 seeded months run from January 2024 to December 2026.
const QDate FirstDay(2024, 1, 1);

// Builds a key from a kind letter and seven hexadecimal digits: ('L', 255) gives
// {L00000FF-0000-4000-8000-000000000000}. The letter keeps the tables' keys apart, and the same
// arguments always give the same key, so rows can refer to each other without a lookup.
QString benchId(char kind, int n)
{
    return QStringLiteral("{%1%2-0000-4000-8000-000000000000}")
        .arg(QChar::fromLatin1(kind))
        .arg(n, 7, 16, QChar(u'0'))
        .toUpper();
}

// The registers and the ledger, written by the server's own database layer.
void seedLedger(TDatabase &db, const QStringList &empresas)
{
    QSqlDatabase c = db.connection();
    // One transaction holds the registers and the million entries; committing row by row would
    // make the seeding far slower.
    c.transaction();
    QSqlQuery q(c);
    const QDateTime cadastro(QDate(2023, 12, 1), QTime(9, 0));
    q.prepare(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                             " VALUES (?, ?, ?, ?, '1', ?)"));
    for (int i = 0; i < Clients; ++i) {
        q.bindValue(0, benchId('C', i));
        q.bindValue(1, i + 1);
        q.bindValue(2, QStringLiteral("Cliente %1").arg(i));
        q.bindValue(3, QStringLiteral("Cliente %1 Ltda").arg(i));
        q.bindValue(4, cadastro);
        q.exec();
    }
    for (int i = 0; i < 10; ++i) {
        // The two INSERTs share one query object, so each has to be prepared again on every turn
        // of the loop.
        q.prepare(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, LAYOUT_CNAB) VALUES (?, ?, '400')"));
        q.bindValue(0, benchId('A', i));
        q.bindValue(1, QStringLiteral("Conta %1").arg(i));
        q.exec();
        q.prepare(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO) VALUES (?, ?)"));
        q.bindValue(0, benchId('F', i));
        q.bindValue(1, QStringLiteral("Forma %1").arg(i));
        q.exec();
    }
    for (int g = 1; g <= 4; ++g)
        for (int s = 0; s <= 4; ++s) {
            q.prepare(QStringLiteral(
                "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES (?, ?, ?, ?, ?)"));
            // Group and subgroup are packed into one number: group 2, subgroup 1 is 21. The ledger
            // rows and the new entries compute their category key in the same way.
            q.bindValue(0, benchId('G', g * 10 + s));
            q.bindValue(1, g);
            q.bindValue(2, s);
            q.bindValue(3, QStringLiteral("Categoria %1.%2").arg(g).arg(s));
            // Odd groups are of type R and even groups of type D, the values the closing's sums
            // test in CT.TIPO.
            q.bindValue(4, g % 2 ? QStringLiteral("R") : QStringLiteral("D"));
            q.exec();
        }
    q.prepare(QStringLiteral("INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO) VALUES (?, 'Administrativo')"));
    q.bindValue(0, benchId('K', 0));
    q.exec();

    q.prepare(QStringLiteral(
        "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, CLIENTE, DESCRICAO, VALOR, VALORBRUTO,"
        " VALORFINAL, TIPO, MOVIMENTO, CONTA, CATEGORIA, EMPRESA, EXCLUIDO) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"));
    // Integer division gives 5555, and the loop below adds the remainder of 100 where e and m are
    // both 0. The counter n runs on across companies and months, so the keys and NUMERO stay
    // unique.
    const int porMes = Entries / (Companies * Months);
    int n = 0;
    for (int e = 0; e < Companies; ++e)
        for (int m = 0; m < Months; ++m)
            for (int i = 0; i < porMes + (e == 0 && m == 0 ? Entries - porMes * Companies * Months : 0); ++i, ++n) {
                // Staying within 28 days keeps the due date inside month m, February included, so
                // a month's count can be predicted exactly.
                const QDate vencimento = FirstDay.addMonths(m).addDays(i % 28);
                q.bindValue(0, benchId('L', n));
                q.bindValue(1, n + 1);
                q.bindValue(2, QDateTime(vencimento.addDays(-10), QTime()));
                q.bindValue(3, QDateTime(vencimento, QTime()));
                // Every third entry has no settlement date; the others are settled on the day they
                // fall due.
                q.bindValue(4, i % 3 ? QVariant(QDateTime(vencimento, QTime())) : QVariant());
                q.bindValue(5, benchId('C', n % Clients));
                q.bindValue(6, QStringLiteral("Lançamento %1").arg(n));
                // The cents are padded to two digits: n = 1234 gives 100 + 334 and 34, so
                // "434.34", and n = 5 gives "105.05".
                const QString valor = QStringLiteral("%1.%2").arg(100 + n % 900).arg(n % 100, 2, 10, QChar(u'0'));
                q.bindValue(7, valor);
                q.bindValue(8, valor);
                q.bindValue(9, valor);
                q.bindValue(10, benchId('F', n % 10));
                q.bindValue(11, n % 2 ? QStringLiteral("C") : QStringLiteral("D"));
                q.bindValue(12, benchId('A', n % 10));
                // Gives a group from 1 to 4 and a subgroup from 0 to 4, so the key is always one
                // of the 20 seeded categories: n = 7 gives 4 x 10 + 2 = 42.
                q.bindValue(13, benchId('G', (1 + n % 4) * 10 + n % 5));
                q.bindValue(14, empresas[e]);
                q.exec();
            }
    // The numbers the server hands out go on after the stored ones.
    q.exec(QStringLiteral("UPDATE FINANCEIRO_NUMERACAO SET ULTIMO_NUMERO = (SELECT MAX(NUMERO) FROM FINANCEIRO)"));
    c.commit();
}

// Turns a provider's columns into field definitions in the same order. The client data sets and
// the column store of the direct read are both built from them, so both sides hold the same fields
// and types.
TFieldDefs fieldDefsOf(const TProviderDef &p)
{
    TFieldDefs defs;
    for (const TProviderColumn &c : p.columns) {
        TFieldDef d;
        d.name = c.field;
        d.type = c.type;
        d.size = c.size;
        defs.append(d);
    }
    return defs;
}

// Midnight of the day as text, such as 2025-06-01T00:00:00.000. The fixed width makes comparing
// texts the same as comparing dates, which the direct queries rely on.
QString isoDia(const QDate &d)
{
    return QDateTime(d, QTime()).toString(Qt::ISODateWithMs);
}

// The provider's own SELECT with the month's bounds as plain values: what sqlite3 alone runs.
QString directMonthSql(const TProviderDef &p, const QString &empresa, const QDate &de, const QDate &ate)
{
    // The SELECT lists the columns in the order fieldDefsOf uses, so result column i belongs to
    // field i of the store.
    QStringList cols;
    for (const TProviderColumn &c : p.columns)
        cols << c.sql;
    // The lower bound is included and the upper one is not, so the first day of the next month
    // stays out. Passing all values to one arg call fills the places in a single pass, so a
    // percent sign inside an inserted text is not taken for another place.
    return QStringLiteral(
               "SELECT %1 %2 WHERE L.EMPRESA = '%3' AND L.VENCIMENTO >= '%4' AND L.VENCIMENTO < '%5' ORDER BY %6")
        .arg(cols.join(QStringLiteral(", ")), p.from, empresa, isoDia(de), isoDia(ate), p.orderBy);
}

// Returns the number of rows read, or 0 when the statement cannot be prepared, which the count
// check in main then turns into a failed run. The store is built here, so filling it is part of
// the time measured.
std::uint32_t readDirect(sqlite3 *db, const QString &sql, const TFieldDefs &defs)
{
    TColumnStore store(defs);
    sqlite3_stmt *sel = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &sel, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        return 0;
    }
    readSqliteRows(sel, store);
    sqlite3_finalize(sel);
    return store.rowCount();
}

// The monthly closing's sums of one company's month as one pass over its entries: the balances
// before and after the month, the month's and the year's revenue and expenses, the month's
// billing and what is still receivable (the contacts' targets apart).
QString directClosingSql(const QString &empresa, const QDate &inicio)
{
    // For June 2025 these are 1 June, 1 July and 1 January 2025. The end is exclusive and serves
    // both the month and the year so far.
    const QString ini = isoDia(inicio), fim = isoDia(inicio.addMonths(1)), ano = isoDia(QDate(inicio.year(), 1, 1));
    // The final value counts, and the plain value stands in where the final one is NULL.
    const QString v = QStringLiteral("COALESCE(L.VALORFINAL, L.VALOR)");
    // Debits are subtracted and everything else is added, which turns a sum into a balance. The
    // single arg call fills both places marked %1.
    const QString sinal = QStringLiteral("CASE WHEN L.MOVIMENTO = 'D' THEN -%1 ELSE %1 END").arg(v);
    // A condition that comes out NULL takes the ELSE branch, so an entry with no settlement date
    // adds 0 to the sums that compare LIQUIDADO with a date.
    const auto soma = [&](const QString &cond, const QString &valor) {
        return QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(cond, valor);
    };
    const QString noMes = QStringLiteral("L.LIQUIDADO >= '%1' AND L.LIQUIDADO < '%2'").arg(ini, fim);
    const QString noAno = QStringLiteral("L.LIQUIDADO >= '%1' AND L.LIQUIDADO < '%2'").arg(ano, fim);
    const QString venceNoMes = QStringLiteral("L.VENCIMENTO >= '%1' AND L.VENCIMENTO < '%2'").arg(ini, fim);
    const QString receita = QStringLiteral(" AND L.MOVIMENTO = 'C' AND CT.TIPO = 'R'");
    const QString despesa = QStringLiteral(" AND L.MOVIMENTO = 'D' AND CT.TIPO = 'D'");
    // The order matters: readClosingDirect takes the second sum, the balance of what was settled
    // before the end of the month. A sum added ahead of it would shift that position.
    const QStringList somas = {
        soma(QStringLiteral("L.LIQUIDADO < '%1'").arg(ini), sinal),
        soma(QStringLiteral("L.LIQUIDADO < '%1'").arg(fim), sinal),
        soma(noMes + receita, v),
        soma(noMes + despesa, v),
        soma(noAno + receita, v),
        soma(noAno + despesa, v),
        soma(venceNoMes + receita + QStringLiteral(" AND L.CONTRATO IS NOT NULL"), v),
        soma(venceNoMes + receita, v),
        soma(QStringLiteral("L.LIQUIDADO IS NULL AND L.MOVIMENTO = 'C'"), v),
    };
    // The outer join keeps entries whose category is not found; they still count in the sums that
    // do not test CT.TIPO. With one company in the WHERE clause, the GROUP BY gives at most one
    // row.
    return QStringLiteral("SELECT %1 FROM FINANCEIRO L LEFT JOIN CONTAS_CATEG CT ON CT.CODIGO = L.CATEGORIA"
                          " WHERE L.EMPRESA = '%2' AND L.EXCLUIDO = '0' GROUP BY L.EMPRESA")
        .arg(somas.join(QStringLiteral(", ")), empresa);
}

// The final balance of the one row the GROUP BY gives.
double readClosingDirect(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *sel = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &sel, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        return 0;
    }
    double saldo = 0;
    // Columns count from 0, so 1 is the second sum. SQLite computes the whole row in this one
    // step, and if there is no row the balance stays 0.
    if (sqlite3_step(sel) == SQLITE_ROW)
        saldo = sqlite3_column_double(sel, 1);
    sqlite3_finalize(sel);
    return saldo;
}

// The generated values of one new entry and its share. Both the client's data sets and the direct
// INSERTs take them from novo(), so the two sides save rows of the same shape and size.
struct TNovo
{
    QString id, share, cliente, descricao, valor;
    QDate vencimento;
};

TNovo novo(int series, int i)
{
    // Series 2, i = 5 gives 20 005. A series must not be used twice in one database, because the
    // keys of the entry and the share come from this number.
    const int n = series * ApplyRows + i;
    TNovo v;
    v.id = benchId('N', n);
    v.share = benchId('S', n);
    v.cliente = benchId('C', n % Clients);
    v.descricao = QStringLiteral("Despesa %1").arg(n);
    // Depends on i alone, so all series have the same amounts: i = 123 gives "173.23".
    v.valor = QStringLiteral("%1.%2").arg(50 + i % 500).arg(i % 100, 2, 10, QChar(u'0'));
    // The dates run from 1 January to 1 March 2027, after the last seeded month, so the new
    // entries do not fall into the month that was fetched.
    v.vencimento = QDate(2027, 1, 1).addDays(i % 60);
    return v;
}

void bindText(sqlite3_stmt *s, int i, const QString &t)
{
    const QByteArray b = t.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed because b is destroyed
    // on return, before the statement is stepped. Parameter numbers start at 1.
    sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// The same entries and shares with sqlite3 alone, in one transaction.
bool insertDirect(sqlite3 *db, int series, const QString &empresa)
{
    // IMMEDIATE takes the write lock at the start instead of at the first INSERT. All rows of the
    // call share this transaction, as the yardstick calls for.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *lanc = nullptr, *share = nullptr;
    // Columns with the same value in all rows are written as literals. The others are numbered
    // from 1 to 13 in the order of the question marks, which the binds below must follow.
    sqlite3_prepare_v2(
        db,
        "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, CLIENTE, DESCRICAO, VALOR, VALORBRUTO, "
        "VALORFINAL,"
        " DESCONTO, ACRESCIMO, TIPO, MOVIMENTO, CONTA, CATEGORIA, EMPRESA, EXCLUIDO, COMISSIONAR_AGENCIA)"
        " VALUES (?,?,?,?,?,?,?,?,?,0,0,?,'D',?,?,?,'0','1')",
        -1, &lanc, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO FINANCEIRO_CENTRO_CUSTO (FINANCEIRO_CENTRO_CUSTO_ID, FINANCEIRO_ID, "
                       "CENTRO_CUSTO_ID, VALOR) VALUES (?,?,?,?)",
                       -1, &share, nullptr);
    bool ok = true;
    for (int i = 0; i < ApplyRows && ok; ++i) {
        const TNovo v = novo(series, i);
        bindText(lanc, 1, v.id);
        // Here the entry number is supplied by the caller. Starting from 2 000 000 stays clear of
        // the million seeded ones: series 101 begins at 3 010 000.
        sqlite3_bind_int(lanc, 2, 2'000'000 + series * ApplyRows + i);
        bindText(lanc, 3, isoDia(v.vencimento.addDays(-5)));
        bindText(lanc, 4, isoDia(v.vencimento));
        bindText(lanc, 5, v.cliente);
        bindText(lanc, 6, v.descricao);
        const double valor = v.valor.toDouble();
        sqlite3_bind_double(lanc, 7, valor);
        sqlite3_bind_double(lanc, 8, valor);
        sqlite3_bind_double(lanc, 9, valor);
        bindText(lanc, 10, benchId('F', i % 10));
        bindText(lanc, 11, benchId('A', i % 10));
        // Category 21 is group 2, subgroup 1, which the seed stored with type D, in line with the
        // movement 'D' of these entries.
        bindText(lanc, 12, benchId('G', 21));
        bindText(lanc, 13, empresa);
        ok = sqlite3_step(lanc) == SQLITE_DONE;
        // A stepped statement has to be reset before it can be bound and run again. The old
        // bindings stay until they are overwritten, so the loop sets all parameters for each row.
        sqlite3_reset(lanc);
        bindText(share, 1, v.share);
        bindText(share, 2, v.id);
        bindText(share, 3, benchId('K', 0));
        sqlite3_bind_double(share, 4, valor);
        // The share refers to the entry's key and so comes after it. If the entry failed, the
        // share is not inserted, and the loop ends.
        ok = ok && sqlite3_step(share) == SQLITE_DONE;
        sqlite3_reset(share);
    }
    if (!ok)
        std::fprintf(stderr, "sqlite insert failed: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(lanc);
    sqlite3_finalize(share);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
}

// Connects an empty data set to a provider: its name, the client's connection, the fields in the
// provider's order and the key field. It does not open the set, so the caller can still add
// conditions or parameters or open it empty.
void bind(TQueryDataSet &ds, TLoopbackClient &client, const char *nome, const TProviderDef &p, const char *chave)
{
    ds.setObjectName(QString::fromLatin1(nome));
    ds.SetProviderName(p.name);
    ds.SetProvider(client.provider.get());
    for (const TFieldDef &d : fieldDefsOf(p))
        ds.AddField(d);
    ds.SetPKField(QString::fromLatin1(chave));
}

// The new entries and their shares appended on the client; the save itself is timed apart.
void appendNew(TQueryDataSet &lanc, TQueryDataSet &centros, int series, const QString &empresa)
{
    const auto f = [](TQueryDataSet &ds, const char *n) -> TField & { return ds.FieldByName(QString::fromLatin1(n)); };
    for (int i = 0; i < ApplyRows; ++i) {
        const TNovo v = novo(series, i);
        // Parsed straight from the decimal text into the currency type, without passing through a
        // double.
        const TCurrency valor = TCurrency::parse(v.valor);
        lanc.Append();
        // The key is made on the client, so the share below can point to the entry before anything
        // is saved. NUMERO is not filled here, unlike in insertDirect.
        f(lanc, "CODIGO").SetAsString(v.id);
        f(lanc, "EMISSAO").SetValue(TVariant(TDateTime::fromDate(v.vencimento.addDays(-5))));
        f(lanc, "VENCIMENTO").SetValue(TVariant(TDateTime::fromDate(v.vencimento)));
        f(lanc, "CLIENTE").SetAsString(v.cliente);
        f(lanc, "DESCRICAO").SetAsString(v.descricao);
        f(lanc, "VALOR").SetAsCurrency(valor);
        f(lanc, "VALORBRUTO").SetAsCurrency(valor);
        f(lanc, "VALORFINAL").SetAsCurrency(valor);
        f(lanc, "DESCONTO").SetAsCurrency(TCurrency());
        f(lanc, "ACRESCIMO").SetAsCurrency(TCurrency());
        f(lanc, "TIPO").SetAsString(benchId('F', i % 10));
        f(lanc, "MOVIMENTO").SetAsString(QStringLiteral("D"));
        f(lanc, "CONTA").SetAsString(benchId('A', i % 10));
        f(lanc, "CATEGORIA").SetAsString(benchId('G', 21));
        f(lanc, "EMPRESA").SetAsString(empresa);
        f(lanc, "EXCLUIDO").SetAsString(QStringLiteral("0"));
        lanc.Post();
        centros.Append();
        f(centros, "FINANCEIRO_CENTRO_CUSTO_ID").SetAsString(v.share);
        // Links the share to the entry posted just above. The share carries the entry's full
        // value, so one share covers the whole amount.
        f(centros, "FINANCEIRO_ID").SetAsString(v.id);
        f(centros, "CENTRO_CUSTO_ID").SetAsString(benchId('K', 0));
        f(centros, "VALOR").SetAsCurrency(valor);
        centros.Post();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    TServerInstance::keepFreedMemory();
    // Both areas are registered before the server instance is created, since the seeding writes to
    // clients and ledger alike and the providers are looked up by name further down.
    registerComercialArea();
    registerFinanceiroArea();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("finance.db"));
    auto server = TServerInstance::inProcess(path, AdminPassword);
    // The new database already holds one company, and four more are created below. seedLedger
    // indexes this list up to Companies - 1, so it must be complete before the call.
    QStringList empresas{
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed()};
    TUserStore users(server->database());
    for (int e = 1; e < Companies; ++e)
        empresas << users.createCompany(QStringLiteral("Rádio %1").arg(e + 1));
    seedLedger(server->database(), empresas);
    // Collects the statistics SQLite's planner uses to choose indexes, now that the tables have
    // their full size.
    TSqlQuery::exec(server->database(), QStringLiteral("ANALYZE"));
    // The seed's log folded into the file, as a running server's checkpoints leave it.
    TSqlQuery::scalar(server->database(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    server->listen(QHostAddress::LocalHost, 0);

    TLoopbackClient client(*server, AdminPassword, 7);
    // The session is moved to the first company, the one whose month is fetched and closed and
    // which the new entries belong to.
    server->admin().trocarEmpresa(client.message.clientId(), empresas[0]);
    // The same definition feeds both sides: bind takes the provider's name and fields from it, and
    // directMonthSql builds its SELECT from its columns, tables and order.
    const TProviderDef &lancDef = *server->providerRegistry().find(QStringLiteral("dspLanc"));
    const TProviderDef &centrosDef = *server->providerRegistry().find(QStringLiteral("dspFinanceiroCentroCusto"));
    sqlite3 *direct = nullptr;
    // A second connection to the file the server has open, used for all the yardsticks.
    sqlite3_open(path.toUtf8().constData(), &direct);
    // synchronous and foreign_keys apply per connection, so they have to be set on this one too.
    // With foreign keys on, the direct INSERTs also pay for checking their references.
    sqlite3_exec(direct, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr,
                 nullptr);

    // One company's month into a client data set, against the same SELECT with sqlite3.
    const QDate de = FirstDay.addMonths(FetchedMonth);
    // The month runs from 1 June 2025 up to, but not including, 1 July 2025.
    const QDate ate = de.addMonths(1);
    const QString condicao = QStringLiteral("(L.EMPRESA = '%1') AND (L.VENCIMENTO >= '%2') AND (L.VENCIMENTO < '%3')")
                                 .arg(empresas[0], de.toString(Qt::ISODate), ate.toString(Qt::ISODate));
    int fetched = 0;
    // Each run uses a new data set, so binding the fields, the trip to the server and filling the
    // client's rows are all in the time.
    const double fetch = bestOf(Runs, [&] {
        TQueryDataSet ds;
        bind(ds, client, "cdsLanc", lancDef, "CODIGO");
        ds.AddCondition(condicao);
        ds.Open();
        fetched = ds.RecordCount();
    });
    std::uint32_t directRows = 0;
    const QString mes = directMonthSql(lancDef, empresas[0], de, ate);
    const double directFetch = bestOf(Runs, [&] { directRows = readDirect(direct, mes, fieldDefsOf(lancDef)); });
    // Month 17 has no share in the 100 extra entries, so exactly 5555 rows are expected from both
    // sides. A different count would mean the two times are not for the same work.
    const int esperados = Entries / (Companies * Months);
    if (fetched != esperados || directRows != std::uint32_t(esperados)) {
        std::fprintf(stderr, "fetched %d entries (sqlite %u) of the month, expected %d\n", fetched, directRows,
                     esperados);
        return 1;
    }

    // The monthly closing of the same month, against its sums as one GROUP BY with sqlite3.
    const TProviderDef &fechamentoDef = *server->providerRegistry().find(QStringLiteral("dspFechamentoMensal"));
    double saldoFinal = 0;
    const double closing = bestOf(Runs, [&] {
        TQueryDataSet ds;
        bind(ds, client, "cdsFechamentoMensal", fechamentoDef, "LINHA");
        // The closing takes the year and month as parameters, 2025 and 6 here, while the direct
        // query gets the same month as date bounds.
        ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("PANO")).SetValue(TVariant(de.year()));
        ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("PMES")).SetValue(TVariant(de.month()));
        ds.Open();
        saldoFinal = ds.FieldByName(QStringLiteral("SALDOFINAL")).AsFloat();
    });
    double saldoDireto = 0;
    const QString agrupado = directClosingSql(empresas[0], de);
    const double directClosing = bestOf(Runs, [&] { saldoDireto = readClosingDirect(direct, agrupado); });
    // Half a cent of tolerance absorbs the rounding of summing many amounts as doubles. The final
    // balance is the one sum compared; the others are there for their cost.
    if (std::abs(saldoFinal - saldoDireto) > 0.005) {
        std::fprintf(stderr, "the closing's final balance %.2f differs from the GROUP BY's %.2f\n", saldoFinal,
                     saldoDireto);
        return 1;
    }

    // 10 000 new entries with one share each in one call, against the same rows with sqlite3.
    double apply = 1e9;
    // The run number doubles as the series, so runs 1 to 3 create different keys in the same
    // database.
    for (int run = 1; run <= Runs; ++run) {
        TQueryDataSet lanc, centros;
        bind(lanc, client, "cdsLanc", lancDef, "CODIGO");
        bind(centros, client, "cdsCentroCusto", centrosDef, "FINANCEIRO_CENTRO_CUSTO_ID");
        // Opened empty, the sets hold nothing but the rows appended next, and those are what is
        // saved. Filling them stays outside the timed call.
        lanc.OpenEmpty();
        centros.OpenEmpty();
        appendNew(lanc, centros, run, empresas[0]);
        TProviderConnection connection(*client.provider);
        // Starts at -1, so just an explicit 0 from the save counts as success.
        int errors = -1;
        apply = std::min(apply, bestOf(1, [&] { errors = connection.ApplyCDS({&lanc, &centros}, 0); }));
        if (errors != 0) {
            std::fprintf(stderr, "save failed: %d errors\n", errors);
            return 1;
        }
    }
    // Raised before use, so the direct runs take series 101 to 103, apart from the server's 1 to
    // 3. Sharing a series would repeat keys.
    int series = 100;
    bool directOk = true;
    const double directApply =
        bestOf(Runs, [&] { directOk = insertDirect(direct, ++series, empresas[0]) && directOk; });
    sqlite3_close(direct);
    const qlonglong shares =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO_CENTRO_CUSTO"))
            .toLongLong();
    // Three runs through the server and three direct ones, 10 000 shares each, must leave 60 000
    // rows. This shows that both sides really stored what was timed.
    if (!directOk || shares != 2LL * Runs * ApplyRows) {
        std::fprintf(stderr, "the shares table holds %lld rows\n", shares);
        return 1;
    }

    std::printf("one company's month of %d entries (%d columns) of %d: %.1f ms over the server, %.1f ms with sqlite3\n",
                fetched, int(lancDef.columns.size()), Entries, fetch * 1e3, directFetch * 1e3);
    std::printf("saving %d entries with one share each: %.1f ms over the server, %.1f ms with sqlite3\n", ApplyRows,
                apply * 1e3, directApply * 1e3);
    std::printf("the monthly closing of one company's month: %.1f ms over the server, %.1f ms as one GROUP BY\n",
                closing * 1e3, directClosing * 1e3);
    // Each ratio is the server's best time over the direct best time, so 1 would mean the server
    // adds no cost.
    std::printf("finance_month_fetch_vs_sqlite_ratio %.3f\n", fetch / directFetch);
    std::printf("finance_apply_10k_vs_sqlite_ratio %.3f\n", apply / directApply);
    std::printf("monthly_closing_vs_groupby_ratio %.3f\n", closing / directClosing);
    // The client's channel is closed first, while the server it is connected to still exists, and
    // the SQL dialect is removed after the server has gone.
    client.channel.reset();
    server.reset();
    TSQLUtils::Uninstall();
    return 0;
}
