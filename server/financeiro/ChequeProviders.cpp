// Checks ("dspCheques") and the next check number of an account ("dspProximoNumeroCheque").
//
// A check is seen and written by a user who sees its account (right 59 in the session's
// company, full access, or the account available to that company) and may change entries
// there (right 16). The number is unique per account (UNQ_CHEQUES_CONTA_NUMERO). An issued
// check (CANCELADO "0") is locked: only its clearing date and its cancellation change; once
// cancelled it may be edited again. Checks are never deleted while an entry points to them.

#include "FinanceiroArea.h"
#include "FinanceiroServidor.h"

#include "server/Database.h"
#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "data/Params.h"

namespace {

using namespace ProviderDecl;
using namespace FinanceiroDireitosServidor;

const TProviderParam chqEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Three ways make an account visible: full access, a group of the user that holds right %1 in the
// session's company, or a CONTA_POR_EMPRESA row that makes the account available to that company.
// %1 takes the right's number and %2 the SQL column holding the account, so the query using this
// text must bind PFULL, PUSUARIO and PEMPRESA.
const QString chqContaVisivel =
    QStringLiteral("(:PFULL = 1"
                   " OR EXISTS (SELECT 1 FROM DIREITOS_GRUPO D JOIN USUARIOS_GRUPO G ON G.CODIGO_GRUPO = D.CODIGO_GRUPO"
                   " WHERE G.CODIGO_USUARIO = :PUSUARIO AND D.EMPRESA = :PEMPRESA AND D.CODIGO_DIREITO = %1)"
                   " OR EXISTS (SELECT 1 FROM CONTA_POR_EMPRESA CE WHERE CE.CONTA_ID = %2"
                   " AND CE.EMPRESA_ID = :PEMPRESA AND CE.DISPONIVEL = '1'))");

// Counterpart of chqContaVisivel for the write hooks and the next-number read, which hold one
// account id rather than a query to filter. Both must keep the same rule for accounts, or the list
// and the writes would disagree about which accounts a user reaches.
void chqExigirConta(const TRowContext &ctx, const QString &contaId)
{
    // The right to change entries has no alternative, so it is required before the account is
    // looked at: seeing an account is not enough to write its checks or ask for its next number.
    financeiroExigirDireito(ctx, ctx.session.companyId, AlterarLancamentos);
    if (financeiroTemDireito(ctx, ctx.session.companyId, VisualizarTodasAsContas))
        return;
    // A missing row and a row whose DISPONIVEL is not '1' both count as 0 and are refused alike.
    if (TSqlQuery::scalar(ctx.db,
                          QStringLiteral("SELECT COUNT(*) FROM CONTA_POR_EMPRESA WHERE CONTA_ID = ? AND EMPRESA_ID = ?"
                                         " AND DISPONIVEL = '1'"),
                          {contaId, ctx.session.companyId})
            .toInt()
        == 0)
        ServerFaults::refuse(financeiroSemPermissao);
}

// A column of CHEQUES itself, with one name in the data set and in the table, read through the
// alias Q. The labels carry accented text as UTF-8 bytes, hence fromUtf8.
TProviderColumn cCol(const char *field, T type, int size, const char *label)
{
    return labelled(col(field, (QByteArrayLiteral("Q.") + field).constData(), type, size), QString::fromUtf8(label));
}

TProviderDef chequesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspCheques");
    // The joins are outer so that a check without a payee (FAVORECIDO_ID may be null) still shows,
    // with an empty name.
    p.from = QStringLiteral("FROM CHEQUES Q LEFT JOIN CLIENTES FAV ON FAV.CODIGO = Q.FAVORECIDO_ID"
                            " LEFT JOIN CONTABANCARIA CB ON CB.CODIGO = Q.CONTA_ID");
    p.fixedWhere = chqContaVisivel.arg(VisualizarTodasAsContas).arg(QStringLiteral("Q.CONTA_ID"));
    p.params = {sessionUser, sessionFull, chqEmpresa};
    p.orderBy = QStringLiteral("Q.DATA, Q.NUMERO");
    p.columns = {
        hidden(keyCol("ID", "Q.ID")),
        requiredCol(cCol("CONTA_ID", T::ftFixedChar, 38, "Conta")),
        hidden(cCol("FAVORECIDO_ID", T::ftFixedChar, 38, "Favorecido")),
        requiredCol(cCol("NUMERO", T::ftString, 10, "Número")),
        readCol("CONTA_DESC", "CB.DESCRICAO", T::ftString, 30, "Conta"),
        cCol("DESCRICAO", T::ftString, 50, "Descrição"),
        readCol("RAZAOSOCIAL", "FAV.RAZAOSOCIAL", T::ftString, 50, "Favorecido"),
        cCol("NOMINAL", T::ftString, 50, "Nominal"),
        requiredCol(cCol("DATA", T::ftTimeStamp, 0, "Data")),
        requiredCol(cCol("VALOR", T::ftFloat, 0, "Valor")),
        requiredCol(cCol("ASSINATURA", T::ftString, 30, "Assinatura")),
        cCol("OBSERVACAO", T::ftMemo, 0, "Observações"),
        cCol("CADASTRO", T::ftTimeStamp, 0, "Data de Cadastro"),
        requiredCol(cCol("CIDADE", T::ftString, 30, "Cidade")),
        cCol("COMPENSADO", T::ftTimeStamp, 0, "Compensado"),
        requiredCol(cCol("CANCELADO", T::ftFixedChar, 1, "Cancelado")),
    };
    p.table = QStringLiteral("CHEQUES");
    // Any session passes at this level because the real limits depend on the row: fixedWhere
    // narrows what is read, and beforeWrite and beforeDelete check the account of each check.
    p.read = anySession;
    p.insert = p.modify = p.remove = anySession;
    // A new check starts as issued, so the lock in beforeWrite holds from its next change on.
    p.insertDefaults = {{QStringLiteral("CANCELADO"), QStringLiteral("0")}};
    const auto i = [&p](const char *nome) { return p.columnIndex(QString::fromLatin1(nome)); };
    const int id = i("ID"), conta = i("CONTA_ID"), cancelado = i("CANCELADO");
    // Fields frozen on an issued check. COMPENSADO and CANCELADO are left out on purpose, since
    // clearing and cancelling must stay possible. A cancelled check is not locked, so it can be
    // corrected and set back to '0' in one write.
    std::vector<int> travados;
    for (const char *c : {"CONTA_ID", "FAVORECIDO_ID", "NUMERO", "DESCRICAO", "NOMINAL", "DATA", "VALOR", "ASSINATURA",
                          "OBSERVACAO", "CIDADE"})
        travados.push_back(i(c));
    // The hook outlives this function, so it captures column positions by value. The helper i
    // refers to the local p and must not be used inside it.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        chqExigirConta(ctx, finalText(row, old, conta));
        // No old values means an insert: there is no earlier account and nothing issued yet to
        // protect.
        if (old.empty())
            return;
        // Moving a check needs access to the account it leaves as well as the one it enters;
        // otherwise a user could take checks out of an account closed to them.
        if (writeChanges(row, old, conta))
            chqExigirConta(ctx, finalText({}, old, conta));
        // An issued check takes only its clearing date and its cancellation.
        if (finalText({}, old, cancelado) != u"1" && finalText(row, old, cancelado) != u"1")
            for (int c : travados)
                if (writeChanges(row, old, c))
                    ServerFaults::refuse(QStringLiteral("Não é permitido alterar cheque já emitido. Para alterar é "
                                                        "necessário cancelar o cheque."));
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        chqExigirConta(ctx, finalText({}, old, conta));
        // The count has no filter on the entries, so one marked as excluded still holds its check.
        refuseWhileReferenced(ctx.db, QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE CHEQUE_ID = ?"),
                              finalText({}, old, id),
                              QStringLiteral("Este cheque paga lançamentos e não pode ser excluído."));
    };
    return p;
}

