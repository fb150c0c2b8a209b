// The song form's listener requests page against the in-process server (the requests of the
// song per day over the chosen period, the request flag), the history print's title, and the
// colours of the music grids read from the settings.

#include "CatalogoMusicalFixture.h"

#include "musical/MusicaForms.h"
#include "musical/MusicaNovaOuvintes.h"
#include "musical/MusicalModulos.h"
#include "musical/PedidoMusicalMaisPedidas.h"
#include "musical/PedidosMusicaFrame.h"
#include "musical/ProgMusStyles.h"

#include "core/CoreSettings.h"
#include "core/ParamManager.h"
#include "ui/forms/ParametrosDialogo.h"

#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>

#include <tuple>
#include <utility>

namespace {

// Stands in for the print control and notes the title of each preview instead of opening one, so a
// test can check what would have been printed.
class TImpressaoGravada : public QObject, public IPrintControl
{
public:
    // The list is held by reference and belongs to the test, so it must outlive this object. The
    // owner becomes the QObject parent and deletes it.
    TImpressaoGravada(QObject *owner, QStringList &titulos) : QObject(owner), m_titulos(titulos) {}
    void PrintPreview(const QString &titulo) override { m_titulos << titulo; }

private:
    QStringList &m_titulos;
};

} // namespace

// Adds to the catalogue fixture the registration of the musical forms, a helper that inserts
// listener requests, and the clearing of state shared between tests.
class PedidosEstilos : public CatalogoMusical
{
protected:
    void SetUp() override
    {
        // The base prepares the environment first; registration comes on top of it.
        CatalogoMusical::SetUp();
        RegistrarCadastrosMusical();
    }
    void TearDown() override
    {
        // The factory is global, and a test's lambda may capture its local variables. An empty one
        // is put back so that nothing calls it after those variables are gone.
        PrintControl::SetFabricaGrid({});
        // The shared styles keep the colours they read first, so they are freed here for the next
        // test to read its own settings.
        LiberarDmProgMusStyles();
        CatalogoMusical::TearDown();
    }
    // Inserts one request made the given number of days ago, for the server's own company unless
    // another is named. It writes straight to the table, so no form or rule takes part.
    void pedido(const QString &musica, int diasAtras, const QString &empresa = {})
    {
        const QDate dia = QDate::currentDate().addDays(-diasAtras);
        // DATA_HORA holds the moment, 10:00, and DIA the day alone: QDateTime turns the invalid
        // QTime() into midnight.
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO PEDIDOS_MUSICAIS (ID, EMPRESA_ID, MUSICA_ID, DATA_HORA, DIA) VALUES (?, ?, ?, ?, ?)"),
            {Guid::create(), empresa.isEmpty() ? servidor->Empresa : empresa, musica, QDateTime(dia, QTime(10, 0)),
             QDateTime(dia, QTime())});
    }
};

