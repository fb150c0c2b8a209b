// Bank returns, two figures:
// - a CNAB 400 return of 100 000 titles (bank 237) read into records, against splitting the
//   same bytes into lines of text;
// - a return of 10 000 payments processed against an application server over loopback TCP
//   (SQLite file, each title in its own transaction), against updating the same 10 000 rows
//   with sqlite3, one statement each.
// The last two lines are the figures the project tracks:
//   return_100k_read_vs_split_ratio <x>   return_10k_process_vs_sqlite_ratio <x>

#include "common/BestOf.h"
#include "common/LoopbackClient.h"

#include "cobranca/ProcessarRetorno.h"
#include "cobranca/Retorno.h"

#include "comercial/ComercialArea.h"
#include "financeiro/FinanceiroArea.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroParametros.h"

#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/ParamManager.h"
#include "data/SQLUtils.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/ServerInstance.h"
#include "server/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Builds its bank file in memory and its database rows from the same counter, so title i carries
// slip number i + 1 in both and every payment finds its entry. Reading is measured first and needs
// no server; processing then settles the seeded rows through a loopback client, and bare sqlite3
// afterwards updates those same rows in the same file. Each stage checks its result before its
// time is printed, and a failed check ends the run with code 1.
constexpr int ReadTitles = 100'000;
constexpr int ProcessTitles = 10'000;
// Applies to reading and splitting only. Processing and the direct updates change the database, so
// they are timed once.
constexpr int Runs = 3;
const QString AdminPassword = QStringLiteral("bench-adm1n");

// Positions count from 1, as in CNAB layouts. The text overwrites as many bytes as it has, so the
// line keeps its 400 bytes only while pos - 1 + text.size() stays within them; past that it would
// grow.
void put(QByteArray &line, int pos, const QByteArray &text)
{
    line.replace(pos - 1, text.size(), text);
}

// A bank 237 return: header, one payment per title (slip number at 38, bank number at 71,
// carteira 09 at 107, event 06 at 109, its day at 111, value at 254, credit day at 296), trailer.
QByteArray returnFile(int titles)
{
    QByteArray out;
    // 402 is 400 columns plus CR LF, and the two extra lines are header and trailer: 100 000
    // titles take 40 200 804 bytes.
    out.reserve(qsizetype(titles + 2) * 402);
    QByteArray header(400, ' ');
    put(header, 1, "02RETORNO01COBRANCA");
    put(header, 77, "237");
    put(header, 395, "000001");
    out += header + "\r\n";
    for (int i = 0; i < titles; ++i) {
        QByteArray d(400, ' ');
        put(d, 1, "1");
        put(d, 38, QByteArray::number(i + 1));
        put(d, 71, QByteArray::number(i + 1).rightJustified(12, '0'));
        put(d, 107, "09");
        put(d, 109, "06");
        // One day after the due date that seedEntries gives the entries.
        put(d, 111, "110426");
        // In cents, zero-filled to 13 digits: i = 250 gives 0000000010250, or 102.50. The entries
        // are seeded at 100, so the payments exceed them by 0.00 to 4.99.
        put(d, 254, QByteArray::number(10000 + i % 500).rightJustified(13, '0'));
        put(d, 296, "120426");
        put(d, 395, QByteArray::number(i + 2).rightJustified(6, '0'));
        out += d + "\r\n";
    }
    QByteArray trailer(400, ' ');
    put(trailer, 1, "9");
    put(trailer, 395, QByteArray::number(titles + 2).rightJustified(6, '0'));
    return out + trailer + "\r\n";
}

