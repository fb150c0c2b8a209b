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
#include "server/UserStore.h"

#include "remote/NevraLibrary.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QCborArray>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// "yyyy-MM-ddTHH:mm:ss.zzz", what QDateTime::toString(Qt::ISODateWithMs) writes for a local
// moment, built digit by digit from the wall clock (no time zone involved). The records of a
// log come day after day, so the date's part is kept from one moment to the next.
class TTextoMomento
{
public:
    static constexpr qsizetype Tamanho = 23;

    // The text into `b` (Tamanho bytes); false for a year outside 1..9999, which the caller
    // writes through QDateTime.
    bool escrever(const TDateTime &t, char *b)
    {
        // The day after rounding to the millisecond, as date() gives it.
        const double dia = t.datePart().value();
        if (dia != m_dia || !m_temDia) {
            int ano = 0, mes = 0, d = 0;
            t.date().getDate(&ano, &mes, &d);
            m_valido = ano >= 1 && ano <= 9999;
            if (m_valido) {
                poe(m_data, 0, ano, 4);
                m_data[4] = '-';
                poe(m_data, 5, mes, 2);
                m_data[7] = '-';
                poe(m_data, 8, d, 2);
                m_data[10] = 'T';
            }
            m_dia = dia;
            m_temDia = true;
        }
        if (!m_valido)
            return false;
        std::memcpy(b, m_data, 11);
        const int ms = int(t.msOfDay());
        poe(b, 11, ms / 3'600'000, 2);
        b[13] = ':';
        poe(b, 14, ms / 60'000 % 60, 2);
        b[16] = ':';
        poe(b, 17, ms / 1000 % 60, 2);
        b[19] = '.';
        poe(b, 20, ms % 1000, 3);
        return true;
    }

    QByteArray texto(const TDateTime &t)
    {
        char b[Tamanho];
        return escrever(t, b) ? QByteArray(b, Tamanho) : t.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    }

private:
    static void poe(char *b, int pos, int valor, int digitos)
    {
        for (int i = pos + digitos - 1; i >= pos; --i, valor /= 10)
            b[i] = char('0' + valor % 10);
    }

    char m_data[11] = {};
    double m_dia = 0;
    bool m_temDia = false;
    bool m_valido = false;
};

// One record as it is stored: the file name (trimmed, at most 260 characters) as UTF-8 and the
// aired moment. A plain ASCII name read from the batch's bytes refers to them, not copied: the
// call keeps them until it ends.
struct TRegistroLote
{
    QByteArray arquivo;
    TDateTime quando;
    qint64 posicao = 0; // in the batch, from 1
    bool temQuando = true; // false: the record named no moment
};

// A record whose moment is missing or impossible refuses the batch whole, naming the record:
// it would be stored as 30/12/1899 or fail in the engine.
void irradiacaoValidar(const std::vector<TRegistroLote> &linhas)
{
    for (const TRegistroLote &r : linhas) {
        QString motivo;
        const double valor = r.quando.value();
        if (!r.temQuando) {
            motivo = QStringLiteral("sem data e hora");
        } else if (!std::isfinite(valor)) {
            motivo = QStringLiteral("data e hora inválida");
        } else {
            const int ano = r.quando.date().year();
            if (!r.quando.date().isValid() || ano < 1 || ano > 9999)
                motivo = QStringLiteral("data e hora fora dos anos 1 a 9999");
        }
        if (!motivo.isEmpty())
            ServerFaults::refuse(QStringLiteral("Registro %1 (%2): %3. Nenhum registro foi gravado.")
                                     .arg(r.posicao)
                                     .arg(QString::fromUtf8(r.arquivo).left(60), motivo));
    }
}

QByteArray irradiacaoArquivo(const QString &arquivo)
{
    return arquivo.trimmed().left(260).toUtf8();
}

// The records of a batch as a value tree would give them (TRegistroIrradiacao::fromCbor).
void irradiacaoLerArvore(const QCborArray &registros, std::vector<TRegistroLote> &out)
{
    TRegistroIrradiacao r;
    qint64 posicao = 0;
    for (const QCborValue &v : registros) {
        ++posicao;
        const QCborMap mapa = v.toMap();
        r.fromCbor(mapa);
        QByteArray arquivo = irradiacaoArquivo(r.Arquivo);
        const QCborValue quando = mapa.value(QStringLiteral("DataHora"));
        if (!arquivo.isEmpty())
            out.push_back({std::move(arquivo), r.DataHora, posicao, !quando.isNull() && !quando.isUndefined()});
    }
}

// Reads a batch straight from its CBOR bytes, as the client writes it: a definite array whose
// items are null or a definite map of "Arquivo" (a text, or null) and "DataHora" (the date-time
// tag over a double, or null). Anything else (another key, a number of another width, a text
// that is not UTF-8, an indefinite length) makes ler() give up, and the value tree reads the
// batch with its own rules and errors; so what is stored never depends on the road taken.
class TLeitorLote
{
public:
    explicit TLeitorLote(const QByteArray &cbor)
        : m_p(reinterpret_cast<const uchar *>(cbor.constData())), m_fim(m_p + cbor.size())
    {}