TEST_F(PedidosEstilos, TheRequestsPageCountsTheSongsRequestsPerDayOfThePeriodAndKeepsTheFlag)
{
    TMusicaDM dm;
    const QString um = novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Um"));
    const QString dois = novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Dois"));
    // An empty message means the save succeeded. The songs have to be stored before requests refer
    // to them.
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
    // Only three of these five requests belong on the page: two from two days ago and one from ten
    // days ago. The other song's request and the other company's fall on the same day as the first
    // two, so counting either would turn 2 into 3.
    pedido(um, 2);
    pedido(um, 2);
    pedido(um, 10);
    pedido(dois, 2);
    pedido(um, 2, QStringLiteral("{OUTRA}"));
    // The second song was added last, so the dataset is moved back to the first before the form is
    // attached to it.
    ASSERT_TRUE(dm.cdsMusica->Locate(QStringLiteral("CODIGO"), TVariant(um)));
    auto *form = new TFormMusicaMan(nullptr, false);
    form->SetDataModule(&dm);
    // The flag is changed further down, and a field can be written only while its record is being
    // edited.
    dm.cdsMusica->Edit();
    form->show();
    form->PageControl->setCurrentWidget(form->TabPedidos);
    QCoreApplication::processEvents();
    TFramePedidosMusica &p = *form->TabPedidos;
    // Reads the chart afresh on each call and turns every point into text such as "08/05=2", so
    // the days, counts and order are compared at once.
    const auto linhas = [&p] {
        QStringList out;
        for (const auto &[dia, n] : p.Grafico->Dados())
            out << QStringLiteral("%1=%2").arg(dia).arg(n);
        return out;
    };
    // Expected labels are worked out from today, as the requests were, so the test does not depend
    // on the date it runs.
    const QString haDois = QDate::currentDate().addDays(-2).toString(QStringLiteral("dd/MM"));
    const QString haDez = QDate::currentDate().addDays(-10).toString(QStringLiteral("dd/MM"));
    // The period first shown reaches two days back but not ten.
    EXPECT_EQ(linhas(), QStringList{haDois + QStringLiteral("=2")});
    // The second period also takes in the request from ten days ago, and the older day comes
    // first.
    p.ComboPeriodo->setCurrentIndex(1);
    EXPECT_EQ(linhas(), (QStringList{haDez + QStringLiteral("=1"), haDois + QStringLiteral("=2")}));
    // The dataset has one row per day with requests, not one per request: three requests on two
    // days give two rows.
    EXPECT_EQ(p.cdsPedidosMusica()->RecordCount(), 2);
    EXPECT_FALSE(p.ButtonPerfilOuvinte->isVisible());

    // The request flag is the song's.
    EXPECT_TRUE(p.CheckDisponivel->isChecked());
    // A real click is used so that the checkbox's own handlers carry the change into the record.
    // It starts checked, so one click writes "0".
    p.CheckDisponivel->click();
    EXPECT_EQ(dm.cdsMusica->FieldByName(QStringLiteral("DISPONIVEL_PEDIDO_MUSICAL")).AsString(), QStringLiteral("0"));
    form->resize(640, 480);
    // Saving a pixmap does not create directories, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    form->grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormMusicaMan-Pedidos.png"));

    // The history print is titled with the song.
    QStringList titulos;
    // Printing goes through this factory, so replacing it lets the action run in full while only
    // the title is recorded.
    PrintControl::SetFabricaGrid(
        [&titulos](QObject *owner, TGridView &, bool) { return new TImpressaoGravada(owner, titulos); });
    form->ActionImprimirHistorico->trigger();
    // The title joins the performer and the name of the current song, which is why the record must
    // still be the first song.
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Histórico de Programação: Ana - Um")});
    // The flag change is dropped so that no edit is pending when the form closes.
    dm.cdsMusica->Cancel();
    form->close();
    // The form points at dm, which lives on the stack, so it is deleted before dm goes out of
    // scope.
    delete form;
}

