// The generation of real days through the program's data road: days created from the
// weekday's model, filled and stored on the in-process server, a seeded regeneration of a day
// after deleting its generated songs that gives the same day again, and the refusal of a day in
// the past; the model item texts.

#include "CatalogoMusicalFixture.h"

#include "musical/ConfigMusical.h"
#include "comercial/ComercialArea.h"
#include "musical/ConfirmaChoqueForm.h"
#include "musical/ListaTrabalhoDM.h"
#include "musical/ModeloData.h"
#include "musical/MusicaisConsultas.h"
#include "musical/ProgMusData.h"
#include "musical/ProgMusFonte.h"
#include "musical/ProgMusGeracaoThread.h"
#include "musical/ProgMusGerarForm.h"

#include "base/Guid.h"
#include "server/Migrations.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QComboBox>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <set>

namespace {

// The generation runs on a worker: the window's events are handled until its result came back
// (at most 60 s).
void progMusAguardarGeracao(TFormProgMusGerar &form)
{
    // A monotonic timer bounds the wait, so a run that never ends cannot hang the test program.
    // The function gives no verdict: it returns the same way after a result and after 60 s, and a
    // caller that must tell the two apart checks Programando() afterwards.
    QElapsedTimer relogio;
    relogio.start();
    // The result is delivered through the window's own events, so a plain sleep here would never
    // see Programando() turn false. processEvents returns early when nothing is pending, and the 2
    // ms sleep then keeps the loop from spinning and leaves processor time to the worker.
    while (form.Programando() && relogio.elapsed() < 60'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Fixed codes, so that tests can name the seeded model and profile without looking them up, for
// example when they expect the model of a weekday or insert a slot for the profile.
const QString progMusSrvModelo = QStringLiteral("{00000000-0000-0000-0000-0000000B0001}");
const QString progMusSrvPerfil = QStringLiteral("{00000000-0000-0000-0000-0000000B0002}");

} // namespace

// Adds to the base fixture a weekly model with three music slots an hour and 120 songs to fill
// them, plus two helpers: gerar runs the generation and musicasDoDia turns a stored day into
// comparable text.
class ProgMusServidor : public CatalogoMusicalDia
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the songs below are written on servidor under
        // its Empresa.
        CatalogoMusicalDia::SetUp();
        // The 3 is the number of music slots in each hour. The totals in the tests rest on it: 24
        // x 3 = 72 slots a day, and 24 x 4 = 96 rows once the hour headers are counted.
        semearModeloSemana(progMusSrvModelo, progMusSrvPerfil, 3);
        const QString empresa = servidor->Empresa;
        // 120 songs are more than the 72 slots of one day. i % 40 spreads them over 40 performers
        // with three songs each: songs 5, 45 and 85 all belong to "Intérprete 5". The names are
        // looked up again by a later test, so "Música 5" must stay paired with "Intérprete 5".
        for (int i = 0; i < 120; ++i)
            servidor->Executar(
                QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, TEMPO)"
                               " VALUES (?, ?, ?, ?, ?, 5400)"),
                {Guid::create(), empresa, QStringLiteral("Intérprete %1").arg(i % 40),
                 QStringLiteral("Música %1").arg(i), QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    }

    // Runs the generation on the calling thread, without window or worker, and returns once it has
    // ended. Both dates are included in the period. Errors of the run come back in the result's
    // erro, so a caller has to check that field before it trusts the counts.
    TProgMusResultadoGeracao gerar(const QDate &de, const QDate &ate, quint32 semente)
    {
        // The input is loaded anew on each call, so a second run in the same test starts from what
        // is stored on the server at that moment, not from the memory of the run before. The empty
        // code means that no work list is asked for.
        TProgMusEntradaGeracao e = CarregarEntradaGeracao(QString());
        TProgMusFonteServidor fonte;
        TProgMusGerador job(fonte, e.catalogo, e.perfis, e.lista, e.config, e.grupos,
                            [] { return QDateTime::currentDateTime(); });
        TProgMusGeracaoParametros p;
        p.inicio = de;
        p.fim = ate;
        p.semente = semente;
        return job.Executar(p);
    }
    // Reads the day back through a new TProgMusData, so the texts show what was stored and not
    // what some earlier object still holds. Each row becomes "hour:position:code:song", and an
    // open slot can be recognised by ":U:" in the middle. Comparing two such lists also compares
    // the order of the rows.
    QStringList musicasDoDia(const QDate &d)
    {
        QStringList out;
        TProgMusData dm;
        dm.Abrir(d);
        for (const TProgMusLinha &l : dm.Linhas())
            out << QStringLiteral("%1:%2:%3:%4").arg(l.hora).arg(l.posicao).arg(QLatin1Char(l.codigo)).arg(l.musicaId);
        return out;
    }
};

TEST_F(ProgMusServidor, DaysAreCreatedFromTheirModelGeneratedAndASeededRunRegeneratesADay)
{
    // Tomorrow is the first day used because the server refuses days of the past. A fixed date
    // would make the test fail once that date had gone by.
    const QDate inicio = QDate::currentDate().addDays(1);
    const TProgMusResultadoGeracao r = gerar(inicio, inicio.addDays(2), 7);
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(r.dias, 3);
    // Three days of 24 hours with three slots each: 3 x 72 = 216 songs. The run's own count is
    // checked here and the stored rows are checked next, so a song counted but not saved would
    // show up.
    EXPECT_EQ(r.programadas, 3 * 72);
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE CODIGO = 'M' AND AUTOMATICO = '1'"))
                  .toInt(),
              3 * 72);
    // Every song placed has its "Última Execução": the latest day and hour it is scheduled.
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT COUNT(*) FROM MUSICAS M WHERE M.ULTIMA_EXECUCAO IS NULL AND EXISTS"
                      " (SELECT 1 FROM PROGRAMACAO_MUSICAL P WHERE P.MUSICA_ID = M.CODIGO AND P.CODIGO = 'M')"))
                  .toInt(),
              0);
    {
        // The descending order brings a song from the last scheduled hour of the last day to the
        // front, so its last play must fall on that day, and it is enough to open that single day
        // to work out the expected value.
        const QString musica =
            servidor
                ->Escalar(QStringLiteral("SELECT MUSICA_ID FROM PROGRAMACAO_MUSICAL WHERE CODIGO = 'M'"
                                         " ORDER BY DATA DESC, HORA DESC"))
                .toString();
        TProgMusData dm;
        dm.Abrir(inicio.addDays(2));
        // Each match overwrites the one before, so the value left at the end is the latest hour,
        // provided that Linhas() gives the rows in hour order. Minutes stay at zero because the
        // last play is kept by day and hour.
        QDateTime ultima;
        for (const TProgMusLinha &l : dm.Linhas())
            if (l.musicaId == musica)
                ultima = QDateTime(inicio.addDays(2), QTime(l.hora, 0));
        EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT ULTIMA_EXECUCAO FROM MUSICAS WHERE CODIGO = ?"), {musica})
                      .toDateTime(),
                  ultima);
    }
    const QDate ultimo = inicio.addDays(2);
    const QStringList antes = musicasDoDia(ultimo);
    // 24 hour headers plus 72 songs make 96 rows. This is asserted before the day serves as the
    // reference: two empty lists would also compare as equal further down.
    ASSERT_EQ(antes.size(), 24 + 72);
    EXPECT_EQ(antes.filter(QStringLiteral(":U:")).size(), 0);

    // The generated songs go back to slots and the same seed fills them again the same way.
    TProgMusData dm;
    // The day is named by argument, and dm was not opened on it before. Hours 0 to 23 cover the
    // whole day, so the next check expects all 72 songs to be slots again while the headers stay.
    dm.ExcluirProgramacao(ultimo, true, 0, 23);
    EXPECT_EQ(musicasDoDia(ultimo).filter(QStringLiteral(":U:")).size(), 72);
    // The first run reached this day as the third of three, while this one starts on it. An equal
    // result therefore also shows that the choice for a day does not depend on how many days the
    // same run generated before it.
    ASSERT_TRUE(gerar(ultimo, ultimo, 7).erro.isEmpty());
    EXPECT_EQ(musicasDoDia(ultimo), antes);
    // Another seed gives another day.
    dm.ExcluirProgramacao(ultimo, true, 0, 23);
    // The slots had to be emptied again first, since a full day would leave this run nothing to
    // fill. The seed is then the one input changed on purpose, which ties the different result to
    // it.
    ASSERT_TRUE(gerar(ultimo, ultimo, 8).erro.isEmpty());
    EXPECT_NE(musicasDoDia(ultimo), antes);
}

