// The newsroom on the server: the review right asked again when a client skips its own check,
// the texts a company sees (its own and those of every company, never another's), the author
// the server writes, the hour's form, and the events of a day with their dates.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <gmock/gmock.h>

#include <QDate>

#include <map>

namespace {

using TJorValores = std::map<QString, TVariant>;

TVariant jorTexto(const QString &t)
{
    return TVariant(t);
}

// The same text answers two refusals: changing the review flag without the right, and writing or
// deleting in a company the session is not working in. The sheets have other texts, one for each
// operation.
const QString jorSemPermissao = QStringLiteral("ValidationError: Você não tem permissão para executar esta tarefa.");

} // namespace

// Each test opens sessions with chosen rights through sessao() and sends single changes through
// apply(), comparing the refusal's text, with an empty string for a stored change. The
// administrator's session serves for field definitions and for the events, which need no special
// user here.
class JornalismoProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
    }

    // Creates the user and returns a session already working in the company, companyId when none
    // is given. The password is derived from the name: "redator" logs in with "redator-pw1". Right
    // 4 is added to those asked for, since the login is to module 4 and would fail without it.
    QString sessao(const char *nome, const QList<int> &direitos, const QString &empresa = {})
    {
        const QString n = QString::fromLatin1(nome);
        const QString e = empresa.isEmpty() ? companyId : empresa;
        makeUser(n, n + QStringLiteral("-pw1"), e, QList<int>(direitos) << 4);
        const QString s = loginAs(n, n + QStringLiteral("-pw1"), 4);
        server->admin().trocarEmpresa(s, e);
        return s;
    }

    QVariant scalar(const QString &sql) { return TSqlQuery::scalar(server->database(), sql, {}); }
    // `where` goes to the provider as its filter and may hold a function such as EVENTOS_HOJE(),
    // which the server has to resolve. When empty, the rows returned are those the provider itself
    // lets the session see.
    TColumnStore read(const QString &client, const QString &provider, const QString &where = {})
    {
        TParams p;
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, where).packet);
    }
    // One field of all rows, in the order read and without surrounding blanks. The tests that
    // expect several rows compare without regard to order, since no order is asked for.
    QStringList coluna(const TColumnStore &s, const char *campo)
    {
        QStringList l;
        for (std::size_t r = 0; r < s.rowCount(); ++r)
            l << s.value(s.indexOf(QString::fromLatin1(campo)), r).toString().trimmed();
        return l;
    }
    // Values are placed by field name; fields that are not named keep a default TVariant, which is
    // how texto() and the lambdas below leave the company out.
    std::vector<TVariant> row(const TFieldDefs &defs, const TJorValores &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    // Sends one change and returns the first refusal's message, or an empty string when the server
    // stored it.
    QString apply(const QString &client, const QString &provider, TUpdateKind kind, const TJorValores &antes,
                  const TJorValores &depois)
    {
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        // An empty map becomes an empty row, not a full row of unset values. An insert so carries
        // no old row and a delete no new one.
        d.changes.push_back({kind,
                             1,
                             {},
                             antes.empty() ? std::vector<TVariant>{} : row(d.fields, antes),
                             depois.empty() ? std::vector<TVariant>{} : row(d.fields, depois)});
        std::vector<TApplyEntry> entries{{provider, d.encode(), QCborValue()}};
        const std::vector<TApplyResult> results = server->providers().applyDeltas(client, 0, entries, 0);
        // One entry was sent, so the first result is the one that answers it.
        if (results[0].errorCount > 0)
            return TReconcilePacket::decode(results[0].data, d.fields).errors.front().message;
        return QString();
    }
    QString inserir(const QString &client, const TJorValores &valores)
    {
        return apply(client, QStringLiteral("dspJornalismo"), TUpdateKind::ukInsert, {}, valores);
    }
    // A valid text, not reviewed and at 09:05 unless told otherwise, so that each test changes
    // just the value it is about. An empty `empresa` leaves EMPRESA unset, which makes it a text
    // of every company.
    TJorValores texto(const QString &codigo, const QString &empresa, const char *revisado = "0",
                      const char *hora = "09:05")
    {
        TJorValores v{{QStringLiteral("CODIGO"), jorTexto(codigo)},
                      {QStringLiteral("DATA"), TVariant(TDateTime::fromDate(QDate(2026, 3, 2)))},
                      {QStringLiteral("HORA"), jorTexto(QString::fromLatin1(hora))},
                      {QStringLiteral("ASSUNTO"), jorTexto(QStringLiteral("Trânsito"))},
                      {QStringLiteral("REVISADO"), jorTexto(QString::fromLatin1(revisado))},
                      {QStringLiteral("TEXTO"), jorTexto(QStringLiteral("{\\rtf1 Texto}"))}};
        if (!empresa.isEmpty())
            v[QStringLiteral("EMPRESA")] = jorTexto(empresa);
        return v;
    }
};

