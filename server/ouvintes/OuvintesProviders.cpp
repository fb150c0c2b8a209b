// The listener desk's providers: listeners and their history, neighbourhoods, zones, praças, the
// cities with their praça, banned phones, the praça of a city and the birthdays of a day.

#include "OuvintesArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/Sessions.h"

#include "server/ServerFaults.h"

#include "base/Exceptions.h"

#include <QDateTime>

namespace {

using namespace ProviderDecl;
namespace D = OuvintesDireitosServidor;

// Filled from the session and not from the client, so a request cannot ask for another company's
// rows by sending its own PEMPRESA.
const TProviderParam sessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Makes an access rule that asks for one right of the catalogue, used below for the writes on
// tables the companies share.
TAccess right(int code)
{
    return TAccess{TAccess::akRight, code};
}

// The label is decoded as UTF-8 because it is a plain literal with accents, such as "Última
// Participação"; read as Latin-1, each accented letter would become two characters.
TProviderColumn dateCol(const char *field, const char *sql, const char *label)
{
    return labelled(col(field, sql, T::ftTimeStamp, 0), QString::fromUtf8(label));
}

// Listeners whose phone or mobile is banned in the session's company.
TNamedCondition banidosCondition()
{
    // The empty list means the condition takes no arguments: the client only names it, and the
    // company comes from the call.
    return TNamedCondition{QStringLiteral("BANIDOS"), {}, [](const TNamedConditionCall &call) {
                               // The company is bound and only its placeholder goes into the SQL
                               // text through arg().
                               const QString empresa = call.bind(call.companyId);
                               // EXISTS keeps one row per listener even when both his phone and
                               // his mobile are banned, where a join would list him twice. A
                               // listener with neither number does not match, since a comparison
                               // with NULL is not true.
                               return QStringLiteral(
                                          "EXISTS (SELECT BN.TELEFONE FROM BANIDOS BN WHERE BN.EMPRESA_ID = %1"
                                          " AND (BN.TELEFONE = O.TELEFONE OR BN.TELEFONE = O.CELULAR))")
                                   .arg(empresa);
                           }};
}

// The listeners of the session's company with their neighbourhood, city and zone. The city
// (CODCIDADE) and zone (ZONAID) are the neighbourhood's and read only: the consult filters on
// them.
TProviderDef ouvintesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspOuvintes");
    // The joins are LEFT so that a listener without a neighbourhood, or without a matching user,
    // is still listed. USUARIOS is joined twice because the user who last changed the listener
    // (UA) and the one who registered him (UC) can differ.
    p.from = QStringLiteral("FROM OUVINTES O LEFT JOIN BAIRROS B ON B.CODIGO = O.BAIRRO"
                            " LEFT JOIN TBL_CIDADE C ON C.CODIGO = B.CIDADE"
                            " LEFT JOIN USUARIOS UA ON UA.CODIGO = O.ATENDENTE"
                            " LEFT JOIN USUARIOS UC ON UC.CODIGO = O.CADASTRADO_POR");
    p.fixedWhere = QStringLiteral("O.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("O.NOME");
    p.params = {sessionCompany};
    // ULTIMAPREMIACAO is a constant NULL cast to a timestamp: the field exists with its type but
    // carries no value. The order of the columns is free as far as beforeWrite goes, since it
    // finds its fields by name.
    p.columns = {hidden(keyCol("CODIGO", "O.CODIGO", T::ftString, 38)),
                 hidden(col("EMPRESA_ID", "O.EMPRESA_ID", T::ftFixedChar, 38)),
                 requiredCol(textCol("NOME", "O.NOME", 50, "Nome")),
                 textCol("TELEFONE", "O.TELEFONE", 20, "Telefone"),
                 textCol("CELULAR", "O.CELULAR", 11, "Celular"),
                 textCol("RG", "O.RG", 20, "RG"),
                 labelled(col("SEXO", "O.SEXO", T::ftFixedChar, 1), QStringLiteral("Sexo")),
                 textCol("EMAIL", "O.EMAIL", 50, "E-mail"),
                 flagCol("NAOENVIAREMAIL", "O.NAOENVIAREMAIL", "Não enviar e-mail"),
                 flagCol("ENVIADO", "O.ENVIADO", "Enviado"),
                 textCol("BAIRRO", "O.BAIRRO", 38, "Bairro"),
                 textCol("ENDERECO", "O.ENDERECO", 50, "Endereço"),
                 labelled(col("CEP", "O.CEP", T::ftFixedChar, 8), QStringLiteral("CEP")),
                 dateCol("ULTIMA_PARTICIPACAO", "O.ULTIMA_PARTICIPACAO", "Última Participação"),
                 labelled(col("PARTICIPACOES", "O.PARTICIPACOES", T::ftSmallint, 0), QStringLiteral("Participações")),
                 dateCol("VENCIMENTOSORTEIO", "O.VENCIMENTOSORTEIO", "Fora de Sorteio até"),
                 dateCol("DATANASCIMENTO", "O.DATANASCIMENTO", "Data de Nascimento"),
                 col("ATENDENTE", "O.ATENDENTE", T::ftString, 38),
                 readCol("ATENDENTE_NOME", "UA.NOME", T::ftString, 50),
                 col("ALTERACAO", "O.ALTERACAO", T::ftTimeStamp, 0),
                 readCol("ULTIMAPREMIACAO", "CAST(NULL AS TIMESTAMP)", T::ftTimeStamp, 0, "Ultima Premiação"),
                 readCol("CODCIDADE", "B.CIDADE", T::ftString, 38),
                 readCol("ZONAID", "B.ZONAID", T::ftString, 38),
                 labelled(col("OBSERVACOES", "O.OBSERVACOES", T::ftMemo, 0), QStringLiteral("Observações")),
                 dateCol("CADASTRADO_EM", "O.CADASTRADO_EM", "Cadastrado em"),
                 col("CADASTRADO_POR", "O.CADASTRADO_POR", T::ftString, 38),
                 readCol("CADASTRADO_POR_NOME", "UC.NOME", T::ftString, 50, "Cadastrado por"),
                 flagCol("PASSAPORTE", "O.PASSAPORTE", "Passaporte"),
                 readCol("BAIRRO_NOME", "B.NOME", T::ftString, 20, "Bairro"),
                 readCol("CIDADE_NOME", "C.CIDADE", T::ftString, 50, "Cidade")};
    // Writes go to OUVINTES alone; the fields taken from the joined tables are declared with
    // readCol.
    p.table = QStringLiteral("OUVINTES");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    // These four columns are NOT NULL in the table, and the values repeat its own defaults. A
    // default in the table applies only when the INSERT leaves the column out, not when it sends
    // NULL.
    p.insertDefaults = {{QStringLiteral("NAOENVIAREMAIL"), QStringLiteral("0")},
                        {QStringLiteral("ENVIADO"), QStringLiteral("0")},
                        {QStringLiteral("PARTICIPACOES"), 0},
                        {QStringLiteral("PASSAPORTE"), QStringLiteral("0")}};
    p.namedConditions = {banidosCondition()};
    // The positions are looked up once, while the provider is built, and copied into the lambda,
    // which runs long after this function has returned.
    const int nascimento = p.columnIndex(QStringLiteral("DATANASCIMENTO"));
    const int atendente = p.columnIndex(QStringLiteral("ATENDENTE"));
    const int alteracao = p.columnIndex(QStringLiteral("ALTERACAO"));
    const int cadastradoEm = p.columnIndex(QStringLiteral("CADASTRADO_EM"));
    const int cadastradoPor = p.columnIndex(QStringLiteral("CADASTRADO_POR"));
    // Runs for inserts and updates alike; an empty old row is what marks an insert.
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // A birth date is before today, whatever the client checked.
        const TVariant data = finalValue(row, old, nascimento);
        // An empty birth date passes. Only the day is compared, and today is refused: on 10 May a
        // birth date of 10 May fails and 9 May passes. The message has the form of a database
        // CHECK violation, naming INSERT or UPDATE, although the OUVINTES table is created without
        // that constraint, so the rule rests on this test.
        if (!data.isNullOrUnassigned() && data.toDateTime().date() >= QDate::currentDate())
            throw EError(QStringLiteral("The %1 statement conflicted with the CHECK constraint \"CK_NASCIMENTO\". "
                                        "The conflict occurred in table \"OUVINTES\".")
                             .arg(old.empty() ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
        // Who changed the listener last, and who registered him, are the server's to say.
        const TDateTime agora = TDateTime::fromDateTime(QDateTime::currentDateTime());
        // These two change on every write. A new listener gets the same instant in ALTERACAO and
        // CADASTRADO_EM, because both come from one reading of the clock.
        row[atendente] = TVariant(ctx.session.userId);
        row[alteracao] = TVariant(agora);
        if (old.empty()) {
            row[cadastradoEm] = TVariant(agora);
            row[cadastradoPor] = TVariant(ctx.session.userId);
        } else {
            // Puts the stored values back over whatever the client sent, so an update cannot
            // rewrite the registration.
            row[cadastradoEm] = old[cadastradoEm];
            row[cadastradoPor] = old[cadastradoPor];
        }
    };
    return p;
}

// Neighbourhoods with the name of their zone. The zone is optional, hence the LEFT JOIN; the city
// is required. There is no company filter, so a change made here is seen by every company.
TProviderDef bairrosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspBairros");
    p.from = QStringLiteral("FROM BAIRROS B LEFT JOIN ZONAS Z ON Z.ZONAID = B.ZONAID");
    p.orderBy = QStringLiteral("B.NOME");
    // The table keeps a name unique within its city only, so two cities may each have a "Centro".
    p.columns = {
        hidden(keyCol("CODIGO", "B.CODIGO", T::ftString, 38)), requiredCol(textCol("NOME", "B.NOME", 20, "Nome")),
        hidden(requiredCol(col("CIDADE", "B.CIDADE", T::ftString, 38))),
        hidden(col("ZONAID", "B.ZONAID", T::ftString, 38)), readCol("ZONA_NOME", "Z.NOME", T::ftString, 30, "Zona")};
    p.table = QStringLiteral("BAIRROS");
    p.read = anySession;
    // Shared by the companies as the cities are: written with the cities' right.
    p.insert = p.modify = p.remove = right(D::AlterarCidades);
    return p;
}

// The commercial register's cities, with the praça the listener desk gives them.
TProviderDef cidadesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPCidades");
    p.from = QStringLiteral("FROM TBL_CIDADE C");
    // The state puts cities of the same name in a fixed order.
    p.orderBy = QStringLiteral("C.CIDADE, C.UF");
    TProviderColumn nome = requiredCol(textCol("NOME", "C.CIDADE", 50, "Nome"));
    // The field is called NOME but its column is CIDADE; this tells the write which column to use,
    // as TBL_CIDADE is read here through C.CIDADE.
    nome.tableColumn = QStringLiteral("CIDADE");
    p.columns = {nome, requiredCol(col("UF", "C.UF", T::ftFixedChar, 2)),
                 hidden(labelled(keyCol("CODIGO", "C.CODIGO", T::ftString, 38), QStringLiteral("Codigo"))),
                 hidden(labelled(col("PRACA_ID", "C.PRACA_ID", T::ftString, 38), QStringLiteral("Codigo da Praça")))};
    p.table = QStringLiteral("TBL_CIDADE");
    p.read = anySession;
    p.insert = p.modify = p.remove = right(D::AlterarCidades);
    // A city the listener desk creates is a Brazilian one, as the commercial register needs.
    p.insertDefaults = {{QStringLiteral("PAIS"), QStringLiteral("Brasil")}};
    return p;
}