    // The item count of the array, or -1 when the bytes do not start with a definite array.
    qint64 contagem()
    {
        quint64 n = 0;
        return cabeca(4, n) && n <= quint64(std::numeric_limits<int>::max()) ? qint64(n) : -1;
    }

    bool ler(qint64 n, std::vector<TRegistroLote> &out)
    {
        out.reserve(std::size_t(n));
        for (qint64 i = 0; i < n; ++i) {
            if (m_p < m_fim && *m_p == 0xf6) { // an empty slot: no file name, skipped
                ++m_p;
                continue;
            }
            quint64 pares = 0;
            if (!cabeca(5, pares) || pares > 2)
                return false;
            const uchar *arquivo = nullptr;
            quint64 tamanho = 0;
            double quando = 0;
            bool temArquivo = false, vistoQuando = false, temQuando = false;
            for (quint64 k = 0; k < pares; ++k) {
                quint64 chave = 0;
                if (!cabeca(3, chave) || quint64(m_fim - m_p) < chave)
                    return false;
                const std::string_view nome(reinterpret_cast<const char *>(m_p), std::size_t(chave));
                m_p += chave;
                if (nome == "Arquivo" && !temArquivo) {
                    temArquivo = true;
                    if (nulo())
                        continue;
                    if (!cabeca(3, tamanho) || quint64(m_fim - m_p) < tamanho)
                        return false;
                    arquivo = m_p;
                    m_p += tamanho;
                } else if (nome == "DataHora" && !vistoQuando) {
                    vistoQuando = true;
                    if (nulo())
                        continue;
                    temQuando = true;
                    quint64 tag = 0;
                    if (!cabeca(6, tag) || tag != quint64(RpcValue::DateTimeTag) || m_fim - m_p < 9 || *m_p != 0xfb)
                        return false;
                    quint64 bits = 0;
                    for (int b = 1; b <= 8; ++b)
                        bits = (bits << 8) | m_p[b];
                    std::memcpy(&quando, &bits, sizeof quando);
                    m_p += 9;
                } else {
                    return false;
                }
            }
            QByteArray texto;
            if (!paraTexto(arquivo, qsizetype(tamanho), texto))
                return false;
            if (!texto.isEmpty())
                out.push_back({std::move(texto), TDateTime(quando), i + 1, temQuando});
        }
        return m_p == m_fim;
    }

private:
    // The head of an item of that major type with a definite length or value.
    bool cabeca(int major, quint64 &valor)
    {
        if (m_p >= m_fim || (*m_p >> 5) != major)
            return false;
        const int info = *m_p++ & 0x1f;
        if (info < 24) {
            valor = quint64(info);
            return true;
        }
        if (info > 27)
            return false;
        const int bytes = 1 << (info - 24);
        if (m_fim - m_p < bytes)
            return false;
        valor = 0;
        for (int b = 0; b < bytes; ++b)
            valor = (valor << 8) | *m_p++;
        return true;
    }

    // Null or undefined, which read as the empty value.
    bool nulo()
    {
        if (m_p < m_fim && (*m_p == 0xf6 || *m_p == 0xf7)) {
            ++m_p;
            return true;
        }
        return false;
    }

    // The file name as stored. Plain ASCII is trimmed and cut here; any other text goes through
    // QString, as the value tree's would.
    static bool paraTexto(const uchar *p, qsizetype n, QByteArray &out)
    {
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i)
            ascii = p[i] < 0x80;
        if (!ascii) {
            const QByteArrayView bytes(p, n);
            if (!bytes.isValidUtf8())
                return false;
            out = irradiacaoArquivo(QString::fromUtf8(bytes));
            return true;
        }
        const auto espaco = [](uchar c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); };
        qsizetype inicio = 0, fim = n;
        while (inicio < fim && espaco(p[inicio]))
            ++inicio;
        while (fim > inicio && espaco(p[fim - 1]))
            --fim;
        out =
            QByteArray::fromRawData(reinterpret_cast<const char *>(p + inicio), std::min<qsizetype>(fim - inicio, 260));
        return true;
    }

    const uchar *m_p;
    const uchar *m_fim;
};

