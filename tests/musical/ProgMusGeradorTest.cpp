// The generator over days kept in memory: the profile fit's messages, the work list's blocks,
// profiles whose candidates all conflict or that ignore conflicts, a day without schedule nor
// model, cancelling between days, a failure that ends the run with its state restored, and a
// seeded run that repeats itself.

#include "musical/ProgMusGerador.h"

#include "base/Exceptions.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QMap>

namespace {

// Every run is dated from this fixed day and the clock below answers 9:00 of it, so results don't
// depend on the date of the machine.
const QDate progMusGerDia(2026, 12, 21);

// Stands in for the schedule storage. Abrir hands out a copy, so what the generator changes
// reaches `dias` only through Gravar; that is how the tests tell a saved day from one that was
// merely worked on.
class TProgMusFonteMemoria : public IProgMusFonte
{
public:
    bool Existe(const QDate &dia) override { return dias.contains(dia); }
    // A null id means the day has no model. Any other id would do as well as this one, because
    // Criar ignores it and copies `modelo`.
    QString ModeloDoDia(const QDate &) override { return modelo.empty() ? QString() : QStringLiteral("{MODELO}"); }
    void Criar(const QDate &dia, const QString &) override { dias[dia] = modelo; }
    // value() gives an empty day for an unknown date without inserting it; operator[] would add
    // the entry and make Existe answer true from then on.
    TProgMusDia Abrir(const QDate &dia) override { return dias.value(dia); }
    QHash<QString, TProgMusExecucoes> Execucoes(const QDate &) override { return {}; }
    void Gravar(const QDate &dia, const TProgMusDia &linhas) override
    {
        // The throw comes before the assignment, so a failed save leaves the stored day as it was.
        if (falharAoGravar)
            throw EValidationError(QStringLiteral("Erro do servidor"));
        dias[dia] = linhas;
    }
    void Excluir(const QDate &dia) override { dias.remove(dia); }

    QMap<QDate, TProgMusDia> dias;
    // One model serves whatever date is asked for; left empty, no day has a model.
    TProgMusDia modelo;
    bool falharAoGravar = false;
};

// Every hour with its header and `espacos` slots of profile "P".
TProgMusDia progMusGerDiaCom(int espacos, const QString &perfil = QStringLiteral("P"))
{
    // Rows come out already in order, each header before its slots. With espacos = 2 the day has
    // 72 rows: 24 headers and 48 slots to fill.
    TProgMusDia dia;
    for (int h = 0; h < 24; ++h) {
        TProgMusLinha cab;
        cab.hora = h;
        cab.codigo = 'H';
        dia.push_back(cab);
        for (int p = 1; p <= espacos; ++p) {
            TProgMusLinha u;
            // Unique inside one day only, as "10-2" for the second slot of hour 10; the same ids
            // come back in every day built here.
            u.id = QStringLiteral("%1-%2").arg(h).arg(p);
            u.hora = h;
            u.posicao = p;
            u.codigo = 'U';
            u.perfil = perfil;
            dia.push_back(u);
        }
    }
    return dia;
}

// Each song has a performer of its own, so two different songs never share one, and a performer
// comes back only when his song does.
std::vector<TProgMusMusica> progMusGerCatalogo(int n)
{
    std::vector<TProgMusMusica> out;
    for (int i = 0; i < n; ++i) {
        TProgMusMusica m;
        m.codigo = QStringLiteral("S%1").arg(i);
        m.interprete = QStringLiteral("Intérprete %1").arg(i);
        m.nome = QStringLiteral("Música %1").arg(i);
        m.sexo = QStringLiteral("M");
        m.tempo = 180;
        out.push_back(m);
    }
    return out;
}

// The code "P" must match the one progMusGerDiaCom puts in its slots by default; "Pop" is the text
// the expected messages quote.
QHash<QString, TProgMusPerfil> progMusGerPerfis(bool ignorar = false)
{
    TProgMusPerfil p;
    p.codigo = QStringLiteral("P");
    p.descricao = QStringLiteral("Pop");
    p.ignorarChoque = ignorar;
    return {{p.codigo, p}};
}

// With the intervals at zero a song may come back within the same day, which the work list cases
// need: they place S0 up to five times in one day.
TProgMusConfigChoques progMusGerSemIntervalos()
{
    TProgMusConfigChoques c;
    c.intervaloMusica = c.intervaloMusicaLista = 0;
    c.intervaloInterprete = c.intervaloInterpreteLista = 0;
    c.mesmaHoraDiaAnterior = 0;
    return c;
}

// The instant never advances, so the time a run measures with it is zero and the log line with the
// elapsed time can be compared exactly.
QDateTime progMusGerRelogio()
{
    return QDateTime(progMusGerDia, QTime(9, 0));
}

// Both ends belong to the period: inicio equal to fim is a run of one day. The default seed keeps
// the runs that don't choose one repeatable.
TProgMusGeracaoParametros progMusGerParametros(const QDate &inicio, const QDate &fim, quint32 semente = 1)
{
    TProgMusGeracaoParametros p;
    p.inicio = inicio;
    p.fim = fim;
    p.semente = semente;
    return p;
}

// One entry for each slot holding the song, in row order: a song twice in hour 10 gives {10, 10}.
// For a day sorted by hour the result is ascending.
std::vector<int> progMusGerHorasDe(const TProgMusDia &dia, const QString &musica)
{
    std::vector<int> out;
    for (const TProgMusLinha &l : dia)
        if (l.codigo == 'M' && l.musicaId == musica)
            out.push_back(l.hora);
    return out;
}

} // namespace

