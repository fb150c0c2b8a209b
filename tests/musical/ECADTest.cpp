// The ECAD music-rights report: the fixed-width lines byte for byte, the references'
// normalisation, the refusals with the user's messages, the predicted times of scheduled songs
// around a break, the days without songs, the aired songs of the main channel, and the zipped
// file written by the consult screen against the in-process server.

#include "CatalogoMusicalFixture.h"

#include "musical/ECADDataDM.h"
#include "musical/ECADExportacao.h"
#include "musical/ECADForm.h"
#include "musical/ConfigMusical.h"
#include "musical/MusicaForms.h"
#include "musical/MusicalModulos.h"

#include "comercial/ComercialArea.h"

#include "playout/ArquivoTextoPlayout.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <archive.h>
#include <archive_entry.h>

namespace {

// Builds a song with both references filled in, so GerarLinhas accepts it as it stands and a test
// changes just the field it is about. The performer is a parameter because a refusal names the
// song by title and performer, as in "Dois - Bia".
TECADMusica ecadMusica(const QString &nome, const QDateTime &momento, const QString &interprete = QStringLiteral("Ana"))
{
    TECADMusica m;
    // At most eight characters of the name go into the code: "Um" gives {M-Um}, which the layout
    // test looks for right after PMD1, and the 120-character name of the cutting test still gives
    // a short code.
    m.CodigoMusicaNaRadio = QStringLiteral("{M-%1}").arg(nome.left(8));
    m.CodigoECADDaObraMusical = 42;
    m.CodigoECADDoFonograma = 7;
    m.Nome = nome;
    m.SetReferenciaInterprete(interprete);
    m.SetReferenciaAutoral(QStringLiteral("Autor"));
    m.Gravadora = QStringLiteral("Som Livre");
    m.CodigoISWCDaObraMusical = QStringLiteral("T0390000733");
    m.CodigoISRCDoFonograma = QStringLiteral("BRMCA0200595");
    m.TipoExecucao = QStringLiteral("M");
    m.MomentoDaExecucao = TDateTime::fromDateTime(momento);
    m.AnoGravacao = 1998;
    return m;
}

// Fills in the four station fields whose absence makes GerarLinhas refuse (ECAD code, company
// name, CNPJ and e-mail), so each refusal case can take one of them away and leave the others
// valid.
TECADExportacao ecadEmissora()
{
    TECADExportacao e;
    e.CodigoECAD = 123;
    e.RazaoSocial = QStringLiteral("Rádio Central Ltda");
    // Given with its punctuation on purpose: the header test expects the fourteen digits alone,
    // 12345678000190.
    e.SetCNPJ(QStringLiteral("12.345.678/0001-90"));
    e.Email = QStringLiteral("musical@radio.com.br");
    e.VersaoAplicacao = QStringLiteral("1.2.3");
    return e;
}

// Returns the message of the EError that f throws, or an empty string when f throws nothing, so a
// refusal that fails to happen shows up as a failed comparison. An exception of another type is
// not caught here and fails the test by itself.
QString ecadMensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

// The one entry of a zip archive: its name and bytes.
std::pair<QString, QByteArray> ecadEntradaZip(const QString &zip)
{
    // The pair stays empty when the archive does not open or has no entry, so the callers'
    // comparisons of name and content fail with a plain message instead of a crash.
    std::pair<QString, QByteArray> out;
    archive *a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(zip).constData(), 10240) == ARCHIVE_OK) {
        archive_entry *e = nullptr;
        if (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            // The entry belongs to the archive handle, so its name is copied into the QString
            // before archive_read_free releases it.
            out.first = QString::fromUtf8(archive_entry_pathname(e));
            char buffer[8192];
            la_ssize_t n = 0;
            // archive_read_data gives the number of bytes read, zero at the end of the entry and a
            // negative value on an error; both of the last two end the loop. A report larger than
            // the 8192-byte buffer is gathered over several rounds.
            while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
                out.second.append(buffer, qsizetype(n));
        }
    }
    archive_read_free(a);
    return out;
}

} // namespace

