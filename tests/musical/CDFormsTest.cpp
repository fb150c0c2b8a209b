// The CD screens offscreen against the in-process server: the CD form's look-up of the disc
// (offered only while a new CD is registered and a disc is in the drive, following insert and
// eject), a confirmed look-up turned into the CD and one song a track, the CDs consult's
// filters, and the number labels with their kept settings. Screenshots go to build/screenshots.

#include "CatalogoMusicalFixture.h"

#include "musical/CDDrive.h"
#include "musical/CDForms.h"
#include "musical/MusicalModulos.h"

#include "ui/controles/LookupComboBox.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>

#include <atomic>

namespace {

// Stands in for the drive hardware: it reports no tracks and empty positions, so the titles seen
// in the tests can only come from the stubbed look-up. The pronto flag plays the disc; Eject()
// clears it just as the tests do by hand.
class TDriveDeTeste : public ICDDrive
{
public:
    std::atomic<bool> pronto{true};
    bool Ready() override { return pronto; }
    int TotalTrackCount() override { return 0; }
    TOC TrackPosition(int) override { return {}; }
    TOC TrackLength(int) override { return {}; }
    void Eject() override { pronto = false; }
};

// Polls for up to 400 rounds of 10 ms, about four seconds, and pumps the event loop in each round
// so that the form can react meanwhile. The condition is asked once more at the end, so one met in
// the last round still counts as true.
bool cdAguardar(const std::function<bool()> &condicao)
{
    for (int i = 0; i < 400 && !condicao(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return condicao();
}

// ORBENTA_BUILD_DIR must be a string literal, because it is joined to the path by literal
// concatenation. The folder is created first, since QPixmap::save does not create missing folders.
void cdScreenshot(QWidget &w, const char *nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(QString::fromLatin1(nome)));
}

} // namespace

class TelasCD : public CatalogoMusical
{
protected:
    void SetUp() override
    {
        // The base set-up goes first: it brings up the server, the data provider and the settings
        // that the forms built by the tests rely on.
        CatalogoMusical::SetUp();
        RegistrarCadastrosMusical();
        drive = std::make_shared<TDriveDeTeste>();
        // The factory is state shared by the whole form class. It hands out the fixture's own
        // drive, so a test that changes drive->pronto changes the very drive its form was given.
        TFormCDEdit::FabricaDrive() = [this] { return drive; };
    }
    void TearDown() override
    {
        // The test factory captured this fixture, so it has to be replaced before the fixture goes
        // away; a later form would otherwise call into a destroyed object.
        TFormCDEdit::FabricaDrive() = [] { return std::make_shared<TCDDriveCdio>(); };
        TFormCDEdit::ConsultaFreeDB() = {};
        CatalogoMusical::TearDown();
    }
    std::shared_ptr<TDriveDeTeste> drive;
};

TEST_F(TelasCD, TheLookUpIsOfferedForANewCdWithADiscAndFillsTheCdAndOneSongATrack)
{
    TDMCD cds;
    cds.cdsCD->OpenEmpty();
    const QString estilo = novoRegistro(*GetLookup().Obter<TDmEstilo>()->cdsEstilo, "DESCRICAO", QStringLiteral("MPB"));
    ASSERT_EQ(MensagemDeGravar(*GetLookup().Obter<TDmEstilo>()), QString());
    // Tracks and Artists run in parallel, one entry a track. The second artist differs from the
    // CD's own, which lets the test tell a song's artist from the disc's.
    TFormCDEdit::ConsultaFreeDB() = [](TCDDBEntry &e, ICDDrive &) {
        e.ArtistTitle = QStringLiteral("Ana");
        e.CDTitle = QStringLiteral("Primeiro");
        e.Tracks = {QStringLiteral("Abertura"), QStringLiteral("Final")};
        e.Artists = {QStringLiteral("Ana"), QStringLiteral("Ana e Bia")};
        return true;
    };
    auto *form = new TFormCDEdit(nullptr, false);
    form->SetDataModule(&cds);
    // Each flag starts at the opposite of what is expected later, so the test fails if the code
    // driving the dialog never runs.
    bool gravou = false;
    bool oferecidaComDisco = false;
    bool oferecidaSemDisco = true;
    bool oferecidaDeVolta = false;
    ComModal([&] { gravou = form->Novo(true); },
             [&](QWidget *) {
                 oferecidaComDisco = form->ActionConsultarFreeDB->isEnabled();
                 drive->pronto = false;
                 // The test drive sends no signal when pronto changes, so the form has to ask
                 // Ready() again to notice. The wait gives it the event loop time to do so.
                 cdAguardar([&] { return !form->ActionConsultarFreeDB->isEnabled(); });
                 oferecidaSemDisco = form->ActionConsultarFreeDB->isEnabled();
                 drive->pronto = true;
                 oferecidaDeVolta = cdAguardar([&] { return form->ActionConsultarFreeDB->isEnabled(); });
                 // The style is chosen before the look-up is triggered, because the songs it
                 // creates are expected to carry the CD's style.
                 cds.cdsCD->FieldByName(QStringLiteral("ESTILO")).SetAsString(estilo);
                 form->ActionConsultarFreeDB->trigger();
                 form->PageControl->setCurrentWidget(form->TabMusicas);
                 form->resize(700, 420);
                 cdScreenshot(*form, "TFormCDEdit");
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(oferecidaComDisco);
    EXPECT_FALSE(oferecidaSemDisco);
    EXPECT_TRUE(oferecidaDeVolta);
    ASSERT_TRUE(gravou);
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT INTERPRETE || '/' || TITULO || '/' || CODIGO FROM CDS")).toString(),
        QStringLiteral("Ana/Primeiro/00001"));
    // The join counts only songs tied to a stored CD, so 2 proves both the link to the CD and the
    // style on each song.
    EXPECT_EQ(
        servidor
            ->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICAS M JOIN CDS C ON C.ID = M.CDS_ID WHERE M.ESTILO = ?"),
                      {estilo})
            .toInt(),
        2);
    // Descending track order puts the second track first, and its artist is the track's own "Ana e
    // Bia", not the CD's "Ana".
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT INTERPRETE || '|' || NOME || '|' || FAIXACD FROM MUSICAS ORDER BY FAIXACD DESC"))
                  .toString(),
              QStringLiteral("Ana e Bia|Final|01-02"));
    // An existing CD is not looked up again.
    auto *edicao = new TFormCDEdit(nullptr, false);
    // The same data module is used again, still on the CD just saved, so the form now edits an
    // existing record.
    edicao->SetDataModule(&cds);
    bool oferecidaNaEdicao = true;
    ComModal([&] { edicao->Editar(true); },
             [&](QWidget *) {
                 oferecidaNaEdicao = edicao->ActionConsultarFreeDB->isEnabled();
                 edicao->CarregarMusicas();
                 EXPECT_EQ(edicao->Musicas()->cdsMusica->RecordCount(), 2);
                 EXPECT_TRUE(edicao->ActionRemoverDoCD->isEnabled());
                 edicao->ButtonCancelar->click();
             });
    EXPECT_FALSE(oferecidaNaEdicao);
    // Both forms hold a pointer to the local cds, so they are deleted before it goes out of scope.
    delete edicao;
    delete form;
}