TEST_F(ProgMusServidor, ASongsLastPlayFollowsItsOnlyRowBackAndForward)
{
    const QDate dia = QDate::currentDate().addDays(1);
    ASSERT_TRUE(gerar(dia, dia, 7).erro.isEmpty());
    // Looking between hours 2 and 22 leaves room on both sides: the song can be moved back to hour
    // 0 and then forward to hour 23, and both moves change its hour. The day was generated from an
    // empty table, so the query needs no filter by date.
    const QString musica =
        servidor
            ->Escalar(
                QStringLiteral("SELECT MUSICA_ID FROM PROGRAMACAO_MUSICAL WHERE CODIGO = 'M' AND HORA BETWEEN 2 AND 22"
                               " GROUP BY MUSICA_ID HAVING COUNT(*) = 1 ORDER BY MUSICA_ID"))
            .toString();
    ASSERT_FALSE(musica.isEmpty());
    // Opens the stored day again, changes the song's row in a copy of the lines and saves the
    // copy. The day is read on each call, so the second move starts from the result of the first.
    const auto moverPara = [&](int hora) {
        TProgMusData dm;
        dm.Abrir(dia);
        TProgMusDia linhas = dm.Linhas();
        // Finds the highest position used in the target hour, so that the moved row can go right
        // after it. With a header at 0 and songs at 1 to 3 the row gets position 4; reusing a
        // taken position would make the save fail.
        int fim = 0;
        for (const TProgMusLinha &l : linhas)
            if (l.hora == hora)
                fim = std::max(fim, l.posicao);
        for (TProgMusLinha &l : linhas)
            if (l.musicaId == musica) {
                l.hora = hora;
                l.posicao = fim + 1;
                l.alterada = true;
            }
        // Gravar returns the number of errors, so 0 means saved. The assertion leaves this lambda
        // and not the test: after a failed save the checks that follow still run and fail as well.
        ASSERT_EQ(dm.Gravar(linhas), 0) << dm.Erros().join(u'\n').toStdString();
    };
    const auto ultima = [&] {
        return servidor->Escalar(QStringLiteral("SELECT ULTIMA_EXECUCAO FROM MUSICAS WHERE CODIGO = ?"), {musica})
            .toDateTime();
    };
    // Moved to an earlier hour, its only play is earlier: the last play goes back with it.
    moverPara(0);
    // The value must be able to go back. Code that merely kept the greater of the old and the new
    // time would pass the move to hour 23 but fail here.
    EXPECT_EQ(ultima(), QDateTime(dia, QTime(0, 0)));
    moverPara(23);
    EXPECT_EQ(ultima(), QDateTime(dia, QTime(23, 0)));
}

TEST_F(ProgMusServidor, APastDayIsRefusedByTheServerAndTheRunSaysSo)
{
    const QDate ontem = QDate::currentDate().addDays(-1);
    const TProgMusResultadoGeracao r = gerar(ontem, ontem, 1);
    // The refusal arrives as text in the result, not as an exception out of gerar. A part of the
    // message is compared, so that words the run may put around the server's text do not matter.
    EXPECT_THAT(r.erro.toStdString(), ::testing::HasSubstr("programação no passado"));
    // The whole table is counted, not just yesterday: no rows at all may be left, not even the
    // headers and slots with which a day created from its model begins.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL")).toInt(), 0);
}

TEST(ModeloDataTest, TheItemTextOfEveryCode)
{
    // A fixed date is fine here, as this test formats texts and never reaches the server's rule
    // about past days.
    const std::optional<TDateTime> h = TDateTime::compose(QDate(2026, 12, 21), QTime(10, 15));
    // Builds an item that has hora 7 and the time 10:15 whatever its code is. The two differ on
    // purpose: "Hora 7" proves that a header uses hora, and "Break 10:15:00" that a timed item
    // uses horario. An empty ajuste tests as false and is skipped.
    const auto item = [&](char codigo, const std::function<void(TItemModeloTexto &)> &ajuste = {}) {
        TItemModeloTexto i;
        i.codigo = codigo;
        i.hora = 7;
        i.horario = h;
        if (ajuste)
            ajuste(i);
        return i;
    };
    struct Caso
    {
        TItemModeloTexto item;
        const char *texto;
    } casos[] = {
        {item('='), "Sincronismo Exato 10:15:00"},
        {item('A'), "Sincronismo Aproximado 10:15:00"},
        {item('B'), "Break 10:15:00"},
        {item('C', [](auto &i) { i.descricao = QStringLiteral("Abertura"); }), "Abertura"},
        {item('H'), "Hora 7"},
        {item('I'), "<< Item Excluído >>"},
        {item('I',
              [](auto &i) {
                  // The filled itemId is what separates an item that exists from a deleted one.
                  // The row above, with the same code but no itemId, expects "<< Item Excluído
                  // >>".
                  i.itemId = QStringLiteral("i");
                  i.itemPrograma = QStringLiteral("Manhã");
                  i.itemDescricao = QStringLiteral("Vinheta");
              }),
         "Manhã - Vinheta"},
        {item('K', [](auto &i) { i.descricao = QStringLiteral("PLAY"); }), "PLAY - 10:15:00"},
        {item('L', [](auto &i) { i.descricao = QStringLiteral("Bom dia"); }), "Locução: Bom dia"},
        {item('M'), "<< Música Excluída >>"},
        {item('M',
              [](auto &i) {
                  // As with program items, the presence of the code decides: an empty musicaId
                  // gives "<< Música Excluída >>", a filled one gives performer and name.
                  i.musicaId = QStringLiteral("m");
                  i.musicaInterprete = QStringLiteral("Ana");
                  i.musicaNome = QStringLiteral("Sol");
              }),
         "Ana - Sol"},
        {item('M',
              [](auto &i) {
                  // The song has a code but neither performer nor name, and the expected text is
                  // dado itself. If dado were ignored, nothing but a bare separator could be
                  // shown.
                  i.musicaId = QStringLiteral("m");
                  i.dado = QStringLiteral("Dado");
              }),
         "Dado"},
        {item('O'), "Música - Pedido do Ouvinte"},
        {item('U', [](auto &i) { i.perfilDescricao = QStringLiteral("Pop"); }), "Música - Pop"},
        {item('U',
              [](auto &i) {
                  // Both texts are filled so that the case shows which one wins: dado ("Rock")
                  // goes before the profile's description ("Pop").
                  i.perfilDescricao = QStringLiteral("Pop");
                  i.dado = QStringLiteral("Rock");
              }),
         "Música - Rock"},
        {item('E', [](auto &i) { i.descricao = QStringLiteral("x"); }), ""},
    };
    // The last case of the table has code 'E' with description "x" and expects an empty text: an
    // item whose code has no text of its own does not fall back to its description. The code is
    // printed on failure, because all cases share this one assertion.
    for (const Caso &c : casos)
        EXPECT_EQ(ModeloDescItem(c.item), QString::fromUtf8(c.texto)) << c.item.codigo;
    // 20 December 2026 is a Sunday and the 26th a Saturday. The parameter's name is made from the
    // weekday without accents, and a different spelling would look up a parameter that was never
    // set.
    EXPECT_EQ(ModeloParametroDoDia(QDate(2026, 12, 20)), QStringLiteral("ModeloMusicalDomingo"));
    EXPECT_EQ(ModeloParametroDoDia(QDate(2026, 12, 26)), QStringLiteral("ModeloMusicalSabado"));
}