// Two songs on the first day and one on the second give nine lines: the header, then day opening,
// two songs, day closing, day opening, one song, day closing, and the trailer. The day lines
// number the days within the report: PMD001 and PMD901 enclose the first day, PMD002 and PMD902
// the second.
TEST(ECADExportacaoTest, SongsOnTwoDaysGiveHeaderDaysSongsAndTrailerAtTheirWidths)
{
    TECADExportacao e = ecadEmissora();
    e.Programacao = {ecadMusica(QStringLiteral("Um"), QDateTime(QDate(2026, 6, 1), QTime(8, 3, 15))),
                     ecadMusica(QStringLiteral("Dois"), QDateTime(QDate(2026, 6, 1), QTime(8, 7, 0))),
                     ecadMusica(QStringLiteral("Três"), QDateTime(QDate(2026, 6, 2), QTime(23, 59, 59)))};
    QStringList linhas;
    // The second argument is the date on which the report is made, which the header prints as
    // 03072026. Passing it keeps the expected header independent of the day the test runs.
    e.GerarLinhas(linhas, QDate(2026, 7, 3));
    ASSERT_EQ(linhas.size(), 9);
    // The fields add up to the 217 checked below: 9 + 45 + 14 + 6 + 8 + 45 + 20 + 50 = 197, and
    // the remaining 20 are CodigoSoftware. The month 062026 comes from the songs, not from the
    // July generation date.
    const QString header = QStringLiteral("000000123") + QStringLiteral("Rádio Central Ltda").leftJustified(45)
                           + QStringLiteral("12345678000190") + QStringLiteral("062026") + QStringLiteral("03072026")
                           + QStringLiteral("musical@radio.com.br").leftJustified(45)
                           + QStringLiteral("1.2.3").leftJustified(20) + QString(50, u' ')
                           + TECADExportacao::CodigoSoftware;
    EXPECT_EQ(linhas[0], header);
    EXPECT_EQ(linhas[0].size(), 217);
    EXPECT_EQ(linhas[1], QStringLiteral("PMD001062026"));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("PMD1{M-Um}")));
    EXPECT_EQ(linhas[4], QStringLiteral("PMD901062026"));
    EXPECT_EQ(linhas[5], QStringLiteral("PMD002062026"));
    EXPECT_EQ(linhas[7], QStringLiteral("PMD902062026"));
    // Code, month of the last day, song lines, lines of the file with the trailer.
    EXPECT_EQ(linhas[8], QStringLiteral("000000123062026") + QStringLiteral("00000003") + QStringLiteral("00000009"));
    for (int i : {2, 3, 6})
        EXPECT_EQ(linhas[i].size(), 754) << i;

    // The song line's fields at their positions (1-based in the layout).
    const QString &s = linhas[2];
    // Turns the layout's 1-based position into the 0-based one of mid, so campo(55, 13) reads
    // characters 54 to 66. The last field, four characters at 751, ends exactly at the line's 754.
    const auto campo = [&s](int pos, int largura) { return s.mid(pos - 1, largura); };
    EXPECT_EQ(campo(55, 13), QStringLiteral("0000000000042"));
    EXPECT_EQ(campo(68, 13), QStringLiteral("0000000000007"));
    EXPECT_EQ(campo(81, 95), QStringLiteral("Um").leftJustified(95));
    // The reference is padded to 250 characters, so the padding is trimmed before the comparison.
    // The field starts at 426 because the author's reference, also 250 wide, lies between the song
    // name's end at 175 and it.
    EXPECT_EQ(campo(426, 250).trimmed(), QStringLiteral("Ana"));
    EXPECT_EQ(campo(676, 45).trimmed(), QStringLiteral("Som Livre"));
    EXPECT_EQ(campo(721, 11), QStringLiteral("T0390000733"));
    EXPECT_EQ(campo(732, 12), QStringLiteral("BRMCA0200595"));
    EXPECT_EQ(campo(744, 1), QStringLiteral("M"));
    EXPECT_EQ(campo(745, 6), QStringLiteral("080315"));
    EXPECT_EQ(campo(751, 4), QStringLiteral("1998"));
    EXPECT_EQ(e.ObterNomeArquivo(), QStringLiteral("000000123062026.exp"));
}