[[noreturn]] void irradiacaoDemais(qint64 n)
{
    ServerFaults::refuse(QStringLiteral("Registros demais numa chamada: %1 (no máximo %2).")
                             .arg(n)
                             .arg(IntegracaoLimites::RegistrosPorChamada));
}

TSession irradiacaoSessao(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    // The commercial and the music modules import the playout logs, each with its own access
    // right in the session's company.
    TUserStore users(context.db());
    const bool importa =
        session.module == IntegracaoLimites::ModuloMusical || session.module == IntegracaoLimites::ModuloComercial;
    if (!users.hasFullAccess(session.userId)
        && (!importa || !users.hasRight(session.userId, session.companyId, session.module)))
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    return session;
}

// The batch's records, read straight from the bytes the client encoded when it can be.
std::vector<TRegistroLote> irradiacaoRegistros(const TRpcCall &call)
{
    const QString nome = QStringLiteral("Registros");
    const TRpcParam &param = call.in().param(nome);
    std::vector<TRegistroLote> out;
    if (param.encoded) {
        TLeitorLote leitor(param.bytes);
        const qint64 n = leitor.contagem();
        if (n > IntegracaoLimites::RegistrosPorChamada)
            irradiacaoDemais(n);
        if (n >= 0 && leitor.ler(n, out)) {
            irradiacaoValidar(out);
            return out;
        }
        out.clear();
    }
    const QCborArray registros = RpcValue::toArray(param.value(), nome);
    if (registros.size() > IntegracaoLimites::RegistrosPorChamada)
        irradiacaoDemais(registros.size());
    irradiacaoLerArvore(registros, out);
    irradiacaoValidar(out);
    return out;
}

} // namespace

TSession integracaoSessaoDoLote(TServerContext &context, TRpcCall &call, QCborArray &registros)
{
    const TSession session = irradiacaoSessao(context, call);
    registros = call.in().asArray(QStringLiteral("Registros"));
    if (registros.size() > IntegracaoLimites::RegistrosPorChamada)
        irradiacaoDemais(registros.size());
    return session;
}

namespace {

void irradiacaoImportar(TServerContext &context, TRpcCall &call)
{
    const TSession session = irradiacaoSessao(context, call);
    const std::vector<TRegistroLote> linhas = irradiacaoRegistros(call);
    TDatabase &db = context.db();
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
        const QByteArray empresa = session.companyId.toUtf8();
        TTextoMomento momento;
        const QByteArray recebido = momento.texto(TDateTime::now());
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
        // Bound texts are not copied: each stays here until its statement ran.
        std::vector<char> momentos(porComando * TTextoMomento::Tamanho);
        std::vector<QByteArray> foraDoComum(porComando);
        for (std::size_t inicio = 0; inicio < linhas.size(); inicio += porComando) {
            const std::size_t n = std::min(porComando, linhas.size() - inicio);
            std::unique_ptr<TSqliteStatement> resto;
            if (n == porComando && !cheio)
                cheio = preparar(n);
            TSqliteStatement &st = n == porComando ? *cheio : *(resto = preparar(n));
            for (std::size_t i = 0; i < n; ++i) {
                char *texto = momentos.data() + i * TTextoMomento::Tamanho;
                st.bindText(int(4 * i + 2), linhas[inicio + i].arquivo);
                if (momento.escrever(linhas[inicio + i].quando, texto)) {
                    st.bindText(int(4 * i + 3), QByteArrayView(texto, TTextoMomento::Tamanho));
                } else {
                    foraDoComum[i] = momento.texto(linhas[inicio + i].quando);
                    st.bindText(int(4 * i + 3), foraDoComum[i]);
                }
            }
            st.run();
        }
        cheio.reset();
        tx.commit();
        call.setResult(RpcValue::fromBoolean(true));
        return;
    }
    const QVariant empresa(session.companyId);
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
                q.bindValue(p++, empresa);
                q.bindValue(p++, QString::fromUtf8(linhas[i].arquivo));
                q.bindValue(p++, linhas[i].quando.toDateTime());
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
