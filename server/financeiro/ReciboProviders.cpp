// Receipts of the session's company ("dspRecibos"): numbered by the server per company on
// insert, linked to the entry they acknowledge (FINANCEIRO.RECIBO), stamped with their first
// print and cancelled (or deleted, where the station allows it) but never renumbered.
//
// Reads and writes need right 80 ("Financeiro - Recibos") in the session's company. NUMERO and
// CANCELADO_POR are the server's; a cancelled receipt is final; IMPRESSO_EM keeps the first
// print. An entry holds one receipt: a second one is refused, a deleted receipt frees it.

#include "FinanceiroArea.h"
#include "FinanceiroServidor.h"

#include "server/Database.h"
#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include <limits>

namespace {

using namespace ProviderDecl;

// Describes the receipts dataset as data, a table with its columns and rights, plus two hooks that
// carry the rules a plain save could not keep. An insert goes through beforeWrite, which takes a
// number from RECIBO_NUMERACAO and then claims the finance entry; an update goes through the same
// hook but only has its fields filtered or refused. A delete first lets go of the entry.
// RECIBOS.FINANCEIRO_ID and FINANCEIRO.RECIBO are two ends of one link, so a change to either end
// has to keep the other in step.
constexpr int Recibos = 80;
constexpr TAccess reciboDireito{TAccess::akRight, Recibos};

const TProviderParam reciboEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Builds a column whose SQL expression is the field name behind the alias R, so NUMERO is read as
// R.NUMERO. The alias must stay the one given in p.from.
TProviderColumn rCol(const char *field, T type, int size, const char *label = nullptr)
{
    TProviderColumn c = col(field, (QByteArrayLiteral("R.") + field).constData(), type, size);
    // Labels hold accented letters in UTF-8, so Latin-1 decoding, as used for the plain column
    // names below, would garble them.
    return label ? labelled(std::move(c), QString::fromUtf8(label)) : c;
}

// The next receipt number of a company, past any stored one, in the caller's transaction (the
// update holds the row's lock until commit, so a second caller waits for it).
int reciboReservar(TDatabase &db, const QString &empresa)
{
    // Makes sure the company has a counter row, since the UPDATE below would otherwise match
    // nothing. A row already there is left as it is.
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO RECIBO_NUMERACAO (EMPRESA, ULTIMO_NUMERO) VALUES (?, 0)"
                                   " ON CONFLICT (EMPRESA) DO NOTHING"),
                    {empresa});
    // Takes the larger of the counter and the highest stored NUMERO, then adds one: counter 7 with
    // receipt 12 stored gives 13, and counter 13 with 12 as the highest left gives 14. The number
    // of a deleted receipt is therefore not handed out again. A company with no receipts starts at
    // 1.
    const qint64 numero =
        TSqlQuery::scalar(db,
                          QStringLiteral("UPDATE RECIBO_NUMERACAO SET ULTIMO_NUMERO = CASE WHEN ULTIMO_NUMERO >="
                                         " (SELECT COALESCE(MAX(NUMERO), 0) FROM RECIBOS WHERE EMPRESA = ?)"
                                         " THEN ULTIMO_NUMERO ELSE"
                                         " (SELECT COALESCE(MAX(NUMERO), 0) FROM RECIBOS WHERE EMPRESA = ?) END + 1"
                                         " WHERE EMPRESA = ? RETURNING ULTIMO_NUMERO"),
                          {empresa, empresa, empresa})
            .toLongLong();
    // NUMERO is a 32-bit integer, so 2147483647 is the last number accepted; this check is what
    // makes the narrowing below lossless.
    if (numero <= 0 || numero > std::numeric_limits<qint32>::max())
        ServerFaults::refuse(QStringLiteral("A numeração de recibos chegou ao fim."));
    return int(numero);
}

// Linking or freeing a receipt also changes a FINANCEIRO row, so the entries dataset is announced
// along with the receipts. The name is added once however many receipts are written, and nothing
// happens when the context has no announcement list.
void reciboAnunciarLancamentos(const TRowContext &ctx)
{
    if (ctx.announcements && !ctx.announcements->contains(QStringLiteral("dspLanc")))
        ctx.announcements->append(QStringLiteral("dspLanc"));
}