// Feeds values that do not fit the layout and checks the encoded bytes rather than the QString,
// because positions in the file count bytes. A character written as two bytes would push the
// fields after it out of place.
TEST(ECADExportacaoTest, CatalogueTextIsCutCleanedAndKeptToOneBytePerCharacter)
{
    TECADExportacao e = ecadEmissora();
    TECADMusica m = ecadMusica(QString(120, u'x'), QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    // Mixes characters that exist in the one-byte encoding, a CR LF pair, and an emoji that does
    // not exist there and takes two UTF-16 units in the QString.
    m.Gravadora = QStringLiteral("Nº 1 °£\r\nSom 🎵");
    m.AnoGravacao = 12345;
    m.CodigoECADDoFonograma = -5;
    e.Programacao = {m};
    QStringList linhas;
    e.GerarLinhas(linhas, QDate(2026, 7, 1));
    const QByteArray bytes = TArquivoTextoPlayout::Codificar(linhas);
    // Five lines, each ended by CR LF: a line break in the text never breaks a line.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    // Splitting at LF leaves the CR at the end of each part, hence the chopped(1) before
    // measuring. Part 2 is the song, after the header and the day opening.
    const QList<QByteArray> partes = bytes.split('\n');
    const QByteArray musica = partes[2].chopped(1);
    ASSERT_EQ(musica.size(), 754);
    EXPECT_EQ(musica.mid(80, 95), QByteArray(95, 'x'));
    // CR and LF each become a space, which gives the two spaces before "Som", and the emoji
    // becomes a single question mark. Offset 675 is position 676 of the layout, where the
    // Gravadora field starts.
    EXPECT_EQ(musica.mid(675, 14), QByteArray("N\xBA 1 \xB0\xA3  Som ?"));
    // A negative code is written as thirteen zeros, so no minus sign gets into a numeric field.
    EXPECT_EQ(musica.mid(67, 13), QByteArray(13, '0'));
    // A year of five digits is not cut to its first or last four; the field is filled with zeros
    // instead.
    EXPECT_EQ(musica.right(4), QByteArray("0000"));
}

// Commas, semicolons, colons and slashes all separate names, and the spaces around each name go
// away. A line break is no separator and is dropped without a space, so "Ana\r\nBia" joins into
// "AnaBia".
TEST(ECADExportacaoTest, ReferencesSeparateTheirNamesBySlashesAlone)
{
    const struct
    {
        const char *texto;
        const char *esperado;
    } casos[] = {
        {"A, B; C", "A/B/C"}, {"  A:B  ", "A/B"}, {"A /B/ C", "A/B/C"}, {"Ana\r\nBia", "AnaBia"}, {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TECADMusica::NormalizarReferencia(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado))
            << c.texto;
}

// Each case spoils one thing in an otherwise valid report and expects the exact message. Blank
// text counts as missing, and so does a CNPJ of punctuation alone. The song messages name the song
// by the reference that is still there: the performer Bia when the author is missing, the author
// Caio when the performer is.
TEST(ECADExportacaoTest, MissingStationDataOrReferencesRefuseWithTheirMessages)
{
    const QDateTime quando(QDate(2026, 6, 1), QTime(8, 0));
    const struct
    {
        std::function<void(TECADExportacao &)> mudar;
        const char *mensagem;
    } casos[] = {
        {[](TECADExportacao &e) { e.CodigoECAD = 0; }, "Código ECAD não preenchido."},
        {[](TECADExportacao &e) { e.RazaoSocial = QStringLiteral("  "); },
         "Razão Social da emissora não preenchido. Ela vem da pessoa da empresa: no Orbenta Admin, em \"Empresas\", "
         "edite a "
         "empresa e preencha a Razão Social da pessoa escolhida em \"Pessoa:\"."},
        {[](TECADExportacao &e) { e.SetCNPJ(QStringLiteral("./-")); }, "CNPJ da emissora não preenchido."},
        {[](TECADExportacao &e) { e.Email.clear(); }, "E-mail do usuário não preenchido."},
        {[](TECADExportacao &e) {
             // The author's reference is required of a song of type V too, not just of the type M
             // that ecadMusica sets.
             e.Programacao.back().TipoExecucao = QStringLiteral("V");
             e.Programacao.back().SetReferenciaAutoral(QString());
         },
         "Referência Autoral é obrigatória para música \"Dois - Bia\""},
        {[](TECADExportacao &e) {
             e.Programacao.back().SetReferenciaInterprete(QString());
             e.Programacao.back().SetReferenciaAutoral(QStringLiteral("Caio"));
         },
         "Referência a Interprete é obrigatória para música \"Dois - Caio\""},
    };
    for (const auto &c : casos) {
        TECADExportacao e = ecadEmissora();
        // The first song is valid and the cases change the last one, so the check has to go beyond
        // the first song and name the right one.
        e.Programacao = {ecadMusica(QStringLiteral("Um"), quando),
                         ecadMusica(QStringLiteral("Dois"), quando, QStringLiteral("Bia"))};
        c.mudar(e);
        QStringList linhas{QStringLiteral("antes")};
        EXPECT_EQ(ecadMensagem([&] { e.GerarLinhas(linhas); }), QString::fromUtf8(c.mensagem));
    }
}

// Runs the report against the in-process server: musica and item fill the catalogue and the
// schedule, and linhas turns the resulting dataset into short strings that a test can compare in
// one go.
class ECADRelatorio : public CatalogoMusical
{
protected:
    static void SetUpTestSuite()
    {
        // The station's name and CNPJ come from the persons register of the commercial area.
        registerComercialArea();
        // This static method hides the one of the base class, and GoogleTest calls just the one it
        // finds here, so the base setup has to be called by hand.
        CatalogoMusical::SetUpTestSuite();
    }
    void SetUp() override
    {
        CatalogoMusical::SetUp();
        RegistrarCadastrosMusical();
        RegistrarModulosMusical();
        // Makes one unit of TEMPO equal one second, so the durations in these tests read as
        // seconds: 600 is ten minutes.
        TTimeFormat::DefinirUnidadesPorSegundo(1);
    }

    // Stores a song with fixed performer and author, which the export requires, and returns its
    // new id for item. The duration may be zero and the year any text, since two tests depend on
    // such values. An empty file name is stored as NULL.
    QString musica(const QString &nome, int segundos, const QString &ano = QStringLiteral("1998"),
                   const QString &arquivo = {})
    {
        const QString id = Guid::create();
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, ANO, CADASTRADO_EM, TEMPO, AUTOR, ARQUIVO)"
                " VALUES (?, ?, 'Ana', ?, ?, ?, ?, 'Autor', ?)"),
            {id, servidor->Empresa, nome, ano, QDateTime(QDate(2026, 1, 1), QTime()), segundos,
             arquivo.isEmpty() ? QVariant() : QVariant(arquivo)});
        return id;
    }
    // Stores one position of the schedule. Songs are given with code M and leave the time NULL and
    // the duration 0, so their times have to be worked out from the catalogue; a break has code B,
    // no song, and its own time and duration. An empty empresa means the server's own company.
    void item(const QDate &dia, int hora, int posicao, const QString &codigo, const QString &musicaId,
              const QTime &horario = {}, int tempo = 0, const QString &empresa = {})
    {
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID, HORARIO, TEMPO)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Guid::create(), empresa.isEmpty() ? servidor->Empresa : empresa, QDateTime(dia, QTime()), hora, posicao,
             codigo, musicaId.isEmpty() ? QVariant() : QVariant(musicaId),
             horario.isValid() ? QVariant(QDateTime(dia, horario)) : QVariant(), tempo});
    }
    // Walks the whole dataset in its own order, so a comparison also checks the sorting. It leaves
    // the cursor past the last row: go back with First before working on a particular row.
    QStringList linhas(TECADDataDM &dm)
    {
        QStringList out;
        TQueryDataSet &ds = *dm.cdsECAD;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("NOME")).AsString() + QStringLiteral(" ")
                       + ds.FieldByName(QStringLiteral("HORARIO"))
                             .AsDateTime()
                             .time()
                             .toString(QStringLiteral("HH:mm:ss"));
        return out;
    }
};

