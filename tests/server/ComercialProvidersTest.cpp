// The commercial registers on the server: programs of the session's company only, one rotating
// program, announcers' unique names, and the rights behind formats and announcers.

#include "ServerTestSupport.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using TComValues = std::map<QString, TVariant>;

// Reads the literal as UTF-8, so accented names such as "Manhã" reach the server intact.
TVariant comStr(const char *text)
{
    return TVariant(QString::fromUtf8(text));
}

} // namespace

// Sends inserts and changes to the register providers as clients do, in encoded deltas, and checks
// the text of the refusal or the rows read back. insert() and modify() build the delta from
// name-to-value maps through rowOf(), and applied() sends it and returns an empty string when
// everything was stored. vera and caio work in the same company and differ in their rights, so the
// same row sent by both shows whether the server checks them.
class ComercialProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        // A commercial user with no right of the registers, and one with both.
        makeUser(QStringLiteral("vera"), QStringLiteral("v3ra"), companyId, {2});
        vera = loginAs(QStringLiteral("vera"), QStringLiteral("v3ra"), 2);
        server->admin().trocarEmpresa(vera, companyId);
        // 53 and 64 are what caio has beyond vera, so a write refused to her and accepted from him
        // rests on these two.
        makeUser(QStringLiteral("caio"), QStringLiteral("ca1o"), companyId, {2, 53, 64});
        caio = loginAs(QStringLiteral("caio"), QStringLiteral("ca1o"), 2);
        server->admin().trocarEmpresa(caio, companyId);
    }

    // Parameters are created as ftString whatever the variant holds, and no filter text is sent.
    TColumnStore read(const QString &client, const QString &provider, const TComValues &paramValues = {})
    {
        TParams params;
        for (const auto &[name, value] : paramValues)
            params.CreateParam(TFieldType::ftString, name).SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, params, QString()).packet);
    }
    // Places the values in the order of the field definitions, as a delta row needs. Columns not
    // named in the map stay unset, and a name the provider does not have is dropped without an
    // error, so check the spelling when adding a column.
    std::vector<TVariant> rowOf(const TFieldDefs &defs, const TComValues &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    // Inserts the rows in one apply as `client`; the first refusal's text, empty when stored.
    QString insert(const QString &client, const QString &provider, const std::vector<TComValues> &rows)
    {
        TDelta d;
        // The definitions are read as adminClient, so the rights of the client under test matter
        // in the apply alone. Just the field definitions are used, so the value "x" need not match
        // a format.
        d.fields = read(adminClient, provider, {{QStringLiteral("FORMATO_ID"), comStr("x")}}).fieldDefs();
        std::int64_t id = 0;
        // Changes are numbered from 1 within the delta and carry a new row but no old one.
        for (const TComValues &values : rows)
            d.changes.push_back({TUpdateKind::ukInsert, ++id, {}, {}, rowOf(d.fields, values)});
        return applied(client, provider, d);
    }
    // A change of a row read back from the company (its stored company id among the old values).
    QString modify(const QString &client, const QString &provider, TComValues old, const TComValues &now)
    {
        // old is a copy, so the caller's map is not altered.
        old[QStringLiteral("EMPRESA_ID")] = TVariant(companyId);
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        // The old row holds the values the caller knows and the new row just the changed columns;
        // the others stay unset there.
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, rowOf(d.fields, old), rowOf(d.fields, now)});
        return applied(client, provider, d);
    }
    // Applies one provider's delta and turns the outcome into text. The reconcile packet is
    // decoded with the same field definitions the delta was built on. An exception from the server
    // is not caught and reaches the test.
    QString applied(const QString &client, const QString &provider, const TDelta &d)
    {
        const std::vector<TApplyResult> results =
            server->providers().applyDeltas(client, 0, {{provider, d.encode(), QCborValue()}}, 0);
        for (const TApplyResult &r : results)
            if (r.errorCount > 0)
                return TReconcilePacket::decode(r.data, d.fields).errors.front().message;
        return QString();
    }
    // The row leaves out EMPRESA_ID, which the server fills in from the session. A program is not
    // rotating unless "1" is passed.
    static TComValues program(const char *id, const char *name, const char *rotativo = "0")
    {
        return {{QStringLiteral("PROGRAMA_ID"), comStr(id)},
                {QStringLiteral("DESCRICAO"), comStr(name)},
                {QStringLiteral("MODULO"), comStr("C")},
                {QStringLiteral("DIAS_SEMANA"), comStr("0111110")},
                {QStringLiteral("ROTATIVO"), comStr(rotativo)}};
    }

    QString vera;
    QString caio;
};

