// Invoices of the session's company: the header ("dspNF") with its items ("dspItensNF") and
// due dates ("dspVencimentosNF"), the next invoice number ("dspProximoNumeroNF") and the fiscal
// operation codes ("dspCFOP").
//
// Every invoice read and write needs right 81 ("Financeiro - Notas Fiscais") in the session's
// company. Numbers are the server's: "dspProximoNumeroNF" proposes the next free number
// without taking it (a draft never saved uses none); the number is taken when the invoice is
// saved, and the unique key refuses one saved meanwhile by another user (never the same number
// twice); an insert without a number takes the next one; NFSC_NUMERO and NFCOM_NUMERO
// are given on insert and never written by a client, nor is NFSC_MD5, the NFSC document code,
// computed on every save that changes what it covers. A due date that bills an entry marks the
// entry as invoiced (NF_ID), refusing one already invoiced elsewhere; a cancellation releases
// the invoice's entries and is final. Invoices are cancelled, never deleted.

#include "FinanceiroArea.h"
#include "FinanceiroServidor.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/Transaction.h"

#include "data/Params.h"

#include "base/DateTime.h"
#include "base/NFSCChave.h"

#include <QSet>

#include <limits>

namespace {

using namespace ProviderDecl;

constexpr int NotasFiscais = 81;

const TProviderParam nfSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};
constexpr TAccess nfDireito{TAccess::akRight, NotasFiscais};

TProviderColumn nfCol(const char *field, T type, int size, const char *label = nullptr)
{
    TProviderColumn c = col(field, (QByteArrayLiteral("N.") + field).constData(), type, size);
    return label ? labelled(std::move(c), QString::fromUtf8(label)) : c;
}

TProviderColumn nfRead(TProviderColumn c)
{
    c.tableColumn.clear();
    return c;
}

// The next number of a company's sequence of one kind and series, past any number stored in
// `maxStored` (a scalar query over the same company and series, or empty), in the caller's
// transaction. The update holds the row's lock until commit, so a second caller waits.
qint64 nfReservar(TDatabase &db, const QString &empresa, const QString &tipo, const QString &serie,
                  const QString &maxStored, const QVariantList &maxValues)
{
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO NF_NUMERACAO (EMPRESA, TIPO, SERIE, ULTIMO_NUMERO) VALUES (?, ?, ?, 0)"
                                   " ON CONFLICT (EMPRESA, TIPO, SERIE) DO NOTHING"),
                    {empresa, tipo, serie});
    QString novo = QStringLiteral("ULTIMO_NUMERO + 1");
    QVariantList values;
    if (!maxStored.isEmpty()) {
        novo = QStringLiteral("CASE WHEN ULTIMO_NUMERO >= (%1) THEN ULTIMO_NUMERO ELSE (%1) END + 1").arg(maxStored);
        values << maxValues << maxValues;
    }
    values << empresa << tipo << serie;
    const qint64 numero =
        TSqlQuery::scalar(db,
                          QStringLiteral("UPDATE NF_NUMERACAO SET ULTIMO_NUMERO = %1"
                                         " WHERE EMPRESA = ? AND TIPO = ? AND SERIE = ? RETURNING ULTIMO_NUMERO")
                              .arg(novo),
                          values)
            .toInt();
    if (numero <= 0 || numero > std::numeric_limits<qint32>::max())
        ServerFaults::refuse(QStringLiteral("A numeração de notas fiscais chegou ao fim."));
    return numero;
}

const QString nfMaxNumero = QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM NF WHERE EMPRESA = ? AND SERIE = ?");
const QString nfMaxNfsc = QStringLiteral("SELECT COALESCE(MAX(NFSC_NUMERO), 0) FROM NF WHERE EMPRESA = ?");
const QString nfMaxNfcom = QStringLiteral(
    "SELECT COALESCE(MAX(NFCOM_NUMERO), 0) FROM NF WHERE EMPRESA = ? AND CAST(NFCOM_SERIE AS VARCHAR(10)) = ?");

// A typed number moves the sequence past it, so the next one handed out is free.
void nfAcompanhar(TDatabase &db, const QString &empresa, const QString &serie, qint64 numero)
{
    TSqlQuery::exec(
        db,
        QStringLiteral("INSERT INTO NF_NUMERACAO (EMPRESA, TIPO, SERIE, ULTIMO_NUMERO) VALUES (?, 'NF', ?, 0)"
                       " ON CONFLICT (EMPRESA, TIPO, SERIE) DO NOTHING"),
        {empresa, serie});
    TSqlQuery::exec(db,
                    QStringLiteral("UPDATE NF_NUMERACAO SET ULTIMO_NUMERO = ? WHERE EMPRESA = ? AND TIPO = 'NF'"
                                   " AND SERIE = ? AND ULTIMO_NUMERO < ?"),
                    {numero, empresa, serie, numero});
}