TEST_F(ECADRelatorio, ScheduledSongsEndingPastTheNextBreakAreLeftOutAndBreaksNeverShow)
{
    const QDate dia(2026, 6, 10);
    const QString a = musica(QStringLiteral("A"), 600);
    const QString b = musica(QStringLiteral("B"), 900);
    const QString c = musica(QStringLiteral("C"), 1000);
    const QString d = musica(QStringLiteral("D"), 300);
    const QString e = musica(QStringLiteral("E"), 3000);
    // 08:00 A ends 08:10, B 08:25, C would end 08:41:40, past the break at 08:30 (60 s long);
    // after the break D ends 08:36, E would pass the hour and keeps the server's (empty) time.
    item(dia, 8, 1, QStringLiteral("M"), a);
    item(dia, 8, 2, QStringLiteral("M"), b);
    item(dia, 8, 3, QStringLiteral("M"), c);
    item(dia, 8, 4, QStringLiteral("B"), {}, QTime(8, 30), 60);
    item(dia, 8, 5, QStringLiteral("M"), d);
    item(dia, 8, 6, QStringLiteral("M"), e);
    item(dia, 9, 1, QStringLiteral("M"), a);
    // Another company's schedule, and an hour outside the range, stay out.
    servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
    item(dia, 9, 2, QStringLiteral("M"), b, {}, 0, QStringLiteral("{OUTRA}"));
    item(dia, 10, 1, QStringLiteral("M"), b);
    TECADDataDM dm;
    dm.AbrirMusical(dia, dia, 8, 9);
    // The time shown is where the song ends, not where it starts: A fills 600 s from 08:00 and
    // shows 08:10. D starts at 08:31, after the 60 s break, and shows 08:36. E would run 3000 s
    // more, to 09:26, and is left out. Hour 9 counts from 09:00 again.
    EXPECT_EQ(linhas(dm), (QStringList{QStringLiteral("A 08:10:00"), QStringLiteral("B 08:25:00"),
                                       QStringLiteral("D 08:36:00"), QStringLiteral("A 09:10:00")}));
    TQueryDataSet &ds = *dm.cdsECAD;
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TIPO_EXECUCAO")).AsString(), QStringLiteral("M"));
    // A type other than live or mechanical is refused when the row is posted, and Cancel then
    // discards the edit that is still open.
    ds.Edit();
    ds.FieldByName(QStringLiteral("TIPO_EXECUCAO")).SetAsString(QStringLiteral("X"));
    EXPECT_EQ(MensagemDePost(ds), QStringLiteral("Execução deve ser \"Ao Vivo\" ou \"Mecânica\"."));
    ds.Cancel();
}