TEST_F(PedidosEstilos, TheGridStylesTakeTheirColoursFromTheSettingsOfTheirCode)
{
    {
        // Before a station chooses: the grids' own colours (hour headers white on teal, "O"
        // purple, "C" on yellow, breaks white on red); they were black on white for every code.
        struct TTabelaVazia : IParamBackend
        {
            // With no stored rows, each value read falls back to its declared default, which is
            // what this block checks.
            std::vector<TParamRow> Load() override { return {}; }
            void Apply(const TParamRow &) override {}
        };
        // A separate manager is used so that settings stored in the global one cannot mix with the
        // defaults.
        TParamManager padrao;
        RegisterCoreSettings(padrao);
        // The backend factory is in place before the company is chosen, so the values for that
        // company come from the empty table.
        padrao.SetRemoteBackendFactory([] { return std::make_unique<TTabelaVazia>(); });
        padrao.SetCompanyID(QStringLiteral("{E1}"));
        // Colours are stored as numbers; this turns the value of a setting into a QColor to
        // compare by component.
        const auto cor = [&](const char *nome) {
            return TBotaoCor::DeNumero(padrao.GetParamValue(QString::fromLatin1(nome)).toInt());
        };
        EXPECT_EQ(cor("COR_H_BG"), QColor(0, 128, 128));
        EXPECT_EQ(cor("COR_H_FG"), QColor(255, 255, 255));
        EXPECT_EQ(cor("COR_O_FG"), QColor(128, 0, 128));
        EXPECT_EQ(cor("COR_C_BG"), QColor(255, 255, 0));
        EXPECT_EQ(cor("COR_B_BG"), QColor(255, 0, 0));
        EXPECT_EQ(cor("COR_B_FG"), QColor(255, 255, 255));
        EXPECT_EQ(cor("COR_M_BG"), QColor(255, 255, 255));
        EXPECT_EQ(cor("COR_M_FG"), QColor(0, 0, 0));
    }
    // The settings are written before the first call to GetDmProgMusStyles in this test, because
    // the styles keep what they read.
    TParamManager &params = GetParamManager();
    // Colours keep red in the low byte: 8421376 is teal (0, 128, 128), 255 red.
    params.SetParamValue(QStringLiteral("COR_H_BG"), 8421376);
    // 16777215 is 0xFFFFFF, white in either byte order.
    params.SetParamValue(QStringLiteral("COR_H_FG"), 16777215);
    params.SetParamValue(QStringLiteral("COR_B_BG"), 255);
    // 16711680 is 0xFF0000. With red in the low byte, the full byte is blue, hence the (0, 0, 255)
    // expected below.
    params.SetParamValue(QStringLiteral("COR_MUSICA_GRAVADA"), 16711680);
    const TDmProgMusStyles &estilos = GetDmProgMusStyles();
    // Covers a code in both letter cases, a code with only its background set, a code left at its
    // defaults, and a code with no style, which gets an empty name and invalid colours.
    const struct
    {
        QChar codigo;
        const char *nome;
        QColor fundo;
        QColor texto;
    } casos[] = {
        {u'H', "cxStyleH", QColor(0, 128, 128), QColor(255, 255, 255)},
        {u'h', "cxStyleH", QColor(0, 128, 128), QColor(255, 255, 255)},
        {u'B', "cxStyleB", QColor(255, 0, 0), QColor(255, 255, 255)}, // its text by default
        {u'M', "cxStyleM", QColor(255, 255, 255), QColor(0, 0, 0)},
        {u'Z', "", QColor(), QColor()},
    };
    for (const auto &c : casos) {
        const TEstiloGradeMusical &e = estilos.Estilo(c.codigo);
        EXPECT_EQ(e.nome, QString::fromLatin1(c.nome)) << c.codigo.toLatin1();
        EXPECT_EQ(e.fundo, c.fundo) << c.codigo.toLatin1();
        EXPECT_EQ(e.texto, c.texto) << c.codigo.toLatin1();
    }
    EXPECT_EQ(estilos.MusicaGravada().texto, QColor(0, 0, 255));
    // The shared styles keep what they read until freed.
    params.SetParamValue(QStringLiteral("COR_H_BG"), 0);
    // The setting is now 0, yet the teal read earlier is still returned.
    EXPECT_EQ(GetDmProgMusStyles().Estilo(u'H').fundo, QColor(0, 128, 128));
    // A company switch reads them again.
    TNotificationService::Instance().SendMessage(MsgEmpresaAlterada);
    // After the message the styles are read anew, so the 0 stored above finally shows as black.
    EXPECT_EQ(GetDmProgMusStyles().Estilo(u'H').fundo, QColor(0, 0, 0));
}