TProviderDef recibosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspRecibos");
    p.from = QStringLiteral("FROM RECIBOS R");
    p.fixedWhere = QStringLiteral("R.EMPRESA = :PEMPRESA");
    p.params = {reciboEmpresa};
    p.orderBy = QStringLiteral("R.EMISSAO, R.NUMERO");
    // NUMERO is not marked required although the table declares it NOT NULL, because beforeWrite
    // fills it in on insert.
    p.columns = {
        hidden(keyCol("ID", "R.ID")),
        rCol("NUMERO", T::ftInteger, 0, "Número"),
        requiredCol(rCol("EMISSAO", T::ftTimeStamp, 0, "Emissão")),
        requiredCol(rCol("SACADO", T::ftString, 500, "Sacado")),
        requiredCol(rCol("VALOR", T::ftCurrency, 0, "Valor")),
        requiredCol(rCol("REFERENTE", T::ftMemo, 0, "Referente")),
        requiredCol(hidden(rCol("EMPRESA", T::ftFixedChar, 38))),
        hidden(rCol("FINANCEIRO_ID", T::ftFixedChar, 38)),
        rCol("CANCELADO_EM", T::ftTimeStamp, 0, "Cancelado em"),
        hidden(rCol("CANCELADO_POR", T::ftFixedChar, 38)),
        rCol("IMPRESSO_EM", T::ftTimeStamp, 0, "Impresso em"),
        requiredCol(rCol("ASSINATURA", T::ftString, 150, "Assinatura")),
    };
    p.table = QStringLiteral("RECIBOS");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = reciboDireito;
    // Positions can only be looked up once p.columns is filled. The hooks copy the resulting
    // integers, not this lambda, which refers to the local p.
    const auto i = [&p](const char *nome) { return p.columnIndex(QString::fromLatin1(nome)); };
    const int id = i("ID"), empresa = i("EMPRESA"), numero = i("NUMERO"), financeiro = i("FINANCEIRO_ID"),
              cancelado = i("CANCELADO_EM"), canceladoPor = i("CANCELADO_POR"), impresso = i("IMPRESSO_EM");
    // An empty old row means an insert; otherwise this is an update and old holds the stored
    // values.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (old.empty()) {
            const QString e = finalText(row, old, empresa);
            row[std::size_t(numero)] = TVariant(reciboReservar(ctx.db, e));
            // A receipt may arrive already cancelled, and then the session's user is recorded. In
            // the other case null replaces whatever the client sent.
            row[std::size_t(canceladoPor)] =
                row[std::size_t(cancelado)].isNullOrUnassigned() ? TVariant::null() : TVariant(ctx.session.userId);
            const QString lanc = finalText(row, old, financeiro);
            if (!lanc.isEmpty()) {
                // RECIBO IS NULL in the condition makes checking and claiming one step: of two
                // receipts inserted for the same entry, the second updates no row and is refused.
                // An entry of another company also matches nothing.
                TSqlQuery ligar(ctx.db,
                                QStringLiteral("UPDATE FINANCEIRO SET RECIBO = ? WHERE CODIGO = ? AND EMPRESA = ?"
                                               " AND RECIBO IS NULL"),
                                {finalText(row, old, id), lanc, e});
                if (ligar.numRowsAffected() != 1)
                    ServerFaults::refuse(QStringLiteral("Este lançamento já tem recibo ou não existe."));
                reciboAnunciarLancamentos(ctx);
            }
            return;
        }
        // The number and who cancelled are the server's; the entry stays the one of the receipt.
        row[std::size_t(numero)] = TVariant();
        row[std::size_t(canceladoPor)] = TVariant();
        if (writeChanges(row, old, financeiro))
            ServerFaults::refuse(QStringLiteral("O recibo não pode mudar de lançamento."));
        // Looks at the stored value, so the save that cancels a receipt passes and every later
        // update is refused, even one that only stamps IMPRESSO_EM.
        if (!finalValue({}, old, cancelado).isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Um recibo cancelado não pode ser alterado."));
        // Has to follow the clearing of CANCELADO_POR above, which would otherwise wipe the user
        // set here.
        if (writeChanges(row, old, cancelado) && !row[std::size_t(cancelado)].isNullOrUnassigned())
            row[std::size_t(canceladoPor)] = TVariant(ctx.session.userId);
        // The first print is the one kept.
        if (!finalValue({}, old, impresso).isNullOrUnassigned())
            row[std::size_t(impresso)] = TVariant();
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        // Searches by the receipt's ID on the entry's side, so a receipt without an entry simply
        // updates no row. Without this step the entry would keep pointing at a deleted receipt and
        // refuse a new one.
        TSqlQuery::exec(ctx.db, QStringLiteral("UPDATE FINANCEIRO SET RECIBO = NULL WHERE RECIBO = ?"),
                        {finalText({}, old, id)});
        reciboAnunciarLancamentos(ctx);
    };
    return p;
}

} // namespace

std::vector<TMigration> reciboMigrations()
{
    // FINANCEIRO must already exist with its RECIBO column, which is indexed here for the search
    // made on delete. UNQ_RECIBOS_EMPRESA_NUMERO backs up the counter: a repeated number within a
    // company fails in the database too.
    return {TMigration{135,
                       QStringLiteral("receipts and their numbers"),
                       {
                           QStringLiteral("CREATE TABLE RECIBOS ("
                                          " ID CHAR(38) NOT NULL PRIMARY KEY,"
                                          " EMPRESA CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                                          " NUMERO INTEGER NOT NULL,"
                                          " EMISSAO TIMESTAMP NOT NULL,"
                                          " SACADO VARCHAR(500) NOT NULL,"
                                          " VALOR NUMERIC(18,4) NOT NULL,"
                                          " REFERENTE {TEXT} NOT NULL,"
                                          " FINANCEIRO_ID CHAR(38) REFERENCES FINANCEIRO (CODIGO),"
                                          " CANCELADO_EM TIMESTAMP,"
                                          " CANCELADO_POR CHAR(38),"
                                          " IMPRESSO_EM TIMESTAMP,"
                                          " ASSINATURA VARCHAR(150) NOT NULL,"
                                          " CONSTRAINT UNQ_RECIBOS_EMPRESA_NUMERO UNIQUE (EMPRESA, NUMERO))"),
                           QStringLiteral("CREATE INDEX IDX_RECIBOS_EMPRESA_EMISSAO ON RECIBOS (EMPRESA, EMISSAO)"),
                           QStringLiteral("CREATE INDEX IDX_FINANCEIRO_RECIBO ON FINANCEIRO (RECIBO)"),
                           QStringLiteral("CREATE TABLE RECIBO_NUMERACAO ("
                                          " EMPRESA CHAR(38) NOT NULL PRIMARY KEY REFERENCES EMPRESAS (CODIGO)"
                                          " ON DELETE CASCADE,"
                                          " ULTIMO_NUMERO INTEGER DEFAULT 0 NOT NULL)"),
                       }}};
}

void registerReciboProviders(TProviderRegistry &registry)
{
    registry.add(recibosProvider());
}