TEST_F(ProgMusServidor, TheGenerationWindowRunsTheJobAndGivesItsStateBack)
{
    const QDate inicio = QDate::currentDate().addDays(1);
    TFormProgMusGerar form;
    form.DefinirSemente(3);
    form.EditDataInicio->setDate(inicio);
    form.EditDataFim->setDate(inicio.addDays(1));
    form.show();
    form.ButtonGerar->click();
    // No event has been handled since the click, so these checks see the state the click itself
    // left: the run is under way, a second start is blocked and cancelling is possible.
    EXPECT_TRUE(form.Programando());
    EXPECT_FALSE(form.ButtonGerar->isEnabled());
    EXPECT_TRUE(form.ButtonCancelar->isEnabled());
    form.close(); // closing is refused while it runs
    EXPECT_TRUE(form.isVisible());
    // The attempt to close above must leave the run untouched, so it is now waited for and has to
    // end normally with both of its days.
    progMusAguardarGeracao(form);
    ASSERT_FALSE(form.Programando());
    EXPECT_TRUE(form.ButtonGerar->isEnabled());
    EXPECT_FALSE(form.ButtonCancelar->isEnabled());
    EXPECT_TRUE(form.Resultado().erro.isEmpty()) << form.Resultado().erro.toStdString();
    EXPECT_EQ(form.Resultado().dias, 2);
    // The lines are gathered as plain text, because the checks look for whole messages anywhere in
    // the log and not at a fixed row.
    QStringList linhas;
    for (int i = 0; i < form.ListaProgresso->count(); ++i)
        linhas << form.ListaProgresso->item(i)->text();
    EXPECT_TRUE(
        linhas.contains(QStringLiteral("Programação prévia não encontrada, criada a partir do modelo do dia!")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Músicas programadas agora: 72")));
    // The selection has to stand on the newest line, which keeps the end of the log in view while
    // lines are being added.
    EXPECT_EQ(form.ListaProgresso->currentRow(), form.ListaProgresso->count() - 1);
    const QString png =
        QDir(QStringLiteral(ORBENTA_BUILD_DIR)).filePath(QStringLiteral("tests/musical/gerar-programacao.png"));
    // The picture is there to be looked at. The result of save is not checked, so a folder that
    // does not exist does not make the test fail.
    form.grab().save(png);

    // A period that starts in the past is refused before anything runs.
    form.EditDataInicio->setDate(QDate::currentDate().addDays(-1));
    QString aviso;
    // The click does not return while the message is open, so the box has to be answered from the
    // second function. Any dialog is accepted, not just a message box: an unexpected one leaves
    // aviso empty and the comparison fails, instead of the test waiting for ever.
    ComModal([&] { form.ButtonGerar->click(); },
             [&](QWidget *w) {
                 if (auto *m = qobject_cast<QMessageBox *>(w))
                     aviso = m->text();
                 qobject_cast<QDialog *>(w)->accept();
             });
    EXPECT_EQ(aviso, QStringLiteral("Você não pode gerar programação para data passada!"));
    EXPECT_FALSE(form.Programando());
    form.close();
}

TEST_F(ProgMusServidor, ARefusedSaveKeepsItsChangesAndTellsWhy)
{
    // A day of the past, written before the rule: the server refuses any change to it.
    const QDate ontem = QDate::currentDate().addDays(-1);
    // Written straight into the table, since the program's own way of creating a day would be
    // refused for yesterday. All 24 headers are given, so that opening the day finds complete
    // hours.
    for (int h = 0; h < 24; ++h)
        servidor->Executar(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO) "
                                          "VALUES (?, ?, ?, ?, 0, 'H')"),
                           {Guid::create(), servidor->Empresa, QDateTime(ontem, QTime(0, 0)), h});
    servidor->Executar(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, "
                                      "DESCRICAO) VALUES ('{C1}', ?, ?, 5, 1, 'C', 'Antes')"),
                       {servidor->Empresa, QDateTime(ontem, QTime(0, 0))});
    TProgMusData dm;
    dm.Abrir(ontem);
    TProgMusDia linhas = dm.Linhas();
    // 24 headers and the comment of hour 5. The count shows that a past day can still be opened
    // and read; the refusal concerns changes.
    ASSERT_EQ(linhas.size(), 25u);
    // A reference into the copied vector, so the edits below reach the lines handed to Gravar. It
    // is valid as long as no row is added to or removed from linhas.
    TProgMusLinha &c = linhas[std::size_t(TProgMusPosicoes::Localizar(linhas, 5, 1))];
    c.descricao = QStringLiteral("Depois");
    c.alterada = true;
    EXPECT_GT(dm.Gravar(linhas), 0);
    ASSERT_FALSE(dm.Erros().isEmpty());
    EXPECT_THAT(dm.Erros().join(u' ').toStdString(), ::testing::HasSubstr("programação no passado"));
    // The change must still be pending after the refusal. The checks below compare both sides: the
    // data set keeps "Depois" while the table keeps "Antes", so the user's text is not lost and
    // the stored day is not altered.
    EXPECT_GT(dm.cdsMusical->ChangeCount(), 0);
    ASSERT_TRUE(dm.cdsMusical->Locate(QStringLiteral("ID"), TVariant("{C1}")));
    EXPECT_EQ(dm.cdsMusical->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Depois"));
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT DESCRICAO FROM PROGRAMACAO_MUSICAL WHERE ID = '{C1}'")).toString(),
        QStringLiteral("Antes"));

    // Nothing to refresh without another user's change; a refused save does not reload.
    EXPECT_FALSE(dm.Refresh(taAtualizacaoProgramada));
    // Plays the part of a notice sent after another user's change. It has to name the same
    // company, the provider and the day that is open, the day written as a day number, and a user
    // other than the current one.
    dm.RefreshDataTable(QStringLiteral("Empresa=%1,Provider=ProgMusical,Data=%2,Usuario={OUTRO}")
                            .arg(servidor->Empresa)
                            .arg(TDateTime::fromDate(ontem).days()));
    // The notice is remembered, yet Refresh still answers false: reloading now would throw away
    // the unsaved edit, which the last check finds still pending.
    EXPECT_TRUE(dm.PrecisaAtualizar());
    EXPECT_FALSE(dm.Refresh(taAtualizacaoProgramada));
    EXPECT_GT(dm.cdsMusical->ChangeCount(), 0);
}