TEST(ProgMusGeradorTest, TheProfileFitSaysWhyASongDoesNotFit)
{
    TProgMusFonteMemoria fonte;
    // The fit is asked directly, without a run, so an empty source, catalogue and profile table
    // are enough.
    TProgMusGerador g(fonte, {}, {}, {}, {}, {}, progMusGerRelogio);
    // The song has no group, style or origin, and its year and rhythm sit between the limits tried
    // below: 1990 is before 1995 and after 1985, rhythm 5 is under 6 and over 4.
    TProgMusMusica m = progMusGerCatalogo(1)[0];
    m.ano = QStringLiteral("1990");
    m.ritmo = 5;
    // Each case sets a single restriction on the profile, so just one reason can answer. The last
    // sets none and expects an empty message, which means the song fits.
    struct Caso
    {
        std::function<void(TProgMusPerfil &)> ajuste;
        const char *mensagem;
    } casos[] = {
        {[](TProgMusPerfil &p) { p.grupo = QStringLiteral("G"); }, "Música não está no grupo do perfil Pop"},
        {[](TProgMusPerfil &p) { p.estilo = QStringLiteral("E"); }, "Música não é do estilo do perfil Pop"},
        {[](TProgMusPerfil &p) { p.origem = QStringLiteral("O"); }, "Música não é da origem do perfil Pop"},
        {[](TProgMusPerfil &p) { p.anoIni = QStringLiteral("1995"); },
         "Música mais velha 1990 do que o ano início do perfil Pop"},
        {[](TProgMusPerfil &p) { p.anoFim = QStringLiteral("1985"); },
         "Música mais nova 1990 do que o ano fim do perfil Pop"},
        {[](TProgMusPerfil &p) { p.ritmoIni = 6; }, "Música com ritmo muito lento para o perfil Pop"},
        {[](TProgMusPerfil &p) { p.ritmoFim = 4; }, "Música com ritmo muito rápido para o perfil Pop"},
        {[](TProgMusPerfil &p) { p.gravadas = true; }, "Música não está gravada e perfil \"Pop\" exige que esteja!"},
        {[](TProgMusPerfil &p) { p.listaTrabalho = true; },
         "Nenhuma lista de trabalho selecionada e perfil \"Pop\" exige músicas da lista!"},
        {[](TProgMusPerfil &) {}, ""},
    };
    for (const Caso &c : casos) {
        // A fresh profile for each case; a shared one would pile up the restrictions of the
        // earlier cases and the wrong reason could answer first.
        TProgMusPerfil p = progMusGerPerfis().value(QStringLiteral("P"));
        c.ajuste(p);
        EXPECT_EQ(g.MusicaEnquadraPerfil(m, p, 10, 1), QString::fromUtf8(c.mensagem));
    }
}