// The invoice of a detail row must be one of the session's company.
const QString nfcomAutorizadaTexto = QStringLiteral("Uma nota fiscal autorizada como NFCom não pode ser alterada.");

void nfExigirNotaDaEmpresa(const TRowContext &ctx, const QString &nfId)
{
    const QString empresa = TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT EMPRESA FROM NF WHERE NF_ID = ?"), {nfId})
                                .toString()
                                .trimmed();
    if (empresa.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nota fiscal não encontrada."));
    if (empresa != ctx.session.companyId)
        ServerFaults::refuse(financeiroSemPermissao);
    if (!TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT NFCOM_PROTOCOLO FROM NF WHERE NF_ID = ?"), {nfId})
             .toString()
             .trimmed()
             .isEmpty())
        ServerFaults::refuse(nfcomAutorizadaTexto);
}

void nfAnunciar(const TRowContext &ctx, const QString &provider)
{
    if (ctx.announcements && !ctx.announcements->contains(provider))
        ctx.announcements->append(provider);
}

// The contract of an invoice: the one of the entries its due dates bill.
const char *const nfContratoSql = "(SELECT MAX(F.CONTRATO) FROM NF_VENCIMENTOS V JOIN FINANCEIRO F"
                                  " ON F.CODIGO = V.LANC_ID WHERE V.NF_ID = N.NF_ID)";

// The client's kind for the NFSC files, as the kinds register codes it: copied onto the invoice
// by the server when the invoice is made or its client changes. An invoice stored without one
// (made before its client had a kind) reads its client's kind of now, so filling it in the
// client's register is all the export asks for.
const char *const nfTipoClienteSql = "SELECT TC.INTEGRACAO FROM CLIENTES CT JOIN TIPO_CLIENTE TC"
                                     " ON TC.TIPO_CLIENTE_ID = CT.TIPO_CLIENTE_ID WHERE CT.CODIGO = %1";

TProviderColumn nfTipoCliente()
{
    TProviderColumn c = nfCol("TIPO_CLIENTE_INTEGRACAO", T::ftString, 10, "Tipo de Cliente");
    c.sql = QStringLiteral("COALESCE(N.TIPO_CLIENTE_INTEGRACAO, (%1))")
                .arg(QString::fromLatin1(nfTipoClienteSql).arg(QStringLiteral("N.CLIENTE")));
    // What the client holds may be the client's kind read in, not the stored copy.
    c.compare = false;
    return c;
}

TVariant nfTipoDoCliente(TDatabase &db, const QString &cliente)
{
    const QVariant v = TSqlQuery::scalar(db, QString::fromLatin1(nfTipoClienteSql).arg(QStringLiteral("?")), {cliente});
    const QString t = v.isNull() ? QString() : v.toString().trimmed();
    return t.isEmpty() ? TVariant::null() : TVariant(t);
}

TProviderCommand nfsComandoMarcarExportadas();

TProviderDef nfProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspNF");
    p.from = QStringLiteral("FROM NF N LEFT JOIN CONTRATOS C ON C.ID = %1"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = N.CADASTRADO_POR")
                 .arg(QLatin1String(nfContratoSql));
    p.fixedWhere = QStringLiteral("N.EMPRESA = :PEMPRESA");
    p.params = {nfSessionCompany};
    p.orderBy = QStringLiteral("N.DATAEMISSAO, N.NUMERO");
    TProviderColumn unq = readCol("UNQ_NUMERO", "", T::ftString, 38);
    unq.sql = QStringLiteral("N.EMPRESA || '-' || N.SERIE || '-' || CAST(N.NUMERO AS VARCHAR(12))");
    p.columns = {
        hidden(keyCol("NF_ID", "N.NF_ID")),
        requiredCol(hidden(nfCol("EMPRESA", T::ftString, 38))),
        nfCol("NUMERO", T::ftInteger, 0, "Número"),
        nfCol("SERIE", T::ftFixedChar, 1, "Série"),
        requiredCol(nfCol("RAZAOSOCIAL", T::ftString, 100, "Razão Social")),
        nfCol("CNPJ_CPF", T::ftFixedChar, 18, "CNPJ/CPF"),
        requiredCol(nfCol("ENDERECO", T::ftString, 150, "Endereço")),
        nfCol("ENDERECO_NUMERO", T::ftString, 10, "Número do Endereço"),
        nfCol("ENDERECO_COMPLEMENTO", T::ftString, 50, "Complemento"),
        nfCol("BAIRRO", T::ftString, 30, "Bairro"),
        nfCol("CEP", T::ftFixedChar, 8, "CEP"),
        requiredCol(nfCol("CIDADE", T::ftString, 50, "Cidade")),
        nfCol("UF", T::ftFixedChar, 2, "UF"),
        nfCol("PAIS", T::ftString, 20, "País"),
        nfCol("FONEFAX", T::ftString, 50, "Telefone"),
        nfCol("IE_RG", T::ftString, 30, "IE/RG"),
        requiredCol(nfCol("DATAEMISSAO", T::ftTimeStamp, 0, "Emissão")),
        requiredCol(hidden(nfCol("DATASAIDA", T::ftTimeStamp, 0, "Saída"))),
        nfCol("VALORTOTAL", T::ftCurrency, 0, "Valor Total"),
        nfCol("ENTRADASAIDA", T::ftFixedChar, 1),
        nfCol("NATOP", T::ftString, 100, "Natureza de Operações"),
        requiredCol(hidden(nfCol("CLIENTE", T::ftString, 38))),
        nfCol("CFOP", T::ftString, 10, "Número do CFOP"),
        hidden(nfCol("AGENCIA_ID", T::ftFixedChar, 38)),
        nfCol("AC_RAZAOSOCIAL", T::ftString, 100, "Agência"),
        nfCol("AC_CNPJ_CPF", T::ftFixedChar, 18),
        nfCol("AC_IE_RG", T::ftString, 30),
        nfCol("AC_INSCRICAO_MUNICIPAL", T::ftString, 15),
        nfCol("AC_ENDERECO", T::ftString, 210),
        nfCol("AC_BAIRRO", T::ftString, 30),
        nfCol("AC_CEP", T::ftFixedChar, 8),
        nfCol("AC_CIDADE", T::ftString, 50),
        nfCol("AC_UF", T::ftFixedChar, 2),
        hidden(readCol("CONTRATO_ID", nfContratoSql, T::ftFixedChar, 38)),
        readCol("CONTRATO_NUMERO", "C.NUMERO", T::ftString, 20, "Contrato"),
        requiredCol(nfCol("CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em")),
        requiredCol(hidden(nfCol("CADASTRADO_POR", T::ftString, 38))),
        readCol("CADASTRADO_POR_NOME", "U.NOMECOMPLETO", T::ftString, 50, "Cadastrado por"),
        nfCol("CANCELADA_EM", T::ftTimeStamp, 0, "Cancelada em"),
        readCol("CONTRATO_PI", "C.PI", T::ftString, 20, "PI"),
        readCol("CONTRATO_DATA_INICIO", "C.DATAI", T::ftTimeStamp, 0, "Início do Contrato"),
        readCol("CONTRATO_DATA_FIM", "C.DATAF", T::ftTimeStamp, 0, "Fim do Contrato"),
        nfCol("INSCRICAO_MUNICIPAL", T::ftString, 15, "Inscrição Municipal"),
        nfCol("IMPRESSA_GERADA_EM", T::ftTimeStamp, 0, "Impressa/Gerada em"),
        hidden(unq),
        nfCol("NFSC_LOTE", T::ftString, 120, "NFSC Lote"),
        nfCol("NFSC_MD5", T::ftString, 32, "NFSC Chave"),
        nfCol("NFSC_GERADA_EM", T::ftTimeStamp, 0, "NFSC Exportada em"),
        nfCol("NFSC_NUMERO", T::ftInteger, 0, "NFSC Número"),
        nfCol("CONTATO_NOME", T::ftString, 50, "Contato"),
        requiredCol(hidden(nfCol("CFOP_ID", T::ftFixedChar, 38))),
        nfCol("EMAIL_ENVIADO_EM", T::ftTimeStamp, 0, "E-mail enviado em"),
        nfTipoCliente(),
        nfCol("NFCOM_CHAVE", T::ftString, 44, "Chave NFCom"),
        nfCol("NFCOM_PROTOCOLO", T::ftString, 20, "Protocolo NFCom"),
        nfCol("NFCOM_DATA_AUTORIZACAO", T::ftTimeStamp, 0, "Autorização NFCom"),
        nfCol("NFCOM_STATUS_CODIGO", T::ftInteger, 0),
        nfCol("NFCOM_XML", T::ftMemo, 0),
        nfCol("NFCOM_STATUS_DESCRICAO", T::ftMemo, 0, "Status NFCom"),
        nfCol("NFCOM_NUMERO", T::ftInteger, 0, "NFCom Número"),
        nfCol("NFCOM_SERIE", T::ftInteger, 0, "NFCom Série"),
        nfCol("NFCOM_AMBIENTE", T::ftString, 1),
        nfCol("NFCOM_QRCODE", T::ftMemo, 0),
        nfCol("NFCOM_CANCELAMENTO_PROTOCOLO", T::ftString, 20, "Protocolo Cancelamento NFCom"),
        nfCol("NFCOM_CANCELAMENTO_DATA", T::ftTimeStamp, 0, "Cancelamento NFCom"),
        nfCol("NFCOM_CANCELAMENTO_XML", T::ftMemo, 0),
    };
    p.table = QStringLiteral("NF");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = nfDireito;
    p.commands = {nfsComandoMarcarExportadas()};
    p.insertDefaults = {{QStringLiteral("ENTRADASAIDA"), QStringLiteral("S")},
                        {QStringLiteral("SERIE"), QStringLiteral("1")},
                        {QStringLiteral("VALORTOTAL"), 0}};
    const auto i = [&p](const char *nome) { return p.columnIndex(QString::fromLatin1(nome)); };
    const int id = i("NF_ID"), empresa = i("EMPRESA"), numero = i("NUMERO"), serie = i("SERIE"),
              nfsc = i("NFSC_NUMERO"), nfcom = i("NFCOM_NUMERO"), nfcomSerie = i("NFCOM_SERIE"),
              cancelada = i("CANCELADA_EM"), impressa = i("IMPRESSA_GERADA_EM"), enviada = i("EMAIL_ENVIADO_EM"),
              usuario = i("CADASTRADO_POR"), valor = i("VALORTOTAL"), md5 = i("NFSC_MD5"), cnpj = i("CNPJ_CPF"),
              emissao = i("DATAEMISSAO"), loteNfsc = i("NFSC_LOTE"), geradaNfsc = i("NFSC_GERADA_EM"),
              protocolo = i("NFCOM_PROTOCOLO"), cliente = i("CLIENTE"), tipoCliente = i("TIPO_CLIENTE_INTEGRACAO"),
              chaveNfcom = i("NFCOM_CHAVE"), cancProtocolo = i("NFCOM_CANCELAMENTO_PROTOCOLO"),
              cancData = i("NFCOM_CANCELAMENTO_DATA"), cancXml = i("NFCOM_CANCELAMENTO_XML");
    // The invoice's NFSC document code, by its final client document, NFSC number, total and
    // issue date and the company's CNPJ; never written by a client.
    const auto chaveNfsc = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old,
                               const QString &e) {
        const TVariant n = finalValue(row, old, nfsc), d = finalValue(row, old, emissao);
        if (n.isNullOrUnassigned() || d.isNullOrUnassigned()) {
            row[std::size_t(md5)] = TVariant::null();
            return;
        }
        const QString emitente =
            TSqlQuery::scalar(
                ctx.db,
                QStringLiteral("SELECT C.CGC_CPF FROM EMPRESAS E JOIN CLIENTES C ON C.CODIGO = E.PESSOA_ID"
                               " WHERE E.CODIGO = ?"),
                {e})
                .toString();
        const TVariant v = finalValue(row, old, valor);
        row[std::size_t(md5)] = TVariant(TNFSCHelper::ObterAutenticacaoDigital(
            finalText(row, old, cnpj), n.toInt(), v.isNullOrUnassigned() ? TCurrency() : v.toCurrency(),
            d.toDateTime().date(), emitente));
    };
    const QSet<int> livresDepoisDaNFCom = {i("IMPRESSA_GERADA_EM"),
                                           i("EMAIL_ENVIADO_EM"),
                                           cancelada,
                                           nfsc,
                                           nfcom,
                                           usuario,
                                           cancProtocolo,
                                           cancData,
                                           cancXml};
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        const QString e = finalText(row, old, empresa);
        QString s = finalText(row, old, serie);
        if (s.isEmpty())
            s = QStringLiteral("1");
        const TVariant v = finalValue(row, old, valor);
        if (!v.isNullOrUnassigned() && v.toCurrency() < TCurrency())
            ServerFaults::refuse(QStringLiteral("Valor da nota fiscal deve ser maior que zero"));
        if (old.empty()) {
            // Who made it is the session's user, whatever the client sent.
            row[std::size_t(usuario)] = TVariant(ctx.session.userId);
            const TVariant n = row[std::size_t(numero)];
            if (n.isNullOrUnassigned() || n.toInt() <= 0)
                row[std::size_t(numero)] =
                    TVariant(int(nfReservar(ctx.db, e, QStringLiteral("NF"), s, nfMaxNumero, {e, s})));
            else
                nfAcompanhar(ctx.db, e, s, n.toInt());
            row[std::size_t(nfsc)] =
                TVariant(int(nfReservar(ctx.db, e, QStringLiteral("NFSC"), QStringLiteral("-"), nfMaxNfsc, {e})));
            const TVariant ns = row[std::size_t(nfcomSerie)];
            row[std::size_t(nfcom)] =
                ns.isNullOrUnassigned()
                    ? TVariant::null()
                    : TVariant(int(nfReservar(ctx.db, e, QStringLiteral("NFCOM"), QString::number(ns.toInt()),
                                              nfMaxNfcom, {e, QString::number(ns.toInt())})));
            chaveNfsc(ctx, row, old, e);
            row[std::size_t(tipoCliente)] = nfTipoDoCliente(ctx.db, finalText(row, old, cliente));
            // Only the authority's answer to a cancellation event fills these (below).
            for (const int c : {cancProtocolo, cancData, cancXml})
                row[std::size_t(c)] = TVariant::null();
            return;
        }
        // An authorised NFCom is cancelled only with the authority's registration of that
        // cancellation, stored with it; the event's columns change with nothing else.
        const bool autorizada = !finalText({}, old, protocolo).isEmpty();
        const bool cancelando =
            writeChanges(row, old, cancelada) && finalValue({}, old, cancelada).isNullOrUnassigned();
        if (writeChanges(row, old, cancProtocolo) || writeChanges(row, old, cancData)
            || writeChanges(row, old, cancXml)) {
            if (!autorizada || !cancelando)
                ServerFaults::refuse(
                    QStringLiteral("O cancelamento da NFCom só é gravado com o cancelamento da nota fiscal."));
        }
        if (autorizada && cancelando
            && !nfcomCancelamentoRegistrado(finalText(row, old, cancXml), finalText(row, old, chaveNfcom),
                                            finalText(row, old, cancProtocolo)))
            ServerFaults::refuse(QStringLiteral("Uma NFCom autorizada só é cancelada depois que a SEFAZ homologa o seu "
                                                "cancelamento."));
        // An invoice the authority authorised as NFCom keeps what it sent: only the print, mail
        // and cancellation stamps may still change.
        if (!finalText({}, old, protocolo).isEmpty()) {
            for (int c = 0; c < int(row.size()); ++c)
                if (!livresDepoisDaNFCom.contains(c) && writeChanges(row, old, c))
                    ServerFaults::refuse(nfcomAutorizadaTexto);
        }
        // The client's kind is the server's copy: taken again only with another client.
        const bool outroCliente = writeChanges(row, old, cliente);
        row[std::size_t(tipoCliente)] = TVariant();
        // The fiscal numbers stay as the server gave them.
        row[std::size_t(nfsc)] = TVariant();
        row[std::size_t(nfcom)] = TVariant();
        row[std::size_t(usuario)] = TVariant();
        if (writeChanges(row, old, cnpj) || writeChanges(row, old, valor) || writeChanges(row, old, emissao)
            || finalValue({}, old, md5).isNullOrUnassigned())
            chaveNfsc(ctx, row, old, e);
        else
            row[std::size_t(md5)] = TVariant();
        const TVariant n = row[std::size_t(numero)];
        if (!n.isNullOrUnassigned() && writeChanges(row, old, numero))
            nfAcompanhar(ctx.db, e, s, n.toInt());
        if (writeChanges(row, old, cancelada)) {
            if (finalValue({}, old, cancelada).isNullOrUnassigned()) {
                // A cancelled invoice bills nothing: its entries may be invoiced again.
                TSqlQuery::exec(ctx.db,
                                QStringLiteral("UPDATE FINANCEIRO SET NF_ID = NULL, NF_EMISSAO = NULL WHERE NF_ID = ?"),
                                {finalText({}, old, id)});
                nfAnunciar(ctx, QStringLiteral("dspLanc"));
            } else
                ServerFaults::refuse(QStringLiteral("Uma nota fiscal cancelada não pode ser alterada."));
        } else if (!finalValue({}, old, cancelada).isNullOrUnassigned()) {
            // A cancelled invoice still goes into its month's NFSC batch and still prints (with its
            // cancelled band) and mails: the export's stamps may change, and its first print and
            // mailing times may be set once; nothing else of it changes.
            for (int c = 0; c < int(row.size()); ++c)
                if (c != loteNfsc && c != geradaNfsc && c != md5 && writeChanges(row, old, c)
                    && !((c == impressa || c == enviada) && finalValue({}, old, c).isNullOrUnassigned()))
                    ServerFaults::refuse(QStringLiteral("Uma nota fiscal cancelada não pode ser alterada."));
        }
        if (outroCliente)
            row[std::size_t(tipoCliente)] = nfTipoDoCliente(ctx.db, finalText(row, old, cliente));
    };
    return p;
}

