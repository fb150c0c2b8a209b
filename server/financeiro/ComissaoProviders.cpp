// The commissions of the session's company, one provider per beneficiary: the sales contacts
// of the contracts ("dspComissaoContato": a row for the main contact and one for the second),
// the agencies ("dspComissaoAgencia"), the managers ("dspComissaoGerente") and the
// representatives ("dspComissaoRepresentante").
//
// A row is a settled receivable of a contract (settled in PDATA_INICIO..PDATA_FIM) whose
// beneficiary holds a percentage above zero: the contact's commission and the manager's are
// taken on the entry's net value, the agency's on its gross value, the representative's on the
// net value. PAGTO_DATA is the settlement of the payable entry the row is linked to.
//
// Reading needs the consult's right (71 contacts, 74 agencies, 72 managers, 73
// representatives); the contacts of others need right 88 too, else the read is held to the
// user's own sales contact. The only write is the link to the payable entry that pays the row,
// with the same right and right 16: it goes from empty to a payable of the session's company,
// never over another link, in the same call that stores the payable.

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

constexpr int ComissaoContatos = 71;
constexpr int ComissaoGerentes = 72;
constexpr int ComissaoRepresentantes = 73;
constexpr int ComissaoAgencias = 74;
constexpr int ComissaoTodosContatos = 88;

// What every family shares: the settled receivables of contracts, with the names around them.
const QString comBase =
    QStringLiteral(" FROM FINANCEIRO L JOIN CONTRATOS C ON C.ID = L.CONTRATO"
                   " LEFT JOIN CLIENTES CL ON CL.CODIGO = L.CLIENTE LEFT JOIN CLIENTES AG ON AG.CODIGO = C.AGENCIA"
                   " WHERE L.MOVIMENTO = 'C' AND L.EXCLUIDO = '0' AND L.LIQUIDADO IS NOT NULL");

// Each family's SELECT ends with this list, and comCol reads these aliases through X. CONTRATO is
// the contract's number here, while CONTRATO_ID carries its id. DESCONTO_AGENCIA is derived: a
// gross value of 1000 and a net of 800 give 200.
const QString comColunasBase = QStringLiteral(
    "L.CODIGO AS CODIGO, L.EMPRESA AS EMPRESA_ID, L.CONTRATO AS CONTRATO_ID, C.NUMERO AS CONTRATO, C.PI AS PI,"
    " L.VENCIMENTO AS VENCIMENTO, L.LIQUIDADO AS LIQUIDADO, L.DESCRICAO AS DESCRICAO,"
    " CL.RAZAOSOCIAL AS CLIENTE_RAZAO, CL.NOMEFANTASIA AS CLIENTE_NOME,"
    " AG.RAZAOSOCIAL AS AGENCIA_RAZAO, AG.NOMEFANTASIA AS AGENCIA_NOME,"
    " L.VALORBRUTO AS VALOR_BRUTO, L.VALOR AS VALOR_LIQUIDO, L.VALORBRUTO - L.VALOR AS DESCONTO_AGENCIA,"
    " L.DESCONTO AS OUTROS_DESCONTOS");

// Describes one kind of beneficiary so that comProvider can build the four providers the same way.
// The names given here must be aliases produced by derivada.
struct TFamilia
{
    const char *provider;
    // Needed to read and to modify, and required again for the session's company when a row is
    // written.
    int direito;
    // CODIGO where an entry gives at most one row; the contacts use ID, since one entry can give
    // two rows there.
    const char *chave; // key field
    const char *valor; // commission amount
    const char *percentual;
    const char *beneficiario; // beneficiary id
    // Also the first sort key, so the rows of one beneficiary name stay together.
    const char *nome; // beneficiary name
    // Company and period are not filtered here but outside, in the fixedWhere set by comProvider.
    QString derivada; // the derived table's SELECT (without parameters)
    // Must include the link column or columns, because comProvider looks up their positions among
    // the provider's columns to know what may be written.
    QList<TProviderColumn> extras; // the family's own columns
};

// Reads the alias of the same name from the derived table X. Nothing built here maps to a stored
// column, which is why the link is saved by a statement of its own in beforeWrite.
TProviderColumn comCol(const char *field, T type, int size, const char *label = nullptr)
{
    return readCol(field, (QByteArrayLiteral("X.") + field).constData(), type, size, label);
}

