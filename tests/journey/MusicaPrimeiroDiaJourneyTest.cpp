// A new music programmer's first day, from an empty database and through the program alone:
// a music profile is created, twenty audio files of a folder tree are imported with their
// durations and tags, several songs are edited at once, a song with execution hours is
// inserted into a day, and the day is deleted. Each step leaves a screenshot.

#include "JornadaApoio.h"

#include "app/Programa.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "integracao/DirectoryEdit.h"
#include "musical/BuscaMusicaForm.h"
#include "musical/CadastrosMusicaForms.h"
#include "musical/DmCadastrosMusica.h"
#include "musical/ImportacaoPasta.h"
#include "musical/ImportacaoPastaForm.h"
#include "musical/ModeloData.h"
#include "musical/MusicaDM.h"
#include "musical/MusicaForms.h"
#include "musical/MusicalModulos.h"
#include "musical/ProgMusData.h"
#include "musical/ProgMusJanela.h"
#include "musical/ProgMusicalForm.h"
#include "ui/PequenosDialogos.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <memory>

using namespace jornada;

namespace {

// A sox-made WAV of `segundos` of a tone.
bool pdGerarWav(const QString &caminho, double segundos)
{
    // sox does not create missing folders, so the file's whole path is made first; for
    // "samba/antigos/Outro - Antigo.wav" this creates both levels.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QProcess sox;
    // -n gives sox no input file, so the sound comes from synth alone: 8000 samples a second on
    // one channel, which makes 16000 samples for a file of 2 seconds.
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
               QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("wav"), caminho, QStringLiteral("synth"),
               QString::number(segundos), QStringLiteral("sine"), QStringLiteral("440")});
    // waitForFinished is false both when sox could not be started and when 20 seconds pass, so a
    // machine without sox stops the test at the caller's ASSERT_TRUE. The exit code is read last
    // because it means something only after a normal exit.
    return sox.waitForFinished(20'000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

// Works the modal windows `abrir` opens, one step each, in the order they come up; each step
// runs from the window's own event loop once it waits for input, so a window a step opens is
// the next step's. A window left open by its step is cancelled.
void pdJanelas(const std::function<void()> &abrir, std::vector<std::function<void(QWidget *)>> passos)
{
    // estado is the index of the next step, and at the end also the number of steps handed out.
    // vivo is copied into the delayed calls, which could still be queued when this function has
    // returned and passos, which they hold by reference, is gone.
    auto estado = std::make_shared<std::size_t>(0);
    auto vivo = std::make_shared<bool>(true);
    // ocioso is true while the event loop has nothing left to process and is about to wait. The
    // two connections below keep it current, and the timer reads it to tell a window that has
    // settled from one still being built.
    bool ocioso = false;
    QPointer<QWidget> visto;
    QAbstractEventDispatcher *laco = QAbstractEventDispatcher::instance();
    const auto c1 = QObject::connect(laco, &QAbstractEventDispatcher::aboutToBlock, [&] { ocioso = true; });
    const auto c2 = QObject::connect(laco, &QAbstractEventDispatcher::awake, [&] { ocioso = false; });
    QTimer timer;
    // Each tick looks at the topmost modal window and leaves it alone if it is hidden, already has
    // its step, or comes after the last step. Such an extra window gets no answer from here, so
    // the list needs one step for each window that abrir opens.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("pdVisto").toBool() || *estado >= passos.size())
            return;
        // The first tick that meets a window only remembers it and clears ocioso. A later tick
        // acts once the loop has gone idle with that same window on top, so idleness from before
        // it appeared does not count.
        if (visto != w) {
            visto = w;
            ocioso = false;
            return;
        }
        if (!ocioso)
            return;
        // The mark is set before the step runs. A step may run an event loop of its own, and ticks
        // arriving meanwhile would otherwise hand the same window a second step.
        w->setProperty("pdVisto", true);
        // The index moves on before the step starts, so if step 0 opens another window from inside
        // itself, that window gets step 1 while step 0 is still running.
        const std::size_t i = (*estado)++;
        QPointer<QWidget> alvo(w);
        // The step is queued instead of called here so that the timer's own handler returns at
        // once and the timer can go on ticking while a step has a further window open. With w as
        // context, Qt drops the call if the window is destroyed first.
        QTimer::singleShot(0, w, [&passos, i, alvo, vivo] {
            if (!*vivo || !alvo)
                return;
            passos[i](alvo);
            // The step may have closed or deleted the window, hence the second look at the
            // pointer. If an ASSERT made the step return early, the window is still open, and
            // rejecting it lets abrir return so that the failure is reported instead of the test
            // hanging.
            if (alvo && alvo->isVisible())
                if (auto *d = qobject_cast<QDialog *>(alvo.data()))
                    d->reject();
        });
    });
    // The timer has to run before abrir is called, because abrir blocks inside the modal windows
    // and returns when they are closed.
    timer.start(10);
    abrir();
    *vivo = false;
    // These connections have no receiver object that would end them, and their lambdas write to
    // the local ocioso, so they must be removed before this function returns.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    // Catches windows that did not appear: with three steps and two windows, estado stays at 2 and
    // the check fails.
    EXPECT_EQ(*estado, passos.size()) << "windows worked";
}