// "MarcarExportadasNFSC": the NFSC export's stamps (NFSC_LOTE, NFSC_GERADA_EM) on every invoice of
// the batch, in the command's one transaction by a statement per block of invoices, all or none.
// NOTAS lists the invoices as the export read them, one a line: NF_ID, NUMERO, NFSC_MD5 and "C"
// for a cancelled one, split by tabs. Each must be of the session's company, still in the batch
// LOTE_ANTERIOR (empty for a first export), not authorised as NFCom, and carry what its records
// were written from; otherwise nothing is stamped and the export writes no file.
constexpr int nfsBloco = 500;

struct TNfsNota
{
    qint64 numero = 0;
    QString md5;
    bool cancelada = false;
};

QString nfsTextoParam(const TParams &params, const char *nome)
{
    const TParam *p = params.FindParam(QString::fromLatin1(nome));
    return p && !p->Value().isNullOrUnassigned() ? p->Value().toString() : QString();
}

void nfsMarcarExportadas(TCommandContext &ctx)
{
    const QString empresa = ctx.session.companyId;
    if (empresa.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    const QString lote = nfsTextoParam(ctx.params, "LOTE").trimmed();
    // Bound as '' for a first export: a null text would bind NULL and match nothing.
    QString anterior = nfsTextoParam(ctx.params, "LOTE_ANTERIOR").trimmed();
    if (anterior.isNull())
        anterior = QStringLiteral("");
    const TParam *gerada = ctx.params.FindParam(QStringLiteral("GERADA_EM"));
    if (lote.isEmpty() || lote.size() > 120 || !gerada || gerada->Value().isNullOrUnassigned())
        ServerFaults::refuse(QStringLiteral("Lote de NFSC inválido."));
    const QDateTime quando = gerada->Value().toDateTime().toDateTime();
    const QString invalida = QStringLiteral("Lista de notas fiscais do lote de NFSC inválida.");
    QHash<QString, TNfsNota> notas;
    QStringList ids;
    const QString texto = nfsTextoParam(ctx.params, "NOTAS");
    for (const QStringView linha : QStringView(texto).split(u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> partes = linha.split(u'\t');
        bool ok = false;
        TNfsNota n;
        if (partes.size() == 4)
            n.numero = partes[1].toLongLong(&ok);
        const QString id = partes.value(0).trimmed().toString();
        if (!ok || id.isEmpty() || id.size() > 38 || notas.contains(id))
            ServerFaults::refuse(invalida);
        n.md5 = partes[2].trimmed().toString();
        n.cancelada = partes[3].trimmed() == u"C";
        notas.insert(id, n);
        ids << id;
    }
    if (ids.isEmpty())
        ServerFaults::refuse(invalida);
    const QString mudou = QStringLiteral("As notas fiscais do lote mudaram depois da pesquisa (outro usuário as alterou"
                                         " ou exportou). Nenhuma foi marcada; faça a pesquisa novamente.");
    // Each block is read by its keys alone (an index on the company would have the database walk
    // all its invoices) and checked before it is written: inside the command's transaction, SQLite
    // holds the write lock since its start and PostgreSQL locks the rows read.
    const QString travar = ctx.db.dialect().isSqlite() ? QString() : QStringLiteral(" FOR UPDATE");
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += nfsBloco) {
        const QStringList bloco = ids.mid(inicio, nfsBloco);
        const QString lista = QStringList(bloco.size(), QStringLiteral("?")).join(u',');
        QVariantList chaves;
        for (const QString &id : bloco)
            chaves << id;
        TSqlQuery lidas(ctx.db,
                        QStringLiteral("SELECT NF_ID, EMPRESA, NUMERO, NFSC_MD5, CANCELADA_EM, NFSC_LOTE,"
                                       " NFCOM_PROTOCOLO FROM NF WHERE NF_ID IN (%1)%2")
                            .arg(lista, travar),
                        chaves);
        qsizetype encontradas = 0;
        while (lidas.next()) {
            ++encontradas;
            const TNfsNota n = notas.value(lidas.value(0).toString().trimmed());
            if (lidas.value(1).toString().trimmed() != empresa || lidas.value(2).toLongLong() != n.numero
                || lidas.value(3).toString().trimmed() != n.md5 || lidas.value(4).isNull() == n.cancelada
                || lidas.value(5).toString().trimmed() != anterior || !lidas.value(6).toString().trimmed().isEmpty())
                ServerFaults::refuse(mudou);
        }
        if (encontradas != bloco.size())
            ServerFaults::refuse(mudou);
        TSqlQuery marcar(
            ctx.db, QStringLiteral("UPDATE NF SET NFSC_LOTE = ?, NFSC_GERADA_EM = ? WHERE NF_ID IN (%1)").arg(lista),
            QVariantList{lote, quando} + chaves);
        if (marcar.numRowsAffected() != bloco.size())
            ServerFaults::refuse(mudou);
    }
}

TProviderCommand nfsComandoMarcarExportadas()
{
    TProviderCommand c;
    c.name = QStringLiteral("MarcarExportadasNFSC");
    c.params = {TProviderParam{QStringLiteral("NOTAS"), T::ftMemo, TParamSource::psClient},
                TProviderParam{QStringLiteral("LOTE_ANTERIOR"), T::ftString, TParamSource::psClient},
                TProviderParam{QStringLiteral("LOTE"), T::ftString, TParamSource::psClient},
                TProviderParam{QStringLiteral("GERADA_EM"), T::ftTimeStamp, TParamSource::psClient}};
    c.access = nfDireito;
    c.changesData = true;
    c.run = nfsMarcarExportadas;
    return c;
}

// A detail of an invoice: read with the invoice (session's company), written with right 81 on
// an invoice of the session's company.
void nfDetalhe(TProviderDef &p, const char *alias)
{
    p.fixedWhere = QStringLiteral("EXISTS (SELECT 1 FROM NF NX WHERE NX.NF_ID = %1.NF_ID AND NX.EMPRESA = :PEMPRESA)")
                       .arg(QLatin1String(alias));
    p.params = {nfSessionCompany};
    p.read = p.insert = p.modify = p.remove = nfDireito;
}

TProviderDef nfItensProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspItensNF");
    p.from = QStringLiteral("FROM NF_ITENS I");
    p.orderBy = QStringLiteral("I.ITEM");
    p.columns = {hidden(keyCol("CODIGO", "I.CODIGO", T::ftString, 38)),
                 requiredCol(labelled(col("DESCRICAO", "I.DESCRICAO", T::ftString, 500), QStringLiteral("Descrição"))),
                 requiredCol(labelled(col("VALOR", "I.VALOR", T::ftCurrency, 0), QStringLiteral("Valor"))),
                 requiredCol(hidden(col("NF_ID", "I.NF_ID", T::ftFixedChar, 38))),
                 labelled(col("ITEM", "I.ITEM", T::ftInteger, 0), QStringLiteral("Item"))};
    p.table = QStringLiteral("NF_ITENS");
    nfDetalhe(p, "I");
    const int nf = p.columnIndex(QStringLiteral("NF_ID")), item = p.columnIndex(QStringLiteral("ITEM"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        nfExigirNotaDaEmpresa(ctx, finalText(row, old, nf));
        if (!old.empty()) {
            if (writeChanges(row, old, nf))
                ServerFaults::refuse(QStringLiteral("O item não pode mudar de nota fiscal."));
            row[std::size_t(item)] = TVariant();
            return;
        }
        // The order number is the server's: after the invoice's last item.
        row[std::size_t(item)] = TVariant(
            TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 FROM NF_ITENS WHERE NF_ID = ?"),
                              {finalText(row, old, nf)})
                .toInt());
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        nfExigirNotaDaEmpresa(ctx, finalText({}, old, nf));
    };
    return p;
}

