// The commercial registers' providers: programs and their time slots, formats and the companies
// they are sold in, announcers.

#include "ComercialArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/Sessions.h"

#include "base/Exceptions.h"

namespace {

using namespace ProviderDecl;

// The value of PEMPRESA comes from the session, so a query that names it cannot be pointed at
// another company by the client's request. The programs, the time slots and the formats share this
// one definition.
const TProviderParam comercialSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar,
                                             TParamSource::psSessionCompany};

// Shorthand for a write access that rests on a single right. The registers below give it to
// insert, modify and remove together and leave reading to any session; the client situations build
// their own TAccess because they name two numbers.
TAccess comercialRight(int code)
{
    return TAccess{TAccess::akRight, code};
}

// The programs of the session's company; PMODULO ("C" commercial, "M" music) narrows them to a
// side when given. The company always comes from the session.
TProviderDef comercialProgramsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspProgramas");
    p.from = QStringLiteral("FROM PROGRAMAS P");
    // COALESCE makes a missing PMODULO and an empty one mean the same, no filter. Without it a
    // null would make both comparisons unknown and the list would come back empty. With 'M' the
    // first test fails and just the rows with MODULO 'M' remain.
    p.fixedWhere = QStringLiteral("P.EMPRESA_ID = :PEMPRESA AND (COALESCE(:PMODULO, '') = '' OR P.MODULO = :PMODULO)");
    p.orderBy = QStringLiteral("P.DESCRICAO");
    p.params = {comercialSessionCompany, {QStringLiteral("PMODULO"), T::ftString, TParamSource::psClient}};
    TProviderColumn descricao = labelled(col("DESCRICAO", "P.DESCRICAO", T::ftString, 30), QStringLiteral("Descrição"));
    descricao.required = true;
    p.columns = {
        hidden(keyCol("PROGRAMA_ID", "P.PROGRAMA_ID")),
        descricao,
        hidden(col("EMPRESA_ID", "P.EMPRESA_ID", T::ftFixedChar, 38)),
        labelled(col("HORA_INICIO", "P.HORA_INICIO", T::ftTimeStamp, 0), QStringLiteral("Hora Início")),
        labelled(col("HORA_FIM", "P.HORA_FIM", T::ftTimeStamp, 0), QStringLiteral("Hora Fim")),
        labelled(col("DIAS_SEMANA", "P.DIAS_SEMANA", T::ftFixedChar, 7), QStringLiteral("Semana")),
        hidden(flagCol("ROTATIVO", "P.ROTATIVO", "Rotativo")),
        hidden(col("MODULO", "P.MODULO", T::ftFixedChar, 1)),
        labelled(col("SAGAX_ABREVIACAO", "P.SAGAX_ABREVIACAO", T::ftString, 12), QStringLiteral("Abreviação Sagax")),
        flagCol("ATIVO", "P.ATIVO", "Ativo")};
    p.table = QStringLiteral("PROGRAMAS");
    // The rotating check in beforeWrite counts the programs of the session's company, so it fits
    // the written row as long as that row belongs to the same company. Change this scope and that
    // count together.
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    // DIAS_SEMANA holds one character per weekday, Sunday first, so "0000000" is a program with no
    // day chosen yet and "0100000" would be Monday alone. The three values equal the column
    // defaults of the table.
    p.insertDefaults = {{QStringLiteral("ROTATIVO"), QStringLiteral("0")},
                        {QStringLiteral("DIAS_SEMANA"), QStringLiteral("0000000")},
                        {QStringLiteral("ATIVO"), QStringLiteral("1")}};
    // The positions are looked up once, after p.columns is filled, because the row vectors follow
    // that column order. The lambda must capture them by value: it is stored in the definition and
    // runs long after this function has returned.
    const int idCol = p.columnIndex(QStringLiteral("PROGRAMA_ID"));
    const int rotativoCol = p.columnIndex(QStringLiteral("ROTATIVO"));
    p.beforeWrite = [idCol, rotativoCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                         const std::vector<TVariant> &old) {
        // A company has at most one rotating program.
        if (finalValue(row, old, rotativoCol).toString() != u"1")
            return;
        // The program's own id is left out of the count, so saving the rotating program again is
        // accepted. If A is the rotating one, an edit of A counts 0 others and passes, while
        // setting the flag on B counts 1 and is refused.
        const QString id = finalValue(row, old, idCol).toString();
        const QVariant others = TSqlQuery::scalar(
            ctx.db,
            QStringLiteral(
                "SELECT COUNT(*) FROM PROGRAMAS WHERE EMPRESA_ID = ? AND ROTATIVO = '1' AND PROGRAMA_ID <> ?"),
            {ctx.session.companyId, id});
        // An empty old row means an insert, which picks the verb of the message. The constraint
        // name is the same as that of the unique index on PROGRAMAS, so keep the two equal when
        // either is renamed.
        if (others.toInt() > 0)
            throw EError(
                QStringLiteral("The %1 statement conflicted with the CHECK constraint \"CHK_PROGRAMAS_ROTATIVO\". "
                               "The conflict occurred in table \"PROGRAMAS\".")
                    .arg(old.empty() ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
    };
    return p;
}

// The time slots of the company's programs: one slot per program, its days and hours.
TProviderDef comercialScheduleSlotsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspHorariosGeral");
    p.from = QStringLiteral("FROM PROGRAMAS P");
    // A program with either hour missing has no slot and is left out. There is no test of ATIVO or
    // MODULO, so inactive programs and those of both sides are returned as well.
    p.fixedWhere = QStringLiteral("P.EMPRESA_ID = :PEMPRESA AND P.HORA_INICIO IS NOT NULL AND P.HORA_FIM IS NOT NULL");
    p.orderBy = QStringLiteral("P.PROGRAMA_ID");
    p.params = {comercialSessionCompany};
    // The key is marked by hand on a plain column, as in the client kinds, the other list here
    // that has no table to write to.
    TProviderColumn id = col("PROGRAMA_ID", "P.PROGRAMA_ID", T::ftString, 38, false);
    id.key = true;
    p.columns = {id, col("DIAS_SEMANA", "P.DIAS_SEMANA", T::ftFixedChar, 7, false),
                 col("HORA_INICIO", "P.HORA_INICIO", T::ftTimeStamp, 0, false),
                 col("HORA_FIM", "P.HORA_FIM", T::ftTimeStamp, 0, false)};
    // Reading is the one access granted: the definition names no table and sets no insert, modify
    // or remove.
    p.read = anySession;
    return p;
}

