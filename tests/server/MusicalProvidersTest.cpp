// The song catalogue on the server: constraint names the client turns into its messages, songs
// of the session's company under the catalogue right (a listener-desk song without it), and the
// typed song search: values bound, the text's wildcards taken literally, unknown fields and
// parameters refused, the row limit, and the execution grid's performer parts.

#include "ServerTestSupport.h"

#include "musical/MusicalArea.h"

#include "data/DataPacket.h"
#include "data/Delta.h"
#include "server/ConditionParser.h"
#include "server/Database.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using TMusValues = std::map<QString, TVariant>;

TVariant musStr(const char *text)
{
    return TVariant(QString::fromUtf8(text));
}

} // namespace

// Two sessions of one company are compared: adminClient, whose saves go through, and lia, whose
// rights 1 and 3 do not include the catalogue right. Rows are prepared through the providers with
// insert(), where the server's rules apply, or straight in the database with song(), where they do
// not.
class MusicalProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // Must run first: the lines below already use server, adminClient and companyId. Both
        // sessions then switch to companyId, the company that song() writes into its rows.
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        makeUser(QStringLiteral("lia"), QStringLiteral("l1a-l1a"), companyId, {1, 3});
        lia = loginAs(QStringLiteral("lia"), QStringLiteral("l1a-l1a"), 1);
        server->admin().trocarEmpresa(lia, companyId);
    }

    // Declares a parameter as ftInteger when its value holds an integer and as ftString otherwise:
    // TVariant(1996) travels as a number, musStr("1") as text. A date would also be declared as
    // text, so a caller with dates builds its own TParams.
    TColumnStore read(const QString &client, const QString &provider, const TMusValues &paramValues = {})
    {
        TParams params;
        for (const auto &[name, value] : paramValues)
            params.CreateParam(value.kind() == TVariant::Kind::Int ? TFieldType::ftInteger : TFieldType::ftString, name)
                .SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, params, QString()).packet);
    }
    // The refusal's text of a read, empty when it answered.
    QString readRefusal(const TMusValues &paramValues)
    {
        // Just EError is turned into text; another kind of exception escapes and fails the test,
        // so it cannot pass for a refusal.
        try {
            read(adminClient, QStringLiteral("dspBuscaMusica"), paramValues);
            return QString();
        } catch (const EError &e) {
            return e.message();
        }
    }
    QStringList names(const TColumnStore &store)
    {
        QStringList out;
        const int nome = store.indexOf(QStringLiteral("NOME"));
        for (std::uint32_t r = 0; r < store.rowCount(); ++r)
            out << store.value(nome, r).toString();
        return out;
    }
    // Saves the rows in one delta and returns the first error's message, or an empty string when
    // none was reported. The field list is read as admin whichever session saves, so a refusal
    // comes from the save itself. A name that matches no field is skipped without notice.
    QString insert(const QString &client, const QString &provider, const std::vector<TMusValues> &rows)
    {
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        std::int64_t id = 0;
        for (const TMusValues &values : rows) {
            // Values in a delta go by position, one slot per field in the order of the
            // definitions; a field the caller did not name keeps a default TVariant.
            std::vector<TVariant> v(d.fields.size());
            for (int i = 0; i < d.fields.size(); ++i)
                if (auto it = values.find(d.fields[i].name); it != values.end())
                    v[std::size_t(i)] = it->second;
            d.changes.push_back({TUpdateKind::ukInsert, ++id, {}, {}, v});
        }
        const std::vector<TApplyResult> results =
            server->providers().applyDeltas(client, 0, {{provider, d.encode(), QCborValue()}}, 0);
        for (const TApplyResult &r : results)
            if (r.errorCount > 0)
                return TReconcilePacket::decode(r.data, d.fields).errors.front().message;
        return QString();
    }
    void song(const char *id, const char *interprete, const char *nome, const char *extra = "")
    {
        // Writes past the providers, so neither rights nor validation apply. The year 1995 and the
        // rhythm 5 are fixed because the search cases count on them, and an empty extra becomes a
        // NULL ARQUIVO, which makes the song count as not recorded.
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, ANO, RITMO, ARQUIVO)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(id), companyId, QString::fromUtf8(interprete), QString::fromUtf8(nome),
             QDateTime(QDate(2026, 1, 2), QTime(10, 0)), QStringLiteral("1995"), 5,
             QString::fromLatin1(extra).isEmpty() ? QVariant() : QVariant(QString::fromLatin1(extra))});
    }

    // Session of the user without the catalogue right, opened anew for each test.
    QString lia;
};