TProviderDef nfVencimentosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspVencimentosNF");
    p.from = QStringLiteral("FROM NF_VENCIMENTOS V");
    p.orderBy = QStringLiteral("V.DATA");
    p.columns = {hidden(keyCol("NF_VENCIMENTO_ID", "V.NF_VENCIMENTO_ID")),
                 requiredCol(hidden(col("NF_ID", "V.NF_ID", T::ftFixedChar, 38))),
                 requiredCol(labelled(col("VALOR", "V.VALOR", T::ftCurrency, 0), QStringLiteral("Valor"))),
                 labelled(col("DATA", "V.DATA", T::ftTimeStamp, 0), QStringLiteral("Vencimento")),
                 hidden(col("LANC_ID", "V.LANC_ID", T::ftFixedChar, 38))};
    p.table = QStringLiteral("NF_VENCIMENTOS");
    nfDetalhe(p, "V");
    const int nf = p.columnIndex(QStringLiteral("NF_ID")), lanc = p.columnIndex(QStringLiteral("LANC_ID"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        const QString nfId = finalText(row, old, nf);
        nfExigirNotaDaEmpresa(ctx, nfId);
        if (!old.empty()) {
            if (writeChanges(row, old, nf) || writeChanges(row, old, lanc))
                ServerFaults::refuse(QStringLiteral("O vencimento não pode mudar de nota fiscal ou de lançamento."));
            return;
        }
        const QString l = finalText(row, old, lanc);
        if (l.isEmpty())
            return;
        // The entry billed: of the invoice's company, not deleted, not invoiced elsewhere.
        TSqlQuery marcar(ctx.db,
                         QStringLiteral("UPDATE FINANCEIRO SET NF_ID = ?, NF_EMISSAO ="
                                        " (SELECT DATAEMISSAO FROM NF WHERE NF_ID = ?)"
                                        " WHERE CODIGO = ? AND EMPRESA = ? AND EXCLUIDO = '0'"
                                        " AND (NF_ID IS NULL OR NF_ID = ?)"),
                         {nfId, nfId, l, ctx.session.companyId, nfId});
        if (marcar.numRowsAffected() != 1)
            ServerFaults::refuse(QStringLiteral("O lançamento deste vencimento já foi faturado ou não existe."));
        nfAnunciar(ctx, QStringLiteral("dspLanc"));
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        const QString nfId = finalText({}, old, nf);
        nfExigirNotaDaEmpresa(ctx, nfId);
        const QString l = finalText({}, old, lanc);
        if (!l.isEmpty()) {
            TSqlQuery::exec(ctx.db,
                            QStringLiteral("UPDATE FINANCEIRO SET NF_ID = NULL, NF_EMISSAO = NULL"
                                           " WHERE CODIGO = ? AND NF_ID = ?"),
                            {l, nfId});
            nfAnunciar(ctx, QStringLiteral("dspLanc"));
        }
    };
    return p;
}