TEST(ProgMusGeradorTest, WorkListSongsSpreadOverBlocksOfTheListHours)
{
    // Expected blocks over hours 7 to 18, twelve in all. Four executions get 12 / 4 = 3 hours
    // each; five get 12 / 5 = 2 in whole hours, ending at 16 with 17 and 18 left over. With three
    // asked and two already in the day, one is missing and its block is the whole range.
    struct Caso
    {
        int execucoes;
        std::vector<int> jaNoDia; // hours already holding the song
        std::vector<std::pair<int, int>> blocos; // one new execution in each
    } casos[] = {
        {4, {}, {{7, 9}, {10, 12}, {13, 15}, {16, 18}}},
        {5, {}, {{7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}}},
        {3, {8, 15}, {{7, 18}}},
    };
    for (const Caso &c : casos) {
        TProgMusFonteMemoria fonte;
        TProgMusDia dia = progMusGerDiaCom(2);
        for (int h : c.jaNoDia) {
            // The position found is used as an index straight away, so the hours in jaNoDia must
            // have a slot 1; progMusGerDiaCom gives one to every hour.
            TProgMusLinha &l = dia[std::size_t(TProgMusPosicoes::Localizar(dia, h, 1))];
            l.codigo = 'M';
            l.musicaId = QStringLiteral("S0");
        }
        fonte.dias[progMusGerDia] = dia;
        TProgMusItemLista item{QStringLiteral("S0"), {}, {}, c.execucoes, {}, {}, false};
        // The catalogue has thirty songs and the list only S0, so a slot filled from outside the
        // list would show up in the check further down.
        TProgMusGerador g(fonte, progMusGerCatalogo(30), progMusGerPerfis(), {item}, progMusGerSemIntervalos(), {},
                          progMusGerRelogio);
        TProgMusGeracaoParametros p = progMusGerParametros(progMusGerDia, progMusGerDia);
        p.usarLista = true;
        p.apenasLista = true;
        const TProgMusResultadoGeracao r = g.Executar(p);
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        std::vector<int> horas = progMusGerHorasDe(fonte.dias[progMusGerDia], QStringLiteral("S0"));
        // Must stop the test on a mismatch, since the loop below indexes `horas` by block.
        ASSERT_EQ(horas.size(), c.jaNoDia.size() + c.blocos.size()) << c.execucoes;
        // Takes out one entry for each execution that was there before, leaving only the new ones.
        // As they are in ascending order, the entry at index b belongs to block b.
        for (int h : c.jaNoDia)
            horas.erase(std::find(horas.begin(), horas.end(), h));
        for (std::size_t b = 0; b < c.blocos.size(); ++b) {
            EXPECT_GE(horas[b], c.blocos[b].first);
            EXPECT_LE(horas[b], c.blocos[b].second);
        }
        // Executions found in the day are reported apart from the new ones: 2 in the third case, 0
        // in the others.
        EXPECT_EQ(r.anteriores, int(c.jaNoDia.size()));
        // Only the list was programmed: no other song.
        for (const TProgMusLinha &l : fonte.dias[progMusGerDia])
            EXPECT_TRUE(l.codigo != 'M' || l.musicaId == u"S0");
        EXPECT_TRUE(
            std::all_of(r.lista.begin(), r.lista.end(), [](const auto &t) { return t.motivo == u"Programada!"; }));
    }
}