TEST_F(MusicalProvidersTest, DuplicateStylesAndCdsAreReportedByTheirConstraintNames)
{
    EXPECT_EQ(insert(adminClient, QStringLiteral("DSPEstilo"),
                     {{{QStringLiteral("CODIGO"), musStr("{E1}")}, {QStringLiteral("DESCRICAO"), musStr("Samba")}}}),
              QString());
    EXPECT_THAT(insert(adminClient, QStringLiteral("DSPEstilo"),
                       {{{QStringLiteral("CODIGO"), musStr("{E2}")}, {QStringLiteral("DESCRICAO"), musStr("Samba")}}})
                    .toStdString(),
                ::testing::HasSubstr("UNQ_ESTILOS_DESCRICAO"));
    // Two CDs from this lambda differ in ID alone, so the second insert is refused for its other
    // values and not for its key.
    const auto cd = [](const char *id) {
        return TMusValues{{QStringLiteral("ID"), musStr(id)},
                          {QStringLiteral("CODIGO"), musStr("00001")},
                          {QStringLiteral("INTERPRETE"), musStr("Ana")},
                          {QStringLiteral("TITULO"), musStr("Um")}};
    };
    EXPECT_EQ(insert(adminClient, QStringLiteral("dspCd"), {cd("{C1}")}), QString());
    EXPECT_THAT(insert(adminClient, QStringLiteral("dspCd"), {cd("{C2}")}).toStdString(),
                ::testing::HasSubstr("UNQ_CDS"));
    // The CD took the session's company.
    EXPECT_EQ(TSqlQuery::scalar(server->database(), QStringLiteral("SELECT EMPRESA_ID FROM CDS")).toString().trimmed(),
              companyId);
}

TEST_F(MusicalProvidersTest, SongsNeedTheCatalogueRightExceptARequestedSongFromTheListenerDesk)
{
    // CADASTRO_OUVINTES decides for lia: with "1" the insert passes, with "0" it needs the
    // catalogue right.
    const auto musica = [](const char *id, const char *ouvintes) {
        return TMusValues{{QStringLiteral("CODIGO"), musStr(id)},
                          {QStringLiteral("INTERPRETE"), musStr("Ana")},
                          {QStringLiteral("NOME"), musStr(id)},
                          {QStringLiteral("CADASTRADO_EM"), TVariant(TDateTime::fromDate(QDate(2026, 3, 1)))},
                          {QStringLiteral("CADASTRO_OUVINTES"), musStr(ouvintes)}};
    };
    EXPECT_EQ(insert(lia, QStringLiteral("dspMusica"), {musica("{M1}", "0")}),
              QStringLiteral("ValidationError: Você não tem permissão para executar esta tarefa."));
    EXPECT_EQ(insert(lia, QStringLiteral("dspMusica"), {musica("{M2}", "1")}), QString());
    TSqlQuery::exec(server->database(),
                    QStringLiteral("INSERT INTO GRUPOS_MUSICAIS (CODIGO, DESCRICAO) VALUES ('{G1}', 'Pedidos')"));
    // ... and its link to the listeners' group, in the same way.
    EXPECT_EQ(insert(lia, QStringLiteral("dspGruposMusica"),
                     {{{QStringLiteral("GRUPO"), musStr("{G1}")}, {QStringLiteral("MUSICA"), musStr("{M2}")}}}),
              QString());
    EXPECT_EQ(insert(adminClient, QStringLiteral("dspMusica"), {musica("{M3}", "0")}), QString());
    const TColumnStore songs = read(lia, QStringLiteral("dspMusica"));
    // These are {M2} and {M3}: the refused {M1} left nothing behind.
    EXPECT_EQ(songs.rowCount(), 2u);
    // Pins the number of columns the provider sends; adding or removing one there means changing
    // this figure too.
    EXPECT_EQ(songs.fieldDefs().size(), 45);
    EXPECT_EQ(read(lia, QStringLiteral("dspMusica"), {{QStringLiteral("PGRUPO"), musStr("{G1}")}}).rowCount(), 1u);
    // Groups a song can still be put in: {M3} has no link, so {G1} is offered; {M2} is in it
    // already, so the next query gives nothing.
    EXPECT_EQ(
        read(lia, QStringLiteral("dspGruposDisponiveis"), {{QStringLiteral("PMUSICA"), musStr("{M3}")}}).rowCount(),
        1u);
    EXPECT_EQ(
        read(lia, QStringLiteral("dspGruposDisponiveis"), {{QStringLiteral("PMUSICA"), musStr("{M2}")}}).rowCount(),
        0u);
}