TEST_F(ProgMusServidor, EditsOfTheDayFollowTheRowRules)
{
    const QDate amanha = QDate::currentDate().addDays(1);
    TProgMusData dm;
    dm.CriarProgramacao(amanha, progMusSrvModelo);
    dm.Abrir(amanha);
    // A reference to the data module's own data set, so what is posted here is what
    // MensagemDeGravar(dm) saves at the end.
    TQueryDataSet &ds = *dm.cdsMusical;
    ds.Append();
    ds.FieldByName(QStringLiteral("HORA")).SetAsInteger(9);
    // The header holds position 0 and the model's three slots hold 1 to 3, so 4 is the next free
    // place in hour 9.
    ds.FieldByName(QStringLiteral("POSICAO")).SetAsInteger(4);
    ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("B"));
    // 10:15 belongs to hour 10 while the row says HORA 9, and that contradiction is what the post
    // must refuse. The row remains in editing afterwards, so correcting the time to 9:15 is enough
    // for the second attempt and no new Append is needed.
    ds.FieldByName(QStringLiteral("HORARIO")).SetAsDateTime(TDateTime::compose(amanha, QTime(10, 15)));
    EXPECT_EQ(MensagemDePost(ds), QStringLiteral("Você não pode inserir um item com horário 10:15:00 na hora 9!"));
    ds.FieldByName(QStringLiteral("HORARIO")).SetAsDateTime(TDateTime::compose(amanha, QTime(9, 15)));
    EXPECT_EQ(MensagemDePost(ds), QString());
    // The test never set AUTOMATICO, so the value was filled in on the way. '0' marks a row
    // entered by hand, as opposed to the '1' carried by generated songs.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("AUTOMATICO")).AsString(), QStringLiteral("0"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("CODIGO"), TVariant("H")));
    // The explicit ADD_FAILURE is needed because a Delete that went through would otherwise pass
    // unnoticed. The exception is caught by its type so that its message can be compared as well.
    try {
        ds.Delete();
        ADD_FAILURE() << "an hour header was deleted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Você não pode excluir este item!"));
    }
    EXPECT_EQ(MensagemDeGravar(dm), QString());
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE CODIGO = 'B'")).toInt(),
              1);
}

TEST_F(ProgMusServidor, WorkListSongsAreCheckedAndFilteredByDay)
{
    TListaTrabalhoDM listas;
    listas.OpenLookups();
    listas.cdsListas->Append();
    listas.cdsListas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Promoção"));
    listas.cdsListas->Post();
    ASSERT_EQ(MensagemDeGravar(listas), QString());
    // The code is read and not chosen here: it was given to the list by the program. It links the
    // songs to the list in all the steps that follow.
    const QString lista = listas.cdsListas->FieldByName(QStringLiteral("CODIGO")).AsString();
    listas.CarregarMusicas(lista);
    // The lowest and the highest code are certain to be two different songs, since each of the 120
    // has its own. Which songs they are changes from run to run, because the codes are created at
    // random.
    const QStringList musicas{servidor->Escalar(QStringLiteral("SELECT MIN(CODIGO) FROM MUSICAS")).toString(),
                              servidor->Escalar(QStringLiteral("SELECT MAX(CODIGO) FROM MUSICAS")).toString()};
    const QDate fim(2027, 1, 31);
    for (const QString &m : musicas) {
        listas.cdsMusicasLista->Append();
        listas.cdsMusicasLista->FieldByName(QStringLiteral("MUSICA")).SetAsString(m);
        // One song gets an end date and the other stays open-ended, so that the day filter below
        // has one row to drop and one to keep.
        if (m == musicas[0])
            listas.cdsMusicasLista->FieldByName(QStringLiteral("DATA_FIM")).SetAsDateTime(TDateTime::fromDate(fim));
        listas.cdsMusicasLista->Post();
    }
    listas.cdsMusicasLista->Append();
    listas.cdsMusicasLista->FieldByName(QStringLiteral("MUSICA")).SetAsString(musicas[0]);
    listas.cdsMusicasLista->FieldByName(QStringLiteral("EXECUCOES")).SetAsInteger(0);
    EXPECT_EQ(MensagemDePost(*listas.cdsMusicasLista),
              QStringLiteral("Quantidade de execuções precisa ser maior que zero."));
    // The refused row is still being edited. It has to be dropped before the save, or the list
    // would not end up with exactly the two valid songs counted after the reload.
    listas.cdsMusicasLista->Cancel();
    ASSERT_EQ(MensagemDeGravar(listas), QString());
    listas.CarregarMusicas(lista);
    EXPECT_EQ(listas.cdsMusicasLista->RecordCount(), 2);
    try {
        listas.VerificarMusicaDuplicada(musicas[1]);
        ADD_FAILURE() << "a song twice in the list";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Esta música já foi inserida na lista!"));
    }
    // The end date is the last valid day: on 31 January 2027 both songs are there, and on 1
    // February just the one without an end date is left.
    listas.Filtrar(fim);
    EXPECT_EQ(listas.cdsMusicasLista->RecordCount(), 2);
    listas.Filtrar(fim.addDays(1));
    EXPECT_EQ(listas.cdsMusicasLista->RecordCount(), 1);
    // Itens() follows the filter that is set, hence one song. The generator's input checked below
    // is read separately by the list's code and still holds both.
    ASSERT_EQ(listas.Itens().size(), 1u);
    EXPECT_EQ(listas.Itens()[0].musicaId, musicas[1]);
    // The generator's input reads the same list.
    EXPECT_EQ(CarregarEntradaGeracao(lista).lista.size(), 2u);
    // The songs have no label: the list says so.
    EXPECT_EQ(listas.cdsMusicasLista->FieldByName(QStringLiteral("GRAVADORA")).DisplayText(),
              QStringLiteral("<< Sem Gravadora >>"));

    // Deleting a list with songs asks first; "No" keeps the list and its songs.
    QString pergunta;
    // Makes a handler that notes the question and presses the given button. botao is captured by
    // value because the handler outlives this call, while pergunta is shared by reference so the
    // test can read it afterwards.
    const auto responder = [&](QMessageBox::StandardButton botao) {
        return [&pergunta, botao](QWidget *w) {
            auto *m = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(m, nullptr);
            pergunta = m->text();
            m->button(botao)->click();
        };
    };
    ASSERT_TRUE(listas.cdsListas->Locate(QStringLiteral("CODIGO"), TVariant(lista)));
    // Answering "No" makes Delete throw instead of returning quietly, so code that calls it has to
    // expect an exception. No change may be left pending, or the next save would still delete the
    // list.
    ComModal([&] { EXPECT_ANY_THROW(listas.cdsListas->Delete()); }, responder(QMessageBox::No));
    EXPECT_EQ(pergunta, QStringLiteral("Você está excluindo uma lista com músicas associadas. Confirma?"));
    EXPECT_EQ(listas.cdsListas->ChangeCount(), 0);
    // The cursor is placed on the list again, so the second deletion does not depend on where the
    // refused one left it.
    ASSERT_TRUE(listas.cdsListas->Locate(QStringLiteral("CODIGO"), TVariant(lista)));
    ComModal([&] { listas.cdsListas->Delete(); }, responder(QMessageBox::Yes));
    ASSERT_EQ(MensagemDeGravar(listas), QString());
    // Both tables are checked, because removing just the list would leave rows in
    // LISTAS_TRABALHO_MUSICAS that point to a code that no longer exists.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM LISTAS_TRABALHO_MUSICAS WHERE LISTA = ?"), {lista})
                  .toInt(),
              0);
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM LISTAS_TRABALHO WHERE CODIGO = ?"), {lista}).toInt(), 0);
}

