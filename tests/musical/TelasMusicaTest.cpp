// The music screens as their user meets them, offscreen against the in-process server: the
// execution-hours grid, the song form's CD track and interval, the songs consult, the song
// search with its execution grid (only the newest query drawn, none after the frame is gone),
// the profile's work-list refusal and the performer-group editor's cancel. Screenshots go to
// build/screenshots.

#include "CatalogoMusicalFixture.h"

#include "musical/BuscaMusicaForm.h"
#include "musical/CDForms.h"
#include "musical/CadastrosMusicaForms.h"
#include "musical/MusicaForms.h"
#include "musical/MusicalModulos.h"

#include "audio/ExtensoesMidia.h"
#include "core/Autorizacao.h"
#include "core/ModuleManager.h"
#include "core/NotificationService.h"
#include "ui/PequenosDialogos.h"
#include "ui/consulta/ConsultaErros.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QtEndian>

namespace {

// Renders the widget offscreen into a PNG named after nome. The folder is made on each call,
// because a test may run alone in a fresh build tree. The result of save is not looked at, so a
// picture that could not be written does not fail the test.
void telasScreenshot(QWidget &w, const char *nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(QString::fromLatin1(nome)));
}

// Imitates a user who types and leaves the field. setText alone emits textChanged but neither
// textEdited nor editingFinished, so both are emitted by hand for the slots that listen only to a
// user's edit.
void digitar(QLineEdit *edit, const QString &texto)
{
    edit->setFocus();
    edit->setText(texto);
    emit edit->textEdited(texto);
    emit edit->editingFinished();
}

} // namespace

// Fixture of the screen tests. The execution grid's query function and the search form's instance
// are static and outlive a single test, so the teardown puts both back before the base fixture
// takes its own state down.
class TelasMusica : public CatalogoMusical
{
protected:
    void SetUp() override
    {
        CatalogoMusical::SetUp();
        RegistrarCadastrosMusical();
    }
    void TearDown() override
    {
        // The order matters: queries still running are waited for first, so that none of them is
        // inside the query function when it is replaced or uses the base fixture's state after
        // that is gone.
        TFrameGradeExecucao::AguardarConsultas();
        // A test may have installed a lambda that captures its own locals by reference. Dropping
        // it here keeps a later test from calling into a stack frame that has ended.
        TFrameGradeExecucao::SetConsulta({});
        // Runs for every test, also for those that never asked for the search form or have already
        // released it.
        TFormBuscMusicaMusical::Liberar();
        CatalogoMusical::TearDown();
    }
};

// In the grid, row 1 is Sunday and row 2 is Monday, column 0 is the heading and column c stands
// for hour c - 1. Each day is stored in its own column as one character per hour, X for permitted
// and a blank for not permitted.
TEST_F(TelasMusica, ExecutionHoursArePermittedOverTheSelectionAndStoredAsTwentyFourCharacters)
{
    THorasExecDM horas;
    horas.OpenLookups();
    auto *form = new TFormHorasExecMan(nullptr, false);
    form->SetDataModule(&horas);
    bool gravou = false;
    // The first function blocks in the modal form until it closes; the second runs meanwhile and
    // plays the user. It has to press OK itself, or Novo would not return.
    ComModal([&] { gravou = form->Novo(true); },
             [&](QWidget *) {
                 // setText does not emit textEdited, so the signal is sent by hand to make the
                 // change count as typed.
                 form->EditDescricao->setText(QStringLiteral("Manhã"));
                 emit form->EditDescricao->textEdited(form->EditDescricao->text());
                 // Monday (row 2), hours 8 to 10 (columns 9 to 11); then a whole Sunday on and off.
                 form->Grid->setRangeSelected(QTableWidgetSelectionRange(2, 9, 2, 11), true);
                 form->ActionPermitir->trigger();
                 form->Grid->clearSelection();
                 // All 24 hours of Sunday are permitted and then taken back under the same
                 // selection. The day must end as blanks again, which shows that the second action
                 // undoes the first.
                 form->Grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 24), true);
                 form->ActionPermitir->trigger();
                 form->ActionNaoPermitir->trigger();
                 form->Grid->clearSelection();
                 telasScreenshot(*form, "TFormHorasExecMan");
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(gravou);
    // Columns 9 to 11 are hours 8, 9 and 10, so the string has 8 blanks, three X at indexes 8 to
    // 10, and 13 blanks: 24 characters in all.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT HORASSEG FROM HORAS_EXEC")).toString(),
              QStringLiteral("        XXX             "));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT HORASDOM FROM HORAS_EXEC")).toString(), QString(24, u' '));
    // Saturday was never touched and is still stored at full length, so a reader can index it by
    // hour without checking its size.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT HORASSAB FROM HORAS_EXEC")).toString(), QString(24, u' '));
    // The form holds a pointer to the data module, a local of this test, so it is deleted while
    // that module still exists.
    delete form;
}

