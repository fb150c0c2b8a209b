// ComercialService's ImportarIrradicao(Registros): the aired records of a playout system's
// broadcast logs, stored for the session's company in one transaction. A record already stored
// (same company, file and aired moment) is skipped, so a log sent twice, or a batch repeated
// after a lost answer, is stored once. An empty file name is skipped; a call over the batch
// limit is refused whole.

#include "IntegracaoArea.h"

#include "server/Database.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Transaction.h"

#include "remote/NevraLibrary.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QCborArray>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// "yyyy-MM-ddTHH:mm:ss.zzz", what QDateTime::toString(Qt::ISODateWithMs) writes for a local
// moment, built digit by digit from the wall clock (no time zone involved).
QByteArray irradiacaoTextoMomento(const TDateTime &t)
{
    int ano = 0, mes = 0, dia = 0;
    t.date().getDate(&ano, &mes, &dia);
    const int ms = int(t.msOfDay());
    char b[23];
    const auto poe = [&b](int pos, int valor, int digitos) {
        for (int i = pos + digitos - 1; i >= pos; --i, valor /= 10)
            b[i] = char('0' + valor % 10);
    };
    if (ano < 1 || ano > 9999)
        return t.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    poe(0, ano, 4);
    b[4] = '-';
    poe(5, mes, 2);
    b[7] = '-';
    poe(8, dia, 2);
    b[10] = 'T';
    poe(11, ms / 3'600'000, 2);
    b[13] = ':';
    poe(14, ms / 60'000 % 60, 2);
    b[16] = ':';
    poe(17, ms / 1000 % 60, 2);
    b[19] = '.';
    poe(20, ms % 1000, 3);
    return QByteArray(b, 23);
}

} // namespace

TSession integracaoSessaoDoLote(TServerContext &context, TRpcCall &call, QCborArray &registros)
{
    const TSession session = context.requireSession(call.clientId());
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    registros = call.in().asArray(QStringLiteral("Registros"));
    if (registros.size() > IntegracaoLimites::RegistrosPorChamada)
        ServerFaults::refuse(QStringLiteral("Registros demais numa chamada: %1 (no máximo %2).")
                                 .arg(registros.size())
                                 .arg(IntegracaoLimites::RegistrosPorChamada));
    return session;
}

namespace {

void irradiacaoImportar(TServerContext &context, TRpcCall &call)
{
    QCborArray registros;
    const TSession session = integracaoSessaoDoLote(context, call, registros);
    TDatabase &db = context.db();
    const auto arquivoDe = [](const TRegistroIrradiacao &r) { return r.Arquivo.trimmed().left(260); };
    // Many rows a statement: one round through the engine per row cost more than the rows; past
    // some 50 rows the many placeholders cost more than the fewer statements save.
    constexpr std::size_t porComando = 50;
    const auto comando = [](std::size_t n) {
        QString sql = QStringLiteral("INSERT INTO IRRADIACAO (EMPRESA_ID, ARQUIVO, DATAHORA, RECEBIDO_EM) VALUES ");
        for (std::size_t i = 0; i < n; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?)");
        return sql + QStringLiteral(" ON CONFLICT (EMPRESA_ID, DATAHORA, ARQUIVO) DO NOTHING");
    };
    if (db.dialect().isSqlite()) {
        // SQLite keeps a moment as the text its driver writes for a QDateTime; writing that text
        // straight from the wall clock skips two local-time conversions a row (the QDateTime and
        // its text), which cost more than the insert itself. The statements run with the
        // library's own calls: the Qt driver's binding cost more than the rows.
        struct TTextos
        {
            QByteArray arquivo;
            QByteArray quando;
        };
        std::vector<TTextos> linhas;
        linhas.reserve(std::size_t(registros.size()));
        TRegistroIrradiacao r;
        for (const QCborValue &v : registros) {
            r.fromCbor(v.toMap());
            QByteArray arquivo = arquivoDe(r).toUtf8();
            if (!arquivo.isEmpty())
                linhas.push_back({std::move(arquivo), irradiacaoTextoMomento(r.DataHora)});
        }
        const QByteArray empresa = session.companyId.toUtf8();
        const QByteArray recebido = irradiacaoTextoMomento(TDateTime::now());
        // The company and the receive time stay bound from row to row.
        const auto preparar = [&](std::size_t n) {
            auto st = std::make_unique<TSqliteStatement>(db, comando(n));
            for (std::size_t i = 0; i < n; ++i) {
                st->bindText(int(4 * i + 1), empresa);
                st->bindText(int(4 * i + 4), recebido);
            }
            return st;
        };
        TScopedTransaction tx(db);
        std::unique_ptr<TSqliteStatement> cheio;
        for (std::size_t inicio = 0; inicio < linhas.size(); inicio += porComando) {
            const std::size_t n = std::min(porComando, linhas.size() - inicio);
            std::unique_ptr<TSqliteStatement> resto;
            if (n == porComando && !cheio)
                cheio = preparar(n);
            TSqliteStatement &st = n == porComando ? *cheio : *(resto = preparar(n));
            for (std::size_t i = 0; i < n; ++i) {
                st.bindText(int(4 * i + 2), linhas[inicio + i].arquivo);
                st.bindText(int(4 * i + 3), linhas[inicio + i].quando);
            }
            st.run();
        }
        cheio.reset();
        tx.commit();
        call.setResult(RpcValue::fromBoolean(true));
        return;
    }
    struct TLinha
    {
        QString arquivo;
        QVariant quando;
    };
    std::vector<TLinha> linhas;
    linhas.reserve(std::size_t(registros.size()));
    for (const QCborValue &v : registros) {
        TRegistroIrradiacao r;
        r.fromCbor(v.toMap());
        QString arquivo = arquivoDe(r);
        if (!arquivo.isEmpty())
            linhas.push_back({std::move(arquivo), QVariant(r.DataHora.toDateTime())});
    }
    const QVariant recebido(TDateTime::now().toDateTime());
    {
        TScopedTransaction tx(db);
        QSqlQuery cheio(db.connection());
        bool preparado = false;
        for (std::size_t inicio = 0; inicio < linhas.size(); inicio += porComando) {
            const std::size_t n = std::min(porComando, linhas.size() - inicio);
            QSqlQuery resto(db.connection());
            QSqlQuery &q = n == porComando ? cheio : resto;
            if (n != porComando || !preparado) {
                if (!q.prepare(comando(n)))
                    throw EDatabaseError(q.lastError().text());
                preparado = preparado || n == porComando;
            }
            int p = 0;
            for (std::size_t i = inicio; i < inicio + n; ++i) {
                q.bindValue(p++, session.companyId);
                q.bindValue(p++, linhas[i].arquivo);
                q.bindValue(p++, linhas[i].quando);
                q.bindValue(p++, recebido);
            }
            if (!q.exec())
                throw EDatabaseError(q.lastError().text());
        }
        tx.commit();
    }
    call.setResult(RpcValue::fromBoolean(true));
}

} // namespace

std::vector<TAreaOperation> integracaoOperacoes()
{
    return {{QStringLiteral("ComercialService"), QStringLiteral("ImportarIrradicao"), irradiacaoImportar}};
}