TEST(ConfirmaChoqueTest, TheKeysAnswerAndTheConflictsAreListed)
{
    // One conflict names a song and the other has empty names, as it concerns the hour itself. The
    // second must therefore get a fixed sentence, where joining the two names would leave a bare
    // separator.
    const std::vector<TChoque> choques{
        {TDateTime::fromDate(QDate(2026, 12, 21)), 9, tcMusica, QStringLiteral("Ana"), QStringLiteral("Sol")},
        {TDateTime::fromDate(QDate(2026, 12, 21)), 10, tcHorasExec, {}, {}}};
    for (const auto &[tecla, esperado] : {std::pair{Qt::Key_N, false}, std::pair{Qt::Key_S, true}}) {
        // Starting from the opposite of the expected answer makes sure that the dialog's result is
        // what is compared: if Confirmar were never reached, the check would fail.
        bool resposta = !esperado;
        // The key is copied into the handler as t, since names from a structured binding cannot be
        // captured by reference before C++20. The handler never accepts the dialog, so the key
        // alone has to both close it and give the answer.
        ComModal(
            [&] { resposta = TFormConfirmaChoque::Confirmar(QStringLiteral("Ana"), QStringLiteral("Lua"), choques); },
            [&, t = tecla](QWidget *w) {
                auto *f = qobject_cast<TFormConfirmaChoque *>(w);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->windowTitle(), QStringLiteral("Choques"));
                const QTableWidget &tabela = *f->FrameChoques->Tabela;
                ASSERT_EQ(tabela.rowCount(), 2);
                EXPECT_EQ(tabela.item(0, 2)->text(), QStringLiteral("09"));
                EXPECT_EQ(tabela.item(0, 3)->text(), QStringLiteral("Ana - Sol"));
                EXPECT_EQ(tabela.item(1, 3)->text(), QStringLiteral("Música não permitida nesta hora!"));
                // The two kinds of conflict must be told apart by colour as well as by text.
                EXPECT_NE(tabela.item(0, 3)->background(), tabela.item(1, 3)->background());
                // "n" is sent in lower case and "S" in upper case, so the answer must not depend
                // on Shift. sendEvent delivers at once and does not take ownership, which is why
                // the event can live on the stack.
                QKeyEvent press(QEvent::KeyPress, t, Qt::NoModifier,
                                t == Qt::Key_N ? QStringLiteral("n") : QStringLiteral("S"));
                QCoreApplication::sendEvent(f, &press);
            });
        EXPECT_EQ(resposta, esperado);
    }
}

TEST_F(ProgMusServidor, AWorkListRunShowsItsAttemptsInTheResultTab)
{
    TListaTrabalhoDM listas;
    listas.OpenLookups();
    listas.cdsListas->Append();
    listas.cdsListas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Promoção"));
    listas.cdsListas->Post();
    ASSERT_EQ(MensagemDeGravar(listas), QString());
    listas.CarregarMusicas(listas.cdsListas->FieldByName(QStringLiteral("CODIGO")).AsString());
    listas.cdsMusicasLista->Append();
    listas.cdsMusicasLista->FieldByName(QStringLiteral("MUSICA"))
        .SetAsString(servidor->Escalar(QStringLiteral("SELECT MIN(CODIGO) FROM MUSICAS")).toString());
    listas.cdsMusicasLista->FieldByName(QStringLiteral("EXECUCOES")).SetAsInteger(3);
    listas.cdsMusicasLista->Post();
    ASSERT_EQ(MensagemDeGravar(listas), QString());

    TFormProgMusGerar form;
    form.DefinirSemente(5);
    // The window is created after the list was saved, so its box already offers it: one entry that
    // stands for no list at index 0 and the new list at index 1.
    ASSERT_EQ(form.ComboLista->count(), 2);
    form.ComboLista->setCurrentIndex(1);
    EXPECT_TRUE(form.CheckApenasLista->isEnabled());
    form.EditDataInicio->setDate(QDate::currentDate().addDays(1));
    form.EditDataFim->setDate(QDate::currentDate().addDays(1));
    form.show();
    form.ButtonGerar->click();
    progMusAguardarGeracao(form);
    ASSERT_TRUE(form.Resultado().erro.isEmpty()) << form.Resultado().erro.toStdString();
    EXPECT_TRUE(form.Resultado().listaUsada);
    EXPECT_EQ(form.PageControl->currentWidget(), form.GradeResultado);
    EXPECT_EQ(form.PageControl->tabText(1), QStringLiteral("Resultado Lista"));
    ASSERT_EQ(form.GradeResultado->topLevelItemCount(), 1);
    // The song asks for three plays, so at least three attempts are expected beneath it. The
    // number is a lower limit, as an hour that turns the song down may add further ones.
    EXPECT_GE(form.GradeResultado->topLevelItem(0)->childCount(), 3);
    form.GradeResultado->expandAll();
    form.grab().save(
        QDir(QStringLiteral(ORBENTA_BUILD_DIR)).filePath(QStringLiteral("tests/musical/gerar-resultado-lista.png")));
    form.close();
}

TEST_F(ProgMusServidor, AWeekdayNamingADeletedModelHasNone)
{
    TDmModelo modelos;
    modelos.OpenLookups();
    const QDate quarta(2026, 12, 23);
    // 23 December 2026 is a Wednesday, which matches the parameter changed below. The first check
    // proves that the seeded week gives a model, so the empty answers that follow come from the
    // parameter.
    EXPECT_EQ(modelos.DiaSemanaModelo(quarta), progMusSrvModelo);
    // A new Guid is the code of no stored model. The answer must then be empty rather than that
    // code, so that a caller sees a missing model in the same way as a parameter that was never
    // filled in. The same TDmModelo is used throughout, so each call has to read the parameter
    // again.
    GetParamManager().SetParamValue(QStringLiteral("ModeloMusicalQuarta"), Guid::create());
    EXPECT_EQ(modelos.DiaSemanaModelo(quarta), QString());
    GetParamManager().SetParamValue(QStringLiteral("ModeloMusicalQuarta"), QString());
    EXPECT_EQ(modelos.DiaSemanaModelo(quarta), QString());
}

namespace {

// Writes each row as "id@hour:position". The id is what shows that the same row moved: the slots
// of an hour look alike, and comparing their contents would not notice two of them swapped.
QStringList progMusSrvLayout(const TProgMusDia &dia)
{
    QStringList out;
    for (const TProgMusLinha &l : dia)
        out << QStringLiteral("%1@%2:%3").arg(l.id).arg(l.hora).arg(l.posicao);
    return out;
}

} // namespace