// Zones have no company filter: any session reads them, and writing needs a right of its own. The
// table refuses two zones with the same name.
TProviderDef zonasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspZona");
    p.from = QStringLiteral("FROM ZONAS Z");
    p.orderBy = QStringLiteral("Z.NOME");
    p.columns = {hidden(keyCol("ZONAID", "Z.ZONAID", T::ftString, 38)),
                 requiredCol(textCol("NOME", "Z.NOME", 30, "Nome"))};
    p.table = QStringLiteral("ZONAS");
    p.read = anySession;
    p.insert = p.modify = p.remove = right(D::AlterarZonas);
    return p;
}

// Praças follow the same pattern as the zones, with their own right for writing. The cities point
// to them through PRACA_ID.
TProviderDef pracasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPracas");
    p.from = QStringLiteral("FROM PRACAS P");
    p.orderBy = QStringLiteral("P.PRACA_NOME");
    p.columns = {requiredCol(textCol("PRACA_NOME", "P.PRACA_NOME", 30, "Nome da Praça")),
                 hidden(keyCol("PRACA_ID", "P.PRACA_ID", T::ftFixedChar, 38))};
    p.table = QStringLiteral("PRACAS");
    p.read = anySession;
    p.insert = p.modify = p.remove = right(D::AlterarPracas);
    return p;
}