TEST_F(PedidosEstilos, RecordedAndSchedulableSongsAreColouredThroughTheGridsOwnPainting)
{
    // Zero in these two settings does not mean black here: the grid falls back to its own dark
    // blue and dark green, as the colours expected below show.
    GetParamManager().SetParamValue(QStringLiteral("COR_MUSICA_GRAVADA"), 0);
    GetParamManager().SetParamValue(QStringLiteral("COR_MUSICA_PROGRAMAVEL"), 0);
    TDataSet ds;
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 40);
    ds.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftString, 80);
    ds.AddField(QStringLiteral("DISPONIVEL"), TFieldType::ftFixedChar, 1);
    ds.CreateDataSet();
    // One row per outcome: a song with a file, a song without one but flagged as available, and a
    // song with neither, which must stay uncoloured.
    for (const auto &[nome, arquivo, disponivel] :
         {std::tuple{"Gravada", "a.mp3", "0"}, std::tuple{"Programável", "", "1"}, std::tuple{"Comum", "", "0"}}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf8(nome));
        ds.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QString::fromLatin1(arquivo));
        ds.FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QString::fromLatin1(disponivel));
        ds.Post();
    }
    TGridView grid;
    grid.SetDataSet(&ds);
    grid.Controller().CriarColunasDosCampos(QStringLiteral("GridMusicas"));
    // The delegate is noted before the styles are applied, to prove below that it was not
    // replaced. The colours have to arrive through the model instead.
    QAbstractItemDelegate *pintura = grid.View().itemDelegate();
    TMusicaGridViewStyles::Aplicar(grid, QStringLiteral("ARQUIVO"), QStringLiteral("DISPONIVEL"));
    // The grid keeps its painting (masks, selection, colours kept readable on the dark skin).
    EXPECT_EQ(grid.View().itemDelegate(), pintura);
    // Asks the model for the text colour of a record. The record number is first mapped to a model
    // index, since the model addresses cells and not records.
    const auto cor = [&](int record) {
        return grid.Model().data(grid.Model().IndexOfRecord(record), Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(cor(0), QColor(0, 0, 160));
    EXPECT_EQ(cor(1), QColor(0, 120, 0));
    // A plain song returns no colour at all, which leaves the choice to the view.
    EXPECT_FALSE(grid.Model().data(grid.Model().IndexOfRecord(2), Qt::ForegroundRole).isValid());
}

TEST_F(PedidosEstilos, ForAListenerThePickerShowsTheMostRequestedSongsFirst)
{
    TMusicaDM dm;
    const QString um = novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Um"));
    const QString dois = novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("Dois"));
    const QString tres = novaMusica(dm, QStringLiteral("Caio"), QStringLiteral("Três"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
    // The second song gets three requests, one on each of three days, against a single one for the
    // first song. It must lead although it was registered later.
    for (int i = 0; i < 3; ++i)
        pedido(dois, i);
    pedido(um, 1);
    // Five requests would put this song on top, but they belong to another company and must not
    // count.
    for (int i = 0; i < 5; ++i)
        pedido(tres, 1, QStringLiteral("{OUTRA}"));

    TDmPedidoMusicalMaisPedidas mais;
    mais.Abrir(500);
    EXPECT_EQ(nomes(*mais.cdsMaisPedidas), (QStringList{QStringLiteral("Dois"), QStringLiteral("Um")}));
    EXPECT_EQ(mais.cdsMaisPedidas->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Dois"));
    // The argument limits how many songs are listed: with 1, only the leader remains of the two.
    mais.Abrir(1);
    EXPECT_EQ(mais.cdsMaisPedidas->RecordCount(), 1);

    // Chosen from the list before any search; a search shows the results instead.
    auto *picker = new TFormPesquisaMusica(nullptr);
    bool mostrouLista = false;
    // Selecionar blocks while its dialog is open, so the second function does the checks and the
    // choosing from inside the modal run.
    ComModal([&] { picker->Selecionar(tpPedidoMusical); },
             [&](QWidget *) {
                 // Comparing dataset pointers shows which list the grid is on. The two rows are
                 // the songs requested in this company.
                 mostrouLista =
                     picker->Grid->DataSet() == picker->MaisPedidas()->cdsMaisPedidas && picker->Grid->RowCount() == 2;
                 picker->resize(640, 300);
                 picker->grab().save(
                     QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormPesquisaMusica-MaisPedidas.png"));
                 // No row was picked by hand, so the choice falls on the current one, the most
                 // requested song.
                 picker->ActionSelecionarExecute();
             });
    EXPECT_TRUE(mostrouLista);
    EXPECT_EQ(picker->Codigo, dois);
    EXPECT_EQ(picker->Nome, QStringLiteral("Dois"));
    bool mostrouResultados = false;
    ComModal([&] { picker->Selecionar(tpPedidoMusical); },
             [&](QWidget *) {
                 // Searching moves the grid from the most requested list to the search results.
                 // The song chosen next has no requests in this company, so only the search can
                 // offer it.
                 picker->Pesquisar();
                 mostrouResultados = picker->Grid->DataSet() == picker->MusicaDM()->cdsPesquisaMusica;
                 ASSERT_TRUE(picker->MusicaDM()->cdsPesquisaMusica->Locate(QStringLiteral("CODIGO"), TVariant(tres)));
                 picker->ActionSelecionarExecute();
             });
    EXPECT_TRUE(mostrouResultados);
    EXPECT_EQ(picker->Codigo, tres);
    delete picker;
}

// "Novo" of the picker only where the station lets the desk register songs; the song it saves
// is kept apart as the desk's and is the choice.
TEST_F(PedidosEstilos, ThePickersNewSongIsTheDesksAndIsChosen)
{
    TParamManager &params = GetParamManager();
    // The setting is written before the picker opens, and novoVisivel starts as true, so the false
    // expected below can only come from the check inside the dialog.
    params.SetParamValue(QStringLiteral("CADASTRO_MUSICA_OUVINTES"), QStringLiteral("0"));
    auto *picker = new TFormPesquisaMusica(nullptr);
    bool novoVisivel = true;
    ComModal([&] { picker->Selecionar(tpPedidoMusical); },
             [&](QWidget *) {
                 novoVisivel = picker->ActionNovo->isVisible();
                 picker->Fechar(mrCancel);
             });
    EXPECT_FALSE(novoVisivel);

    // The same picker is opened again, so the new value has to take effect on an existing form.
    params.SetParamValue(QStringLiteral("CADASTRO_MUSICA_OUVINTES"), QStringLiteral("1"));
    QString titulo;
    // The lambda runs at once and hands back the result of Selecionar, which tells whether a song
    // was chosen.
    const bool escolhida = [&] {
        bool ok = false;
        ComModal([&] { ok = picker->Selecionar(tpPedidoMusical); },
                 [&](QWidget *) {
                     novoVisivel = picker->ActionNovo->isVisible() && picker->ActionNovo->isEnabled();
                     // The new song form is modal too, so a second modal run is nested inside the
                     // picker's.
                     ComModal([&] { picker->ActionNovo->trigger(); },
                              [&](QWidget *w) {
                                  // The cast confirms that the action opened the listeners'
                                  // version of the form before its editors are used.
                                  auto *nova = qobject_cast<TFormMusicaNovaOuvintes *>(w);
                                  ASSERT_NE(nova, nullptr);
                                  titulo = nova->windowTitle();
                                  // Typed as the user types: the editors write the record as edited.
                                  for (auto [edit, texto] : {std::pair{nova->EditInterprete, "Duo Novo"},
                                                             std::pair{nova->EditNome, "Pedida"}}) {
                                      // setText does not emit textEdited, so both editing signals
                                      // are sent by hand to make the editor write to the record.
                                      edit->setText(QString::fromLatin1(texto));
                                      emit edit->textEdited(edit->text());
                                      emit edit->editingFinished();
                                  }
                                  // Confirming here is the last step taken: the picker is never
                                  // told to select, so saving the new song must by itself close it
                                  // with that song chosen.
                                  nova->ActionOkExecute();
                              });
                 });
        return ok;
    }();
    EXPECT_TRUE(novoVisivel);
    EXPECT_EQ(titulo, QStringLiteral("Nova Música"));
    ASSERT_TRUE(escolhida);
    EXPECT_EQ(picker->Nome, QStringLiteral("Pedida"));
    EXPECT_EQ(picker->Interprete, QStringLiteral("Duo Novo"));
    // The flag is read from the database rather than from the form, which proves that the song was
    // stored with it.
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT CADASTRO_OUVINTES FROM MUSICAS WHERE CODIGO = ?"), {picker->Codigo})
            .toString(),
        QStringLiteral("1"));
    delete picker;
    // The parameter manager is shared, so the setting is put back to the value the test began
    // with.
    params.SetParamValue(QStringLiteral("CADASTRO_MUSICA_OUVINTES"), QStringLiteral("0"));
}