// Writes the open entries that the return will settle. NUMERO_BOLETO is i + 1, the number
// returnFile puts at column 38; the customer and the bank 237 account come first because the
// entries refer to them.
void seedEntries(TDatabase &db, const QString &empresa)
{
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE,"
                                   " CADASTRADO_EM) VALUES ('{C1}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
                    {QDateTime::currentDateTime()});
    TSqlQuery::exec(db, QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO) VALUES ('{CB}',"
                                       " 'Conta 237', '237')"));
    // One transaction for all the entries, so SQLite does not commit 10 000 times while seeding.
    TScopedTransaction tx(db);
    for (int i = 0; i < ProcessTitles; ++i)
        TSqlQuery::exec(db,
                        QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMPRESA, MOVIMENTO, CLIENTE, EMISSAO,"
                                       " VENCIMENTO, VALOR, VALORBRUTO, VALORFINAL, DESCONTO, ACRESCIMO, EXCLUIDO,"
                                       " NUMERO_BOLETO, CONTA) VALUES (?, ?, ?, 'C', '{C1}', ?, ?, 100, 100, 100, 0,"
                                       " 0, '0', ?, '{CB}')"),
                        {QStringLiteral("{R%1}").arg(i + 1), i + 1, empresa, QDateTime(QDate(2026, 3, 1), QTime()),
                         QDateTime(QDate(2026, 4, 10), QTime()), i + 1});
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    QTemporaryDir dir;

    // Reading against splitting.
    const QByteArray bytes = returnFile(ReadTitles);
    int records = 0;
    const double read = bestOf(Runs, [&] {
        // A new object for each run, so that no run starts with the records of the one before.
        TRetorno r;
        r.LerConteudo(bytes, QStringLiteral("CB1104.RET"));
        records = r.RegistrosCount();
    });
    qsizetype lines = 0;
    // The conversion to QString is part of the baseline. The final line break leaves an empty last
    // piece, so 100 000 titles give 100 003 pieces, and the check below asks only for a lower
    // bound.
    const double split = bestOf(Runs, [&] { lines = QString::fromLatin1(bytes).split(u'\n').size(); });
    if (records != ReadTitles || lines < ReadTitles) {
        std::fprintf(stderr, "read %d records, expected %d\n", records, ReadTitles);
        return 1;
    }
    std::printf("read %d titles: %.3f s; split into lines: %.3f s\n", ReadTitles, read, split);

    // Processing against sqlite3.
    registerComercialArea();
    registerFinanceiroArea();
    const QString path = dir.filePath(QStringLiteral("cnab.db"));
    auto server = TServerInstance::inProcess(path, AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    seedEntries(server->database(), empresa);
    // In WAL mode this moves the seeded rows into the database file and empties the log, so the
    // timed processing does not inherit that work.
    TSqlQuery::scalar(server->database(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Port 0 lets the system choose a free port; the server must be listening before the client
    // connects.
    server->listen(QHostAddress::LocalHost, 0);
    TLoopbackClient client(*server, AdminPassword, 7);
    // The company is set for this client's id, so the client has to exist first.
    server->admin().trocarEmpresa(client.message.clientId(), empresa);
    TCustomDM::SetDefaultProvider(client.provider.get());
    TParamManager &params = GetParamManager();
    params.SetAppDataRoot(dir.path(), QStringLiteral("financeiro"));
    RegisterCoreSettings(params);
    RegisterSessionSettings(params);
    RegistrarParametrosFinanceiro(params);
    // This factory and the settlement callback below capture the client by reference, so they may
    // be called only while it lives.
    params.SetRemoteBackendFactory([&client] { return std::make_unique<TDataSetParams>(client.provider.get()); });
    params.SetCompanyID(empresa);
    TProcessarRetorno::SetBaixarRetorno([&](const QCborArray &t, bool b) {
        return TProcessarRetorno::BaixarRetorno(client.message, *client.channel, t, b);
    });
    const QString arquivo = dir.filePath(QStringLiteral("CB1104.RET"));
    {
        // The inner scope closes the file, which flushes it to disk before the processing opens it
        // by name.
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(returnFile(ProcessTitles));
    }
    QStringList log;
    const double process = bestOf(1, [&] {
        TDmFinanceiro financeiro;
        TRetorno retorno;
        // Takes the addresses of the two objects above, which are declared first so that they
        // outlive it.
        TProcessarRetorno p(&financeiro, arquivo, &retorno);
        p.Executar();
        log = p.ResultadoLog();
    });
    // The summary line must give the full count, so a run that settled fewer titles is not
    // reported as a time.
    if (!log.contains(QStringLiteral("%1 títulos liquidados.").arg(ProcessTitles))) {
        // Shows the last three log lines; a shorter log is shown whole.
        std::fprintf(stderr, "processing: %s\n", qPrintable(log.mid(log.size() - 3).join(u' ')));
        return 1;
    }
    sqlite3 *direct = nullptr;
    sqlite3_open(path.toUtf8().constData(), &direct);
    // The synchronous setting belongs to a connection, so this one needs its own.
    sqlite3_exec(direct, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt *upd = nullptr;
    // ?1 fills three columns from one bind. No transaction is opened, so each update commits by
    // itself, as each title does in the processing.
    sqlite3_prepare_v2(direct,
                       "UPDATE FINANCEIRO SET LIQUIDADO = ?1, MOVIMENTACAO = ?1, ACRESCIMO = ?2, VALORFINAL = ?3,"
                       " ATUALIZADO_EM = ?1 WHERE NUMERO_BOLETO = ?4",
                       -1, &upd, nullptr);
    bool ok = true;
    const double directUpdate = bestOf(1, [&] {
        for (int i = 0; i < ProcessTitles; ++i) {
            sqlite3_bind_text(upd, 1, "2026-04-13T00:00:00.000", -1, SQLITE_STATIC);
            // The same surcharge as in the return file: i = 250 gives 2.50 here and 102.50 as the
            // final value.
            sqlite3_bind_double(upd, 2, double(i % 500) / 100);
            sqlite3_bind_double(upd, 3, 100 + double(i % 500) / 100);
            sqlite3_bind_int(upd, 4, i + 1);
            // Exactly one row must match each slip number. SQLite counts matched rows even when
            // their values stay the same, so rows already settled still count. After a failure the
            // remaining steps are skipped.
            ok = ok && sqlite3_step(upd) == SQLITE_DONE && sqlite3_changes(direct) == 1;
            // A statement must be reset before it is bound and stepped again.
            sqlite3_reset(upd);
        }
    });
    // Must precede the close: sqlite3_close refuses a connection that still has unfinalized
    // statements.
    sqlite3_finalize(upd);
    sqlite3_close(direct);
    if (!ok) {
        std::fprintf(stderr, "sqlite update failed\n");
        return 1;
    }
    // The default provider is a plain pointer into the client, so it is cleared before the client
    // is destroyed at the end of main.
    TCustomDM::SetDefaultProvider(nullptr);
    std::printf("processed %d payments: %.3f s; sqlite3 updates: %.3f s\n", ProcessTitles, process, directUpdate);
    std::printf("return_100k_read_vs_split_ratio %.2f\n", read / split);
    std::printf("return_10k_process_vs_sqlite_ratio %.2f\n", process / directUpdate);
    return 0;
}