TEST(ProgMusGeradorTest, AProfileWhoseCandidatesAllConflictLeavesItsSlotsEmpty)
{
    // One song for two slots of the same hour. When conflicts count, S0 takes one slot and then
    // conflicts with itself, leaving 1 programmed and 1 not. When the profile ignores them, S0
    // fills both and the message about conflicts is not logged.
    for (const bool ignorar : {false, true}) {
        TProgMusFonteMemoria fonte;
        TProgMusDia dia;
        for (int h = 0; h < 24; ++h) {
            TProgMusLinha cab;
            cab.hora = h;
            cab.codigo = 'H';
            dia.push_back(cab);
        }
        for (int p = 1; p <= 2; ++p) {
            TProgMusLinha u;
            u.hora = 10;
            u.posicao = p;
            u.codigo = 'U';
            u.perfil = QStringLiteral("P");
            dia.push_back(u);
        }
        // The slots of hour 10 were appended after the header of hour 23; sorting puts them under
        // their own header.
        TProgMusPosicoes::Ordenar(dia);
        fonte.dias[progMusGerDia] = dia;
        QStringList linhas;
        // The default intervals are kept here, not the zeroed ones, because the second S0 has to
        // be a conflict.
        TProgMusGerador g(fonte, progMusGerCatalogo(1), progMusGerPerfis(ignorar), {}, TProgMusConfigChoques{}, {},
                          progMusGerRelogio);
        QObject::connect(&g, &TProgMusGerador::Progresso, [&](const QString &l) { linhas << l; });
        const TProgMusResultadoGeracao r = g.Executar(progMusGerParametros(progMusGerDia, progMusGerDia));
        EXPECT_EQ(progMusGerHorasDe(fonte.dias[progMusGerDia], QStringLiteral("S0")).size(), ignorar ? 2u : 1u);
        EXPECT_EQ(r.naoProgramadas, ignorar ? 0 : 1);
        EXPECT_EQ(linhas.contains(QStringLiteral("Impossível programar música na hora 10 devido aos choques")),
                  !ignorar);
        EXPECT_TRUE(linhas.contains(QStringLiteral("Programando perfil Pop = 1 músicas disponíveis.")));
    }
}

TEST(ProgMusGeradorTest, ADayWithoutScheduleNorModelIsSkippedAndTheRunGoesOn)
{
    TProgMusFonteMemoria fonte;
    // Only the second day is stored and the source has no model yet, so the first day has nothing
    // to start from.
    fonte.dias[progMusGerDia.addDays(1)] = progMusGerDiaCom(1);
    QStringList linhas;
    TProgMusGerador g(fonte, progMusGerCatalogo(60), progMusGerPerfis(), {}, TProgMusConfigChoques{}, {},
                      progMusGerRelogio);
    QObject::connect(&g, &TProgMusGerador::Progresso, [&](const QString &l) { linhas << l; });
    const TProgMusResultadoGeracao r = g.Executar(progMusGerParametros(progMusGerDia, progMusGerDia.addDays(1)));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Programação não existe e modelo não especificado para criação!")));
    // The skipped day isn't counted as done. The other has one slot in each of its 24 hours, all
    // filled from the sixty songs.
    EXPECT_EQ(r.dias, 1);
    EXPECT_EQ(r.programadas, 24);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Tempo total decorrido: 00:00:00")));

    // With a model the day is created first.
    fonte.modelo = progMusGerDiaCom(1);
    // Drops the lines of the first run, so that only the second can satisfy the next check.
    linhas.clear();
    g.Executar(progMusGerParametros(progMusGerDia, progMusGerDia));
    EXPECT_TRUE(
        linhas.contains(QStringLiteral("Programação prévia não encontrada, criada a partir do modelo do dia!")));
    // Looks for rows marked as music but without a song id; there may be none.
    EXPECT_EQ(progMusGerHorasDe(fonte.dias[progMusGerDia], QString()).size(), 0u);
}