// "Sim", else OK.
void pdSim(QWidget *w)
{
    // Any other kind of window fails here and returns from this function only; pdJanelas then
    // rejects the window and the journey goes on to its next check.
    auto *box = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(box, nullptr) << w->metaObject()->className();
    // button() gives null when the box has no Yes, which is how a plain notice is told from a
    // question.
    QAbstractButton *b = box->button(QMessageBox::Yes);
    (b ? b : box->button(QMessageBox::Ok))->click();
}

// Gives an empty string for a window that is not a message box, so a wrong window shows up as a
// difference in the compared texts. It has to be read before pdSim, whose click closes the box.
QString pdTexto(QWidget *w)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    return box ? box->text() : QString();
}

} // namespace

// The steps build on each other: the profile feeds the model, the imported songs are edited and
// one of them is scheduled, and the scheduled day is the one deleted. Preconditions are therefore
// ASSERTs that end the test, while results that later steps do not need are EXPECTs.
TEST(MusicaPrimeiroDiaJourney, AProfileTwentyImportedFilesAMultipleEditADayWithASongWithHoursAndItsDeletion)
{
    definirPastaTelas(QStringLiteral("journey-musica-primeiro-dia"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    // programa is built on the application estacao owns. Being declared after it, it is destroyed
    // before it.
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("musical@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-musical"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The operator's timer is still needed for the refused password change, so this waits for the
    // count to reach 1 before the timer is stopped.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
    // From here on the journey answers every window itself.
    operador.timer.stop();
    // Menu actions are found by object name, "ActionModulo" followed by the module's id; an
    // unknown id gives null, which is why the first use is asserted.
    const auto acao = [&](const QString &id) {
        return janela->findChild<QAction *>(QStringLiteral("ActionModulo") + id);
    };

    // 1. "Musical" > "Perfis Musicais" > "Novo": the profile "Pop".
    ASSERT_NE(acao(MusicalModuloIDs::PerfisMusicais), nullptr);
    acao(MusicalModuloIDs::PerfisMusicais)->trigger();
    auto *perfis = telaAtual<TFormPerfilMusicaCon>(*janela);
    ASSERT_NE(perfis, nullptr);
    // The data set may not exist yet right after the screen opens, so the pointer is tested before
    // Active().
    ASSERT_TRUE(processarAte([&] { return perfis->DataSet() && perfis->DataSet()->Active(); }));
    // trigger() returns after the form has closed, so the form is filled in, photographed and
    // confirmed from inside the step.
    pdJanelas([&] { perfis->ActionNovo->trigger(); }, {[&](QWidget *w) {
                  auto *form = qobject_cast<TFormPerfilMusicaMan *>(w);
                  ASSERT_NE(form, nullptr) << w->metaObject()->className();
                  digitar(form->EditDescricao, QStringLiteral("Pop"));
                  salvarTela(*form, QStringLiteral("perfil"));
                  form->ButtonOk->click();
              }});
    // The database began empty, so a count of exactly 1 means that "Pop" was stored and the list
    // was refreshed.
    ASSERT_TRUE(processarAte([&] { return perfis->DataSet()->RecordCount() == 1; }));
    salvarTela(*perfis, QStringLiteral("perfis"));

    // 2. "Ferramentas" > "Importar Músicas": the twenty files of one folder of the library's
    // tree (its subfolder is not searched), their durations and names.
    QTemporaryDir acervo;
    // arg() replaces both %1, giving "Cantor 7 - Canção 7.wav", and 1 + i % 3 cycles the lengths:
    // file 1 lasts 2 seconds, file 2 lasts 3 and file 3 lasts 1.
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(pdGerarWav(acervo.filePath(QStringLiteral("samba/Cantor %1 - Canção %1.wav").arg(i)), 1 + i % 3));
    // A decoy one level down: if subfolders were searched, the grid would hold 21 rows and the
    // wait for exactly 20 would fail.
    ASSERT_TRUE(pdGerarWav(acervo.filePath(QStringLiteral("samba/antigos/Outro - Antigo.wav")), 1));
    ASSERT_TRUE(janela->ActionImportarMusicas->isVisible());
    EXPECT_TRUE(janela->dxBarFerramentas->actions().contains(janela->ActionImportarMusicas));
    janela->ActionImportarMusicas->trigger();
    auto *importacao = telaAtual<TFormImportacaoMusicasPasta>(*janela);
    ASSERT_NE(importacao, nullptr);
    importacao->EditPasta->SetPath(acervo.filePath(QStringLiteral("samba")));
    importacao->ButtonCarregar->click();
    // The row count alone is not enough, as the button must also be enabled before it can be
    // clicked.
    ASSERT_TRUE(processarAte([&] {
        return importacao->Grade->rowCount() == 20 && importacao->ButtonImportar->isEnabled();
    })) << importacao->Grade->rowCount();
    salvarTela(*importacao, QStringLiteral("importacao"));
    QString fim;
    // Three windows come in this order: a confirmation, the multiple edit form, accepted with
    // nothing changed, and a closing message, whose text is kept in fim to explain a wrong count
    // below.
    pdJanelas([&] { importacao->ButtonImportar->click(); },
              {pdSim,
               [&](QWidget *w) {
                   auto *edicao = qobject_cast<TFormMusicaEdicaoMultipla *>(w);
                   ASSERT_NE(edicao, nullptr) << w->metaObject()->className();
                   edicao->ButtonOK->click();
               },
               [&](QWidget *w) {
                   fim = pdTexto(w);
                   pdSim(w);
               }});
    // A data module of the test's own reads the songs back, so the count comes from what was
    // stored and not from the import grid.
    TMusicaDM catalogo;
    catalogo.cdsMusica->Open();
    ASSERT_EQ(catalogo.cdsMusica->RecordCount(), 20) << fim.toStdString();
    for (catalogo.cdsMusica->First(); !catalogo.cdsMusica->Eof(); catalogo.cdsMusica->Next()) {
        // The durations TagLib read (one to three seconds), the performer and title of the name.
        const qint64 tempo = catalogo.cdsMusica->FieldByName(QStringLiteral("TEMPO")).AsInteger();
        EXPECT_GT(tempo, 0);
        EXPECT_TRUE(catalogo.cdsMusica->FieldByName(QStringLiteral("INTERPRETE"))
                        .AsString()
                        .startsWith(QStringLiteral("Cantor ")));
        EXPECT_TRUE(
            catalogo.cdsMusica->FieldByName(QStringLiteral("NOME")).AsString().startsWith(QStringLiteral("Canção ")));
    }
    salvarTela(*importacao, QStringLiteral("importadas"));

    // 3. "Cadastros" > "Músicas": every song selected, "Editar": the rhythm of all of them.
    acao(MusicalModuloIDs::Musicas)->trigger();
    auto *musicas = telaAtual<TFormMusicaCon>(*janela);
    ASSERT_NE(musicas, nullptr);
    musicas->ActionPesquisar->trigger();
    ASSERT_TRUE(processarAte([&] { return musicas->DataSet()->Active() && musicas->DataSet()->RecordCount() == 20; }));
    // The grid is made up of one or more item views, so each one found is told to select all; the
    // check below confirms that this amounts to 20 records.
    for (QAbstractItemView *v : musicas->Grid->findChildren<QAbstractItemView *>())
        v->selectAll();
    ASSERT_EQ(musicas->Grid->SelectedRecords().size(), 20u);
    pdJanelas([&] { musicas->ActionEditar->trigger(); },
              {pdSim, [&](QWidget *w) {
                   auto *edicao = qobject_cast<TFormMusicaEdicaoMultipla *>(w);
                   ASSERT_NE(edicao, nullptr) << w->metaObject()->className();
                   // findText gives -1 when the list has no "3", which would leave the combo
                   // without a choice and show up as a wrong count of ritmo3.
                   edicao->ComboRitmo->setCurrentIndex(edicao->ComboRitmo->findText(QStringLiteral("3")));
                   salvarTela(*edicao, QStringLiteral("edicao-multipla"));
                   edicao->ButtonOK->click();
               }});
    // The open data set still holds the rows read before the edit, so it is closed and opened
    // again to fetch the new values.
    catalogo.cdsMusica->Close();
    catalogo.cdsMusica->Open();
    int ritmo3 = 0;
    for (catalogo.cdsMusica->First(); !catalogo.cdsMusica->Eof(); catalogo.cdsMusica->Next())
        ritmo3 += catalogo.cdsMusica->FieldByName(QStringLiteral("RITMO")).AsInteger() == 3;
    EXPECT_EQ(ritmo3, 20);
    salvarTela(*musicas, QStringLiteral("musicas"));

    // The station's model of the profile and execution hours on one song, kept as their
    // screens keep them.
    {
        // The model itself is applied first, because its code is then used to load its item list,
        // to which the 24 items are added and applied separately.
        TDmModelo modelos;
        modelos.OpenLookups();
        modelos.cdsModelo->Append();
        modelos.cdsModelo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Dia útil"));
        modelos.cdsModelo->Post();
        ASSERT_EQ(modelos.ApplyUpdates(0), 0);
        const QString modelo = modelos.cdsModelo->FieldByName(QStringLiteral("CODIGO")).AsString();
        modelos.CarregarItensModelo(modelo);
        // One item for each hour from 0 to 23, with code 'U' and the profile "Pop". The item of
        // hour 10 is the slot the song takes in step 4.
        for (int h = 0; h < 24; ++h) {
            modelos.cdsItenModelo->Append();
            modelos.cdsItenModelo->FieldByName(QStringLiteral("HORA")).SetAsInteger(h);
            modelos.cdsItenModelo->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(1);
            modelos.cdsItenModelo->FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("U"));
            modelos.cdsItenModelo->FieldByName(QStringLiteral("PERFIL_ID"))
                .SetAsString(perfis->DataSet()->FieldByName(QStringLiteral("CODIGO")).AsString());
            modelos.cdsItenModelo->Post();
        }
        ASSERT_EQ(modelos.ApplyUpdates(0), 0);
        // The seven weekday settings name the same model, because the journey works on tomorrow,
        // which can be any day of the week.
        for (const char *dia : {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"})
            GetParamManager().SetParamValue(QStringLiteral("ModeloMusical") + QLatin1String(dia), modelo);
    }
    // Through the register the song form looks its hours up in.
    THorasExecDM &horas = *GetLookup().Obter<THorasExecDM>();
    horas.OpenLookups();
    horas.cdsHorasExec->Append();
    horas.cdsHorasExec->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Sempre"));
    // The seven weekday fields get 24 characters alike, so the result does not depend on the day
    // or hour at which the test runs.
    for (const char *dia : {"HORASDOM", "HORASSEG", "HORASTER", "HORASQUA", "HORASQUI", "HORASSEX", "HORASSAB"})
        horas.cdsHorasExec->FieldByName(QString::fromLatin1(dia)).SetAsString(QString(24, u'X'));
    horas.cdsHorasExec->Post();
    ASSERT_EQ(horas.ApplyUpdates(0), 0);
    // Locate also makes the song the current record, which the Edit below relies on. The name is
    // unique among the twenty: "Canção 17" is a different value.
    ASSERT_TRUE(catalogo.cdsMusica->Locate(QStringLiteral("NOME"), TVariant(QStringLiteral("Canção 7"))));
    const QString comHoras = catalogo.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    catalogo.FAtualizarAutomacao = false;
    catalogo.cdsMusica->Edit();
    catalogo.cdsMusica->FieldByName(QStringLiteral("HORASEXEC"))
        .SetAsString(horas.cdsHorasExec->FieldByName(QStringLiteral("CODIGO")).AsString());
    catalogo.cdsMusica->Post();
    ASSERT_EQ(catalogo.ApplyUpdates(0), 0);

    // 4. "Programação" > "Abrir" tomorrow: created from the model; "Música" puts the song with
    // execution hours on the focused slot.
    const QDate amanha = QDate::currentDate().addDays(1);
    // The menu entry is found by its visible text; if it is missing the pointer stays null and the
    // assertion below stops the test.
    QAction *abrir = nullptr;
    for (QAction *a : janela->MenuCategoria(QStringLiteral("Programação"))->actions())
        if (a->text() == QStringLiteral("Abrir"))
            abrir = a;
    ASSERT_NE(abrir, nullptr);
    // Opening a day with no programme brings up three windows: the date, a question answered with
    // yes, and the list of models, from which the first is taken.
    pdJanelas([&] { abrir->trigger(); }, {[&](QWidget *w) {
                                              auto *data = qobject_cast<TFormDialogData *>(w);
                                              ASSERT_NE(data, nullptr) << w->metaObject()->className();
                                              data->Editor()->setDate(amanha);
                                              data->accept();
                                          },
                                          pdSim,
                                          [&](QWidget *w) {
                                              auto *modelos = qobject_cast<TFormAbrirModelo *>(w);
                                              ASSERT_NE(modelos, nullptr) << w->metaObject()->className();
                                              // With an empty list the step returns here, its
                                              // window is rejected and no editor opens, so the
                                              // fault is reported at its origin.
                                              ASSERT_GT(modelos->Lista->count(), 0);
                                              modelos->Lista->setCurrentRow(0);
                                              modelos->ButtonOK->click();
                                          }});
    auto *editor = telaAtual<TFormProgMusical>(*janela);
    ASSERT_NE(editor, nullptr);
    // The threshold is twice the model's 24 items, so the wait does not end on a partly filled
    // list.
    ASSERT_TRUE(processarAte([&] { return editor->Linhas().size() >= 48u; })) << editor->Linhas().size();
    // -1 means not found; the loop stops at the first 'U' line of hour 10, and its index is used
    // again to check the result.
    int slot = -1;
    for (int i = 0; i < int(editor->Linhas().size()) && slot < 0; ++i)
        if (editor->Linhas()[std::size_t(i)].hora == 10 && editor->Linhas()[std::size_t(i)].codigo == 'U')
            slot = i;
    ASSERT_GE(slot, 0);
    editor->Focar(slot);
    pdJanelas([&] { editor->ActionMusica->trigger(); }, {[&](QWidget *w) {
                  auto *busca = qobject_cast<TFormBuscMusicaMusical *>(w);
                  ASSERT_NE(busca, nullptr) << w->metaObject()->className();
                  busca->EditPesquisar->setText(QStringLiteral("Canção 7"));
                  busca->ButtonPesquisar->click();
                  // The selection takes the focused row, so the wait is for that row to be the
                  // wanted song and not just for the search to return something.
                  ASSERT_TRUE(processarAte([&] { return busca->CodigoFocado() == comHoras; }))
                      << busca->CodigoFocado().toStdString();
                  salvarTela(*busca, QStringLiteral("busca-musica"));
                  busca->ButtonSelecionar->click();
              }});
    // The song replaces the free slot instead of being inserted beside it, so it is looked for at
    // the same index.
    ASSERT_TRUE(processarAte([&] { return editor->Linhas()[std::size_t(slot)].musicaId == comHoras; }));
    salvarTela(*editor, QStringLiteral("programacao"));
    {
        // A second, separate TProgMusData loads the day again, so the line is found only if the
        // editor has saved it. Its code is now 'M' where the model had 'U'.
        TProgMusData dia;
        dia.Abrir(amanha);
        bool achou = false;
        for (const TProgMusLinha &l : dia.Linhas())
            achou = achou || (l.codigo == 'M' && l.musicaId == comHoras && l.hora == 10);
        EXPECT_TRUE(achou) << "the song reached the server";
    }

    // 5. "Programação" > "Excluir" that day: asked, deleted, told.
    QAction *excluir = nullptr;
    for (QAction *a : janela->MenuCategoria(QStringLiteral("Programação"))->actions())
        if (a->text() == QStringLiteral("Excluir"))
            excluir = a;
    ASSERT_NE(excluir, nullptr);
    QStringList textos;
    // The date dialog comes first, then the question and the result message; the last two steps
    // put their texts in textos in the order shown.
    pdJanelas([&] { excluir->trigger(); }, {[&](QWidget *w) {
                                                auto *dialogo = qobject_cast<TFormExcluirProgMusical *>(w);
                                                ASSERT_NE(dialogo, nullptr) << w->metaObject()->className();
                                                dialogo->EditData->setDate(amanha);
                                                salvarTela(*dialogo, QStringLiteral("excluir"));
                                                dialogo->ButtonOK->click();
                                            },
                                            [&](QWidget *w) {
                                                textos << pdTexto(w);
                                                pdSim(w);
                                            },
                                            [&](QWidget *w) {
                                                textos << pdTexto(w);
                                                pdSim(w);
                                            }});
    // Comparing the whole list checks wording, order and number of messages at once. The date is
    // written with two digits for day and month.
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Confirma exclusão da programação de %1?")
                                       .arg(amanha.toString(QStringLiteral("dd/MM/yyyy"))),
                                   QStringLiteral("Programação excluída com sucesso.")}));
    {
        // Loaded afresh, the day has no lines at all, which shows that the deletion reached the
        // stored programme and not just the screen.
        TProgMusData dia;
        dia.Abrir(amanha);
        EXPECT_TRUE(dia.Linhas().empty()) << dia.Linhas().size();
    }
    salvarTela(*janela, QStringLiteral("excluida"));
}