// Formats are one list shared by all companies, so there is no company column or scope here; what
// a company sees is decided by its rows in FORMATO_EMPRESA. A format just inserted therefore
// appears in this list after dspFormatoEmpresa has marked it available for the company in
// question.
TProviderDef comercialFormatsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFormatos");
    p.from = QStringLiteral("FROM FORMATOS F");
    // The formats available in a company: EMPRESA_ID when the client names one the user may
    // access (another one gives no rows), else the session's company.
    p.fixedWhere =
        QStringLiteral("EXISTS (SELECT 1 FROM FORMATO_EMPRESA FE WHERE FE.FORMATO_ID = F.ID AND FE.DISPONIVEL = '1'"
                       " AND FE.EMPRESA_ID = COALESCE(NULLIF(:EMPRESA_ID, ''), :PEMPRESA)"
                       " AND (FE.EMPRESA_ID = :PEMPRESA OR :PFULL = 1 OR FE.EMPRESA_ID IN ")
        + accessibleCompanies + QStringLiteral("))");
    // EMPRESA_ID is the one value the client controls. An empty or null one falls back to
    // PEMPRESA; another company's code must also pass the last test of the filter, by full access
    // or by being among the accessible companies. The session's user and full flag are supplied
    // here for that test.
    p.params = {{QStringLiteral("EMPRESA_ID"), T::ftString, TParamSource::psClient},
                comercialSessionCompany,
                sessionUser,
                sessionFull};
    p.orderBy = QStringLiteral("F.DESCRICAO");
    TProviderColumn descricao = labelled(col("DESCRICAO", "F.DESCRICAO", T::ftString, 50), QStringLiteral("Descrição"));
    descricao.required = true;
    // TEMPO counts frames, not seconds. It is required and has no entry in the insert defaults,
    // unlike AO_VIVO, so a new format needs a duration from the client.
    TProviderColumn tempo = labelled(col("TEMPO", "F.TEMPO", T::ftInteger, 0), QStringLiteral("Tempo"));
    tempo.required = true;
    TProviderColumn aoVivo = flagCol("AO_VIVO", "F.AO_VIVO", "Ao Vivo");
    aoVivo.required = true;
    p.columns = {hidden(keyCol("ID", "F.ID")), descricao, tempo, aoVivo, flagCol("ATIVO", "F.ATIVO", "Ativo")};
    p.table = QStringLiteral("FORMATOS");
    p.read = anySession;
    p.insert = p.modify = p.remove = comercialRight(ComercialDireitos::AlterarFormatos);
    p.insertDefaults = {{QStringLiteral("AO_VIVO"), QStringLiteral("0")},
                        {QStringLiteral("ATIVO"), QStringLiteral("1")}};
    return p;
}