TEST_F(ComercialProvidersTest, ProgramsBelongToTheSessionsCompanyWhateverTheClientSends)
{
    TComValues manha = program("{P1}", "Manhã");
    // A company id sent by the client is not trusted: the row is the session's company's.
    manha[QStringLiteral("EMPRESA_ID")] = comStr("{OUTRA-EMPRESA}");
    // The same row is stored just below once the company id is taken out, so that id is what
    // caused the refusal.
    EXPECT_FALSE(insert(vera, QStringLiteral("dspProgramas"), {manha}).isEmpty());
    manha.erase(QStringLiteral("EMPRESA_ID"));
    ASSERT_EQ(insert(vera, QStringLiteral("dspProgramas"), {manha}), QString());

    const TColumnStore rows = read(vera, QStringLiteral("dspProgramas"), {{QStringLiteral("PMODULO"), comStr("C")}});
    ASSERT_EQ(rows.rowCount(), 1u);
    EXPECT_EQ(rows.value(rows.indexOf(QStringLiteral("EMPRESA_ID")), 0).toString(), companyId);
    // ATIVO was not sent, so the "1" was filled in on the server's side.
    EXPECT_EQ(rows.value(rows.indexOf(QStringLiteral("ATIVO")), 0).toString(), QStringLiteral("1"));
    // The stored program has module "C", so asking for "M" must find nothing.
    EXPECT_EQ(read(vera, QStringLiteral("dspProgramas"), {{QStringLiteral("PMODULO"), comStr("M")}}).rowCount(), 0u);
    EXPECT_EQ(read(vera, QStringLiteral("dspHorariosGeral")).rowCount(), 0u) << "no hours, no slot";
}

TEST_F(ComercialProvidersTest, ASecondRotatingProgramIsRefusedByTheConstraintsName)
{
    // One rotating and one ordinary program go in together, which shows that the constraint does
    // not count programs with ROTATIVO "0".
    ASSERT_EQ(
        insert(vera, QStringLiteral("dspProgramas"), {program("{P1}", "Rotativo", "1"), program("{P2}", "Tarde")}),
        QString());
    // The message must carry the constraint's name, which tells this refusal from one for another
    // cause.
    EXPECT_THAT(insert(vera, QStringLiteral("dspProgramas"), {program("{P3}", "Outro", "1")}).toStdString(),
                ::testing::HasSubstr("CHK_PROGRAMAS_ROTATIVO"));
    // The rule holds for changes too: {P2} was stored as an ordinary program and may not become
    // rotating while {P1} is.
    EXPECT_THAT(modify(vera, QStringLiteral("dspProgramas"), program("{P2}", "Tarde"),
                       {{QStringLiteral("ROTATIVO"), comStr("1")}})
                    .toStdString(),
                ::testing::HasSubstr("CHK_PROGRAMAS_ROTATIVO"));
    // The rotating program itself may be saved again.
    EXPECT_EQ(modify(vera, QStringLiteral("dspProgramas"), program("{P1}", "Rotativo", "1"),
                     {{QStringLiteral("DESCRICAO"), comStr("Rotativo 24h")}}),
              QString());
}