// Two sessions of one company differ in right 90 alone, so whatever one is refused and the other
// allowed hangs on that right. The hours tried at the end each break the form in another way: 25
// is no hour, "7_" is an unfinished minute, and 60 is one minute too many.
TEST_F(JornalismoProvidersTest, ReviewNeedsItsRightWhateverTheClientChecked)
{
    const QString redator = sessao("redator", {});
    const QString revisor = sessao("revisor", {90});
    // A new text already reviewed, and a change of the flag either way, are the reviewer's.
    EXPECT_EQ(inserir(redator, texto(QStringLiteral("{T1}"), companyId, "1")), jorSemPermissao);
    // The same code as in the refused insert, now without the flag; the ASSERT guards the changes
    // below, which all need this text.
    ASSERT_EQ(inserir(redator, texto(QStringLiteral("{T1}"), companyId)), QString());
    const TJorValores antes = texto(QStringLiteral("{T1}"), companyId);
    // Old and new rows differ in REVISADO only, so the refusal cannot have another cause.
    TJorValores revisado = antes;
    revisado[QStringLiteral("REVISADO")] = jorTexto(QStringLiteral("1"));
    EXPECT_EQ(apply(redator, QStringLiteral("dspJornalismo"), TUpdateKind::ukModify, antes, revisado), jorSemPermissao);
    // Another change by the writer passes; the reviewer releases the text.
    TJorValores assunto = antes;
    assunto[QStringLiteral("ASSUNTO")] = jorTexto(QStringLiteral("Tempo"));
    EXPECT_EQ(apply(redator, QStringLiteral("dspJornalismo"), TUpdateKind::ukModify, antes, assunto), QString());
    // Built on `assunto`, the text as stored by the change before, so the reviewer's delta again
    // differs in the flag alone.
    TJorValores liberado = assunto;
    liberado[QStringLiteral("REVISADO")] = jorTexto(QStringLiteral("1"));
    EXPECT_EQ(apply(revisor, QStringLiteral("dspJornalismo"), TUpdateKind::ukModify, assunto, liberado), QString());
    // Asks the table itself, past the provider, whether the flag arrived. By now the last writer
    // is the reviewer, yet the author's name checked next must still be the writer's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT REVISADO FROM JORNALISMO WHERE CODIGO = '{T1}'")).toString(),
              QStringLiteral("1"));
    // The author is who wrote the text, whatever a later writer sent.
    EXPECT_EQ(coluna(read(redator, QStringLiteral("dspJornalismo")), "AUTOR_NOME"),
              QStringList{QStringLiteral("redator")});
    // The hour's form, as the client checks it.
    for (const char *hora : {"25:00", "12:7_", "12:60"})
        EXPECT_EQ(inserir(redator, texto(QStringLiteral("{T9}"), companyId, "0", hora)),
                  QStringLiteral("ValidationError: Hora inválida."))
            << hora;
}