TEST_F(ECADRelatorio, DaysWithoutSongsAndSongsWithoutDurationAreWarnedOnTheScreen)
{
    const QString a = musica(QStringLiteral("A"), 200);
    // June has thirty days and two are skipped, hence the 28 rows and the two days without a
    // schedule expected below.
    for (int dia = 1; dia <= 30; ++dia)
        if (dia != 5 && dia != 17)
            item(QDate(2026, 6, dia), 8, 1, QStringLiteral("M"), a);
    TFormECADCon form;
    form.FramePeriodo->SetDataInicio(QDate(2026, 6, 1));
    form.FramePeriodo->SetDataFim(QDate(2026, 6, 30));
    form.Pesquisar();
    EXPECT_EQ(form.DmECAD()->cdsECAD->RecordCount(), 28);
    EXPECT_EQ(form.DmECAD()->QtdeDiasSemProgramacao(), 2);
    EXPECT_EQ(form.LabelAviso->text(), QStringLiteral("Relatório incompleto, não há programação para os dias: 05, 17"));

    item(QDate(2026, 6, 5), 8, 1, QStringLiteral("M"), a);
    form.Pesquisar();
    EXPECT_EQ(form.LabelAviso->text(), QStringLiteral("Relatório incompleto, não há programação para o dia 17"));

    // Fills the last missing day with a song of zero length, so the warning about days has nothing
    // left to say and the one about durations appears.
    item(QDate(2026, 6, 17), 8, 1, QStringLiteral("M"), musica(QStringLiteral("Sem tempo"), 0));
    form.Pesquisar();
    EXPECT_EQ(form.LabelAviso->text(),
              QStringLiteral("Música com tempo inválido. Revise o cadastro das músicas antes de enviar o relatório."));
    form.resize(1100, 500);
    form.show();
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    form.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/ecad-consulta.png"));

    // "Abrir Cadastro da Música" opens the row's song in its form.
    QString nomeNoForm;
    // Triggering the action opens a modal form and does not return until it closes, so the second
    // function has to read the name and close the form from inside. The name is the one of the
    // first row, A.
    ComModal([&] { form.ActionAbrirMusica->trigger(); },
             [&](QWidget *w) {
                 auto *man = qobject_cast<TFormMusicaMan *>(w);
                 ASSERT_NE(man, nullptr) << w->metaObject()->className();
                 nomeNoForm = man->EditNome->text();
                 man->ButtonCancelar->click();
             });
    EXPECT_EQ(nomeNoForm, QStringLiteral("A"));

    // "Abrir Programação Musical" opens the row's day at its hour, where the music window offers it
    // (the music module's registration sets it; without it the action is hidden).
    TFormECADCon::SetAbrirProgramacao({});
    {
        TFormECADCon semJanela;
        EXPECT_FALSE(semJanela.ActionAbrirProgramacao->isVisible());
    }
    QString aberta;
    TFormECADCon::SetAbrirProgramacao(
        [&aberta](const QDate &d, int h) { aberta = d.toString(Qt::ISODate) + QStringLiteral(" %1").arg(h); });
    {
        TFormECADCon comJanela;
        comJanela.FramePeriodo->SetDataInicio(QDate(2026, 6, 1));
        comJanela.FramePeriodo->SetDataFim(QDate(2026, 6, 30));
        comJanela.Pesquisar();
        EXPECT_TRUE(comJanela.ActionAbrirProgramacao->isVisible());
        comJanela.ActionAbrirProgramacao->trigger();
    }
    // The handler holds a reference to the local variable aberta, so it has to be removed before
    // the test ends; a later call would write to a variable that is gone.
    TFormECADCon::SetAbrirProgramacao({});
    EXPECT_EQ(aberta, QStringLiteral("2026-06-01 8"));
}

