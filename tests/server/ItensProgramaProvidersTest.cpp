// The program items and their files on the server, and the companies of a format: items and
// files only through programs of the session's company, the server's time stamps, one company
// row per company the user may access, and the formats listed for a company the user may access.

#include "ServerTestSupport.h"

#include "data/DataPacket.h"
#include "data/Delta.h"
#include "server/Database.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using TItensValues = std::map<QString, TVariant>;

TVariant itensStr(const QString &text)
{
    return TVariant(text);
}

} // namespace

// The session vera works in companyId, which owns {P1}; {P2} and its item {I2} belong to the
// second company, outra. Both tests put what she may reach beside what she may not. Seed rows and
// checks of stored values go by SQL, while the behaviour under test goes through read() and
// apply().
class ItensProgramaProvidersTest : public ServerTest
{
protected:
    // The base set-up has to come first, because all that follows uses the server, the
    // administrator's session and the company inherited from ServerTest.
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        // Right 2 has the same number as the module vera logs in to on the next line; without it
        // the login would be refused.
        makeUser(QStringLiteral("vera"), QStringLiteral("v3ra"), companyId, {2, 53});
        vera = loginAs(QStringLiteral("vera"), QStringLiteral("v3ra"), 2);
        server->admin().trocarEmpresa(vera, companyId);
        outra = QStringLiteral("{0E000000-0000-0000-0000-000000000002}");
        exec(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES (?, 'Zeta FM')"), {outra});
        exec(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{P1}', 'Manhã', ?)"),
             {companyId});
        exec(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{P2}', 'Alheio', ?)"),
             {outra});
        // Inserted straight into the table, since the item provider refuses vera an item of {P2}.
        // The row gives the tests something foreign that really exists, so a refusal or an absence
        // is not just a missing row.
        exec(QStringLiteral(
            "INSERT INTO ITENS_PROGRAMA (ITENS_ID, CODIGOPROGRAMA, DESCRICAO) VALUES ('{I2}', '{P2}', 'Alheio')"));
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }
    // Reads as a client would: the parameters all go in as strings, and the provider's packet is
    // decoded into columns. Without paramValues the provider gets an empty parameter list.
    TColumnStore read(const QString &client, const QString &provider, const TItensValues &paramValues = {})
    {
        TParams params;
        for (const auto &[name, value] : paramValues)
            params.CreateParam(TFieldType::ftString, name).SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, params, QString()).packet);
    }
    // Lays named values out in the order of the field definitions. A field that is not named keeps
    // a default TVariant, and a name that matches no field is dropped without an error, so a
    // misspelt key shows only in the test's result.
    std::vector<TVariant> rowOf(const TFieldDefs &defs, const TItensValues &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    // One change as `client`; the refusal's text, empty when stored.
    QString apply(const QString &client, const QString &provider, TUpdateKind kind, const TItensValues &old,
                  const TItensValues &now, const TItensValues &params = {})
    {
        TDelta d;
        // The definitions come from a read by the administrator, so building the delta does not
        // depend on what `client` may see. `params` serves this read alone and is not part of the
        // change sent.
        d.fields = read(adminClient, provider, params).fieldDefs();
        // Both rows have the full width of the definitions, even for an insert or a delete, where
        // the map for one side is empty.
        d.changes.push_back({kind, 1, {}, rowOf(d.fields, old), rowOf(d.fields, now)});
        const std::vector<TApplyResult> results =
            server->providers().applyDeltas(client, 0, {{provider, d.encode(), QCborValue()}}, 0);
        // Only the first error of the first failing result is returned. Its packet is decoded with
        // the same field definitions the delta was built from.
        for (const TApplyResult &r : results)
            if (r.errorCount > 0)
                return TReconcilePacket::decode(r.data, d.fields).errors.front().message;
        return QString();
    }

    QString vera;
    // Code of the second company, which vera has no rights in.
    QString outra;
};