// Three texts, one for each company and one for both, are enough to tell the cases apart: each
// session must see two of them, its own and the shared one.
TEST_F(JornalismoProvidersTest, ACompanySeesItsTextsAndThoseOfEveryCompany)
{
    // The second company is made before its user, because sessao() gives the rights in that
    // company and then switches the session to it.
    const QString outraEmpresa = users().createCompany(QStringLiteral("Rádio Dois"));
    const QString radio = sessao("radio", {});
    const QString outra = sessao("outra", {}, outraEmpresa);
    ASSERT_EQ(inserir(radio, texto(QStringLiteral("{PROPRIO}"), companyId)), QString());
    // No company is given. The session's company must not be filled in here, or the other session
    // would not find {TODAS} below.
    ASSERT_EQ(inserir(radio, texto(QStringLiteral("{TODAS}"), QString())), QString());
    ASSERT_EQ(inserir(outra, texto(QStringLiteral("{OUTRA}"), outraEmpresa)), QString());
    EXPECT_THAT(coluna(read(radio, QStringLiteral("dspJornalismo")), "CODIGO"),
                testing::UnorderedElementsAre("{PROPRIO}", "{TODAS}"));
    EXPECT_THAT(coluna(read(outra, QStringLiteral("dspJornalismo")), "CODIGO"),
                testing::UnorderedElementsAre("{OUTRA}", "{TODAS}"));
    // Nobody writes or deletes into a company he is not working in.
    EXPECT_EQ(inserir(outra, texto(QStringLiteral("{X}"), companyId)), jorSemPermissao);
    // The old row names the true owner of the text, so the refusal comes from comparing that
    // company with the one the session works in.
    EXPECT_EQ(apply(outra, QStringLiteral("dspJornalismo"), TUpdateKind::ukDelete,
                    texto(QStringLiteral("{PROPRIO}"), companyId), {}),
              jorSemPermissao);
    // Still the three texts inserted above: {X} was not stored and {PROPRIO} was not deleted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JORNALISMO")).toInt(), 3);
}