// Where a stored format is sold: one row per company the user may access, "0" where the
// format has no row of that company yet. Changing such a row stores it first (as "0"), so the
// change is an ordinary update of the stored row. A user sets the availability only in
// companies he may access.
TProviderDef comercialFormatCompaniesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFormatoEmpresa");
    // The cross join pairs the format with the companies and the left join adds the stored row
    // where there is one. For a user with three accessible companies and a format stored for one
    // of them, the result is three rows, two of which have no FE part.
    p.from = QStringLiteral("FROM FORMATOS F CROSS JOIN EMPRESAS E"
                            " LEFT JOIN FORMATO_EMPRESA FE ON FE.FORMATO_ID = F.ID AND FE.EMPRESA_ID = E.CODIGO");
    // A null FORMATO_ID matches nothing, so a client that has no format selected gets an empty
    // list. The closing parenthesis added at the end belongs to the OR group opened before PFULL.
    p.fixedWhere = QStringLiteral("F.ID = :FORMATO_ID AND (:PFULL = 1 OR E.CODIGO IN ") + accessibleCompanies + u')';
    p.orderBy = QStringLiteral("E.NOME");
    p.params = {{QStringLiteral("FORMATO_ID"), T::ftString, TParamSource::psClient}, sessionUser, sessionFull};
    // The column is read through an expression, so that a company without a stored row shows "0"
    // instead of null. An expression cannot be written to, hence the real column is named
    // separately in tableColumn.
    TProviderColumn disponivel = flagCol("DISPONIVEL", "COALESCE(FE.DISPONIVEL, '0')", "Disponível");
    disponivel.tableColumn = QStringLiteral("DISPONIVEL");
    p.columns = {hidden(keyCol("FORMATO_ID", "F.ID")), hidden(keyCol("EMPRESA_ID", "E.CODIGO")), disponivel,
                 labelled(col("EMPRESA_NOME", "E.NOME", T::ftString, 50, false), QStringLiteral("Empresa"))};
    p.table = QStringLiteral("FORMATO_EMPRESA");
    // The rows shown belong to several companies, so the scope is the user's accessible companies
    // and not the session's one as for the programs.
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scAccessibleOrEmpty;
    p.read = anySession;
    p.insert = p.modify = p.remove = comercialRight(ComercialDireitos::AlterarFormatos);
    const int formatoCol = p.columnIndex(QStringLiteral("FORMATO_ID"));
    const int empresaCol = p.columnIndex(QStringLiteral("EMPRESA_ID"));
    // Makes sure that the row behind a displayed line exists before it is changed. An insert has
    // no old row and needs no such help, so it returns at once.
    p.beforeWrite = [formatoCol, empresaCol](const TRowContext &ctx, std::vector<TVariant> &,
                                             const std::vector<TVariant> &old) {
        if (old.empty())
            return;
        // The key is taken from the old row, which is the line the user was shown. CHAR(38) values
        // may come back padded with blanks, and SQLite compares text exactly, so they are trimmed
        // before being used to search and to insert.
        const QVariantList chave{old[std::size_t(formatoCol)].toString().trimmed(),
                                 old[std::size_t(empresaCol)].toString().trimmed()};
        const QVariant guardadas = TSqlQuery::scalar(
            ctx.db, QStringLiteral("SELECT COUNT(*) FROM FORMATO_EMPRESA WHERE FORMATO_ID = ? AND EMPRESA_ID = ?"),
            chave);
        // The '0' must be written out, since the table's own default for DISPONIVEL is '1'. It
        // also equals the value the user was shown: a line displayed as "0" without a stored row
        // is first inserted as '0', and the update that follows finds a row to set to '1'.
        if (guardadas.toInt() == 0)
            TSqlQuery::exec(
                ctx.db,
                QStringLiteral("INSERT INTO FORMATO_EMPRESA (FORMATO_ID, EMPRESA_ID, DISPONIVEL) VALUES (?, ?, '0')"),
                chave);
    };
    return p;
}