TEST_F(TelasCD, TheConsultFiltersCdsByStyleOriginAndCategory)
{
    TLookup &l = GetLookup();
    const QString mpb = novoRegistro(*l.Obter<TDmEstilo>()->cdsEstilo, "DESCRICAO", QStringLiteral("MPB"));
    novoRegistro(*l.Obter<TDmEstilo>()->cdsEstilo, "DESCRICAO", QStringLiteral("Rock"));
    ASSERT_EQ(MensagemDeGravar(*l.Obter<TDmEstilo>()), QString());
    // The rows go straight into the server's table, one with the style and one with NULL, so the
    // consult has to read them from there.
    for (const auto &[codigo, estilo] : {std::pair{"00001", mpb}, std::pair{"00002", QString()}})
        servidor->Executar(QStringLiteral("INSERT INTO CDS (ID, EMPRESA_ID, CODIGO, INTERPRETE, TITULO, ESTILO) VALUES "
                                          "(?, ?, ?, 'Ana', 'Disco', ?)"),
                           {Guid::create(), servidor->Empresa, QString::fromLatin1(codigo),
                            estilo.isEmpty() ? QVariant() : QVariant(estilo)});
    TFormCDCon consulta;
    consulta.Pesquisar();
    EXPECT_EQ(consulta.Grid->RowCount(), 2);
    consulta.ComboEstilo->SetValor(TVariant(mpb));
    consulta.Pesquisar();
    // This has to be an assertion, not an expectation: the next line reads the current record and
    // means something only if exactly one CD was found.
    ASSERT_EQ(consulta.Grid->RowCount(), 1);
    EXPECT_EQ(consulta.DmCD()->cdsCD->FieldByName(QStringLiteral("CODIGO")).AsString(), QStringLiteral("00001"));
    // Clearing the filters is followed by a new search, after which the CD without a style is back
    // in the grid.
    consulta.LimparFiltros();
    consulta.Pesquisar();
    EXPECT_EQ(consulta.Grid->RowCount(), 2);
    consulta.resize(800, 300);
    consulta.show();
    cdScreenshot(consulta, "TFormCDCon");
}