TEST(ProgMusGeradorTest, CancellingStopsAfterTheCurrentDayAndAFailureRestoresTheRunState)
{
    TProgMusFonteMemoria fonte;
    for (int d = 0; d < 3; ++d)
        fonte.dias[progMusGerDia.addDays(d)] = progMusGerDiaCom(1);
    TProgMusGerador g(fonte, progMusGerCatalogo(60), progMusGerPerfis(), {}, TProgMusConfigChoques{}, {},
                      progMusGerRelogio);
    // The cancel arrives while the first day is being saved. That day is still completed and
    // counted, and the run stops before the next one.
    QObject::connect(&g, &TProgMusGerador::Progresso, [&](const QString &l) {
        if (l == u"Gravando...")
            g.Cancelar();
    });
    // Filled only by Concluido, so it also tells the loop below when the run has ended.
    std::optional<TProgMusResultadoGeracao> fim;
    QObject::connect(&g, &TProgMusGerador::Concluido, [&](const TProgMusResultadoGeracao &r) { fim = r; });
    // Unlike Executar, this returns with the run still in progress; the days advance as events are
    // processed.
    g.Iniciar(progMusGerParametros(progMusGerDia, progMusGerDia.addDays(2)));
    EXPECT_TRUE(g.Executando());
    // The limit on rounds makes a run that never finishes fail at the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 50 && !fim; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(fim);
    EXPECT_TRUE(fim->cancelado);
    EXPECT_EQ(fim->dias, 1);
    EXPECT_FALSE(g.Executando());
    EXPECT_TRUE(progMusGerHorasDe(fonte.dias[progMusGerDia.addDays(1)], QStringLiteral("S0")).empty());

    fonte.falharAoGravar = true;
    // The exception thrown by Gravar doesn't leave Executar: its text comes back in `erro`, and
    // the generator is no longer marked as running. The same object is used again after the
    // cancelled run.
    const TProgMusResultadoGeracao r = g.Executar(progMusGerParametros(progMusGerDia, progMusGerDia));
    EXPECT_THAT(r.erro.toStdString(), ::testing::HasSubstr("Erro do servidor"));
    EXPECT_FALSE(g.Executando());
}

TEST(ProgMusGeradorTest, ACancelInsideADayLeavesOnlyTheWholeDaysAndSaysTheRunWasInterrupted)
{
    // The first day stored before the run; the second made from the model by the run. A cancel
    // heard inside a day (at its first slot) saves nothing of it, deletes it when the run made it,
    // and the log ends saying the run was interrupted; it never calls the day done.
    struct TCaso
    {
        int diaDoCancel; // 0: the stored day, 1: the day made from the model
        int diasFeitos;
        bool segundoExiste;
    };
    for (const TCaso c : {TCaso{0, 0, false}, TCaso{1, 1, false}}) {
        TProgMusFonteMemoria fonte;
        fonte.dias[progMusGerDia] = progMusGerDiaCom(2);
        fonte.modelo = progMusGerDiaCom(2);
        // With 200 songs and no intervals every slot of a completed day can be filled, which the
        // count of 48 below relies on.
        TProgMusGerador g(fonte, progMusGerCatalogo(200), progMusGerPerfis(), {}, progMusGerSemIntervalos(), {},
                          progMusGerRelogio);
        QStringList linhas;
        // Starts at -1 so that the opening line of the first day brings it to 0, the numbering
        // diaDoCancel uses.
        int dia = -1;
        QObject::connect(&g, &TProgMusGerador::Progresso, [&](const QString &l) {
            linhas << l;
            if (l.startsWith(u"Iniciando programação de "))
                ++dia;
            if (dia == c.diaDoCancel && l.startsWith(u"Programando perfil "))
                g.Cancelar();
        });
        // The period has a third day that neither case may reach; it would have been created from
        // the model.
        const TProgMusResultadoGeracao r = g.Executar(progMusGerParametros(progMusGerDia, progMusGerDia.addDays(2)));
        EXPECT_TRUE(r.cancelado);
        EXPECT_EQ(r.dias, c.diasFeitos);
        // Absent in both cases for different reasons: in the first the run never gets there, in
        // the second the day is created and then deleted.
        EXPECT_EQ(fonte.dias.contains(progMusGerDia.addDays(1)), c.segundoExiste) << c.diaDoCancel;
        EXPECT_FALSE(fonte.dias.contains(progMusGerDia.addDays(2)));
        // The stored day is as it was when the cancel came inside it, and whole when after it.
        const TProgMusDia &primeiro = fonte.dias[progMusGerDia];
        // A completed day has 24 hours of 2 slots, 48 songs.
        EXPECT_EQ(
            std::count_if(primeiro.begin(), primeiro.end(), [](const TProgMusLinha &l) { return l.codigo == 'M'; }),
            c.diaDoCancel == 0 ? 0 : 48);
        EXPECT_TRUE(linhas.contains(QStringLiteral("Programação interrompida!"))) << linhas.join(u'\n').toStdString();
        EXPECT_EQ(linhas.filter(QStringLiteral(" concluída em ")).size(), c.diasFeitos);
        EXPECT_FALSE(linhas.contains(QStringLiteral("Músicas programadas agora: 0")));
    }
}