TEST_F(MusicalProvidersTest, TheSongSearchTakesTypedValuesAndTheTextLiterally)
{
    // The titles come in pairs that differ just where a wildcard would matter. Were % special,
    // "0%" would match both "100% Amor" and "1000 Amores"; were _ special, "e_c" would match
    // "NoiteXClara" too.
    song("{A}", "Ana", "100% Amor");
    song("{B}", "Bia", "1000 Amores", "b.mp3");
    song("{C}", "Caio d'Ávila", "Noite_Clara");
    song("{D}", "Dora", "NoiteXClara", "d.mp3");
    // Without PCAMPO the text is also sought in the performer, which is how "bia" and "dora" find
    // their songs, while "ana" limited to NOME finds nothing. song() records no play, so {D} still
    // passes the PDIAS filter of 3.
    struct Caso
    {
        const char *nome;
        TMusValues params;
        QStringList esperadas;
    } casos[] = {
        {"percent is no wildcard", {{QStringLiteral("PTEXTO"), musStr("0%")}}, {QStringLiteral("100% Amor")}},
        {"underscore is no wildcard", {{QStringLiteral("PTEXTO"), musStr("e_c")}}, {QStringLiteral("Noite_Clara")}},
        {"a quote and an accent",
         {{QStringLiteral("PTEXTO"), musStr("d'avila")}, {QStringLiteral("PCAMPO"), musStr("INTERPRETE")}},
         {QStringLiteral("Noite_Clara")}},
        {"title only", {{QStringLiteral("PTEXTO"), musStr("ana")}, {QStringLiteral("PCAMPO"), musStr("NOME")}}, {}},
        {"recorded only",
         {{QStringLiteral("PGRAVADA"), musStr("1")}},
         {QStringLiteral("1000 Amores"), QStringLiteral("NoiteXClara")}},
        {"years", {{QStringLiteral("PANOINI"), TVariant(1996)}}, {}},
        {"rhythm",
         {{QStringLiteral("PRITMOINI"), TVariant(5)},
          {QStringLiteral("PRITMOFIM"), TVariant(5)},
          {QStringLiteral("PTEXTO"), musStr("bia")}},
         {QStringLiteral("1000 Amores")}},
        {"never played counts as long ago",
         {{QStringLiteral("PDIAS"), TVariant(3)}, {QStringLiteral("PTEXTO"), musStr("dora")}},
         {QStringLiteral("NoiteXClara")}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(names(read(adminClient, QStringLiteral("dspBuscaMusica"), c.params)), c.esperadas) << c.nome;

    // A field is accepted by its known name and not as SQL, so even a qualified column such as
    // M.CODIGO is refused.
    EXPECT_EQ(readRefusal({{QStringLiteral("PTEXTO"), musStr("x")}, {QStringLiteral("PCAMPO"), musStr("M.CODIGO")}}),
              QStringLiteral("ValidationError: Campo de pesquisa desconhecido: M.CODIGO"));
    EXPECT_EQ(readRefusal({{QStringLiteral("PSQL"), musStr("1=1")}}),
              QStringLiteral("ValidationError: Parâmetro desconhecido para dspBuscaMusica: PSQL"));
}

TEST_F(MusicalProvidersTest, ASearchWiderThanTheLimitIsRefusedWithAMessage)
{
    TSqlQuery::exec(server->database(), QStringLiteral("BEGIN"));
    // The <= stores LimiteLinhas + 1 songs, one more than the limit.
    for (int i = 0; i <= MusicalBusca::LimiteLinhas; ++i)
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM) VALUES (?, ?, 'X', ?, ?)"),
            {QStringLiteral("{%1}").arg(i), companyId, QStringLiteral("S%1").arg(i),
             QDateTime(QDate(2026, 1, 2), QTime())});
    // Comes before the reads, so that the rows are visible on whatever connection the provider
    // uses.
    TSqlQuery::exec(server->database(), QStringLiteral("COMMIT"));
    EXPECT_EQ(readRefusal({}), QStringLiteral("ValidationError: ") + MusicalBusca::LimiteMensagem());
    // "S1" fits S1, S10 to S19 and so on but not S0 or S2, which brings the same table under the
    // limit.
    EXPECT_EQ(readRefusal({{QStringLiteral("PTEXTO"), musStr("S1")}}), QString());
}