// Uses two songs, one linked to a CD and one not, and runs the same form over each. The interval
// is kept in hours in a single field and shown as days and hours, and disc and track are joined
// into one text field by Validar.
TEST_F(TelasMusica, TheSongFormKeepsTheCdTrackAndTheIntervalAndHidesTheCdOfASongWithoutOne)
{
    // The CD goes straight into the database, since only its key, number and texts matter here and
    // not the way it is entered.
    servidor->Executar(QStringLiteral("INSERT INTO CDS (ID, EMPRESA_ID, CODIGO, INTERPRETE, TITULO) VALUES ('{CD}', ?, "
                                      "'00007', 'Ana', 'Primeiro')"),
                       {servidor->Empresa});
    TMusicaDM dm;
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Com CD"));
    dm.cdsMusica->Edit();
    dm.cdsMusica->FieldByName(QStringLiteral("CDS_ID")).SetAsString(QStringLiteral("{CD}"));
    dm.cdsMusica->FieldByName(QStringLiteral("INTERVALO")).SetAsInteger(49);
    dm.cdsMusica->Post();
    // The code is read while this song is still the current record; the next novaMusica moves the
    // dataset on to another one.
    const QString comCd = dm.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Sem CD"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // Closing and opening again reads the songs back from the server, so the form below works on
    // stored rows, with the CD's number coming along from its own table.
    dm.cdsMusica->Close();
    dm.cdsMusica->Open();

    ASSERT_TRUE(dm.cdsMusica->Locate(QStringLiteral("CODIGO"), TVariant(comCd)));
    auto *form = new TFormMusicaMan(nullptr, false);
    form->SetDataModule(&dm);
    // Validar writes to the song's fields, so the record has to be in edit state before it is
    // called.
    dm.cdsMusica->Edit();
    form->show();
    QCoreApplication::processEvents();
    // isHidden tells whether the group itself was hidden. isVisible would also be false when a
    // parent, such as a page that is not current, is not on the screen.
    EXPECT_FALSE(form->GroupCD->isHidden());
    EXPECT_EQ(form->EditCodigoCD->text(), QStringLiteral("00007"));
    // 49 hours are split as 49 / 24 = 2 days, with 49 - 48 = 1 hour left over.
    EXPECT_EQ(form->FrameIntervalo->EditDias->value(), 2);
    EXPECT_EQ(form->FrameIntervalo->EditHoras->value(), 1);
    form->EditDisco->setText(QStringLiteral("0"));
    form->EditFaixa->setText(QStringLiteral("7"));
    try {
        // Disc 0 must be refused by an exception. If Validar returns normally the next line
        // records the failure, and an exception of another type leaves the block and fails the
        // test as well.
        form->Validar();
        ADD_FAILURE() << "disc 0 accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Disco inválido! Informe um número."));
    }
    form->EditDisco->setText(QStringLiteral("1"));
    // Clears the 2 days and 1 hour loaded from the song, so the value checked below comes only
    // from the two spin boxes set next.
    form->FrameIntervalo->SetIntervalo(0);
    form->FrameIntervalo->EditDias->setValue(2);
    form->FrameIntervalo->EditHoras->setValue(5);
    form->Validar();
    // Disc 1 and track 7 are each padded to two digits and joined with a hyphen.
    EXPECT_EQ(dm.cdsMusica->FieldByName(QStringLiteral("FAIXACD")).AsString(), QStringLiteral("01-07"));
    // 2 days and 5 hours go back into the field as 2 * 24 + 5 = 53 hours.
    EXPECT_EQ(dm.cdsMusica->FieldByName(QStringLiteral("INTERVALO")).AsInteger(), 53);
    telasScreenshot(*form, "TFormMusicaMan");
    form->PageControl->setCurrentWidget(form->TabInformacoes);
    telasScreenshot(*form, "TFormMusicaMan-informacoes");
    form->hide();
    delete form;
    // Leaves the edit state and drops the changes before the dataset is moved to the other song.
    dm.cdsMusica->Cancel();

    ASSERT_TRUE(dm.cdsMusica->Locate(QStringLiteral("NOME"), TVariant(QStringLiteral("Sem CD"))));
    auto *semCd = new TFormMusicaMan(nullptr, false);
    semCd->SetDataModule(&dm);
    semCd->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(semCd->GroupCD->isHidden());
    dm.cdsMusica->Edit();
    semCd->Validar();
    // Without a CD the field stays null; Validar neither asks for a disc number nor writes a
    // padded placeholder.
    EXPECT_TRUE(dm.cdsMusica->FieldByName(QStringLiteral("FAIXACD")).IsNull());
    dm.cdsMusica->Cancel();
    delete semCd;
}

// Covers a record in insert state while the performer list already has an entry. A combo box that
// is filled tends to select its first item, which would give the new song Ana as performer without
// anyone choosing her.
TEST_F(TelasMusica, ANewSongShowsNoPerformerOfTheListAndItsAudioPageWorksOnTheSongModule)
{
    TMusicaDM dm;
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Primeira"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    auto *form = new TFormMusicaMan(nullptr, false);
    form->SetDataModule(&dm);
    dm.cdsMusica->Append();
    form->show();
    QCoreApplication::processEvents();
    // The list holds Ana; the new song has no performer, and the edit says so.
    EXPECT_GE(form->EditInterprete->count(), 1);
    EXPECT_EQ(form->EditInterprete->currentText(), QString());
    // TabAudio can be null, so the check that its page shares the form's data module is made only
    // when the page exists.
    if (form->TabAudio) {
        EXPECT_EQ(form->TabAudio->property("DataModule").value<QObject *>(), &dm);
    }
    dm.cdsMusica->Cancel();
    delete form;
}

TEST_F(TelasMusica, TheSongsConsultNeedsTheCatalogueRightAndListsTheSongs)
{
    TMusicaDM dm;
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Um"));
    novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Dois"));
    dm.cdsMusica->Edit();
    dm.cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("dois.mp3"));
    dm.cdsMusica->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    auto *consulta = new TFormMusicaCon(nullptr);
    consulta->show();
    // The search is called directly, so the rows are there to count whatever the form does by
    // itself when shown.
    consulta->Pesquisar();
    QCoreApplication::processEvents();
    EXPECT_EQ(consulta->Grid->RowCount(), 2);
    consulta->resize(1100, 500);
    telasScreenshot(*consulta, "TFormMusicaCon");
    delete consulta;

    // With full access answering false, the verifier on the next line decides. It grants
    // everything except the right with id 24, so the refusal below can come from that right alone.
    GetAutorizacao().SetFullAccess([] { return false; });
    GetAutorizacao().SetVerificador([](const QString &id, const QString &) { return id != u"24"; });
    try {
        // The constructor itself throws, so the form never comes into being and there is nothing
        // to show or delete.
        TFormMusicaCon semDireito(nullptr);
        ADD_FAILURE() << "opened without right 24";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
    // The authorization object is shared by the whole process; both functions are taken out again
    // so that later tests do not run without the right.
    GetAutorizacao().SetVerificador({});
    GetAutorizacao().SetFullAccess({});
}