// The link column a row of the family writes (contacts: by the row's origin).
QString comColunaVinculo(const QString &provider, int origem)
{
    // Only the contacts look at origem; the other families have one link per entry and ignore it.
    if (provider == u"dspComissaoContato")
        return origem == 2 ? QStringLiteral("COMISSAO_CONTATO2") : QStringLiteral("COMISSAO_CONTATO");
    if (provider == u"dspComissaoAgencia")
        return QStringLiteral("COMISSAO_AGENCIA");
    if (provider == u"dspComissaoGerente")
        return QStringLiteral("COMISSAO_GERENTE");
    // This is the fallback as well as the representatives' answer, so a further family needs its
    // own branch above or it would write into this column.
    return QStringLiteral("COMISSAO_REPRESENTANTE");
}

// Builds one family's provider: the family's SELECT becomes the derived table X, filtered by
// company and period, and the only change let through is the link to the payable.
TProviderDef comProvider(const TFamilia &f)
{
    TProviderDef p;
    p.name = QString::fromLatin1(f.provider);
    p.from = QStringLiteral("FROM (") + f.derivada + QStringLiteral(") X");
    // The end is exclusive, so a settlement at any hour of the last day can be included and
    // adjoining periods never share a row.
    p.fixedWhere = QStringLiteral("X.EMPRESA_ID = :PEMPRESA AND X.LIQUIDADO >= :PINICIO AND X.LIQUIDADO < :PFIM");
    // The client sends PDATA_INICIO and PDATA_FIM; PINICIO and PFIM, which the filter uses, are
    // filled from them in beforeRead.
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PINICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM"), T::ftTimeStamp, TParamSource::psClient}};
    p.orderBy = QStringLiteral("X.") + QString::fromLatin1(f.nome) + QStringLiteral(", X.LIQUIDADO, X.CONTRATO");
    // Size 40 fits the contacts' key: a CODIGO of 38 characters plus the suffix "-1" or "-2".
    TProviderColumn chave = comCol(f.chave, T::ftString, 40);
    chave.key = true;
    chave.hidden = true;
    p.columns = {chave};
    // The update finds the entry by CODIGO, so a family keyed by something else carries it as an
    // extra hidden column. Where it is already the key, adding it again would duplicate it.
    if (qstrcmp(f.chave, "CODIGO") != 0)
        p.columns << hidden(comCol("CODIGO", T::ftFixedChar, 38));
    p.columns << hidden(comCol(f.beneficiario, T::ftFixedChar, 38)) << f.extras
              << hidden(comCol("CONTRATO_ID", T::ftFixedChar, 38)) << comCol("CONTRATO", T::ftString, 20, "Contrato")
              << comCol("PI", T::ftString, 30, "PI") << comCol("VENCIMENTO", T::ftTimeStamp, 0, "Vencimento")
              << comCol("LIQUIDADO", T::ftTimeStamp, 0, "Liquidado")
              << comCol("DESCRICAO", T::ftString, 100, "Descrição")
              << comCol("PAGTO_DATA", T::ftTimeStamp, 0, "Pagamento Comissão");
    p.table = QStringLiteral("FINANCEIRO");
    const TAccess direito{TAccess::akRight, f.direito};
    // Only read and modify are opened with the family's right; insert and remove are not set, as
    // the rows are derived from entries.
    p.read = p.modify = direito;
    // The period's days are whole.
    p.beforeRead = [](const TRowContext &, TParams &params) {
        periodOfDays(params, QStringLiteral("PDATA_INICIO"), QStringLiteral("PDATA_FIM"), QStringLiteral("PINICIO"),
                     QStringLiteral("PFIM"));
    };
    // The hook runs after comProviders has returned and f's family is gone, so it keeps copies of
    // the name and right and never refers to f.
    const QString provider = p.name;
    const int direitoFamilia = f.direito;
    const int idxCodigo = p.columnIndex(QStringLiteral("CODIGO"));
    const int idxOrigem = p.columnIndex(QStringLiteral("ORIGEM_CONTATO"));
    // The contacts have no fixed link column: vinculo stays empty, idxVinculo becomes -1, and the
    // hook picks between idxVinculo1 and idxVinculo2 for each row.
    const QString vinculo = provider == u"dspComissaoContato" ? QString() : comColunaVinculo(provider, 1);
    const int idxVinculo = vinculo.isEmpty() ? -1 : p.columnIndex(vinculo);
    const int idxVinculo1 = p.columnIndex(QStringLiteral("COMISSAO_CONTATO"));
    const int idxVinculo2 = p.columnIndex(QStringLiteral("COMISSAO_CONTATO2"));
    // Checks both rights, refuses a change to anything but the link, validates the payable, and
    // stores the link with its own UPDATE. The row is then blanked so that nothing is left for the
    // ordinary write.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        financeiroExigirDireito(ctx, ctx.session.companyId, direitoFamilia);
        financeiroExigirDireito(ctx, ctx.session.companyId, AlterarLancamentos);
        // The origin is read from the old values, so it is the row as loaded that decides which
        // link is written. Families without ORIGEM_CONTATO count as origin 1.
        const int origem = idxOrigem >= 0 ? finalValue({}, old, idxOrigem).toInt() : 1;
        const int idx = idxVinculo >= 0 ? idxVinculo : (origem == 2 ? idxVinculo2 : idxVinculo1);
        const QString coluna = comColunaVinculo(provider, origem);
        // Every other column is compared, the other contact's link included: a row of origin 2 may
        // change COMISSAO_CONTATO2 but not COMISSAO_CONTATO.
        for (int i = 0; i < int(row.size()); ++i)
            if (i != idx && writeChanges(row, old, i))
                ServerFaults::refuse(QStringLiteral("Só o lançamento de pagamento da comissão pode ser gravado."));
        const QString pagamento = finalText(row, old, idx);
        // A row sent without a change to its link skips the checks and the UPDATE, and is only
        // blanked below.
        if (writeChanges(row, old, idx)) {
            // A link is set once: a commission that already has a payable is refused, so it is not
            // paid through a second one.
            if (!finalText({}, old, idx).isEmpty())
                ServerFaults::refuse(QStringLiteral("Selecione apenas comissões sem lançamento gerado!"));
            // The payable is looked up in the database, so when both are saved together it must be
            // stored before this row. It has to be a payable ('D'), not excluded, and of the
            // session's company.
            if (!pagamento.isEmpty()
                && TSqlQuery::scalar(ctx.db,
                                     QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE CODIGO = ? AND EMPRESA = ?"
                                                    " AND MOVIMENTO = 'D' AND EXCLUIDO = '0'"),
                                     {pagamento, ctx.session.companyId})
                           .toInt()
                       != 1)
                ServerFaults::refuse(QStringLiteral("O lançamento de pagamento da comissão não existe."));
            // A row of another company (or one gone meanwhile) is not written, and the write is
            // refused rather than reported as done.
            const TSqlQuery atualizacao(
                ctx.db, QStringLiteral("UPDATE FINANCEIRO SET %1 = ? WHERE CODIGO = ? AND EMPRESA = ?").arg(coluna),
                {pagamento.isEmpty() ? QVariant() : QVariant(pagamento), finalText({}, old, idxCodigo),
                 ctx.session.companyId});
            if (atualizacao.numRowsAffected() != 1)
                ServerFaults::refuse(QStringLiteral("Registro não encontrado."));
            // The UPDATE changes FINANCEIRO outside the provider's own write, so dspLanc is
            // announced by hand. The list may be null, and the contains test keeps one mention
            // however many rows the call links.
            if (ctx.announcements && !ctx.announcements->contains(QStringLiteral("dspLanc")))
                ctx.announcements->append(QStringLiteral("dspLanc"));
        }
        // The statement above wrote the link; the row itself has no column of its own to write.
        for (TVariant &v : row)
            v = TVariant();
    };
    return p;
}