TEST_F(ItensProgramaProvidersTest, ItemsAndFilesStayInTheProgramsOfTheSessionsCompany)
{
    const QString item = QStringLiteral("dspItemPrograma");
    const TItensValues abertura{{QStringLiteral("ITENS_ID"), itensStr(QStringLiteral("{I1}"))},
                                {QStringLiteral("CODIGOPROGRAMA"), itensStr(QStringLiteral("{P1}"))},
                                {QStringLiteral("DESCRICAO"), itensStr(QStringLiteral("Abertura"))}};
    // An ASSERT, because the later steps need {I1} stored: the row count below and the file that
    // hangs on it.
    ASSERT_EQ(apply(vera, item, TUpdateKind::ukInsert, {}, abertura), QString());
    // The copy gets a key of its own, so the refusal can only be due to the program and not to a
    // duplicate {I1}.
    TItensValues intruso = abertura;
    intruso[QStringLiteral("ITENS_ID")] = itensStr(QStringLiteral("{I3}"));
    intruso[QStringLiteral("CODIGOPROGRAMA")] = itensStr(QStringLiteral("{P2}"));
    EXPECT_EQ(apply(vera, item, TUpdateKind::ukInsert, {}, intruso),
              QStringLiteral("ValidationError: Programa inválido."));
    // Another company's item is neither changed nor deleted, whatever old values are sent.
    const TItensValues alheio{{QStringLiteral("ITENS_ID"), itensStr(QStringLiteral("{I2}"))},
                              {QStringLiteral("CODIGOPROGRAMA"), itensStr(QStringLiteral("{P2}"))},
                              {QStringLiteral("DESCRICAO"), itensStr(QStringLiteral("Alheio"))}};
    // The new values move the item into {P1}, a program vera may use. A check of the new program
    // alone would let this pass, so the program the item is in now has to count too.
    EXPECT_FALSE(apply(vera, item, TUpdateKind::ukModify, alheio,
                       {{QStringLiteral("CODIGOPROGRAMA"), itensStr(QStringLiteral("{P1}"))}})
                     .isEmpty());
    EXPECT_FALSE(apply(vera, item, TUpdateKind::ukDelete, alheio, {}).isEmpty());
    // The table holds {I1} and {I2} by now; one row shows that the read itself is limited to the
    // session's company. The description comes from the program {P1}, as the item was sent without
    // it.
    const TColumnStore itens = read(vera, item);
    ASSERT_EQ(itens.rowCount(), 1u);
    EXPECT_EQ(itens.value(itens.indexOf(QStringLiteral("PROGRAMA_DESCRICAO")), 0).toString(), QStringLiteral("Manhã"));

    const QString arquivos = QStringLiteral("dspItemProgramaArquivo");
    TItensValues arquivo{{QStringLiteral("ARQUIVOS_ID"), itensStr(QStringLiteral("{A1}"))},
                         {QStringLiteral("CODIGOITEM"), itensStr(QStringLiteral("{I1}"))},
                         {QStringLiteral("ARQUIVO"), itensStr(QStringLiteral("abertura.mp3"))},
                         {QStringLiteral("CADASTRADO_EM"), TVariant(TDateTime::fromDate(QDate(2001, 1, 1)))}};
    ASSERT_EQ(apply(vera, arquivos, TUpdateKind::ukInsert, {}, arquivo), QString());
    // No WHERE is needed while {A1} is the only file stored. The row of the other company is added
    // further down for that reason.
    const QVariant cadastrado = scalar(QStringLiteral("SELECT CADASTRADO_EM FROM ITENS_PROGRAMA_ARQUIVO"));
    EXPECT_GT(cadastrado.toDateTime().date().year(), 2001) << "the server's stamp, not the client's";
    // The client sent no EMPRESA_ID, so the stored one was filled in by the server.
    EXPECT_EQ(scalar(QStringLiteral("SELECT EMPRESA_ID FROM ITENS_PROGRAMA_ARQUIVO")).toString().trimmed(), companyId);
    arquivo[QStringLiteral("ARQUIVOS_ID")] = itensStr(QStringLiteral("{A2}"));
    arquivo[QStringLiteral("CODIGOITEM")] = itensStr(QStringLiteral("{I2}"));
    EXPECT_EQ(apply(vera, arquivos, TUpdateKind::ukInsert, {}, arquivo),
              QStringLiteral("ValidationError: Item de Programa inválido."));
    // Stored past the provider, as vera could not add a file to {I2}. With {A1} and {A3} in the
    // table, the single row read below must be her own.
    exec(QStringLiteral("INSERT INTO ITENS_PROGRAMA_ARQUIVO (ARQUIVOS_ID, CODIGOITEM, ARQUIVO, EMPRESA_ID) VALUES "
                        "('{A3}', '{I2}', 'x.mp3', ?)"),
         {outra});
    EXPECT_EQ(read(vera, arquivos).rowCount(), 1u);
}