// A list could show the new rhythm by patching its own rows. To tell that apart from a real read,
// a song outside the selection is changed behind the client's back, and its new name can only come
// from the server.
TEST_F(TelasMusica, AfterAMultipleEditTheSongsListIsReadAgain)
{
    TMusicaDM dm;
    const QString a = novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Um"));
    const QString b = novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Dois"));
    const QString c = novaMusica(dm, QStringLiteral("Caio"), QStringLiteral("Três"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    auto consulta = std::make_unique<TFormMusicaCon>(nullptr);
    consulta->show();
    consulta->Pesquisar();
    QCoreApplication::processEvents();
    TQueryDataSet &lista = *consulta->DataSet();
    ASSERT_EQ(lista.RecordCount(), 3);
    // The rows to select are found by code instead of by position, because the order in which the
    // consult returns the songs is not taken for granted.
    std::vector<int> duas;
    for (int r = 0; r < lista.RecordCount(); ++r)
        if (lista.ValueAt(r, lista.FieldByName(QStringLiteral("CODIGO"))).toString() != c)
            duas.push_back(r);
    consulta->Grid->SelecionarRegistros(duas);
    ASSERT_EQ(consulta->Grid->SelectedRecords().size(), 2u);
    // Meanwhile another user renamed the third song.
    servidor->Executar(QStringLiteral("UPDATE MUSICAS SET NOME = 'Três (ao vivo)' WHERE CODIGO = ?"), {c});

    // Two windows follow one another: a question first, then the multiple edit dialog.
    ComModal([&] { consulta->Editar(); },
             [&](QWidget *w) {
                 auto *pergunta = qobject_cast<QMessageBox *>(w);
                 ASSERT_TRUE(pergunta) << w->metaObject()->className();
                 // The handler for the edit dialog is registered before Yes is pressed, because
                 // that dialog comes up only as a result of the press.
                 QuandoModal(
                     [](QWidget *d) {
                         auto *edicao = qobject_cast<TFormMusicaEdicaoMultipla *>(d);
                         ASSERT_TRUE(edicao) << d->metaObject()->className();
                         // The entry is looked up by its text, so the test does not depend on
                         // where 3 stands in the list.
                         edicao->ComboRitmo->setCurrentIndex(edicao->ComboRitmo->findText(QStringLiteral("3")));
                         edicao->ButtonOK->click();
                     },
                     w);
                 pergunta->button(QMessageBox::Yes)->click();
             });
    // The list shows the songs as the server keeps them now, the selection kept.
    QStringList nomes, ritmos;
    for (int r = 0; r < lista.RecordCount(); ++r) {
        nomes << lista.ValueAt(r, lista.FieldByName(QStringLiteral("NOME"))).toString();
        const QString codigo = lista.ValueAt(r, lista.FieldByName(QStringLiteral("CODIGO"))).toString();
        if (codigo == a || codigo == b)
            ritmos << lista.ValueAt(r, lista.FieldByName(QStringLiteral("RITMO"))).toString();
    }
    // Sorted because the row order is not what is tested here. The two rhythms need no sorting, as
    // both must be 3.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Dois"), QStringLiteral("Três (ao vivo)"), QStringLiteral("Um")}));
    EXPECT_EQ(ritmos, (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    EXPECT_EQ(consulta->Grid->SelectedRecords().size(), 2u);
}

// Each call of Atualizar with new values starts a query that runs beside the others, and results
// may arrive in any order. The test makes the oldest the slowest and then counts queries and
// drawings separately.
TEST_F(TelasMusica, TheExecutionGridDrawsOnlyTheNewestQueryAndNothingAfterItsFrameIsGone)
{
    // Atomic because the query function below runs on the queries' threads while the test reads
    // the counter on its own.
    std::atomic<int> consultas{0};
    // The earlier songs' queries come back last.
    TFrameGradeExecucao::SetConsulta([&consultas](const TGradeExecucaoPedido &p) {
        ++consultas;
        // The song's number is the character after the brace: "{1}" gives n = 1 and a wait of 10 *
        // (6 - 1) = 50 ms, "{5}" gives 10 ms. The newest query can so finish ahead of the four
        // older ones.
        const int n = p.musicaId.mid(1, 1).toInt();
        QThread::msleep(unsigned(10 * (6 - n)));
        // Two executions come back: the asked song on the asked day at hour 8, and a different
        // song on the day before at the same hour.
        return std::vector<TExecucaoMusica>{{p.data, 8, p.musicaId},
                                            {p.data.addDays(-1), 8, QStringLiteral("{outra}")}};
    });
    auto *frame = new TFrameGradeExecucao;
    // Taken as a base, so that drawings made while the frame was being built do not count.
    const int antes = frame->Desenhos();
    const QDate dia(2026, 5, 10);
    for (int i = 1; i <= 5; ++i)
        frame->Atualizar(9, QStringLiteral("{%1}").arg(i), QStringLiteral("Ana"), dia);
    frame->Atualizar(9, QStringLiteral("{5}"), QStringLiteral("Ana"), dia); // nothing changed: no query
    // Waits for all five queries, the outdated ones included; only then does a count of drawings
    // prove that the late results were thrown away.
    TFrameGradeExecucao::AguardarConsultas();
    EXPECT_EQ(consultas.load(), 5);
    // Five results came in and one was drawn.
    EXPECT_EQ(frame->Desenhos(), antes + 1);
    // One heading row and seven days. The asked day stands in the middle, at row 4.
    ASSERT_EQ(frame->StringGrid->rowCount(), 8);
    EXPECT_EQ(frame->StringGrid->item(4, 0)->text(), QStringLiteral("10/05 dom"));
    // Hour h is in column h + 1, so hour 8 is column 9. M marks an execution of the asked song
    // itself.
    EXPECT_EQ(frame->StringGrid->item(4, 9)->text(), QStringLiteral("M"));
    // Column 10 is hour 9, the hour given to Atualizar, and @ marks that place.
    EXPECT_EQ(frame->StringGrid->item(4, 10)->text(), QStringLiteral("@"));
    EXPECT_EQ(frame->StringGrid->item(5, 9)->text(), QStringLiteral("I"));
    frame->resize(700, 200);
    telasScreenshot(*frame, "TFrameGradeExecucao");

    // Without remote requests nothing is asked.
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasDesativadas);
    // Both the hour and the song differ from the last call, so this would start a query if remote
    // requests were on. The counter staying at 5 shows that none began.
    frame->Atualizar(10, QStringLiteral("{1}"), QStringLiteral("Ana"), dia);
    TFrameGradeExecucao::AguardarConsultas();
    EXPECT_EQ(consultas.load(), 5);
    // The notification service is a singleton. Requests are switched on again for the next step,
    // and for the tests that follow.
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasAtivadas);

    // A query still running when its frame goes keeps its result to itself.
    frame->Limpar();
    // This query takes 50 ms, so the frame is deleted well before the answer arrives.
    frame->Atualizar(9, QStringLiteral("{1}"), QStringLiteral("Ana"), dia);
    delete frame;
    TFrameGradeExecucao::AguardarConsultas();
    // The sixth query did run to its end. Its result had no frame left to go to, and the test
    // reaching this point shows that nothing was touched after the delete.
    EXPECT_EQ(consultas.load(), 6);
}

// Goes through the search form as one long session, where each step builds on the state left by
// the one before: search, actions and menu, opening the song, hiding the grid, an empty search,
// and a second form.
TEST_F(TelasMusica, TheSongSearchFindsTheTypedTextAndShowsTheGridOfTheFocusedSong)
{
    TMusicaDM dm;
    const QString um = novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Um"));
    novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Dois"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // Today's schedule gets this song at hour 8. The invalid QTime makes the date-time start at
    // midnight, so DATA carries the day only and the hour stands in HORA.
    servidor->Executar(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, "
                                      "MUSICA_ID) VALUES ('{P}', ?, ?, 8, 1, 'M', ?)"),
                       {servidor->Empresa, QDateTime(QDate::currentDate(), QTime()), um});
    auto *busca = TFormBuscMusicaMusical::Instancia();
    busca->show();
    // Typed in lower case while the performer is stored as Ana, so the search must not depend on
    // case.
    busca->EditPesquisar->setText(QStringLiteral("ana"));
    busca->ComboBoxCampos->setCurrentIndex(1);
    busca->Pesquisar();
    // The focused song's grid is queried in the background. The wait and the event loop come
    // before the checks, or the grid might still be empty.
    TFrameGradeExecucao::AguardarConsultas();
    QCoreApplication::processEvents();
    EXPECT_EQ(busca->Grid->RowCount(), 1);
    EXPECT_EQ(busca->CodigoFocado(), um);
    ASSERT_GE(busca->GradeExecucao->Grade().linhas.size(), 4u);
    // The data behind the grid has no heading row or column: linhas[3] is the middle day, here
    // today, and horas is indexed by the hour itself. On the screen the same cell is row 4, column
    // 9.
    EXPECT_EQ(busca->GradeExecucao->Grade().linhas[3].horas[8], u'M');
    // Toggled for the screenshot and back again after it, so the rest of the test sees the form as
    // it was.
    busca->AlternarFiltro();
    telasScreenshot(*busca, "TFormBuscMusicaMusical");
    busca->AlternarFiltro();

    // The actions, their keys and the grid's context menu.
    EXPECT_EQ(busca->ActionReproduzir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(busca->ActionGradeExecucao->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // Separators become a hyphen and everything is joined into one string, so a single comparison
    // covers the texts, their order and the grouping.
    QStringList menu;
    for (QAction *a : busca->MenuContexto->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu.join(u'|'),
              QStringLiteral(
                  "Selecionar|-|Abrir Cadastro da Música|-|Reproduzir|Reproduzir Automaticamente|-|Grade de Execução"));
    EXPECT_TRUE(busca->ActionReproduzir->isEnabled());
    EXPECT_TRUE(busca->ActionAbrirCadastroMusica->isEnabled());
    // "Abrir Cadastro da Música" opens the focused song's form.
    QString aberta;
    // The form opens modal. Its class name is noted and the window closed from inside, which lets
    // trigger return.
    ComModal([&] { busca->ActionAbrirCadastroMusica->trigger(); },
             [&](QWidget *w) {
                 aberta = w->metaObject()->className();
                 w->close();
             });
    EXPECT_EQ(aberta, QStringLiteral("TFormMusicaMan"));
    // "Grade de Execução" hides the grid and empties it; the choice is kept for the next form.
    busca->ActionGradeExecucao->trigger();
    EXPECT_TRUE(busca->GradeExecucao->isHidden());
    // Row 0 and column 0 are headings and keep their text, so the loop starts at 1. A cell without
    // an item counts as empty too.
    for (int r = 1; r < busca->GradeExecucao->StringGrid->rowCount(); ++r)
        for (int c = 1; c <= 24; ++c)
            if (const QTableWidgetItem *item = busca->GradeExecucao->StringGrid->item(r, c)) {
                EXPECT_TRUE(item->text().isEmpty()) << r << ' ' << c;
            }
    // Nothing found: nothing to select, play or open.
    busca->EditPesquisar->setText(QStringLiteral("ninguém"));
    busca->Pesquisar();
    EXPECT_FALSE(busca->ActionReproduzir->isEnabled());
    EXPECT_FALSE(busca->ActionAbrirCadastroMusica->isEnabled());
    EXPECT_FALSE(busca->ActionSelecionar->isEnabled());
    busca->hide();
    // Releasing the instance makes the next Instancia build a new form. The hidden grid can then
    // only come from the choice kept outside the form.
    TFormBuscMusicaMusical::Liberar();
    busca = TFormBuscMusicaMusical::Instancia();
    EXPECT_FALSE(busca->ActionGradeExecucao->isChecked());
    EXPECT_TRUE(busca->GradeExecucao->isHidden());
    // Shows the grid again. The choice outlives the form, so leaving it off would change what
    // later tests start with.
    busca->ActionGradeExecucao->trigger();
    TFormBuscMusicaMusical::Liberar();
}

// Two separate cases share this test: the profile form refuses to list songs when it is marked as
// a work list, and the group editor gives up its pending rows on cancel.
TEST_F(TelasMusica, AWorkListProfileOpensNoSongsAndACancelledPerformerGroupKeepsNothing)
{
    TDMPerfilMusical perfis;
    perfis.OpenLookups();
    auto *perfil = new TFormPerfilMusicaMan(nullptr, false);
    perfil->SetDataModule(&perfis);
    perfis.cdsPerfilMusica->Append();
    perfil->show();
    QCoreApplication::processEvents();
    // click goes the way of the mouse and emits clicked, whereas setChecked would only change the
    // state.
    perfil->CheckListaTrabalho->click();
    try {
        perfil->ConsultarMusicas();
        ADD_FAILURE() << "a work-list profile opened songs";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("As músicas deste perfil serão as músicas da lista de trabalho "
                                              "selecionada durante a geração da programação!"));
    }
    telasScreenshot(*perfil, "TFormPerfilMusicaMan");
    // The appended profile is dropped while the form still exists; nothing of it was ever posted.
    perfis.cdsPerfilMusica->Cancel();
    delete perfil;

    TGrupoInterpreteDM grupos;
    grupos.OpenLookups();
    // The database holds no row of this group, so the editor starts empty and any row found at the
    // end would have to come from this test.
    grupos.CarregarGrupo(QStringLiteral("{G}"));
    // The handler posts a member into the dataset and then cancels. Editar must return false, and
    // the posted row, still only pending in the client, has to be undone with it.
    ComModal(
        [&] { EXPECT_FALSE(TFormGrupoInterpreteMan::Editar(&grupos)); },
        [&](QWidget *w) {
            grupos.cdsGrupoInterprete->Append();
            grupos.cdsGrupoInterprete->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(QStringLiteral("Ana"));
            grupos.cdsGrupoInterprete->Post();
            telasScreenshot(*w, "TFormGrupoInterpreteMan");
            static_cast<TFormGrupoInterpreteMan *>(w)->ButtonCancelar->click();
        });
    // Zero pending changes matter as much as the empty table: a row left here would be sent by the
    // next save.
    EXPECT_EQ(grupos.cdsGrupoInterprete->ChangeCount(), 0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM GRUPOS_INTERPRETE")).toInt(), 0);
}

// First part: the profile's values travel into the consult's filters when the button is pressed.
// Second part: the same range rule is checked twice, by the client before posting and by the
// server on saving.
TEST_F(TelasMusica, TheProfilesButtonOpensTheSongsConsultWithItsFiltersAndAnInvertedRangeIsRefused)
{
    servidor->Executar(QStringLiteral("INSERT INTO ESTILOS (CODIGO, DESCRICAO) VALUES ('{E-ROCK}', 'Rock')"));
    servidor->Executar(QStringLiteral("INSERT INTO ORIGENS (CODIGO, DESCRICAO) VALUES ('{O-BR}', 'Nacional')"));
    servidor->Executar(QStringLiteral("INSERT INTO GRUPOS_MUSICAIS (CODIGO, DESCRICAO) VALUES ('{G-80}', 'Anos 80')"));
    // The three rows above were written past the client, so the lookup instances are released
    // before OpenLookups; otherwise lists loaded earlier could lack them.
    GetLookup().LiberarInstancias();
    TDMPerfilMusical perfis;
    perfis.OpenLookups();
    auto *perfil = new TFormPerfilMusicaMan(nullptr, false);
    perfil->SetDataModule(&perfis);
    TQueryDataSet &ds = *perfis.cdsPerfilMusica;
    ds.Append();
    ds.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Rock 80"));
    ds.FieldByName(QStringLiteral("ESTILO")).SetAsString(QStringLiteral("{E-ROCK}"));
    ds.FieldByName(QStringLiteral("ORIGEM")).SetAsString(QStringLiteral("{O-BR}"));
    ds.FieldByName(QStringLiteral("GRUPO")).SetAsString(QStringLiteral("{G-80}"));
    ds.FieldByName(QStringLiteral("ANOINI")).SetAsString(QStringLiteral("1980"));
    ds.FieldByName(QStringLiteral("ANOFIM")).SetAsString(QStringLiteral("1989"));
    ds.FieldByName(QStringLiteral("RITMOINI")).SetAsInteger(2);
    ds.FieldByName(QStringLiteral("RITMOFIM")).SetAsInteger(5);
    perfil->show();
    QCoreApplication::processEvents();

    // The button, as the user presses it: the consult comes up modal with the profile's filters
    // and closes back to the profile.
    QString estilo, anoIni, ritmoFim;
    bool pesquisou = false;
    // Collects errors reported while the window is up; count and mensagem are checked once it has
    // closed.
    TErrosCapturados erros;
    QString erroConsulta;
    // Errors of the consult's search come through this handler and not as an exception to the
    // caller. An EError carries its text as a QString; for others what() is decoded as local
    // 8-bit.
    SetTratadorErrosConsulta([&](const std::exception &e) {
        const auto *err = dynamic_cast<const EError *>(&e);
        erroConsulta = err ? err->message() : QString::fromLocal8Bit(e.what());
    });
    ComModal([&] { perfil->findChild<QPushButton *>(QStringLiteral("ButtonConsultarMusicas"))->click(); },
             [&](QWidget *w) {
                 auto *consulta = qobject_cast<TFormMusicaCon *>(w);
                 // Another window may come up instead, such as an error box. Its class, title and
                 // text go into the failure message, and it is closed, because the click would
                 // otherwise stay blocked in it.
                 if (!consulta) {
                     ADD_FAILURE() << w->metaObject()->className() << " " << w->windowTitle().toStdString() << ": "
                                   << (qobject_cast<QMessageBox *>(w)
                                           ? qobject_cast<QMessageBox *>(w)->text().toStdString()
                                           : "");
                     w->close();
                     return;
                 }
                 // The search on show runs once the window is up: read after it.
                 QTimer::singleShot(100, w, [&, consulta, w] {
                     estilo = consulta->ComboEstilo->currentText();
                     anoIni = consulta->ComboAnoInicio->currentText();
                     ritmoFim = consulta->ComboRitmoFim->currentText();
                     pesquisou = consulta->DataSet()->Active();
                     telasScreenshot(*w, "TFormMusicaCon-Perfil");
                     w->close();
                 });
             });
    // The profile stores the key {E-ROCK}; the combo must show the description that belongs to it.
    EXPECT_EQ(estilo, QStringLiteral("Rock"));
    EXPECT_EQ(anoIni, QStringLiteral("1980"));
    EXPECT_EQ(ritmoFim, QStringLiteral("5"));
    EXPECT_TRUE(pesquisou);
    EXPECT_EQ(erros.count, 0) << erros.mensagem.toStdString();
    EXPECT_EQ(erroConsulta, QString());
    // The handler captures locals by reference, so it is removed before they go out of scope.
    SetTratadorErrosConsulta({});
    ASSERT_TRUE(perfil->isVisible());

    // A start after the end selects nothing: refused on the screen and by the server.
    ds.FieldByName(QStringLiteral("ANOINI")).SetAsString(QStringLiteral("1995"));
    EXPECT_EQ(MensagemDePost(ds), QStringLiteral("O Ano Início não pode ser maior que o Ano Fim."));
    // The year is put right first, so that the rhythm, 7 against an end of 5, is the only broken
    // range and its own message is the one returned.
    ds.FieldByName(QStringLiteral("ANOINI")).SetAsString(QStringLiteral("1980"));
    ds.FieldByName(QStringLiteral("RITMOINI")).SetAsInteger(7);
    EXPECT_EQ(MensagemDePost(ds), QStringLiteral("O Ritmo Início não pode ser maior que o Ritmo Fim."));
    ds.FieldByName(QStringLiteral("RITMOINI")).SetAsInteger(2);
    ds.FieldByName(QStringLiteral("ANOINI")).SetAsString(QStringLiteral("1995"));
    // Without the client's check the Post goes through and leaves the inverted range pending. The
    // message on saving can then only be the server's answer.
    ds.BeforePost = nullptr; // a client that does not check
    ds.Post();
    EXPECT_EQ(MensagemDeGravar(perfis), QStringLiteral("O Ano Início não pode ser maior que o Ano Fim."));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PERFIS_MUSICAIS")).toInt(), 0);
    // The refused record is still pending in the client and is dropped before the form goes.
    ds.CancelUpdates();
    delete perfil;
}

// Follows the whole way from the consult's action to the stored row, and ends with the consult
// showing the new member without being searched again by the test.
TEST_F(TelasMusica, APerformerGroupIsCreatedFromItsConsult)
{
    auto *consulta = new TFormGrupoInterpreteCon(nullptr);
    consulta->show();
    QCoreApplication::processEvents();
    bool abriu = false;
    ComModal([&] { consulta->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormGrupoInterpreteMan *>(w);
                 abriu = form != nullptr;
                 // An unexpected window is closed so that trigger can return; abriu then stays
                 // false and fails the test outside the handler.
                 if (!form) {
                     w->close();
                     return;
                 }
                 form->EditInterprete->setText(QStringLiteral("Beth Carvalho"));
                 // The member enters the list only through the add button; the text in the edit
                 // alone would not be a row yet. The button is found by its object name.
                 form->findChild<QPushButton *>(QStringLiteral("ButtonAdicionar"))->click();
                 form->ButtonOK->click();
             });
    EXPECT_TRUE(abriu);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT INTERPRETE FROM GRUPOS_INTERPRETE")).toString(),
              QStringLiteral("Beth Carvalho"));
    EXPECT_EQ(consulta->Grid->RowCount(), 1);
    delete consulta;
}

// Three songs, each different in one respect: "No CD" has a CD, "Avulsa" has none, and "Sem
// pedido" has none and is closed to musical requests. Each search type must leave out exactly the
// songs its rule excludes.
TEST_F(TelasMusica, TheSongPickerWithoutCdNeverListsASongOfACd)
{
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO CDS (ID, EMPRESA_ID, CODIGO, INTERPRETE, TITULO) VALUES ('{CD}', ?, '00001', 'Ana', 'Um')"),
        {servidor->Empresa});
    TMusicaDM dm;
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("No CD"));
    dm.cdsMusica->Edit();
    dm.cdsMusica->FieldByName(QStringLiteral("CDS_ID")).SetAsString(QStringLiteral("{CD}"));
    dm.cdsMusica->Post();
    novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Avulsa"));
    novaMusica(dm, QStringLiteral("Caio"), QStringLiteral("Sem pedido"));
    dm.cdsMusica->Edit();
    dm.cdsMusica->FieldByName(QStringLiteral("DISPONIVEL_PEDIDO_MUSICAL")).SetAsString(QStringLiteral("0"));
    dm.cdsMusica->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    // One picker serves all three cases, so a condition left over from the previous type would
    // show up as a missing song.
    auto *picker = new TFormPesquisaMusica(nullptr);
    // The expected names are listed in alphabetical order, the order in which they are compared.
    // tpGeral leaves out nothing, tpSemCD the song with a CD, tpPedidoMusical the one whose
    // availability field is "0".
    struct Caso
    {
        TTipoPesquisa tipo;
        QStringList esperadas;
    } casos[] = {{tpGeral, {"Avulsa", "No CD", "Sem pedido"}},
                 {tpSemCD, {"Avulsa", "Sem pedido"}},
                 {tpPedidoMusical, {"Avulsa", "No CD"}}};
    for (const Caso &c : casos) {
        QString escolhida;
        ComModal([&] { picker->Selecionar(c.tipo); },
                 [&](QWidget *) {
                     picker->Pesquisar();
                     EXPECT_EQ(nomes(*picker->MusicaDM()->cdsPesquisaMusica), c.esperadas) << int(c.tipo);
                     // Takes the focused song and ends the modal picker, after which its code can
                     // be read from Codigo.
                     picker->ActionSelecionarExecute();
                 });
        EXPECT_FALSE(picker->Codigo.isEmpty());
    }
    telasScreenshot(*picker, "TFormPesquisaMusica");
    delete picker;
}