// Each log row but the first differs in one thing that can keep it out: the channel, the action, a
// file that no song has, or the day. The last argument of AbrirAutomacao lets the other channel
// in: with true, B at 07:10 on channel A appears too, while the "+" row and the unknown file stay
// out.
TEST_F(ECADRelatorio, AiredSongsComeFromTheBroadcastLogOfTheMainChannel)
{
    const QString a = musica(QStringLiteral("A"), 200, QStringLiteral("1998"), QStringLiteral("a.mp3"));
    musica(QStringLiteral("B"), 200, QStringLiteral("1998"), QStringLiteral("b.mp3"));
    // Writes the same moment in three columns, the full time, the day at midnight and the hour,
    // which have to agree for the row to fall into the period and hours searched.
    const auto log = [this](const QDateTime &quando, const char *arquivo, const char *acao, const char *canal) {
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO AUTOMACAO_LOG (ID, EMPRESA_ID, MAQUINA, HORARIO, DATA, HORA, ARQUIVO, ACAO, CANAL)"
                " VALUES (?, ?, 'NO-AR', ?, ?, ?, ?, ?, ?)"),
            {Guid::create(), servidor->Empresa, quando, QDateTime(quando.date(), QTime()), quando.time().hour(),
             QString::fromLatin1(arquivo), QString::fromLatin1(acao), QString::fromLatin1(canal)});
    };
    const QDate dia(2026, 6, 3);
    log(QDateTime(dia, QTime(7, 0, 5)), "a.mp3", ">", "P");
    log(QDateTime(dia, QTime(7, 10)), "b.mp3", ">", "A");
    log(QDateTime(dia, QTime(7, 20)), "b.mp3", "+", "P");
    log(QDateTime(dia, QTime(7, 30)), "desconhecida.mp3", ">", "P");
    log(QDateTime(dia.addDays(1), QTime(7, 40)), "a.mp3", ">", "P");
    TECADDataDM dm;
    dm.AbrirAutomacao(dia, dia, 0, 23, false);
    EXPECT_EQ(linhas(dm), QStringList{QStringLiteral("A 07:00:05")});
    // The walk in linhas has reached the end, but with a single row the fields still read that
    // row.
    EXPECT_EQ(dm.cdsECAD->FieldByName(QStringLiteral("MUSICA_ID")).AsString(), a);
    dm.AbrirAutomacao(dia, dia.addDays(1), 0, 23, true);
    EXPECT_EQ(linhas(dm),
              (QStringList{QStringLiteral("A 07:00:05"), QStringLiteral("B 07:10:00"), QStringLiteral("A 07:40:00")}));
}