TEST_F(ItensProgramaProvidersTest, AFormatHasARowPerCompanyAndIsListedWhereItIsAvailable)
{
    exec(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F1}', 'Spot 30', 900)"));
    // Only companyId gets a row. The other company stays without one, and the read below must
    // still list it, with DISPONIVEL "0".
    exec(QStringLiteral("INSERT INTO FORMATO_EMPRESA (FORMATO_ID, EMPRESA_ID, DISPONIVEL) VALUES ('{F1}', ?, '1')"),
         {companyId});
    const TItensValues formato{{QStringLiteral("FORMATO_ID"), itensStr(QStringLiteral("{F1}"))}};
    const TColumnStore linhas = read(adminClient, QStringLiteral("dspFormatoEmpresa"), formato);
    ASSERT_EQ(linhas.rowCount(), 2u);
    // Index 1 relies on the order in which the provider returns the companies, with Zeta FM
    // second.
    EXPECT_EQ(linhas.value(linhas.indexOf(QStringLiteral("EMPRESA_NOME")), 1).toString(), QStringLiteral("Zeta FM"));
    EXPECT_EQ(linhas.value(linhas.indexOf(QStringLiteral("DISPONIVEL")), 1).toString(), QStringLiteral("0"));
    EXPECT_EQ(read(vera, QStringLiteral("dspFormatoEmpresa"), formato).rowCount(), 1u) << "her company only";

    // The company without a row: made available, stored.
    const TItensValues zeta{{QStringLiteral("FORMATO_ID"), itensStr(QStringLiteral("{F1}"))},
                            {QStringLiteral("EMPRESA_ID"), itensStr(outra)},
                            {QStringLiteral("DISPONIVEL"), itensStr(QStringLiteral("0"))}};
    EXPECT_FALSE(apply(vera, QStringLiteral("dspFormatoEmpresa"), TUpdateKind::ukModify, zeta,
                       {{QStringLiteral("DISPONIVEL"), itensStr(QStringLiteral("1"))}}, formato)
                     .isEmpty())
        << "not a company of hers";
    // The client sends a modification, as it was shown a row for Zeta FM, but the table has none
    // yet. The server therefore has to create it, and the query that follows finds the "1".
    ASSERT_EQ(apply(adminClient, QStringLiteral("dspFormatoEmpresa"), TUpdateKind::ukModify, zeta,
                    {{QStringLiteral("DISPONIVEL"), itensStr(QStringLiteral("1"))}}, formato),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DISPONIVEL FROM FORMATO_EMPRESA WHERE EMPRESA_ID = ?"), {outra}).toString(),
              QStringLiteral("1"));

    // The formats of a company: the session's, or one named that the user may access.
    EXPECT_EQ(read(vera, QStringLiteral("dspFormatos")).rowCount(), 1u);
    // The format has just been made available in that company, so the empty list comes from vera's
    // lack of access. The administrator's identical request below returns the one format.
    EXPECT_EQ(read(vera, QStringLiteral("dspFormatos"), {{QStringLiteral("EMPRESA_ID"), itensStr(outra)}}).rowCount(),
              0u);
    EXPECT_EQ(
        read(adminClient, QStringLiteral("dspFormatos"), {{QStringLiteral("EMPRESA_ID"), itensStr(outra)}}).rowCount(),
        1u);
    // The row remains with its flag at '0', which shows that a format is listed by its flag and
    // not because a row exists.
    exec(QStringLiteral("UPDATE FORMATO_EMPRESA SET DISPONIVEL = '0' WHERE EMPRESA_ID = ?"), {companyId});
    EXPECT_EQ(read(vera, QStringLiteral("dspFormatos")).rowCount(), 0u);
}