// Announcers are one list for all companies, so the query has no filter and no parameters. The
// table keeps LOCUTOR unique, and the database refuses a second announcer of the same name.
TProviderDef comercialAnnouncersProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPLocutor");
    p.from = QStringLiteral("FROM LOCUTORES L");
    p.orderBy = QStringLiteral("L.LOCUTOR");
    TProviderColumn nome = labelled(col("LOCUTOR", "L.LOCUTOR", T::ftString, 50), QStringLiteral("Nome"));
    nome.required = true;
    // The column is hidden yet required, so the user cannot be expected to fill it in; the insert
    // default "0" below supplies its value.
    TProviderColumn ignorar = hidden(flagCol("IGNORARCHOQUE", "L.IGNORARCHOQUE", "Ignorar Choque"));
    ignorar.required = true;
    p.columns = {hidden(keyCol("CODIGO", "L.CODIGO", T::ftString)),
                 nome,
                 ignorar,
                 hidden(flagCol("SEXO", "L.SEXO", "Sexo")),
                 hidden(col("SAGAX_ID", "L.SAGAX_ID", T::ftInteger, 0)),
                 flagCol("ATIVO", "L.ATIVO", "Ativo")};
    p.table = QStringLiteral("LOCUTORES");
    p.read = anySession;
    p.insert = p.modify = p.remove = comercialRight(ComercialDireitos::AlterarLocutores);
    p.insertDefaults = {{QStringLiteral("IGNORARCHOQUE"), QStringLiteral("0")},
                        {QStringLiteral("ATIVO"), QStringLiteral("1")}};
    return p;
}

// The cities register with the IBGE and SIAFI codes, one list for all companies.
TProviderDef comercialCitiesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPTblCidades");
    p.from = QStringLiteral("FROM TBL_CIDADE C");
    // City names repeat between states, so UF settles the order among equal names. The table's
    // unique constraint likewise covers name, UF and country together.
    p.orderBy = QStringLiteral("C.CIDADE, C.UF");
    TProviderColumn cidade = labelled(col("CIDADE", "C.CIDADE", T::ftString, 50), QStringLiteral("Nome"));
    cidade.required = true;
    // The country is required without a default, so it has to be entered for each new city; the
    // seeded ones carry 'Brasil'.
    TProviderColumn pais = labelled(col("PAIS", "C.PAIS", T::ftString, 20), QStringLiteral("País"));
    pais.required = true;
    p.columns = {hidden(labelled(keyCol("CODIGO", "C.CODIGO", T::ftString), QStringLiteral("Codigo"))),
                 cidade,
                 labelled(col("UF", "C.UF", T::ftString, 2), QStringLiteral("UF")),
                 pais,
                 labelled(col("CODIGO_IBGE", "C.CODIGO_IBGE", T::ftString, 7), QStringLiteral("Código IBGE")),
                 labelled(col("CODIGO_SIAFI", "C.CODIGO_SIAFI", T::ftString, 6), QStringLiteral("Código SIAFI"))};
    p.table = QStringLiteral("TBL_CIDADE");
    p.read = anySession;
    p.insert = p.modify = p.remove = comercialRight(ComercialDireitos::AlterarCidades);
    return p;
}