// One row, PROXIMO_NUMERO: one past the highest number of the account's checks that are
// numbers (a number typed with letters does not count).
TProviderDef proximoNumeroChequeProvider()
{
    // The number is only proposed: nothing is stored or reserved, so two reads before a save give
    // the same number, and UNQ_CHEQUES_CONTA_NUMERO then lets only one check keep it.
    TProviderDef p;
    p.name = QStringLiteral("dspProximoNumeroCheque");
    // The query touches no table; it hands back PPROXIMO, which beforeRead computes. PPROXIMO is
    // declared as a client parameter, but the hook overwrites whatever the client sent.
    p.from = QStringLiteral("FROM (SELECT CAST(:PPROXIMO AS INTEGER) AS PROXIMO_NUMERO) X");
    p.bindFromParams = true;
    p.params = {chqEmpresa, TProviderParam{QStringLiteral("CONTA_ID"), T::ftString, TParamSource::psClient},
                TProviderParam{QStringLiteral("PPROXIMO"), T::ftInteger, TParamSource::psClient}};
    p.columns = {readCol("PROXIMO_NUMERO", "X.PROXIMO_NUMERO", T::ftInteger, 0)};
    p.read = anySession;
    p.beforeRead = [](const TRowContext &ctx, TParams &params) {
        const TParam *c = params.FindParam(QStringLiteral("CONTA_ID"));
        // A parameter that is absent, null or blank ends up as an empty text and is refused below.
        const QString conta = c && !c->Value().isNullOrUnassigned() ? c->Value().toString().trimmed() : QString();
        if (conta.isEmpty())
            ServerFaults::refuse(QStringLiteral("Informe a conta do cheque."));
        chqExigirConta(ctx, conta);
        qint64 maior = 0;
        // NUMERO is text, so the highest is found here by value: as text, "9" would sort above
        // "10". With "9", "10" and "12A", the last fails to convert, the highest is 10 and the
        // answer is 11. An account without numeric checks gets 1.
        TSqlQuery q(ctx.db, QStringLiteral("SELECT NUMERO FROM CHEQUES WHERE CONTA_ID = ?"), {conta});
        while (q.next()) {
            bool ok = false;
            const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
            if (ok && n > maior)
                maior = n;
        }
        setParam(params, QStringLiteral("PPROXIMO"), T::ftInteger, TVariant(int(maior + 1)));
    };
    return p;
}

} // namespace