TEST_F(ProgMusServidor, MovesSavedOneByOneReopenInTheirOrderAndARepeatedPositionIsRefused)
{
    // Tomorrow from the model: three slots an hour. Moves up and down inside hours, across the
    // boundaries, the first and the last of the day, each saved on its own like the editor does.
    const QDate amanha = QDate::currentDate().addDays(1);
    TProgMusData dm;
    dm.CriarProgramacao(amanha, progMusSrvModelo);
    dm.Abrir(amanha);
    // This copy is the reference. Each step is applied to it in memory and to dm through the
    // server, and the two must still agree after the last step.
    TProgMusDia esperado = dm.Linhas();
    ASSERT_EQ(esperado.size(), 24u * 4u);
    // The order matters, as steps build on earlier ones. The third sends 3:1 over the header to
    // the end of hour 2, which then has a fourth item, and the fourth step finds it at 2:4 and
    // sends it back. In the same way 5:3 goes down to 6:1 and returns. Changing one step may leave
    // a later one without its row.
    const struct
    {
        int hora, posicao;
        bool paraCima;
    } passos[] = {{3, 3, true},  {3, 2, true}, {3, 1, true},  {2, 4, false},  {2, 3, false}, {5, 2, false},
                  {5, 3, false}, {6, 1, true}, {0, 1, false}, {23, 3, false}, {23, 3, true}, {0, 2, true}};
    for (const auto &p : passos) {
        int i = TProgMusPosicoes::Localizar(esperado, p.hora, p.posicao);
        ASSERT_GE(i, 0);
        // The reference says whether the move is possible, and dm must give the same answer. This
        // also covers steps at the edge of the day, where an item may have nowhere to go. Saving
        // after each step sends every exchange of places to the server by itself.
        const bool move = TProgMusPosicoes::MoverItem(esperado, i, p.paraCima);
        EXPECT_EQ(p.paraCima ? dm.MoverParaCima(p.hora, p.posicao) : dm.MoverParaBaixo(p.hora, p.posicao), move);
        ASSERT_EQ(dm.Salvar(), 0) << dm.Erros().join(u' ').toStdString();
    }
    TProgMusData reaberto;
    reaberto.Abrir(amanha);
    EXPECT_EQ(progMusSrvLayout(reaberto.Linhas()), progMusSrvLayout(esperado));
    // Opening the day must leave nothing pending: a change here would mean that the saved
    // positions needed repair.
    EXPECT_EQ(reaberto.cdsMusical->ChangeCount(), 0);

    // Two rows on one place never reach the table.
    TProgMusDia linhas = reaberto.Linhas();
    // The slot at 8:2 is given position 1, which its neighbour already holds. The save must report
    // an error, and the row has to be found at position 2 on the server afterwards.
    TProgMusLinha &segunda = linhas[std::size_t(TProgMusPosicoes::Localizar(linhas, 8, 2))];
    segunda.posicao = 1;
    segunda.alterada = true;
    EXPECT_GT(reaberto.Gravar(linhas), 0);
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE HORA = 8 AND POSICAO = 2"))
            .toInt(),
        1);
}

TEST_F(ProgMusServidor, StoredDaysAndModelsWithRepeatedPositionsAreRepairedBeforeTheKeyIsMadeUnique)
{
    // A day and a model as the old move left them: two rows on one place, a gap, a second header.
    servidor->Executar(QStringLiteral("DROP INDEX UQ_PROGRAMACAO_MUSICAL_POSICAO"));
    servidor->Executar(QStringLiteral("DROP INDEX UQ_ITENS_MODELO_POSICAO"));
    // With the unique keys gone, the plain indexes are put back, so the migration's statements
    // meet the tables with the index arrangement they are meant to replace.
    servidor->Executar(QStringLiteral(
        "CREATE INDEX IDX_PROGRAMACAO_MUSICAL_DIA ON PROGRAMACAO_MUSICAL (EMPRESA, DATA, HORA, POSICAO)"));
    servidor->Executar(
        QStringLiteral("CREATE INDEX IDX_ITENS_MODELO_MODELO ON ITENS_MODELO (CODIGOMODELO, HORA, POSICAO)"));
    const QDateTime dia(QDate(2026, 3, 2), QTime(0, 0));
    // In hour 0, {A} and {B} share position 1, so {B} becomes 2 and {C} can stay at 3. In hour 1
    // the second header {H1B} is removed, and {D} and {E} close up from 2 and 5 to 1 and 2. {H1B}
    // and {D} also share a place, so the repair has to choose the header as the row to drop.
    const struct
    {
        const char *id;
        int hora, posicao;
        const char *codigo;
    } linhas[] = {{"{H0}", 0, 0, "H"}, {"{A}", 0, 1, "C"},   {"{B}", 0, 1, "C"}, {"{C}", 0, 3, "C"},
                  {"{H1}", 1, 0, "H"}, {"{H1B}", 1, 2, "H"}, {"{D}", 1, 2, "C"}, {"{E}", 1, 5, "C"}};
    for (const auto &l : linhas) {
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO) VALUES (?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(l.id), servidor->Empresa, dia, l.hora, l.posicao, QString::fromLatin1(l.codigo)});
        // The same rows go into the model 30 hours later, as hours 30 and 31. The seeded model
        // already uses hours 0 to 23, and its slots would otherwise mix with these rows and change
        // the expected positions.
        servidor->Executar(
            QStringLiteral("INSERT INTO ITENS_MODELO (ID, CODIGOMODELO, HORA, POSICAO, CODIGO) VALUES (?, ?, ?, ?, ?)"),
            {QString::fromLatin1(l.id), progMusSrvModelo, l.hora + 30, l.posicao, QString::fromLatin1(l.codigo)});
    }
    // Found by its version and not by its place in the list, so migrations added later do not
    // disturb the test. Its statements are then run in their stored order.
    const auto unica = std::find_if(TMigrations::all().begin(), TMigrations::all().end(),
                                    [](const TMigration &m) { return m.version == 150; });
    ASSERT_NE(unica, TMigrations::all().end());
    for (const QString &sql : unica->statements)
        servidor->Executar(sql);
    for (const char *tabela : {"PROGRAMACAO_MUSICAL", "ITENS_MODELO"}) {
        QStringList depois;
        for (const auto &l : linhas) {
            // A null value means that the row is gone and is written as "-". That is how the
            // removed second header appears in the expected list.
            const QVariant p =
                servidor->Escalar(QStringLiteral("SELECT POSICAO FROM %1 WHERE ID = ?").arg(QLatin1String(tabela)),
                                  {QString::fromLatin1(l.id)});
            depois << QStringLiteral("%1=%2").arg(QLatin1String(l.id), p.isNull() ? QStringLiteral("-") : p.toString());
        }
        EXPECT_THAT(depois,
                    ::testing::ElementsAre("{H0}=0", "{A}=1", "{B}=2", "{C}=3", "{H1}=0", "{H1B}=-", "{D}=1", "{E}=2"))
            << tabela;
    }
    // Position 2 of hour 0 now belongs to {B}, so this insert must fail. It shows that the repair
    // ended with the unique key in force and did not just tidy the rows.
    EXPECT_ANY_THROW(servidor->Executar(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, "
                                                       "POSICAO, CODIGO) VALUES ('{X}', ?, ?, 0, 2, 'C')"),
                                        {servidor->Empresa, dia}));
}