TEST(ProgMusGeradorTest, ASeededRunRepeatsItselfDayByDay)
{
    // Builds a new source and a new generator on each call, so nothing but the seed and the period
    // can make two results differ. Whatever the period, it returns the song ids of the middle day
    // in row order, with an empty one for each header.
    const auto gerar = [](quint32 semente, const QDate &de, const QDate &ate) {
        TProgMusFonteMemoria fonte;
        for (QDate d = progMusGerDia; d <= progMusGerDia.addDays(2); d = d.addDays(1))
            fonte.dias[d] = progMusGerDiaCom(4);
        TProgMusGerador g(fonte, progMusGerCatalogo(200), progMusGerPerfis(), {}, TProgMusConfigChoques{}, {},
                          progMusGerRelogio);
        g.Executar(progMusGerParametros(de, ate, semente));
        QStringList musicas;
        for (const TProgMusLinha &l : fonte.dias[progMusGerDia.addDays(1)])
            musicas << l.musicaId;
        return musicas;
    };
    const QStringList umDia = gerar(42, progMusGerDia.addDays(1), progMusGerDia.addDays(1));
    EXPECT_EQ(umDia, gerar(42, progMusGerDia.addDays(1), progMusGerDia.addDays(1)));
    EXPECT_NE(umDia, gerar(43, progMusGerDia.addDays(1), progMusGerDia.addDays(1)));
    // Out of 120 rows, the 24 headers are the only ones without a song; the other 96 are the
    // slots, four an hour.
    EXPECT_EQ(umDia.count(QString()), 24); // the headers; every slot filled
}

TEST(ProgMusGeradorTest, AProfilesSongsTakeTurnsOverThePeriod)
{
    // 42 songs of 42 performers, four slots a day over eleven days: a song played moves behind
    // the others for the next days too, so the draw's window walks through the whole profile.
    // (The window kept to the first half, 21 songs, when each day started from the catalogue
    // as first read.)
    for (const quint32 semente : {1u, 7u, 2026u}) {
        TProgMusFonteMemoria fonte;
        for (int d = 0; d < 11; ++d)
            fonte.dias[progMusGerDia.addDays(d)] = progMusGerDiaCom(1);
        TProgMusGerador g(fonte, progMusGerCatalogo(42), progMusGerPerfis(), {}, TProgMusConfigChoques{}, {},
                          progMusGerRelogio);
        TProgMusGeracaoParametros p = progMusGerParametros(progMusGerDia, progMusGerDia.addDays(10), semente);
        // Limits each day to hours 0 to 3, one slot in each: 4 songs a day, 44 in eleven days.
        p.horaFim = 3;
        const TProgMusResultadoGeracao r = g.Executar(p);
        ASSERT_EQ(r.programadas, 44);
        QMap<QString, int> vezes;
        for (const TProgMusDia &dia : std::as_const(fonte.dias))
            for (const TProgMusLinha &l : dia)
                if (l.codigo == 'M')
                    ++vezes[l.musicaId];
        int maximo = 0;
        for (int n : std::as_const(vezes))
            maximo = std::max(maximo, n);
        // With 44 plays for 42 songs, a perfect rotation uses all 42 and repeats two. The limits
        // leave a little room for the draw: at least 40 different songs, none more than twice. A
        // draw confined to 21 songs would fail both.
        EXPECT_GE(vezes.size(), 40) << "seed " << semente;
        EXPECT_LE(maximo, 2) << "seed " << semente;
    }
}