// One row, NUM: a number of the company's series reserved for this caller alone.
TProviderDef nfProximoNumeroProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspProximoNumeroNF");
    p.from = QStringLiteral("FROM (SELECT CAST(:PNUMERO_RESERVADO AS INTEGER) AS NUM) X");
    p.bindFromParams = true;
    p.params = {nfSessionCompany, TProviderParam{QStringLiteral("SERIE"), T::ftString, TParamSource::psClient},
                TProviderParam{QStringLiteral("PNUMERO_RESERVADO"), T::ftInteger, TParamSource::psClient}};
    p.columns = {readCol("NUM", "X.NUM", T::ftInteger, 0)};
    p.read = nfDireito;
    p.beforeRead = [](const TRowContext &ctx, TParams &params) {
        if (ctx.session.companyId.isEmpty())
            ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
        const TParam *s = params.FindParam(QStringLiteral("SERIE"));
        QString serie = s && !s->Value().isNullOrUnassigned() ? s->Value().toString().trimmed() : QString();
        if (serie.isEmpty())
            serie = QStringLiteral("1");
        // Only a proposal: the number is taken by the invoice saved with it (a draft left unsaved
        // takes none); the unique key refuses a number saved meanwhile by someone else.
        // Every saved invoice keeps its number (cancelled ones too): the next free one follows the
        // highest saved.
        const qint64 numero = TSqlQuery::scalar(ctx.db, nfMaxNumero, {ctx.session.companyId, serie}).toLongLong() + 1;
        if (numero <= 0 || numero > std::numeric_limits<qint32>::max())
            ServerFaults::refuse(QStringLiteral("A numeração de notas fiscais chegou ao fim."));
        setParam(params, QStringLiteral("PNUMERO_RESERVADO"), T::ftInteger, TVariant(int(numero)));
    };
    return p;
}