TEST_F(ProgMusServidor, ANewModelGetsItsHoursItemsLandInTheirHourAndMovesReopenInOrder)
{
    TDmModelo dm;
    dm.OpenLookups();
    dm.cdsModelo->Append();
    dm.cdsModelo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Novo"));
    dm.cdsModelo->Post();
    ASSERT_EQ(dm.cdsModelo->ApplyUpdates(0), 0);
    const QString modelo = dm.cdsModelo->FieldByName(QStringLiteral("CODIGO")).AsString();
    dm.CarregarItensModelo(modelo);
    TProgMusDia itens = dm.Itens();
    // Nothing was inserted for the new model, yet loading its items gives the 24 hour headers.
    // With no other items present, the header of hour h is at index h.
    ASSERT_EQ(itens.size(), 24u);
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(itens[std::size_t(h)].codigo, 'H');

    // With the header of hour N selected an item goes to the end of hour N - 1.
    auto cabecalho = [&](int h) { return TProgMusPosicoes::Localizar(dm.Itens(), h, 0); };
    // The header is looked up again for each insert, because an item placed in hour 2 pushes the
    // header of hour 3 one index further. The three comments therefore land at 2:1, 2:2 and 2:3 in
    // the order they are inserted.
    dm.InserirComentario(cabecalho(3), QStringLiteral("Dois A"));
    dm.InserirComentario(cabecalho(3), QStringLiteral("Dois B"));
    dm.InserirComentario(cabecalho(3), QStringLiteral("Dois C"));
    dm.InserirLocucao(cabecalho(8), QStringLiteral("Sete"));
    dm.InserirLinha(cabecalho(23));
    // A new song, slot or program item shows its texts at once, before the model is read
    // again, and after it saves.
    const QString musica =
        servidor->Escalar(QStringLiteral("SELECT CODIGO FROM MUSICAS WHERE NOME = 'Música 5'")).toString();
    dm.InserirMusica(cabecalho(12), musica, QStringLiteral("Intérprete 5"), QStringLiteral("Música 5"));
    dm.InserirEspacoMusica(cabecalho(12), progMusSrvPerfil, QStringLiteral("Pop"), 1);
    // Puts the calculated description, the song's name and the profile of hour 11 side by side. A
    // song leaves the profile empty and a slot leaves the name empty, which explains the lone
    // separators in the expected texts.
    const auto textos = [&] {
        QStringList out;
        for (const TProgMusLinha &l : dm.Itens())
            if (l.hora == 11 && l.codigo != 'H')
                out << QStringLiteral("%1|%2|%3").arg(l.descricaoCalc, l.nome, l.perfilDescricao);
        return out;
    };
    const QStringList esperados{QStringLiteral("Intérprete 5 - Música 5|Música 5|"),
                                QStringLiteral("Música - Pop||Pop")};
    EXPECT_EQ(textos(), esperados);
    ASSERT_EQ(dm.Salvar(), 0);
    EXPECT_EQ(textos(), esperados);
    // "Dois C" stands at 2:3. The same i serves both moves, which works because the first call
    // makes it follow the item; after the second the comment is at 2:1.
    int i = TProgMusPosicoes::Localizar(dm.Itens(), 2, 3);
    ASSERT_TRUE(dm.MoverItemParaCima(i));
    ASSERT_TRUE(dm.MoverItemParaCima(i));
    ASSERT_EQ(dm.Salvar(), 0);
    i = TProgMusPosicoes::Localizar(dm.Itens(), 7, 1);
    ASSERT_TRUE(dm.MoverItemParaBaixo(i)); // first of hour 8
    ASSERT_EQ(dm.Salvar(), 0);
    // "Dois C" is now first in its hour, so moving up takes it over the header to 1:1, and "Dois
    // A" and "Dois B" close up to 2:1 and 2:2. "Sete" has gone from 7:1 to 8:1 by the opposite
    // way.
    i = TProgMusPosicoes::Localizar(dm.Itens(), 2, 1);
    ASSERT_TRUE(dm.MoverItemParaCima(i)); // last of hour 1
    ASSERT_EQ(dm.Salvar(), 0);

    TDmModelo reaberto;
    reaberto.OpenLookups();
    reaberto.CarregarItensModelo(modelo);
    // A model that was saved correctly needs no repair when it is opened, so there must be no
    // changes waiting.
    EXPECT_FALSE(reaberto.TemAlteracoes());
    QStringList layout;
    for (const TProgMusLinha &l : reaberto.Itens())
        if (l.codigo != 'H')
            layout << QStringLiteral("%1:%2 %3").arg(l.hora).arg(l.posicao).arg(l.descricao);
    // The song, the slot and the line have no description of their own, so their entries end in a
    // space after the position.
    EXPECT_THAT(layout, ::testing::ElementsAre("1:1 Dois C", "2:1 Dois A", "2:2 Dois B", "8:1 Sete", "11:1 ", "11:2 ",
                                               "22:1 "));
}

TEST_F(ProgMusServidor, AModelWithoutSomeHeadersOrWithGapsIsRepairedWhenOpened)
{
    // The seeded model has no headers at all, and hour 4 loses its second slot.
    servidor->Executar(QStringLiteral("DELETE FROM ITENS_MODELO WHERE CODIGOMODELO = ? AND HORA = 4 AND POSICAO = 2"),
                       {progMusSrvModelo});
    TDmModelo dm;
    dm.OpenLookups();
    dm.CarregarItensModelo(progMusSrvModelo);
    const TProgMusDia itens = dm.Itens();
    // 24 headers are added to the 71 slots that remain, which makes 95 rows.
    ASSERT_EQ(itens.size(), 24u * 4u - 1u);
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(itens[std::size_t(TProgMusPosicoes::InicioHora(itens, h))].codigo, 'H') << h;
    // Hour 4 had slots at 1 and 3 after the deletion. The gap is closed, so the slot from 3 is now
    // found at 2, and a negative index says that place 3 is empty.
    EXPECT_GE(TProgMusPosicoes::Localizar(itens, 4, 2), 0);
    EXPECT_LT(TProgMusPosicoes::Localizar(itens, 4, 3), 0);
    // The repair happens in memory when the model is opened and reaches the table with this save,
    // after which the 24 headers are stored.
    ASSERT_EQ(dm.Salvar(), 0);
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral("SELECT COUNT(*) FROM ITENS_MODELO WHERE CODIGOMODELO = ? AND CODIGO = 'H'"),
                            {progMusSrvModelo})
                  .toInt(),
              24);
}

TEST_F(ProgMusServidor, ACancelledRunNeverCreatesNorSavesTheNextDay)
{
    const QDate inicio = QDate::currentDate().addDays(1);
    TFormProgMusGerar form;
    form.DefinirSemente(5);
    form.EditDataInicio->setDate(inicio);
    form.EditDataFim->setDate(inicio.addDays(6));
    form.show();
    // "Cancelar" pressed when the second day's line is shown (the worker may be a day further
    // by then, or still inside the second day, which is then not kept): the days counted are the
    // days stored, and no further day is created.
    const QString segundo =
        QStringLiteral("Iniciando programação de ") + inicio.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    // The click goes through a zero timer, so it happens after the list has finished inserting its
    // rows and not in the middle of that signal. The whole inserted range is searched, because the
    // line looked for need not be the first of its batch.
    QObject::connect(form.ListaProgresso->model(), &QAbstractItemModel::rowsInserted, &form,
                     [&](const QModelIndex &, int primeira, int ultima) {
                         // The lines come in batches.
                         for (int i = primeira; i <= ultima; ++i)
                             if (form.ListaProgresso->item(i)->text().startsWith(segundo))
                                 QTimer::singleShot(0, &form, [&] { form.ButtonCancelar->click(); });
                     });
    form.ButtonGerar->click();
    progMusAguardarGeracao(form);
    ASSERT_FALSE(form.Programando());
    EXPECT_TRUE(form.Resultado().cancelado);
    // The log says so, once, and counts no day it did not finish.
    QStringList linhas;
    for (int i = 0; i < form.ListaProgresso->count(); ++i)
        linhas << form.ListaProgresso->item(i)->text();
    EXPECT_EQ(linhas.count(QStringLiteral("Programação interrompida!")), 1) << linhas.join(u'\n').toStdString();
    // One finished line is expected for each day counted. A day that was started and then given up
    // has a starting line, but must not have this one.
    EXPECT_EQ(linhas.filter(QStringLiteral(" concluída em ")).size(), form.Resultado().dias);
    const int dias = form.Resultado().dias;
    // The cancel comes from the second day's line, so the first day is already finished; and it
    // comes well before the end of the seven days asked for. The exact number depends on how far
    // the worker got, hence a range.
    EXPECT_GE(dias, 1);
    EXPECT_LT(dias, 7);
    // Looks for rows from midnight of the day up to, but not including, the next midnight. With
    // dias = 2 the second day must have rows and the third none, not even the headers of a day
    // just created.
    const auto existe = [&](const QDate &d) {
        return servidor
                   ->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE DATA >= ? AND DATA < ?"),
                             {QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0))})
                   .toInt()
               > 0;
    };
    EXPECT_TRUE(existe(inicio.addDays(dias - 1)));
    EXPECT_FALSE(existe(inicio.addDays(dias)));
    form.close();
}