TEST_F(TelasCD, NumberLabelsFollowTheFormatAndTheFormKeepsItsTexts)
{
    {
        TFormEtiquetaCD form;
        // A first start: the settings' defaults (no format, no padding).
        EXPECT_EQ(form.EditFormato->text(), QString());
        EXPECT_EQ(form.SpinEditTamanho->text(), QStringLiteral("0"));
        EXPECT_EQ(form.Etiquetas().first(), QStringLiteral("1"));
        form.SpinEditInicial->setValue(12);
        form.SpinEditFinal->setValue(13);
        form.SpinEditTamanho->setText(QStringLiteral("3"));
        // The %n% mark is replaced by the number, padded with zeros to the given size and with its
        // digits spaced apart: 12 at size 3 becomes "0 1 2".
        form.EditFormato->setText(QStringLiteral("CD %n%"));
        EXPECT_EQ(form.Etiquetas(), (QStringList{QStringLiteral("CD 0 1 2"), QStringLiteral("CD 0 1 3")}));
        // Without the %n% mark the number goes straight after the text, so "Lote" and 12 give
        // "Lote0 1 2".
        form.EditFormato->setText(QStringLiteral("Lote"));
        form.EditTexto->setText(QStringLiteral("Rádio Central"));
        EXPECT_EQ(form.LabelExemploNumero->text(), QStringLiteral("Lote0 1 2"));
        EXPECT_EQ(form.LabelExemploTexto->text(), QStringLiteral("Rádio Central"));
        // A size that is not a number counts as no padding, so 12 comes out as "1 2" and no error
        // is raised.
        form.SpinEditTamanho->setText(QStringLiteral("x"));
        EXPECT_EQ(form.Etiquetas().first(), QStringLiteral("Lote1 2"));
        // This is the size the second form must find again, so it is set after the invalid one and
        // before closing.
        form.SpinEditTamanho->setText(QStringLiteral("4"));
        form.show();
        cdScreenshot(form, "TFormEtiquetaCD");
        form.close();
    }
    // The first form has been closed and destroyed by now, so these values can only come from the
    // stored settings.
    TFormEtiquetaCD outra;
    EXPECT_EQ(outra.EditFormato->text(), QStringLiteral("Lote"));
    EXPECT_EQ(outra.EditTexto->text(), QStringLiteral("Rádio Central"));
    EXPECT_EQ(outra.SpinEditTamanho->text(), QStringLiteral("4"));
}