TEST_F(MusicalProvidersTest, TheExecutionGridReadsThePlaysOfEveryPartOfThePerformer)
{
    song("{A}", "Ana", "Um");
    song("{B}", "Bia", "Dois");
    song("{C}", "Ana, Bia", "Três");
    song("{D}", "Caio", "Quatro");
    int n = 0;
    for (const char *musica : {"{A}", "{B}", "{C}", "{D}"})
        TSqlQuery::exec(server->database(),
                        QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, "
                                       "MUSICA_ID) VALUES (?, ?, ?, 8, ?, 'M', ?)"),
                        {QStringLiteral("{P%1}").arg(++n), companyId, QDateTime(QDate(2026, 5, 10), QTime()), n,
                         QString::fromLatin1(musica)});
    // Built by hand because read() would declare the two dates as ftString. The performer goes
    // twice, as written and without the blank after the comma.
    TParams params;
    params.CreateParam(TFieldType::ftString, QStringLiteral("PINTERPRETE_ORIGINAL")).SetValue(musStr("Ana, Bia"));
    params.CreateParam(TFieldType::ftString, QStringLiteral("PINTERPRETE_FORMATADO")).SetValue(musStr("Ana,Bia"));
    params.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAINICIO"))
        .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 5, 9))));
    params.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAFIM"))
        .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 5, 11))));
    const TColumnStore plays = TDataPacket::decode(
        server->providers().getRecords(lia, QStringLiteral("ProviderGradeExecucao"), params, QString()).packet);
    // The plays of {A}, {B} and {C}, but not Caio's. ASSERT stops here on another count, since row
    // 2 is read next.
    ASSERT_EQ(plays.rowCount(), 3u);
    const int musica = plays.indexOf(QStringLiteral("MUSICA_ID"));
    EXPECT_EQ(plays.value(musica, 2).toString().trimmed(), QStringLiteral("{C}"));
}

// A text folded in SQL and one folded in C++ can only be compared when both functions agree, so
// ORB_FOLD and TConditionParser::fold are run on the same strings.
TEST_F(MusicalProvidersTest, TheDatabasesFoldMatchesTheServersForLatinLettersAndOthers)
{
    // SQLite's function is the server's own (PostgreSQL's comes from its migration).
    if (!server->database().dialect().isSqlite())
        GTEST_SKIP();
    // Every Latin-1 letter, a decomposed accent, and letters beyond Latin-1.
    QString texto;
    // These 64 code points also include the signs × and ÷, which are no letters; texto.left(64)
    // below is this stretch alone.
    for (char16_t c = 0xC0; c <= 0xFF; ++c)
        texto += QChar(c);
    texto += QStringLiteral("ABCxyz e\u0301 \u0141\u00F3d\u017A \u0391\u03B2 \u4E2D");
    for (const QString &t : {texto, texto.left(64), QStringLiteral("Canção número 7"), QStringLiteral("AÇÃO")}) {
        const QString sql = TSqlQuery::scalar(server->database(), QStringLiteral("SELECT ORB_FOLD(?)"), {t}).toString();
        EXPECT_EQ(sql, TConditionParser::fold(t)) << t.toStdString();
    }
}
