/*
 * Moves broadcast-log rows from the on-air servers' databases to the application server and then
 * removes them at the source. Reading fills each server's Registros, sending packs them all into
 * batches for one remote call each, and deleting uses the same Registros to choose the rows. The
 * order read, send, delete is essential: sending throws if any row was refused, which must keep
 * the deletion from running. A server whose read failed is left with no rows and so takes no part
 * in the later steps.
 */
#include "OrbentaAutomacaoImportaIrradiacao.h"

#include "core/Logging.h"
#include "core/ParamManager.h"

#include "remote/NevraLibrary.h"

#include "rpc/RpcProxy.h"
#include "rpc/RpcValue.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QCborArray>
#include <QCborMap>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// MusicalService's ImportarLogAutomacao: stores the rows once each and answers how many were
// stored, how many refused and why.
class TImportarLogAutomacaoProxy : public TRpcProxy
{
public:
    TImportarLogAutomacaoProxy(TRpcMessage &message, TRpcChannel &channel)
        : TRpcProxy(message, channel, NevraLibrary::LibraryName)
    {}
    QString interfaceName() const override { return QStringLiteral("MusicalService"); }
    TRpcParams Importar(const QCborArray &registros) const
    {
        TRpcParams in;
        in.add(QStringLiteral("Registros"), QCborValue(registros));
        return call(QStringLiteral("ImportarLogAutomacao"), in);
    }
};

} // namespace

// The company is read once here, so the object keeps the one that was current when it was created.
TOrbentaAutomacaoImportaIrradiacao::TOrbentaAutomacaoImportaIrradiacao()
    : FEmpresaID(GetParamManager().CompanyID()), FServidores(std::make_unique<TServidoresIrradiacao>())
{}

TOrbentaAutomacaoImportaIrradiacao::~TOrbentaAutomacaoImportaIrradiacao() = default;

void TOrbentaAutomacaoImportaIrradiacao::Importar()
{
    // The guard's destructor frees the connections however the run ends, including by exception.
    // They have to go on this thread because a QSqlDatabase connection may be used only on the
    // thread that created it.
    struct TFecharConexoes
    {
        TServidoresIrradiacao &servidores;
        ~TFecharConexoes()
        {
            // The downcast holds because TServidoresIrradiacao::Criar builds each item as a
            // TServidorIrradiacao; the same is relied on in the steps below.
            for (auto &item : servidores.Itens)
                static_cast<TServidorIrradiacao &>(*item).Conexao.reset();
        }
    } fechar{*FServidores};
    Executar();
}

void TOrbentaAutomacaoImportaIrradiacao::CarregarRegistros()
{
    for (auto &item : FServidores->Itens) {
        auto &s = static_cast<TServidorIrradiacao &>(*item);
        // Rows of an earlier run must not remain, as they would be sent and deleted again.
        s.Registros.clear();
        try {
            s.Conexao = std::make_unique<TConexaoAutomacao>();
            s.ConfigurarConexao(*s.Conexao);
            const std::unique_ptr<QSqlQuery> q =
                TSQLConnectionHelper(*s.Conexao)
                    .ExecuteQuery(QStringLiteral("SELECT LOG_ID, HORARIO, ARQUIVO, ACAO, CANAL FROM LOG"));
            while (q->next())
                // ACAO and CANAL are CHAR(1): the driver gives them with the padding of the
                // connection's character set.
                s.Registros.push_back({q->value(0).toString().trimmed(), q->value(1).toDateTime(),
                                       q->value(2).toString().trimmed(), q->value(3).toString().trimmed(),
                                       q->value(4).toString().trimmed()});
            Rastrear(QStringLiteral("%1 registros lidos de \"%2\"").arg(s.Registros.size()).arg(s.Nome()));
        } catch (const EError &e) {
            // A failure halfway through the read drops the rows already fetched, so this server is
            // neither sent nor deleted in part. The loop goes on with the next server.
            s.Registros.clear();
            TLog::Instance().LogException(QStringLiteral("Erro ao conectar no Orbenta Automação \"%1\"").arg(s.Nome()),
                                          e);
            Avisar(QStringLiteral("Erro ao conectar no Orbenta Automação \"%1\": %2").arg(s.Nome(), e.message()));
        }
    }
}