// Goes from the stored data to the bytes in the zip. The station's code comes from a parameter,
// its name and CNPJ from the person linked to the company, and the e-mail from the user, so each
// has to be stored before the export that succeeds.
TEST_F(ECADRelatorio, TheScreenWritesTheZippedReportWithTheStationDataOfTheServer)
{
    // The year is not a number, so the song line has to carry 0000 in its last field.
    const QString a = musica(QStringLiteral("A"), 200, QStringLiteral("abcd"));
    item(QDate(2026, 6, 2), 8, 1, QStringLiteral("M"), a);
    GetParamManager().SetParamValue(QStringLiteral("ECAD_CODIGO_EMISSORA"), 987);
    const QString pessoa = Guid::create();
    servidor->Executar(
        QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CGC_CPF, CADASTRADO_EM)"
                       " VALUES (?, 1, 'Central', 'Rádio Central Ltda', '12.345.678/0001-90', ?)"),
        {pessoa, QDateTime(QDate(2026, 1, 1), QTime())});
    servidor->Executar(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = ? WHERE CODIGO = ?"),
                       {pessoa, servidor->Empresa});
    QTemporaryDir pasta;
    TFormECADCon form;
    form.FramePeriodo->SetDataInicio(QDate(2026, 6, 1));
    form.FramePeriodo->SetDataFim(QDate(2026, 6, 30));
    form.Pesquisar();
    ASSERT_TRUE(form.ActionExportar->isEnabled());
    // The administrator has no e-mail yet: nothing is written.
    EXPECT_EQ(ecadMensagem([&] { form.Exportar(pasta.path()); }), QStringLiteral("E-mail do usuário não preenchido."));
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());

    servidor->Executar(QStringLiteral("UPDATE USUARIOS SET EMAIL = 'adm@radio.com.br' WHERE NOME = 'admin'"));
    // The type is changed for the selected rows, so the selection comes first; the V is then
    // expected at position 744 of the song line.
    form.Grid->SelecionarRegistros({0});
    form.DefinirTipoExecucao(QStringLiteral("V"));
    const QString zip = form.Exportar(pasta.path());
    EXPECT_EQ(QFileInfo(zip).fileName(), QStringLiteral("000000987062026.zip"));
    // The zip is the only file left in the folder: the .exp text exists just as the entry inside
    // it.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("000000987062026.zip")});
    const auto [nome, bytes] = ecadEntradaZip(zip);
    EXPECT_EQ(nome, QStringLiteral("000000987062026.exp"));
    const QList<QByteArray> partes = bytes.split('\n');
    ASSERT_EQ(partes.size(), 6); // five lines and the empty rest after the last CR LF
    // The literal is split because a hexadecimal escape takes all the hex digits that follow, and
    // the d of "dio" would be read as part of it. The accented letter is one byte, which keeps the
    // CNPJ at offset 54 and the e-mail at 82.
    EXPECT_TRUE(partes[0].startsWith(QByteArray("000000987R\xE1"
                                                "dio Central Ltda")));
    EXPECT_EQ(partes[0].mid(54, 14), QByteArray("12345678000190"));
    EXPECT_EQ(partes[0].mid(82, 16), QByteArray("adm@radio.com.br"));
    EXPECT_EQ(partes[2].mid(743, 1), QByteArray("V"));
    EXPECT_EQ(partes[2].mid(750, 4), QByteArray("0000"));
    // The trailer joins the code 000000987, the month 062026, one song as 00000001 and five lines
    // as 00000005, with the CR left over from the split.
    EXPECT_EQ(partes[4], QByteArray("000000987062026000000010000000"
                                    "5\r"));
}