// A link between song and group needs a stored song to refer to. Opening the groups page therefore
// saves a song that is still being entered, while the form stays open, and OK then finishes the
// links.
TEST_F(TelasMusica, TheGroupsPageSavesTheNewSongFirstAndStoresItsLinksWithIt)
{
    TDMGrupoMusical grupos;
    novoRegistro(*grupos.cdsGrupoMusical, "DESCRICAO", QStringLiteral("Rock"));
    ASSERT_EQ(MensagemDeGravar(grupos), QString());
    TMusicaDM dm;
    // Opened without records, so the form starts on a dataset that holds nothing but the song
    // about to be entered.
    dm.cdsMusica->OpenEmpty();
    auto *form = new TFormMusicaMan(nullptr, false);
    form->SetDataModule(&dm);
    bool gravou = false;
    QString semSelecao;
    ComModal([&] { gravou = form->Novo(true); },
             [&](QWidget *) {
                 // The performer and title are committed as typed text, because the page change
                 // below saves the song and needs them in the record.
                 digitar(form->EditInterprete->lineEdit(), QStringLiteral("Ana"));
                 digitar(form->EditNome, QStringLiteral("Nova"));
                 form->PageControl->setCurrentWidget(form->TabGrupos);
                 QCoreApplication::processEvents();
                 // The song is stored before its groups are listed.
                 EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICAS")).toInt(), 1);
                 EXPECT_EQ(form->GridDisponiveis->model()->rowCount(), 1);
                 // With no row selected the call must throw. The exception is caught here, inside
                 // the handler, because it must not pass through Qt's event loop; its text is
                 // checked after the form has closed.
                 try {
                     form->AdicionarGrupo();
                 } catch (const EValidationError &e) {
                     semSelecao = e.message();
                 }
                 form->GridDisponiveis->selectRow(0);
                 form->AdicionarGrupo();
                 // The only group has moved over to the song, so nothing is left to add.
                 EXPECT_FALSE(form->ButtonAdicionarGrupo->isEnabled());
                 telasScreenshot(*form, "TFormMusicaMan-grupos");
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(gravou);
    EXPECT_EQ(semSelecao, QStringLiteral("Você precisa selecionar um grupo!"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICASGRUPO")).toInt(), 1);
    delete form;
}

// Executar takes a function that stands in for the modal run: it receives the finished dialog and
// returns the dialog's result, so the test reads the fields without blocking.
TEST_F(TelasMusica, TheAdditionalInformationDialogShowsTheSongsCdAndNothingOfAnotherCompany)
{
    servidor->Executar(QStringLiteral("INSERT INTO CDS (ID, EMPRESA_ID, CODIGO, INTERPRETE, TITULO) VALUES ('{CD9}', "
                                      "?, '00009', 'Vários', 'Verão')"),
                       {servidor->Empresa});
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, AUTOR, INFORMACOES, CDS_ID)"
            " VALUES ('{S9}', ?, 'Ana Lua', 'Mar Aberto', ?, 'J. Dias', 'Faixa bônus', '{CD9}')"),
        {servidor->Empresa, QDateTime::currentDateTime()});
    QStringList vistos;
    TFormInfoAdicionais::Executar(QStringLiteral("{S9}"), [&](TFormInfoAdicionais &d) {
        d.show();
        QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
        d.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormInfoAdicionais.png"));
        vistos << d.windowTitle();
        for (const char *campo : {"CODIGO", "INTERPRETE", "TITULO", "AUTOR", "INFORMACOES"})
            vistos << d.Campo(QString::fromLatin1(campo));
        return 1;
    });
    // The window title uses the song's own title and performer, while INTERPRETE among the fields
    // is the CD's: "Vários" and not "Ana Lua".
    EXPECT_EQ(vistos, (QStringList{"Mar Aberto - Ana Lua", "00009", "Vários", "Verão", "J. Dias", "Faixa bônus"}));
    vistos.clear();
    // No song has this key. The dialog is still built and run, and its field reads as empty text
    // instead of failing.
    TFormInfoAdicionais::Executar(QStringLiteral("{NENHUMA}"), [&](TFormInfoAdicionais &d) {
        vistos << d.Campo(QStringLiteral("CODIGO"));
        return 1;
    });
    EXPECT_EQ(vistos, QStringList{QString()});
}

namespace {

// A WAV file of the given seconds with an ID3v2.3 tag of a performer and a title.
bool telasWavEtiquetado(const QString &caminho, double segundos, const QByteArray &artista, const QByteArray &titulo)
{
    // sox writes a mono sine tone at 8000 samples per second, and the tag is then appended by hand
    // as an extra RIFF chunk. The function returns false when sox is absent, fails or needs more
    // than 20 seconds.
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
               QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("wav"), caminho, QStringLiteral("synth"),
               QString::number(segundos), QStringLiteral("sine"), QStringLiteral("440")});
    if (!sox.waitForFinished(20'000) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0)
        return false;
    QByteArray corpo;
    for (const auto &[id, valor] : {std::pair{QByteArray("TPE1"), artista}, std::pair{QByteArray("TIT2"), titulo}}) {
        // A text frame's content starts with an encoding byte; zero means Latin-1, so the values
        // passed in have to be in that encoding.
        const QByteArray dado = '\0' + valor;
        corpo += id;
        corpo += QByteArray(4, '\0');
        // In version 2.3 a frame's size is a plain big-endian number that leaves out the ten-byte
        // frame header. "Ana" with its encoding byte gives 4.
        qToBigEndian<quint32>(quint32(dado.size()), corpo.data() + corpo.size() - 4);
        // Two flag bytes, none set, complete the frame header.
        corpo += QByteArray(2, '\0');
        corpo += dado;
    }
    // The length is given because the literal holds zero bytes; without it the array would end at
    // the first of them, after four bytes.
    QByteArray tag("ID3\x03\x00\x00", 6);
    const quint32 n = quint32(corpo.size());
    // Unlike the frame sizes, the tag's size uses only seven bits of each byte, highest part
    // first. A body of 32 bytes gives 0 0 0 32, one of 200 would give 0 0 1 72.
    for (int desloca : {21, 14, 7, 0})
        tag += char((n >> desloca) & 0x7f);
    tag += corpo;
    // RIFF chunks start at even offsets. With "Bia" and "Dois" the tag has 10 + 14 + 15 = 39 bytes
    // and gets one zero byte, which the chunk size below then includes.
    if (tag.size() % 2)
        tag += '\0';
    QFile f(caminho);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    bytes += "id3 ";
    bytes += QByteArray(4, '\0');
    // RIFF numbers are little-endian, the reverse of those inside the tag.
    qToLittleEndian<quint32>(quint32(tag.size()), bytes.data() + bytes.size() - 4);
    bytes += tag;
    // The size at offset 4 covers the file without its first eight bytes. It must grow with the
    // new chunk, or a reader that trusts it would stop before the tag.
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    // readAll left the position at the end. The new content is longer than the old, so writing
    // from the start covers the whole file.
    f.seek(0);
    return f.write(bytes) == bytes.size();
}

} // namespace

// The song only refers to its CD, yet shows the CD's number, performer and title. After the CD is
// changed in its own form, the open song must show the new title without being closed or read
// again by the test.
TEST_F(TelasMusica, AbrirCdOpensTheCdsOwnFormAndTheConfirmedCdGivesTheSongItsNumberPerformerAndTitle)
{
    servidor->Executar(QStringLiteral("INSERT INTO CDS (ID, EMPRESA_ID, CODIGO, INTERPRETE, TITULO) VALUES ('{CD}', ?, "
                                      "'00007', 'Ana', 'Primeiro')"),
                       {servidor->Empresa});
    TMusicaDM dm;
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Faixa"));
    dm.cdsMusica->Edit();
    dm.cdsMusica->FieldByName(QStringLiteral("CDS_ID")).SetAsString(QStringLiteral("{CD}"));
    dm.cdsMusica->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    auto *form = new TFormMusicaMan(nullptr, false);
    form->SetDataModule(&dm);
    // The song is being edited while the CD's form is open, so taking over the CD's data has to
    // work in that state.
    dm.cdsMusica->Edit();
    form->show();
    QCoreApplication::processEvents();
    QString aberto;
    ComModal([&] { form->ButtonAbrirCD->click(); },
             [&](QWidget *w) {
                 aberto = w->metaObject()->className();
                 auto *cd = qobject_cast<TFormCDEdit *>(w);
                 ASSERT_NE(cd, nullptr);
                 EXPECT_EQ(cd->EditTitulo->text(), QStringLiteral("Primeiro"));
                 cd->EditTitulo->setText(QStringLiteral("Segundo"));
                 // Sent by hand so that the new title counts as typed and reaches the CD's record
                 // before OK saves it.
                 emit cd->EditTitulo->textEdited(cd->EditTitulo->text());
                 cd->ButtonOk->click();
             });
    EXPECT_EQ(aberto, QStringLiteral("TFormCDEdit"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT TITULO FROM CDS")).toString(), QStringLiteral("Segundo"));
    // The new title has to arrive in three places: the CD's row, the song's dataset and the edit
    // on the form.
    EXPECT_EQ(dm.cdsMusica->FieldByName(QStringLiteral("CD_TITULO")).AsString(), QStringLiteral("Segundo"));
    EXPECT_EQ(form->EditCDTitulo->text(), QStringLiteral("Segundo"));
    EXPECT_EQ(dm.cdsMusica->FieldByName(QStringLiteral("CODIGOCD")).AsString(), QStringLiteral("00007"));
    form->hide();
    dm.cdsMusica->Cancel();
    delete form;
}

// Setting the file's name and folder makes the form read the file, which fills the duration and,
// where still empty, performer and title from the tag.
TEST_F(TelasMusica, TheChosenAudioFileGivesTheSongItsDurationAndTagsAndIsKeptOnOk)
{
    const QString pasta = dir.filePath(QStringLiteral("acervo/Ana"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(telasWavEtiquetado(pasta + QStringLiteral("/canção.wav"), 3, "Ana", "Cantiga"));
    // Durations are counted in units, here 30 to the second, so the three-second file must give 3
    // * 30 = 90.
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    TMusicaDM dm;
    dm.cdsMusica->OpenEmpty();
    auto *form = new TFormMusicaMan(nullptr, false);
    form->SetDataModule(&dm);
    bool gravou = false;
    ComModal([&] { gravou = form->Novo(true); },
             [&](QWidget *) {
                 // The page's file choice writes the name, then the folder.
                 TQueryDataSet &m = *dm.cdsMusica;
                 m.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("canção.wav"));
                 m.FieldByName(QStringLiteral("CAMINHO")).SetAsString(pasta + u'/');
                 // Lets pending events run before the fields are checked, as they would between
                 // two actions of a user.
                 QCoreApplication::processEvents();
                 EXPECT_EQ(m.FieldByName(QStringLiteral("TEMPO")).AsInteger(), 90);
                 // The edit shows the field's formatted text, so it is compared with DisplayText
                 // and not with the number 90.
                 EXPECT_EQ(form->EditTempo->text(), m.FieldByName(QStringLiteral("TEMPO")).DisplayText());
                 EXPECT_EQ(form->EditInterprete->currentText(), QStringLiteral("Ana"));
                 EXPECT_EQ(form->EditNome->text(), QStringLiteral("Cantiga"));
                 form->ButtonOk->click();
             });
    ASSERT_TRUE(gravou);
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral("SELECT INTERPRETE || '|' || NOME || '|' || ARQUIVO || '|' || CAMINHO || "
                                           "'|' || TEMPO FROM MUSICAS"))
                  .toString(),
              QStringLiteral("Ana|Cantiga|canção.wav|%1/|90").arg(pasta));

    // A title typed first is the user's: the tags fill only what is empty.
    dm.cdsMusica->Edit();
    // Set before the file changes, so the title is no longer empty when the tag with "Cantiga" is
    // read.
    dm.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Minha"));
    form->show();
    // A file that is not in the folder: reading reports false and raises nothing. The change also
    // makes the next assignment of the real name a true change of the field.
    dm.cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("nenhum.wav"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->LerArquivoAudio());
    dm.cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("canção.wav"));
    QCoreApplication::processEvents();
    EXPECT_EQ(dm.cdsMusica->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Minha"));
    form->hide();
    dm.cdsMusica->Cancel();
    delete form;
}

// The opener and the lookup of the desktop's player are replaced, so nothing is really played; the
// test sees which path would have been opened, and then what the user is told when there is no
// player.
TEST_F(TelasMusica, ReproduzirInTheSongsConsultPlaysTheOneSelectedSongsFileOrSaysWhyNot)
{
    const QString pasta = dir.filePath(QStringLiteral("acervo"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(telasWavEtiquetado(pasta + QStringLiteral("/dois.wav"), 1, "Bia", "Dois"));
    TMusicaDM dm;
    dm.FAtualizarAutomacao = false;
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Um"));
    novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Dois"));
    dm.cdsMusica->Edit();
    dm.cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("dois.wav"));
    // Stored without a closing slash, unlike a folder that ends in one. The path checked below has
    // the slash, so it is added when folder and name are joined.
    dm.cdsMusica->FieldByName(QStringLiteral("CAMINHO")).SetAsString(pasta);
    dm.cdsMusica->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    QStringList abertos;
    // Records each path and returns true, which stands for a file that was opened.
    TMidia::DefinirAbridor([&abertos](const QString &c) {
        abertos << c;
        return true;
    });
    std::optional<QString> aplicativo = QStringLiteral("player.desktop");
    // Captures the variable by reference, so changing aplicativo later in the test changes the
    // answer without a new function.
    TMidia::DefinirConsultaAplicativo([&aplicativo](const QString &) { return aplicativo; });
    // A guard, because a failing ASSERT returns from the test early. Both functions capture locals
    // declared before it, and the guard runs before those are destroyed.
    const auto restaurar = qScopeGuard([] {
        TMidia::DefinirAbridor({});
        TMidia::DefinirConsultaAplicativo({});
    });
    auto *consulta = new TFormMusicaCon(nullptr);
    consulta->show();
    consulta->Pesquisar();
    QCoreApplication::processEvents();
    ASSERT_EQ(consulta->Grid->RowCount(), 2);
    EXPECT_EQ(consulta->ActionReproduzir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    TQueryDataSet &ds = *consulta->MusicaDM()->cdsMusica;
    // RecNo counts from 1 and the grid's records from 0, hence the minus one. If the song is not
    // found the value is -1, and the next line stops the test.
    const int bia = ds.Locate(QStringLiteral("NOME"), TVariant(QStringLiteral("Dois"))) ? ds.RecNo() - 1 : -1;
    ASSERT_GE(bia, 0);
    // Two rows selected: nothing to play.
    consulta->Grid->SelecionarRegistros({0, 1}, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(consulta->ActionReproduzir->isEnabled());
    // One song selected again, so the action must come back on.
    consulta->Grid->SelecionarRegistros({bia}, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(consulta->ActionReproduzir->isEnabled());
    consulta->Reproduzir();
    EXPECT_EQ(abertos, QStringList{pasta + QStringLiteral("/dois.wav")});
    // The consult's rows stay as they were.
    EXPECT_EQ(ds.RecordCount(), 2);
    // No player for the type (the desktop's own hand-over, which asks first): the user is told so.
    TMidia::DefinirAbridor({});
    aplicativo = QString();
    try {
        consulta->Reproduzir();
        ADD_FAILURE() << "played without a player";
    } catch (const EValidationError &e) {
        // Only the beginning is compared, up to the first line break, because the message goes on
        // with the reason.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Não foi possível reproduzir o arquivo %1.\r\n").arg(pasta + QStringLiteral("/dois.wav"))))
            << e.message().toStdString();
    }
    // Still one path: the failed attempt never reached the recording opener.
    EXPECT_EQ(abertos.size(), 1);
    delete consulta;
}