// Gives two select columns from one link: the settlement date of the payable it points to, and the
// link itself. The date is null while there is no link or the payable is not settled. One arg call
// fills all three %1, so "COMISSAO_AGENCIA" is both the column read and its alias.
QString comPagamento(const char *coluna)
{
    return QStringLiteral("(SELECT P.LIQUIDADO FROM FINANCEIRO P WHERE P.CODIGO = L.%1) AS PAGTO_DATA, L.%1 AS %1")
        .arg(QLatin1String(coluna));
}

// Builds the four families and then narrows the contacts' provider. That last step takes the first
// item of the list, so the contacts must be added before the others.
QList<TProviderDef> comProviders()
{
    QList<TProviderDef> lista;
    // Contacts: the main contact (origin 1) and the second (origin 2), each with its percentage.
    const auto contato = [](int origem) {
        // The two origins read different contract columns but give the same aliases in the same
        // order, as the UNION ALL of both needs.
        const QString vend = origem == 1 ? QStringLiteral("C.VENDEDOR") : QStringLiteral("C.CONTATO2_ID");
        const QString perc = origem == 1 ? QStringLiteral("C.COMISSAO") : QStringLiteral("C.CONTATO2_COMISSAO");
        // The first arg puts the origin into both %1; the second call then fills %2, %3 and %4
        // with contact, percentage and link. The shared FROM text is cut at " WHERE " so that the
        // joins go in before the conditions. An entry of 1234.56 at 2.5% gives 30.864, rounded to
        // 30.86; the cast is there because PostgreSQL rounds to a number of places only on
        // NUMERIC.
        return QStringLiteral(
                   "SELECT L.CODIGO || '-%1' AS ID, %1 AS ORIGEM_CONTATO, %2 AS CONTATO_ID,"
                   " CT.PESSOA_ID AS CONTATO_PESSOA_ID, PC.NOMEFANTASIA AS CONTATO_NOME,"
                   " %3 AS PERC_COMISSAO, ROUND(CAST(L.VALOR * %3 / 100 AS NUMERIC(18,4)), 2) AS VR_COMISSAO,"
                   " (SELECT P.LIQUIDADO FROM FINANCEIRO P WHERE P.CODIGO = %4) AS PAGTO_DATA,"
                   " L.COMISSAO_CONTATO AS COMISSAO_CONTATO, L.COMISSAO_CONTATO2 AS COMISSAO_CONTATO2, ")
                   .arg(origem)
                   .arg(vend, perc,
                        origem == 1 ? QStringLiteral("L.COMISSAO_CONTATO") : QStringLiteral("L.COMISSAO_CONTATO2"))
               + comColunasBase + comBase.left(comBase.indexOf(QStringLiteral(" WHERE ")))
               + QStringLiteral(" JOIN CONTATOS CT ON CT.CODIGO = %1 LEFT JOIN CLIENTES PC ON PC.CODIGO = CT.PESSOA_ID")
                     .arg(vend)
               + comBase.mid(comBase.indexOf(QStringLiteral(" WHERE "))) + QStringLiteral(" AND %1 > 0").arg(perc);
    };
    // An entry whose contract pays both contacts gives two rows, with keys ending in "-1" and
    // "-2", each with its own percentage and link. A contact without a percentage above zero gives
    // no row.
    TFamilia contatos{"dspComissaoContato",
                      ComissaoContatos,
                      "ID",
                      "VR_COMISSAO",
                      "PERC_COMISSAO",
                      "CONTATO_ID",
                      "CONTATO_NOME",
                      contato(1) + QStringLiteral(" UNION ALL ") + contato(2),
                      {}};
    // ORIGEM_CONTATO and both link columns are hidden but required: beforeWrite uses them to
    // choose and compare the link of each row.
    contatos.extras = {comCol("CONTATO_NOME", T::ftString, 60, "Contato"),
                       hidden(comCol("CONTATO_PESSOA_ID", T::ftFixedChar, 38)),
                       hidden(comCol("ORIGEM_CONTATO", T::ftInteger, 0)),
                       comCol("CLIENTE_RAZAO", T::ftString, 100, "Razão Social"),
                       comCol("CLIENTE_NOME", T::ftString, 100, "Nome Fantasia"),
                       comCol("VALOR_BRUTO", T::ftCurrency, 0, "Valor Bruto"),
                       comCol("DESCONTO_AGENCIA", T::ftCurrency, 0, "Desconto Agência"),
                       comCol("OUTROS_DESCONTOS", T::ftCurrency, 0, "Outros Descontos"),
                       comCol("VALOR_LIQUIDO", T::ftCurrency, 0, "Valor Líquido"),
                       comCol("PERC_COMISSAO", T::ftFloat, 0, "% Comissão"),
                       comCol("VR_COMISSAO", T::ftCurrency, 0, "Valor Comissão"),
                       hidden(comCol("COMISSAO_CONTATO", T::ftFixedChar, 38)),
                       hidden(comCol("COMISSAO_CONTATO2", T::ftFixedChar, 38))};
    lista << comProvider(contatos);

    // SELECT for a family with one beneficiary per contract. pessoa is the contract column holding
    // the beneficiary's id and also the join key, so a contract without one gives no row.
    // valorBase sets what the percentage is taken on: 20% of a gross 1000 gives 200.00, 3% of a
    // net 800 gives 24.00.
    const auto simples = [](const char *id, const char *perc, const char *valorBase, const char *pessoa,
                            const char *nomeAlias, const char *valorAlias, const char *percAlias, const char *vinculo) {
        return QStringLiteral("SELECT %1 AS %2, PB.RAZAOSOCIAL AS %3, %4 AS %5, ROUND(CAST(%6 * %4 / 100 AS "
                              "NUMERIC(18,4)), 2) AS %7, ")
                   .arg(QLatin1String(pessoa), QLatin1String(id), QLatin1String(nomeAlias), QLatin1String(perc),
                        QLatin1String(percAlias), QLatin1String(valorBase), QLatin1String(valorAlias))
               + comPagamento(vinculo) + QStringLiteral(", ") + comColunasBase
               + comBase.left(comBase.indexOf(QStringLiteral(" WHERE ")))
               + QStringLiteral(" JOIN CLIENTES PB ON PB.CODIGO = %1").arg(QLatin1String(pessoa))
               + comBase.mid(comBase.indexOf(QStringLiteral(" WHERE ")))
               + QStringLiteral(" AND %1 > 0").arg(QLatin1String(perc));
    };
    // Visible columns of those three families, plus the hidden link. nome, perc, valor and vinculo
    // must be the same aliases passed to simples, or the column would name something X does not
    // have.
    const auto comuns = [](const char *nome, const char *rotulo, const char *perc, const char *percRotulo,
                           const char *valor, const char *valorRotulo, const char *vinculo) {
        return QList<TProviderColumn>{comCol(nome, T::ftString, 100, rotulo),
                                      comCol("CLIENTE_RAZAO", T::ftString, 100, "Cliente"),
                                      comCol("CLIENTE_NOME", T::ftString, 100, "Nome Fantasia"),
                                      comCol("AGENCIA_RAZAO", T::ftString, 100, "Agência"),
                                      comCol("VALOR_BRUTO", T::ftCurrency, 0, "Valor Bruto"),
                                      comCol("DESCONTO_AGENCIA", T::ftCurrency, 0, "Desconto Agência"),
                                      comCol("VALOR_LIQUIDO", T::ftCurrency, 0, "Valor Líquido"),
                                      comCol(perc, T::ftFloat, 0, percRotulo),
                                      comCol(valor, T::ftCurrency, 0, valorRotulo),
                                      hidden(comCol(vinculo, T::ftFixedChar, 38))};
    };
    // The beneficiary's name is AGENCIA_RAZAO_BENEF because comColunasBase already selects an
    // AGENCIA_RAZAO, and two columns of that name would make X.AGENCIA_RAZAO ambiguous. This is
    // the family calculated on L.VALORBRUTO.
    TFamilia agencias{"dspComissaoAgencia",
                      ComissaoAgencias,
                      "CODIGO",
                      "VALOR_AGENCIA",
                      "PERC_AGENCIA",
                      "AGENCIA_ID",
                      "AGENCIA_RAZAO_BENEF",
                      simples("AGENCIA_ID", "C.COMAGPERC", "L.VALORBRUTO", "C.AGENCIA", "AGENCIA_RAZAO_BENEF",
                              "VALOR_AGENCIA", "PERC_AGENCIA", "COMISSAO_AGENCIA"),
                      comuns("AGENCIA_RAZAO_BENEF", "Agência", "PERC_AGENCIA", "% Agência", "VALOR_AGENCIA",
                             "Valor Agência", "COMISSAO_AGENCIA")};
    TFamilia gerentes{"dspComissaoGerente",
                      ComissaoGerentes,
                      "CODIGO",
                      "VR_COMISSAO",
                      "PERC_COMISSAO",
                      "GERENTE_ID",
                      "GERENTE_NOME",
                      simples("GERENTE_ID", "C.GERENTE_COMISSAO", "L.VALOR", "C.GERENTE_ID", "GERENTE_NOME",
                              "VR_COMISSAO", "PERC_COMISSAO", "COMISSAO_GERENTE"),
                      comuns("GERENTE_NOME", "Gerente", "PERC_COMISSAO", "% Comissão", "VR_COMISSAO", "Valor Comissão",
                             "COMISSAO_GERENTE")};
    TFamilia representantes{"dspComissaoRepresentante",
                            ComissaoRepresentantes,
                            "CODIGO",
                            "VALOR_REPRESENTANTE",
                            "PERC_REPRESENTANTE",
                            "REPRESENTANTE_ID",
                            "REPRESENTANTE_RAZAO",
                            simples("REPRESENTANTE_ID", "C.REPRESENTANTE_COMISSAO", "L.VALOR", "C.REPRESENTANTE_ID",
                                    "REPRESENTANTE_RAZAO", "VALOR_REPRESENTANTE", "PERC_REPRESENTANTE",
                                    "COMISSAO_REPRESENTANTE"),
                            comuns("REPRESENTANTE_RAZAO", "Representante", "PERC_REPRESENTANTE", "% Representante",
                                   "VALOR_REPRESENTANTE", "Valor Representante", "COMISSAO_REPRESENTANTE")};
    lista << comProvider(agencias) << comProvider(gerentes) << comProvider(representantes);

    // The contacts of others need right 88; without it the read keeps to the user's own contact.
    TProviderDef &c = lista.first();
    // A null PCONTATO compares the contact with itself and so keeps every row. This works because
    // CONTATO_ID is never null here: the inner join with CONTATOS drops entries without a contact.
    c.fixedWhere += QStringLiteral(" AND X.CONTATO_ID = COALESCE(:PCONTATO, X.CONTATO_ID)");
    c.params << TProviderParam{QStringLiteral("PCONTATO"), T::ftFixedChar, TParamSource::psClient};
    // The hook set by comProvider is copied before it is replaced and called first by the new one.
    // Without it PINICIO and PFIM would not be filled from the period.
    const auto periodo = c.beforeRead;
    c.beforeRead = [periodo](const TRowContext &ctx, TParams &params) {
        periodo(ctx, params);
        const TParam *parametro = params.FindParam(QStringLiteral("PCONTATO"));
        QString pedido = parametro ? parametro->Value().toString().trimmed() : QString();
        // Without right 88, a request for no contact is narrowed to the user's own, a request for
        // the own contact passes, and one for another contact is refused.
        if (!financeiroTemDireito(ctx, ctx.session.companyId, ComissaoTodosContatos)) {
            const QString proprio =
                TSqlQuery::scalar(ctx.db, QStringLiteral("SELECT CONTATO FROM USUARIOS WHERE CODIGO = ?"),
                                  {ctx.session.userId})
                    .toString()
                    .trimmed();
            // A user with no contact has to be refused here: an empty value would become a null
            // PCONTATO below, which means all contacts.
            if (proprio.isEmpty() || (!pedido.isEmpty() && pedido != proprio))
                ServerFaults::refuse(QStringLiteral(
                    "Você não tem permissão para visualizar a comissão de todos os contatos |Por favor revise seus "
                    "direitos de acesso ou configure seu contato comercial no cadastro de usuário"));
            pedido = proprio;
        }
        // Always set, replacing what the client sent, so the filter sees the decision made above.
        setParam(params, QStringLiteral("PCONTATO"), T::ftFixedChar,
                 pedido.isEmpty() ? TVariant::null() : TVariant(pedido));
    };
    return lista;
}

} // namespace

std::vector<TMigration> comissaoMigrations()
{
    // The columns have no default, so existing entries start with null links, which beforeWrite
    // takes as commissions still without a payable. The names must match those returned by
    // comColunaVinculo.
    return {TMigration{190,
                       QStringLiteral("commission payments: the payable entry paying each commission of an entry"),
                       {
                           QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN COMISSAO_CONTATO CHAR(38)"),
                           QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN COMISSAO_CONTATO2 CHAR(38)"),
                           QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN COMISSAO_AGENCIA CHAR(38)"),
                           QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN COMISSAO_GERENTE CHAR(38)"),
                           QStringLiteral("ALTER TABLE FINANCEIRO ADD COLUMN COMISSAO_REPRESENTANTE CHAR(38)"),
                       }}};
}

void registerComissaoProviders(TProviderRegistry &registry)
{
    // The list returned by comProviders lives until the loop ends, so each definition can be moved
    // out of it instead of copied.
    for (TProviderDef &p : comProviders())
        registry.add(std::move(p));
}
