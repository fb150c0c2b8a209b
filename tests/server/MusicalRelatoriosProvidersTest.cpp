// The music area's report providers on the server, on both databases: the ECAD report's
// scheduled songs with their breaks and its aired songs from the broadcast log, for the
// session's company, the days and the hours asked; the header's station data; a song's listener
// requests per day and the most requested songs.

#include "ServerTestSupport.h"

#include "musical/MusicalArea.h"

#include "data/DataPacket.h"
#include "server/Database.h"

#include <gmock/gmock.h>

// Reports are read through the admin session, which works in companyId, while rows of a second
// company, {OUTRA}, lie beside its own, so that a missing company filter shows up as extra rows or
// higher counts.
class MusicalRelatoriosProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        TSqlQuery::exec(server->database(),
                        QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
        // Title and file are cut from the key: mid(1, 1) of "{A}" gives the title A and the file
        // a.mp3. The aired report finds songs by that file name.
        for (const char *id : {"{A}", "{B}"})
            TSqlQuery::exec(
                server->database(),
                QStringLiteral(
                    "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, TEMPO, ARQUIVO)"
                    " VALUES (?, ?, 'Ana', ?, ?, 200, ?)"),
                {QString::fromLatin1(id), companyId, QString::fromLatin1(id).mid(1, 1),
                 QDateTime(QDate(2026, 1, 2), QTime()),
                 QString::fromLatin1(id).mid(1, 1).toLower() + QStringLiteral(".mp3")});
    }
    void item(const QString &empresa, const QDate &dia, int hora, int posicao, const char *codigo, const char *musica,
              const QTime &horario = {}, int tempo = 0)
    {
        // An empty musica and an invalid horario are stored as NULL, not as an empty text or a
        // zero time. An item with the default tempo holds 0, so a 200 in the report must come from
        // the song.
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID, HORARIO, TEMPO)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("{P%1}").arg(++m_n), empresa, QDateTime(dia, QTime()), hora, posicao,
             QString::fromLatin1(codigo), *musica ? QVariant(QString::fromLatin1(musica)) : QVariant(),
             horario.isValid() ? QVariant(QDateTime(dia, horario)) : QVariant(), tempo});
    }
    TColumnStore read(const QString &provider, const TParams &params)
    {
        return TDataPacket::decode(server->providers().getRecords(adminClient, provider, params, QString()).packet);
    }
    static TParams periodo(const QDate &inicio, const QDate &fim, int horaInicio, int horaFim,
                           const QString &empresa = {})
    {
        // DATA_FIM is sent as midnight at the start of the last day, so it is up to the provider
        // to count that day whole. empresa lets a test name another company than the session's.
        TParams p;
        p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("EMPRESA")).SetValue(TVariant(empresa));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATA_INICIO"))
            .SetValue(TVariant(TDateTime::fromDate(inicio)));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATA_FIM")).SetValue(TVariant(TDateTime::fromDate(fim)));
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("HORA_INICIO"))
            .SetValue(TVariant(std::int64_t(horaInicio)));
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("HORA_FIM")).SetValue(TVariant(std::int64_t(horaFim)));
        return p;
    }
    static QStringList linhas(const TColumnStore &s, const QStringList &campos)
    {
        // Rows keep the provider's order, so comparing the lines checks the sorting too. A value
        // that is missing gives an empty piece between two bars.
        QStringList out;
        for (std::uint32_t r = 0; r < s.rowCount(); ++r) {
            QStringList l;
            for (const QString &c : campos)
                l << s.value(s.indexOf(c), r).toString().trimmed();
            out << l.join(u'|');
        }
        return out;
    }
    // Shared by the helpers that insert rows, so the IDs they make stay distinct within a test.
    // googletest builds a new fixture for each test, which starts it again at 0.
    int m_n = 0;
};

TEST_F(MusicalRelatoriosProvidersTest, ScheduledSongsAndBreaksOfTheSessionsCompanyDaysAndHours)
{
    const QDate dia(2026, 6, 30);
    // Position 2 goes in before position 1, so the order expected below cannot be that of
    // insertion.
    item(companyId, dia, 8, 2, "M", "{B}");
    item(companyId, dia, 8, 1, "M", "{A}");
    item(companyId, dia, 8, 3, "B", "", QTime(8, 30), 90);
    // This item and the next three miss the first reading for one reason each: the code H, hour 9,
    // the following day, the other company.
    item(companyId, dia, 8, 4, "H", "");
    item(companyId, dia, 9, 1, "M", "{A}");
    item(companyId, dia.addDays(1), 8, 1, "M", "{A}");
    item(QStringLiteral("{OUTRA}"), dia, 8, 5, "M", "{A}");
    // The last day counts whole; the client's company is not the one read.
    const TColumnStore s =
        read(QStringLiteral("dspECADProgramacao"), periodo(dia, dia, 8, 8, QStringLiteral("{OUTRA}")));
    // The 200 is the song's TEMPO, since the items hold 0, while the break shows its own 90 and an
    // empty title.
    EXPECT_EQ(linhas(s, {QStringLiteral("TIPO_ITEM"), QStringLiteral("NOME"), QStringLiteral("TEMPO"),
                         QStringLiteral("TIPO_EXECUCAO")}),
              (QStringList{QStringLiteral("M|A|200|M"), QStringLiteral("M|B|200|M"), QStringLiteral("B||90|M")}));
    // Five over both days and the whole clock: the three above, {A} at nine and {A} on the second
    // day. The H item and the other company's stay out.
    EXPECT_EQ(read(QStringLiteral("dspECADProgramacao"), periodo(dia, dia.addDays(1), 0, 23)).rowCount(), 5u);
}