// Finds the name of the praça of one city. The inner join means that a city without a praça gives
// no row, not a row with an empty name, so callers must expect an empty result. With no table and
// no write access set, it only reads.
TProviderDef retornaPracaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspRetornaPraca");
    p.from = QStringLiteral("FROM TBL_CIDADE C JOIN PRACAS P ON P.PRACA_ID = C.PRACA_ID");
    p.fixedWhere = QStringLiteral("C.CODIGO = :PCODCID");
    // The city code may come from the client, unlike the company, because cities belong to no
    // company.
    p.params = {{QStringLiteral("PCODCID"), T::ftString, TParamSource::psClient}};
    p.columns = {readCol("PRACA_NOME", "P.PRACA_NOME", T::ftString, 30)};
    p.read = anySession;
    return p;
}

// The banned phones of the session's company.
TProviderDef banidosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPBanido");
    p.from = QStringLiteral("FROM BANIDOS B");
    p.fixedWhere = QStringLiteral("B.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("B.TELEFONE");
    p.params = {sessionCompany};
    // The phone alone is the key, yet it is unique only within a company. It identifies one row
    // only together with the company filter above.
    p.columns = {labelled(keyCol("TELEFONE", "B.TELEFONE", T::ftString, 20), QStringLiteral("Telefone")),
                 hidden(col("EMPRESA_ID", "B.EMPRESA_ID", T::ftFixedChar, 38)),
                 readCol("EXCLUIR_EM", "B.EXCLUIR_EM", T::ftTimeStamp, 0, "Excluir em")};
    p.table = QStringLiteral("BANIDOS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    const int telefone = p.columnIndex(QStringLiteral("TELEFONE"));
    p.beforeWrite = [telefone](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // Stored as its digits only, so the call desk finds it by the digits it searches.
        QString digitos;
        // Keeps the digits in their order and drops the rest: "(11) 98765-4321" becomes
        // "11987654321".
        for (const QChar c : finalText(row, old, telefone))
            if (c.isDigit())
                digitos += c;
        // Tested after the filtering, so a text with no digits, such as "--", is refused as well
        // as an empty one.
        if (digitos.isEmpty())
            ServerFaults::refuse(QStringLiteral("Informe o telefone."));
        // Two spellings of one number now give the same key, so the table's unique constraint
        // catches the duplicate.
        row[telefone] = TVariant(digitos);
    };
    return p;
}

} // namespace

// The one call that registers the whole desk: it adds the providers built here and then passes the
// registry on for the song requests, so those must not be registered a second time elsewhere.
void registerOuvintesProviders(TProviderRegistry &registry)
{
    registry.add(ouvintesProvider());
    registry.add(bairrosProvider());
    registry.add(cidadesProvider());
    registry.add(zonasProvider());
    registry.add(pracasProvider());
    registry.add(retornaPracaProvider());
    registry.add(banidosProvider());
    registerOuvintesPedidosProviders(registry);
}