// The events are dated relative to today, because the filter under test works with the current
// day. The fixed dates at the end test the calendar: 31 April does not exist, and 29 February
// exists in 2024 but not in 2025.
TEST_F(JornalismoProvidersTest, EventsOfTheDayAndTheirDates)
{
    const QDate hoje = QDate::currentDate();
    // Day, month and year go as text, as they are typed. An empty `ano` leaves the year unset,
    // which makes the event one of every year.
    const auto evento = [](const char *codigo, const QString &dia, const QString &mes, const QString &ano) {
        TJorValores v{{QStringLiteral("CODIGO"), jorTexto(QString::fromLatin1(codigo))},
                      {QStringLiteral("DESCRICAO"), jorTexto(QStringLiteral("Aniversário da cidade"))},
                      {QStringLiteral("DIA"), jorTexto(dia)},
                      {QStringLiteral("MES"), jorTexto(mes)}};
        if (!ano.isEmpty())
            v[QStringLiteral("ANO")] = jorTexto(ano);
        return v;
    };
    const QString e = QStringLiteral("dspEventos");
    // Two digits, the form in which the server stores days, so 5 becomes "05".
    const QString dia = QString::asprintf("%02d", hoje.day());
    const QString mes = QString::asprintf("%02d", hoje.month());
    ASSERT_EQ(apply(adminClient, e, TUpdateKind::ukInsert, {}, evento("{HOJE}", dia, mes, {})), QString());
    // Has a year long past, but must still count as an event of today, as only day and month are
    // compared.
    ASSERT_EQ(apply(adminClient, e, TUpdateKind::ukInsert, {}, evento("{ANTIGO}", dia, mes, QStringLiteral("1990"))),
              QString());
    // addDays() carries over the end of a month or year, so on 31 December this is 1 January. The
    // event must stay out of today's list.
    const QDate amanha = hoje.addDays(1);
    // Sent without a leading zero on purpose. The query on DIA below shows whether the server
    // padded it; from the 10th on, both forms are the same.
    ASSERT_EQ(apply(adminClient, e, TUpdateKind::ukInsert, {},
                    evento("{AMANHA}", QString::number(amanha.day()), QString::number(amanha.month()), {})),
              QString());
    // Every year's events of today's day and month; a day typed "5" is stored as "05".
    EXPECT_THAT(coluna(read(adminClient, e, QStringLiteral("EVENTOS_HOJE()")), "CODIGO"),
                testing::UnorderedElementsAre("{HOJE}", "{ANTIGO}"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DIA FROM EVENTOS WHERE CODIGO = '{AMANHA}'")).toString(),
              QString::asprintf("%02d", amanha.day()));
    const QString invalida = QStringLiteral("ValidationError: Data inválida.");
    EXPECT_EQ(apply(adminClient, e, TUpdateKind::ukInsert, {},
                    evento("{E1}", QStringLiteral("31"), QStringLiteral("04"), {})),
              invalida);
    EXPECT_EQ(apply(adminClient, e, TUpdateKind::ukInsert, {},
                    evento("{E2}", QStringLiteral("29"), QStringLiteral("02"), QStringLiteral("2025"))),
              invalida);
    EXPECT_EQ(apply(adminClient, e, TUpdateKind::ukInsert, {},
                    evento("{E3}", QStringLiteral("29"), QStringLiteral("02"), QStringLiteral("2024"))),
              QString());
}

// `locutor` lacks right 30 and may only read; `editor` has it and may write. Reading needs no such
// right, but is limited to the sheets of the session's company and those without a company.
TEST_F(JornalismoProvidersTest, SheetsAreWrittenWithRight30AndSharedWhenOfEveryCompany)
{
    const QString locutor = sessao("locutor", {});
    const QString editor = sessao("editor", {30});
    // An empty `empresa` leaves the field unset, and the sheet then belongs to every company.
    const auto ficha = [](const char *codigo, const QString &empresa) {
        TJorValores v{{QStringLiteral("FICHAID"), jorTexto(QString::fromLatin1(codigo))},
                      {QStringLiteral("DESCRICAO"), jorTexto(QStringLiteral("Prefixo da rádio"))},
                      {QStringLiteral("TEXTO"), jorTexto(QStringLiteral("{\\rtf1 Rádio Teste FM}"))}};
        if (!empresa.isEmpty())
            v[QStringLiteral("EMPRESA")] = jorTexto(empresa);
        return v;
    };
    const QString f = QStringLiteral("dspFichaLocutor");
    EXPECT_EQ(apply(locutor, f, TUpdateKind::ukInsert, {}, ficha("{F1}", companyId)),
              QStringLiteral("ValidationError: Sem permissão para incluir este registro."));
    // {F1} again, with the same values that were just refused, so only the session makes the
    // difference.
    ASSERT_EQ(apply(editor, f, TUpdateKind::ukInsert, {}, ficha("{F1}", companyId)), QString());
    ASSERT_EQ(apply(editor, f, TUpdateKind::ukInsert, {}, ficha("{F2}", QString())), QString());
    EXPECT_THAT(coluna(read(locutor, f), "FICHAID"), testing::UnorderedElementsAre("{F1}", "{F2}"));
    // Has the right to write as well, which shows that right 30 does not widen what is read: {F1}
    // stays hidden from the other company.
    const QString outra = sessao("outra", {30}, users().createCompany(QStringLiteral("Rádio Dois")));
    EXPECT_THAT(coluna(read(outra, f), "FICHAID"), testing::ElementsAre("{F2}"));
    // {F2} is visible to this session, so being able to read a sheet does not allow deleting it.
    EXPECT_EQ(apply(locutor, f, TUpdateKind::ukDelete, ficha("{F2}", QString()), {}),
              QStringLiteral("ValidationError: Sem permissão para excluir este registro."));
}