void TOrbentaAutomacaoImportaIrradiacao::EnviarRegistros()
{
    QCborArray lote;
    std::vector<QCborArray> lotes;
    for (const auto &item : FServidores->Itens) {
        const auto &s = static_cast<const TServidorIrradiacao &>(*item);
        for (const TLogAutomacao &r : s.Registros) {
            // A full batch is closed before the next row is added, so none exceeds the limit:
            // 12000 rows give batches of 5000, 5000 and 2000. Batches run across servers, which is
            // why each row carries its own MAQUINA.
            if (lote.size() >= RegistrosPorLote) {
                lotes.push_back(lote);
                lote = QCborArray();
            }
            QCborMap m;
            m.insert(QStringLiteral("LOG_ID"), r.ID);
            m.insert(QStringLiteral("MAQUINA"), s.Nome());
            m.insert(QStringLiteral("HORARIO"), RpcValue::fromDateTime(TDateTime::fromDateTime(r.Horario)));
            m.insert(QStringLiteral("ARQUIVO"), r.Arquivo);
            m.insert(QStringLiteral("ACAO"), r.Acao);
            m.insert(QStringLiteral("CANAL"), r.Canal);
            lote.append(m);
        }
    }
    // The last batch is usually not full and is not closed inside the loop.
    if (!lote.isEmpty())
        lotes.push_back(lote);
    if (lotes.empty()) {
        Rastrear(QStringLiteral("Nada para enviar"));
        return;
    }
    // The channel and message are needed only from here on; a run with nothing to send returns
    // before this check.
    ORBENTA_ASSERT(ROChannel && ROMessage);
    const TImportarLogAutomacaoProxy proxy(*ROMessage, *ROChannel);
    int recusados = 0;
    m_gravados = 0;
    // Every batch is sent even when an earlier one had refusals, and the refusals are judged
    // together after the loop.
    for (const QCborArray &l : lotes) {
        const TRpcParams r = proxy.Importar(l);
        m_gravados += r.asInteger(QStringLiteral("Gravados"));
        recusados += r.asInteger(QStringLiteral("Recusados"));
        for (const QCborValue &erro : r.asArray(QStringLiteral("Erros")))
            Avisar(QStringLiteral("Registro recusado pelo servidor: ") + erro.toString());
    }
    Rastrear(QStringLiteral("%1 registros gravados no servidor").arg(m_gravados));
    // Nothing is deleted at the source while any row was refused; the stored ones are not
    // stored again at the next run.
    if (recusados > 0)
        throw EExpectedError(QStringLiteral("Verifique os logs do sistema."));
}

void TOrbentaAutomacaoImportaIrradiacao::MoverArquivosProcessados()
{
    for (auto &item : FServidores->Itens) {
        auto &s = static_cast<TServidorIrradiacao &>(*item);
        // Skips servers that had nothing to read or whose read failed.
        if (s.Registros.empty() || !s.Conexao)
            continue;
        QSqlDatabase &db = s.Conexao->Database();
        try {
            s.Conexao->Abrir();
            if (!db.transaction())
                throw EExpectedError(db.lastError().text());
            // The inner try only undoes the transaction and passes the error on; the outer one
            // logs it and decides whether the run continues.
            try {
                TSQLConnectionHelper h(*s.Conexao);
                // Deletes in groups of 1000 with one placeholder per id: 2500 rows take three
                // statements of 1000, 1000 and 500. All of them share one transaction, so a
                // failure in the third also undoes the first two.
                for (std::size_t inicio = 0; inicio < s.Registros.size(); inicio += 1000) {
                    const std::size_t fim = std::min(s.Registros.size(), inicio + 1000);
                    QStringList marcas;
                    QVariantList ids;
                    for (std::size_t i = inicio; i < fim; ++i) {
                        marcas << QStringLiteral("?");
                        ids << s.Registros[i].ID;
                    }
                    h.ExecuteNonQuery(QStringLiteral("DELETE FROM LOG WHERE LOG_ID IN (") + marcas.join(u',') + u')',
                                      ids);
                }
                if (!db.commit())
                    throw EExpectedError(db.lastError().text());
            } catch (...) {
                db.rollback();
                throw;
            }
            Rastrear(QStringLiteral("%1 registros excluídos de \"%2\"").arg(s.Registros.size()).arg(s.Nome()));
        } catch (const EError &e) {
            TLog::Instance().LogException(QStringLiteral("Exclusão do log de irradiação do Orbenta Automação"), e);
            Avisar(QStringLiteral("Exclusão do log de irradiação do Orbenta Automação: ") + e.message());
            // This message alone is tolerated: the transaction is rolled back, the rows stay at
            // the source and the next server is processed. With any other error the run stops
            // here, and the servers after this one keep their rows.
            if (!e.message().contains(QStringLiteral("cannot update erased record"), Qt::CaseInsensitive))
                throw;
        }
        s.Conexao->Fechar();
    }
}