TEST_F(MusicalRelatoriosProvidersTest, AiredSongsArePlayedLogRowsMatchedByTheirFile)
{
    // DATA and HORA are both taken from quando, so the columns of a row cannot disagree. A row
    // names no song, just a file.
    const auto log = [this](const QString &empresa, const QDateTime &quando, const char *arquivo, const char *acao,
                            const char *canal) {
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO AUTOMACAO_LOG (ID, EMPRESA_ID, MAQUINA, HORARIO, DATA, HORA, ARQUIVO, ACAO, CANAL)"
                " VALUES (?, ?, 'NO-AR', ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("{L%1}").arg(++m_n), empresa, quando, QDateTime(quando.date(), QTime()),
             quando.time().hour(), QString::fromLatin1(arquivo), QString::fromLatin1(acao),
             QString::fromLatin1(canal)});
    };
    const QDate dia(2026, 6, 3);
    // Logged ahead of the earlier 7:00 row, so the result cannot simply follow the order of
    // insertion.
    log(companyId, QDateTime(dia, QTime(7, 10)), "b.mp3", ">", "A");
    log(companyId, QDateTime(dia, QTime(7, 0)), "a.mp3", ">", "P");
    // Left out by its action, the next row by its hour and the last by its company; two of the
    // five remain.
    log(companyId, QDateTime(dia, QTime(7, 20)), "a.mp3", "-", "P");
    log(companyId, QDateTime(dia, QTime(9, 0)), "a.mp3", ">", "P");
    log(QStringLiteral("{OUTRA}"), QDateTime(dia, QTime(7, 30)), "a.mp3", ">", "P");
    const TColumnStore s = read(QStringLiteral("dspECADAutomacao"), periodo(dia, dia, 7, 8));
    EXPECT_EQ(linhas(s, {QStringLiteral("NOME"), QStringLiteral("CANAL"), QStringLiteral("HORA")}),
              (QStringList{QStringLiteral("A|P|7"), QStringLiteral("B|A|7")}));
}