std::vector<TMigration> chequeMigrations()
{
    // CONTABANCARIA, CLIENTES and FINANCEIRO with its CHEQUE_ID column must exist before this
    // runs. The check constraint admits only '0' and '1', which is why the hooks need compare
    // CANCELADO with "1" alone. The index on CHEQUE_ID serves the count made before a delete.
    return {TMigration{136,
                       QStringLiteral("checks"),
                       {
                           QStringLiteral("CREATE TABLE CHEQUES ("
                                          " ID CHAR(38) NOT NULL PRIMARY KEY,"
                                          " CONTA_ID CHAR(38) NOT NULL REFERENCES CONTABANCARIA (CODIGO),"
                                          " FAVORECIDO_ID CHAR(38) REFERENCES CLIENTES (CODIGO),"
                                          " NUMERO VARCHAR(10) NOT NULL,"
                                          " DESCRICAO VARCHAR(50),"
                                          " NOMINAL VARCHAR(50),"
                                          " DATA TIMESTAMP NOT NULL,"
                                          " VALOR DOUBLE PRECISION NOT NULL,"
                                          " ASSINATURA VARCHAR(30) NOT NULL,"
                                          " OBSERVACAO {TEXT},"
                                          " CADASTRO TIMESTAMP,"
                                          " CIDADE VARCHAR(30) NOT NULL,"
                                          " COMPENSADO TIMESTAMP,"
                                          " CANCELADO CHAR(1) DEFAULT '0' NOT NULL,"
                                          " CONSTRAINT UNQ_CHEQUES_CONTA_NUMERO UNIQUE (CONTA_ID, NUMERO),"
                                          " CONSTRAINT CHK_CHEQUES_CANCELADO CHECK (CANCELADO IN ('0', '1')))"),
                           QStringLiteral("CREATE INDEX IDX_CHEQUES_DATA ON CHEQUES (DATA)"),
                           QStringLiteral("CREATE INDEX IDX_FINANCEIRO_CHEQUE ON FINANCEIRO (CHEQUE_ID)"),
                       }}};
}

void registerChequeProviders(TProviderRegistry &registry)
{
    registry.add(chequesProvider());
    registry.add(proximoNumeroChequeProvider());
}