TProviderDef cfopProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspCFOP");
    p.from = QStringLiteral("FROM CFOP C");
    p.fixedWhere = QStringLiteral("C.EMPRESA_ID = :PEMPRESA");
    p.params = {nfSessionCompany};
    p.orderBy = QStringLiteral("C.NUMERO");
    p.columns = {hidden(keyCol("CFOP_ID", "C.CFOP_ID")),
                 requiredCol(hidden(col("EMPRESA_ID", "C.EMPRESA_ID", T::ftFixedChar, 38))),
                 requiredCol(labelled(col("NUMERO", "C.NUMERO", T::ftInteger, 0), QStringLiteral("Número"))),
                 requiredCol(labelled(col("DESCRICAO", "C.DESCRICAO", T::ftString, 100), QStringLiteral("Descrição"))),
                 labelled(col("INTEGRACAO", "C.INTEGRACAO", T::ftString, 10), QStringLiteral("Integração"))};
    p.table = QStringLiteral("CFOP");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    const int cfopId = p.columnIndex(QStringLiteral("CFOP_ID"));
    p.beforeDelete = [cfopId](const TRowContext &ctx, const std::vector<TVariant> &old) {
        refuseWhileReferenced(ctx.db, QStringLiteral("SELECT COUNT(*) FROM NF WHERE CFOP_ID = ?"),
                              finalText({}, old, cfopId),
                              QStringLiteral("Este CFOP é usado por notas fiscais e não pode ser excluído."));
    };
    return p;
}

} // namespace

void registerNotaFiscalProviders(TProviderRegistry &registry)
{
    registry.add(nfProvider());
    registry.add(nfItensProvider());
    registry.add(nfVencimentosProvider());
    registry.add(nfProximoNumeroProvider());
    registry.add(cfopProvider());
}