TEST_F(ProgMusServidor, GenerationRunsOnAWorkerOneAtATimeAndACancelBeforeItsFirstDayCreatesNothing)
{
    const QDate inicio = QDate::currentDate().addDays(1);
    TFormProgMusGerar form;
    form.DefinirSemente(7);
    form.EditDataInicio->setDate(inicio);
    form.EditDataFim->setDate(inicio.addDays(6));
    form.show();
    // The program's connection (what ApplyUpdates takes) belongs to the window's thread: the
    // worker saves through its own provider.
    struct TContaAplicacoes : IClientConnection
    {
        // Atomic because a wrong call would come from the worker while the test's thread reads the
        // count.
        std::atomic<int> vezes{0};
        int ApplyCDS(const QList<TQueryDataSet *> &dataSets, int maxErrors) override
        {
            // Counts the call and still carries out the save, so a worker that wrongly used this
            // connection would be found by the count at the end and not by a broken save.
            ++vezes;
            return TProviderConnection(*TCustomDM::DefaultProvider()).ApplyCDS(dataSets, maxErrors);
        }
    } conexaoDoPrograma;
    const TDataSetServices servicos = TQueryDataSet::Services();
    TDataSetServices comConexao = servicos;
    // Just the connection is exchanged; the other services stay as they were. What is handed out
    // is a pointer to a local object, so it must not remain in use after this test.
    comConexao.clientConnection = [&conexaoDoPrograma]() -> IClientConnection * { return &conexaoDoPrograma; };
    TQueryDataSet::SetServices(comConexao);
    // Restores the services even when an ASSERT leaves the test early. The guard is declared after
    // conexaoDoPrograma and is therefore destroyed before it, so the shared services never keep a
    // pointer to an object that is gone.
    const auto restaurarServicos = qScopeGuard([&servicos] { TQueryDataSet::SetServices(servicos); });
    // The lines reach the window on its own thread, from another one.
    // They come in batches, a few a second: a long run's lines never queue up in the window.
    std::set<Qt::HANDLE> threadsDasLinhas;
    int insercoes = 0;
    QObject::connect(form.ListaProgresso->model(), &QAbstractItemModel::rowsInserted, &form,
                     [&](const QModelIndex &, int, int) {
                         ++insercoes;
                         threadsDasLinhas.insert(QThread::currentThreadId());
                     });
    form.ButtonGerar->click();
    ASSERT_TRUE(form.Programando());
    EXPECT_TRUE(TProgMusGeracaoThread::EmAndamento());
    // A second window is refused while the first one runs.
    TFormProgMusGerar outra;
    // The other window asks for a day outside the first one's period, so the refusal cannot be put
    // down to overlapping dates: a single run is allowed at a time.
    outra.EditDataInicio->setDate(inicio.addDays(10));
    outra.EditDataFim->setDate(inicio.addDays(10));
    outra.show();
    QString aviso;
    ComModal([&] { outra.ButtonGerar->click(); },
             [&](QWidget *w) {
                 if (auto *m = qobject_cast<QMessageBox *>(w))
                     aviso = m->text();
                 qobject_cast<QDialog *>(w)->accept();
             });
    EXPECT_EQ(aviso, TProgMusGeracaoThread::MensagemEmAndamento);
    EXPECT_FALSE(outra.Programando());
    // The window answers while the worker runs: a timer of the window's thread ticks.
    int batidas = 0;
    QTimer relogio;
    // Ticks count just while the run is going on. If the generation blocked the window's thread,
    // the timer could not fire during it and batidas would stay at 0.
    QObject::connect(&relogio, &QTimer::timeout, &form, [&] { batidas += form.Programando() ? 1 : 0; });
    relogio.start(5);
    progMusAguardarGeracao(form);
    relogio.stop();
    ASSERT_FALSE(form.Programando());
    EXPECT_FALSE(TProgMusGeracaoThread::EmAndamento());
    EXPECT_TRUE(form.Resultado().erro.isEmpty()) << form.Resultado().erro.toStdString();
    EXPECT_EQ(form.Resultado().dias, 7);
    EXPECT_GT(batidas, 0);
    EXPECT_EQ(threadsDasLinhas, std::set<Qt::HANDLE>{QThread::currentThreadId()});
    // Fewer than one insertion for every five lines: a log of 100 lines must arrive in fewer than
    // 20 batches.
    EXPECT_LT(insercoes, form.ListaProgresso->count() / 5);
    // The run saved seven days and the program's connection was never asked to save any of them.
    EXPECT_EQ(conexaoDoPrograma.vezes.load(), 0);

    // Cancelled before its first day (the catalogue still loading): no day is created.
    const QDate depois = inicio.addDays(20);
    // This period starts 20 days after the first one, clear of the seven days just generated, so a
    // row found from that date on could only come from the cancelled run.
    TProgMusGeracaoParametros p;
    p.inicio = depois;
    p.fim = depois.addDays(1);
    p.semente = 1;
    TProgMusResultadoGeracao resultado;
    bool concluiu = false;
    {
        TProgMusGeracaoThread t(QString(), p);
        // The form as context makes the handler run on this thread, so resultado and concluiu need
        // no lock. It also means that the result arrives through the event loop, which the wait
        // below keeps turning.
        QObject::connect(&t, &TProgMusGeracaoThread::Concluido, &form, [&](const TProgMusResultadoGeracao &r) {
            resultado = r;
            concluiu = true;
        });
        // Cancelling comes before starting, which removes any race with the first day. The request
        // has to survive Iniciar: if starting cleared it, the two days would be generated.
        t.Cancelar();
        ASSERT_TRUE(t.Iniciar());
        // The wait ends after 30 s even without a result, and the assertion on concluiu then
        // reports it. Leaving the block destroys the thread object, so the last check also shows
        // that no run remains registered as under way.
        QElapsedTimer espera;
        espera.start();
        while (!concluiu && espera.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(concluiu);
    EXPECT_TRUE(resultado.cancelado);
    EXPECT_EQ(resultado.dias, 0);
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE DATA >= ?"),
                            {QDateTime(depois, QTime(0, 0))})
                  .toInt(),
              0);
    EXPECT_FALSE(TProgMusGeracaoThread::EmAndamento());
    form.close();
}