TEST_F(MusicalRelatoriosProvidersTest, StationDataAndTheRequestsOfASongPerDay)
{
    TSqlQuery::exec(
        server->database(),
        QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CGC_CPF, CADASTRADO_EM)"
                       " VALUES ('{PJ}', 1, 'Central', 'Rádio Central Ltda', '12.345.678/0001-90', ?)"),
        {QDateTime(QDate(2026, 1, 1), QTime())});
    // Ties the company to the person just stored: the header's legal name and tax number are read
    // through this link, the e-mail from the admin's user row.
    TSqlQuery::exec(server->database(), QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = '{PJ}' WHERE CODIGO = ?"),
                    {companyId});
    TSqlQuery::exec(server->database(),
                    QStringLiteral("UPDATE USUARIOS SET EMAIL = 'adm@radio.com.br' WHERE NOME = 'admin'"));
    EXPECT_EQ(linhas(read(QStringLiteral("dspECADEmissora"), TParams()),
                     {QStringLiteral("RAZAOSOCIAL"), QStringLiteral("CGC_CPF"), QStringLiteral("EMAIL")}),
              QStringList{QStringLiteral("Rádio Central Ltda|12.345.678/0001-90|adm@radio.com.br")});

    // DIA holds the date at midnight, so requests made at 9:00 and 15:00 share one value.
    const auto pedido = [this](const QString &empresa, const char *musica, const QDate &dia, int hora) {
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO PEDIDOS_MUSICAIS (ID, EMPRESA_ID, MUSICA_ID, DATA_HORA, DIA) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("{R%1}").arg(++m_n), empresa, QString::fromLatin1(musica), QDateTime(dia, QTime(hora, 0)),
             QDateTime(dia, QTime())});
    };
    const QDate dia(2026, 6, 10);
    pedido(companyId, "{A}", dia, 9);
    pedido(companyId, "{A}", dia, 15);
    // Eight days back, one more than the seven PINICIO reaches below. The two requests after it
    // belong to another song and another company.
    pedido(companyId, "{A}", dia.addDays(-8), 9);
    pedido(companyId, "{B}", dia, 9);
    pedido(QStringLiteral("{OUTRA}"), "{A}", dia, 9);
    TParams p;
    p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PMUSICA")).SetValue(TVariant(QStringLiteral("{A}")));
    p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PINICIO"))
        .SetValue(TVariant(TDateTime::fromDate(dia.addDays(-7))));
    const TColumnStore s = read(QStringLiteral("dspPedidosMusica"), p);
    ASSERT_EQ(s.rowCount(), 1u);
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("PEDIDOS")), 0).toInt(), 2);
    // The most requested songs of the company, most requests first, as many as asked (0: all).
    const auto maisPedidas = [&](int quantidade) {
        TParams q;
        q.CreateParam(TFieldType::ftInteger, QStringLiteral("PQUANTIDADE_PEDIDOS")).SetValue(TVariant(quantidade));
        return linhas(read(QStringLiteral("dspPedidoMusicalMaisPedidas"), q),
                      {QStringLiteral("NOME"), QStringLiteral("PEDIDOS")});
    };
    // {A} has three here, because the ranking is given no start date and the request of eight days
    // before counts as well.
    EXPECT_EQ(maisPedidas(0), (QStringList{QStringLiteral("A|3"), QStringLiteral("B|1")}));
    EXPECT_EQ(maisPedidas(1), (QStringList{QStringLiteral("A|3")}));
    // Leaving the parameter out has the same effect as sending 0.
    EXPECT_EQ(linhas(read(QStringLiteral("dspPedidoMusicalMaisPedidas"), TParams()), {QStringLiteral("NOME")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// The songs listeners rejected: the session's company, the instants asked (both included),
// most rejected first; a period ending before it starts is refused.
TEST_F(MusicalRelatoriosProvidersTest, RejectedSongsOfTheSessionsCompanyBetweenTwoInstants)
{
    const auto rejeicao = [this](const QString &empresa, const char *musica, const QDateTime &quando) {
        TSqlQuery::exec(
            server->database(),
            QStringLiteral("INSERT INTO MUSICAS_REJEITADAS (ID, EMPRESA_ID, MUSICA_ID, DATA_HORA) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("{J%1}").arg(++m_n), empresa, QString::fromLatin1(musica), quando});
    };
    const QDate dia(2026, 6, 10);
    // Falls exactly on the start asked below, and the next row exactly on the end; both count,
    // which gives B its 2.
    rejeicao(companyId, "{B}", QDateTime(dia, QTime(8, 0)));
    rejeicao(companyId, "{B}", QDateTime(dia.addDays(1), QTime(18, 0)));
    // Inside the period. The two rows after it miss it by one second, past the end and before the
    // start, and the last is another company's, so A keeps 1.
    rejeicao(companyId, "{A}", QDateTime(dia, QTime(12, 0)));
    rejeicao(companyId, "{A}", QDateTime(dia.addDays(1), QTime(18, 0, 1)));
    rejeicao(companyId, "{A}", QDateTime(dia, QTime(7, 59, 59)));
    rejeicao(QStringLiteral("{OUTRA}"), "{A}", QDateTime(dia, QTime(12, 0)));
    // Hides the fixture's periodo(): these bounds carry a time of day, and the company sent is
    // {OUTRA}, which the server has to pass over in favour of the session's.
    const auto periodo = [](const QDateTime &ini, const QDateTime &fim) {
        TParams p;
        p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA"))
            .SetValue(TVariant(QStringLiteral("{OUTRA}")));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAINI"))
            .SetValue(TVariant(TDateTime::fromDateTime(ini)));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAFIM"))
            .SetValue(TVariant(TDateTime::fromDateTime(fim)));
        return p;
    };
    const TColumnStore s = read(QStringLiteral("ProviderMusicasRejeitadas"),
                                periodo(QDateTime(dia, QTime(8, 0)), QDateTime(dia.addDays(1), QTime(18, 0))));
    // B comes first for its two rejections; an alphabetical order would put A ahead.
    EXPECT_EQ(linhas(s, {QStringLiteral("INTERPRETE"), QStringLiteral("NOME"), QStringLiteral("QTD")}),
              (QStringList{QStringLiteral("Ana|B|2"), QStringLiteral("Ana|A|1")}));
    // getRecords() is called directly and not through a client, so the exception's own type can be
    // checked.
    EXPECT_THROW(read(QStringLiteral("ProviderMusicasRejeitadas"),
                      periodo(QDateTime(dia, QTime(9, 0)), QDateTime(dia, QTime(8, 0)))),
                 EServerValidationError);
}