TEST_F(ComercialProvidersTest, FormatsAndAnnouncersNeedTheirRightsOnTheServer)
{
    const TComValues formato = {{QStringLiteral("ID"), comStr("{F1}")},
                                {QStringLiteral("DESCRICAO"), comStr("Spot 30\"")},
                                {QStringLiteral("TEMPO"), TVariant(900)}};
    // Makes {F1} available in the session's company; the format it names has to be stored first.
    const TComValues disponivel = {{QStringLiteral("FORMATO_ID"), comStr("{F1}")},
                                   {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                                   {QStringLiteral("DISPONIVEL"), comStr("1")}};
    const TComValues locutor = {{QStringLiteral("CODIGO"), comStr("{L1}")}, {QStringLiteral("LOCUTOR"), comStr("Ana")}};
    const QString denied = QStringLiteral("Sem permissão");

    // vera's refusals come before anything is stored, so they cannot stem from a duplicate row.
    EXPECT_THAT(insert(vera, QStringLiteral("dspFormatos"), {formato}).toStdString(),
                ::testing::HasSubstr(denied.toStdString()));
    EXPECT_THAT(insert(vera, QStringLiteral("DSPLocutor"), {locutor}).toStdString(),
                ::testing::HasSubstr(denied.toStdString()));
    ASSERT_EQ(insert(caio, QStringLiteral("dspFormatos"), {formato}), QString());
    // By now the format exists, so the refusal is about vera's right and not about a missing
    // format. caio then stores the same row.
    EXPECT_THAT(insert(vera, QStringLiteral("dspFormatoEmpresa"), {disponivel}).toStdString(),
                ::testing::HasSubstr(denied.toStdString()));
    ASSERT_EQ(insert(caio, QStringLiteral("dspFormatoEmpresa"), {disponivel}), QString());
    ASSERT_EQ(insert(caio, QStringLiteral("DSPLocutor"), {locutor}), QString());

    // Everyone reads them.
    const TColumnStore empresas =
        read(vera, QStringLiteral("dspFormatoEmpresa"), {{QStringLiteral("FORMATO_ID"), comStr("{F1}")}});
    ASSERT_EQ(empresas.rowCount(), 1u);
    // The name was not part of the row sent; the provider adds it from the company.
    EXPECT_FALSE(empresas.value(empresas.indexOf(QStringLiteral("EMPRESA_NOME")), 0).toString().isEmpty());
    EXPECT_EQ(read(vera, QStringLiteral("DSPLocutor")).rowCount(), 1u);
    // Availability in a company the user cannot reach is refused.
    TComValues outra = disponivel;
    // caio has the right and the row is otherwise the one he stored above, with just the company
    // changed.
    outra[QStringLiteral("EMPRESA_ID")] = comStr("{00000000-0000-0000-0000-000000000000}");
    EXPECT_FALSE(insert(caio, QStringLiteral("dspFormatoEmpresa"), {outra}).isEmpty());
}

TEST_F(ComercialProvidersTest, ASecondAnnouncerOfTheSameNameIsRefusedByTheConstraintsName)
{
    ASSERT_EQ(insert(caio, QStringLiteral("DSPLocutor"),
                     {{{QStringLiteral("CODIGO"), comStr("{L1}")}, {QStringLiteral("LOCUTOR"), comStr("Ana")}}}),
              QString());
    // The key is new and the name alone repeats, so the primary key cannot be what refuses the
    // row.
    EXPECT_THAT(insert(caio, QStringLiteral("DSPLocutor"),
                       {{{QStringLiteral("CODIGO"), comStr("{L2}")}, {QStringLiteral("LOCUTOR"), comStr("Ana")}}})
                    .toStdString(),
                ::testing::HasSubstr("UNQ_LOCUTORES_LOCUTOR"));
}

// Reads the rows a new database starts with, then tries to write to those registers with and
// without the rights.
TEST_F(ComercialProvidersTest, ANewDatabaseHoldsTheMunicipalitiesAndTheReadOnlyClientKinds)
{
    const TColumnStore cidades = read(vera, QStringLiteral("DSPTblCidades"));
    ASSERT_EQ(cidades.rowCount(), 5570u);
    const int nome = cidades.indexOf(QStringLiteral("CIDADE"));
    const int uf = cidades.indexOf(QStringLiteral("UF"));
    const int ibge = cidades.indexOf(QStringLiteral("CODIGO_IBGE"));
    // Keyed by name and state, as "São Paulo/SP", because cities in different states may share a
    // name.
    std::map<QString, QString> porNome;
    for (std::uint32_t r = 0; r < cidades.rowCount(); ++r)
        porNome[cidades.value(nome, r).toString() + u'/' + cidades.value(uf, r).toString()] =
            cidades.value(ibge, r).toString();
    // Looking up a missing key yields an empty string, so an absent city shows as a failed
    // comparison.
    EXPECT_EQ(porNome[QStringLiteral("São Paulo/SP")], QStringLiteral("3550308"));
    EXPECT_EQ(porNome[QStringLiteral("Alta Floresta D'Oeste/RO")], QStringLiteral("1100015"));

    // A second city of the same name, state and country; branches; cities need right 93.
    const TComValues outraSaoPaulo = {{QStringLiteral("CODIGO"), comStr("{C1}")},
                                      {QStringLiteral("CIDADE"), comStr("São Paulo")},
                                      {QStringLiteral("UF"), comStr("SP")},
                                      {QStringLiteral("PAIS"), comStr("Brasil")}};
    // This row breaks the unique rule as well, yet vera gets the message about permission: the
    // right is checked before the row reaches the constraint. adminClient gets past that check and
    // meets the constraint.
    EXPECT_THAT(insert(vera, QStringLiteral("DSPTblCidades"), {outraSaoPaulo}).toStdString(),
                ::testing::HasSubstr("Sem permissão"));
    EXPECT_THAT(insert(adminClient, QStringLiteral("DSPTblCidades"), {outraSaoPaulo}).toStdString(),
                ::testing::HasSubstr("UNQ_TBL_CIDADE_CIDADE_UF_PAIS"));
    const TComValues ramo = {{QStringLiteral("RAMO_ID"), comStr("{R1}")},
                             {QStringLiteral("DESCRICAO"), comStr("Varejo")}};
    EXPECT_THAT(insert(vera, QStringLiteral("dspRamos"), {ramo}).toStdString(), ::testing::HasSubstr("Sem permissão"));
    ASSERT_EQ(insert(adminClient, QStringLiteral("dspRamos"), {ramo}), QString());
    // The second branch keeps the description and takes a new id, so only UNQ_RAMO_DESCRICAO
    // stands in its way.
    TComValues outroRamo = ramo;
    outroRamo[QStringLiteral("RAMO_ID")] = comStr("{R2}");
    EXPECT_THAT(insert(adminClient, QStringLiteral("dspRamos"), {outroRamo}).toStdString(),
                ::testing::HasSubstr("UNQ_RAMO_DESCRICAO"));
    // vera can add a situation, unlike a city or a branch, so this register asks for no right
    // beyond hers.
    EXPECT_EQ(insert(vera, QStringLiteral("dspSituacao"),
                     {{{QStringLiteral("SITUACAO_ID"), comStr("{S1}")},
                       {QStringLiteral("SITUACAO_DESCRICAO"), comStr("Ativo")}}}),
              QString());

    const TColumnStore tipos = read(vera, QStringLiteral("dspTipoCliente"));
    // Counted before the write below. That write is expected to throw out of insert(), where the
    // refusals above came back as text.
    EXPECT_EQ(tipos.rowCount(), 9u);
    // Not even the administrator writes them.
    EXPECT_ANY_THROW(insert(
        adminClient, QStringLiteral("dspTipoCliente"),
        {{{QStringLiteral("TIPO_CLIENTE_ID"), comStr("{T1}")}, {QStringLiteral("DESCRICAO"), comStr("Outro")}}}));
}