// A plain register shared by all companies. DESCRICAO is unique in the table, so a repeated branch
// is refused by the database and not by a check here.
TProviderDef comercialBranchesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspRamos");
    p.from = QStringLiteral("FROM RAMO R");
    p.orderBy = QStringLiteral("R.DESCRICAO");
    TProviderColumn descricao = labelled(col("DESCRICAO", "R.DESCRICAO", T::ftString, 50), QStringLiteral("Descrição"));
    descricao.required = true;
    p.columns = {hidden(keyCol("RAMO_ID", "R.RAMO_ID", T::ftString)), descricao};
    p.table = QStringLiteral("RAMO");
    p.read = anySession;
    p.insert = p.modify = p.remove = comercialRight(ComercialDireitos::AlterarRamos);
    return p;
}

// Shared by all companies like the branches, but the table puts no unique constraint on the
// description, so two situations may carry the same text.
TProviderDef comercialClientSituationsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSituacao");
    p.from = QStringLiteral("FROM SITUACAO_CLIENTE S");
    p.orderBy = QStringLiteral("S.SITUACAO_DESCRICAO");
    TProviderColumn descricao =
        labelled(col("SITUACAO_DESCRICAO", "S.SITUACAO_DESCRICAO", T::ftString, 20), QStringLiteral("Descrição"));
    descricao.required = true;
    p.columns = {hidden(keyCol("SITUACAO_ID", "S.SITUACAO_ID", T::ftString)), descricao};
    p.table = QStringLiteral("SITUACAO_CLIENTE");
    p.read = anySession;
    // The clients' screens of the commercial and the finance modules edit it.
    p.insert = p.modify = p.remove = TAccess{TAccess::akRight, 2, 7};
    return p;
}

// The client kinds are server data: read by everyone, written by nobody.
TProviderDef comercialClientKindsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTipoCliente");
    p.from = QStringLiteral("FROM TIPO_CLIENTE T");
    // INTEGRACAO is text and sorts as text. The seeded codes "1" to "8" and "99" come out in
    // numeric order, but a code "10" would land between "1" and "2".
    p.orderBy = QStringLiteral("T.INTEGRACAO");
    TProviderColumn id = col("TIPO_CLIENTE_ID", "T.TIPO_CLIENTE_ID", T::ftString, 38, false);
    id.key = true;
    id.hidden = true;
    p.columns = {id, labelled(col("DESCRICAO", "T.DESCRICAO", T::ftString, 200, false), QStringLiteral("Descrição")),
                 labelled(col("INTEGRACAO", "T.INTEGRACAO", T::ftString, 10, false), QStringLiteral("Integração"))};
    p.read = anySession;
    return p;
}

} // namespace

// The builders above are local to this source, so this function is the way their definitions reach
// the registry. A new provider has to be added here as well as written, or no client can ask for
// it.
void registerComercialProviders(TProviderRegistry &registry)
{
    registry.add(comercialProgramsProvider());
    registry.add(comercialScheduleSlotsProvider());
    registry.add(comercialFormatsProvider());
    registry.add(comercialFormatCompaniesProvider());
    registry.add(comercialAnnouncersProvider());
    registry.add(comercialCitiesProvider());
    registry.add(comercialBranchesProvider());
    registry.add(comercialClientSituationsProvider());
    registry.add(comercialClientKindsProvider());
}
