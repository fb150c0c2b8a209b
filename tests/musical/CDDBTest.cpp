// Audio CDs: the disc positions and the CDDB disc id over a fake drive, the reading of the CD
// database's replies, the label numbers, and look-ups against a loopback fake CD database.

#include "musical/CDDB.h"
#include "musical/CDDrive.h"
#include "musical/FreeDBForm.h"

#include "../ui/ModalDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <atomic>
#include <map>
#include <vector>

namespace {

// A drive with a fixed table of contents. Tracks are numbered from 1 while the vector starts at 0,
// and at() throws on a track that does not exist instead of reading past the end.
class TDriveFalso : public ICDDrive
{
public:
    std::vector<TOC> posicoes;
    TOC leadOut;
    bool pronto = true;

    bool Ready() override { return pronto; }
    int TotalTrackCount() override { return int(posicoes.size()); }
    TOC TrackPosition(int track) override { return posicoes.at(std::size_t(track - 1)); }
    TOC TrackLength(int track) override
    {
        // The 1-based track number is also the 0-based index of the next track, and the last track
        // ends at the lead-out. With the two-track disc, track 1 gives 18900 - 150 - 1 = 18749
        // frames and track 2 gives 40500 - 18900 - 1 = 21599.
        const std::uint32_t fim =
            std::size_t(track) < posicoes.size() ? posicoes[std::size_t(track)].ToFrames() : leadOut.ToFrames();
        // The drive reports a track's length one frame short of the next start.
        return TOC::FromFrames(fim - posicoes.at(std::size_t(track - 1)).ToFrames() - 1);
    }
    void Eject() override { pronto = false; }
};

// The disc behind the numbers in these tests: at 75 frames a second the tracks start at frames 150
// and 18900 and the lead-out is at 40500. Changing a position changes the disc id, and with it the
// command keys and expected bodies below.
TDriveFalso cddbDriveDoisFaixas()
{
    TDriveFalso d;
    d.posicoes = {TOC{0, 2, 0}, TOC{4, 12, 0}};
    d.leadOut = TOC{9, 0, 0};
    return d;
}

// A CD database on the loopback: answers each POST from `respostas` by its "cmd" (spaces as
// "+"), remembering the bodies it got; an unknown command answers 500.
class TCDDBFalso : public QObject
{
public:
    std::map<QString, QByteArray> respostas;
    QStringList corpos;
    QTcpServer servidor;

    TCDDBFalso()
    {
        // No port is given, so the system picks a free one and Endereco reads it back. The fake
        // has no thread of its own: it answers while the caller lets this thread's events run.
        servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                // One buffer per connection, since a request may arrive in several pieces; it is
                // freed when the socket disconnects.
                auto *buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    // Until the blank line that ends the headers has come, the function returns
                    // and waits for the next readyRead.
                    const qsizetype fimCabecalho = buffer->indexOf("\r\n\r\n");
                    if (fimCabecalho < 0)
                        return;
                    // Header names are case-insensitive, so they are searched in lower case.
                    const QByteArray cabecalho = buffer->left(fimCabecalho).toLower();
                    const qsizetype p = cabecalho.indexOf("content-length:");
                    // 15 is the length of "content-length:". When that header is the last one
                    // there is no line end after it, the computed length turns negative and mid()
                    // takes the rest. Without the header the body counts as empty.
                    const int tamanho =
                        p < 0 ? 0 : cabecalho.mid(p + 15, cabecalho.indexOf("\r\n", p) - p - 15).trimmed().toInt();
                    // The 4 is the blank line's "\r\n\r\n"; a body still incomplete waits for more
                    // data.
                    if (buffer->size() < fimCabecalho + 4 + tamanho)
                        return;
                    const QByteArray corpo = buffer->mid(fimCabecalho + 4, tamanho);
                    // Recorded before the reply is chosen, so requests with an unknown command are
                    // in the list too.
                    corpos << QString::fromLatin1(corpo);
                    // QUrlQuery leaves "+" as it is, so the blanks are restored here:
                    // "cddb+read+rock+0b021a02" finds the key "cddb read rock 0b021a02".
                    const QString cmd =
                        QUrlQuery(QString::fromLatin1(corpo)).queryItemValue(QStringLiteral("cmd")).replace(u'+', u' ');
                    const auto it = respostas.find(cmd);
                    // The CDDB status travels in the text; the HTTP status stays 200 even for an
                    // unknown command.
                    const QByteArray texto =
                        it == respostas.end() ? QByteArray("500 Unrecognized command\r\n") : it->second;
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                             + QByteArray::number(texto.size()) + "\r\nConnection: close\r\n\r\n" + texto);
                    // Closes once the pending bytes are written, and the disconnect then frees the
                    // buffer and the socket.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString Endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(servidor.serverPort()); }
};

// The first track has no slash and the second has one, so a single reply covers both the disc's
// artist and a track's own artist.
const QByteArray cddbLeitura = "210 rock 0b021a02 CD database entry follows\r\n"
                               "# xmcd\r\n"
                               "DISCID=0b021a02\r\n"
                               "DTITLE=Banda Azul / Mar Aberto\r\n"
                               "TTITLE0=Primeira\r\n"
                               "TTITLE1=Convidada / Segunda\r\n"
                               "EXTD=\r\n"
                               ".\r\n";

} // namespace

TEST(CDDB, DiscPositionsAndTheDiscIdOfATwoTrackDisc)
{
    // A minute is 60 * 75 = 4500 frames, so 4:12 and 3 frames make 18903; the way back must give
    // the same three parts.
    EXPECT_EQ((TOC{4, 12, 3}).ToFrames(), 4u * 4500 + 12 * 75 + 3);
    const TOC t = TOC::FromFrames(4 * 4500 + 12 * 75 + 3);
    EXPECT_EQ(t.min, 4u);
    EXPECT_EQ(t.sec, 12u);
    EXPECT_EQ(t.frames, 3u);
    // Frames are dropped, not rounded: 70 of 75 still shows second 2. Seconds take two digits.
    EXPECT_EQ(TOCToString(TOC{4, 2, 70}), QStringLiteral("4:02"));

    TDriveFalso d = cddbDriveDoisFaixas();
    // From the first track's start to the lead-out: 540 - 2 = 538 seconds, the two seconds before
    // track 1 left out.
    EXPECT_EQ(CDDB::TotalCDLength(d), 538);
    // The top byte is the digit sum of the start times in seconds, modulo 255: 2 gives 2 and 252
    // gives 2 + 5 + 2 = 9, together 11 = 0x0b. The middle is the length, 538 = 0x021a, and the
    // last byte the track count, 02.
    EXPECT_EQ(CDDB::DiscId(d), 0x0b021a02u);
    EXPECT_EQ(CDDB::DiscIdHex(d), QStringLiteral("0b021a02"));
    // Track count, start frames, then the length in seconds. The blanks are already "+", since the
    // command goes into a form body as it stands.
    EXPECT_EQ(CDDB::ComandoQuery(d), QStringLiteral("cddb+query+0b021a02+2+150+18900+538"));

    TCDDBEntry e;
    // With no database reply, the disc still gets its id and one placeholder title per track, so
    // it can be shown and edited.
    e.FillFromCDInfo(d);
    EXPECT_EQ(e.CDID, QStringLiteral("0b021a02"));
    EXPECT_EQ(e.CDTitle, QStringLiteral("Unknown"));
    EXPECT_EQ(e.Tracks, (QStringList{QStringLiteral("Track 1"), QStringLiteral("Track 2")}));
}

TEST(CDDB, RepliesAreReadWordByWordAndTitlesSplitAtTheFirstSlash)
{
    // Words count from 0, the status included. With the last argument true, the rest of the line
    // from that word on is returned, which keeps titles with blanks whole; a word beyond the end
    // gives an empty string.
    EXPECT_EQ(CDDB::ItemDaResposta(QStringLiteral("200 rock 0b021a02 Banda / Disco"), 1), QStringLiteral("rock"));
    EXPECT_EQ(CDDB::ItemDaResposta(QStringLiteral("rock 0b021a02 Banda / Disco"), 2, true),
              QStringLiteral("Banda / Disco"));
    EXPECT_EQ(CDDB::ItemDaResposta(QStringLiteral("curta"), 3), QString());
    EXPECT_EQ(CDDB::Status({QStringLiteral("211 close matches")}), 211);
    // A reply that does not start with a number, or has no lines, reads as status 0, which matches
    // no CDDB code.
    EXPECT_EQ(CDDB::Status({QStringLiteral("HTTP?")}), 0);
    EXPECT_EQ(CDDB::Status({}), 0);

    TCDDBEntry e;
    e.PreencherDaLeitura(QString::fromLatin1(cddbLeitura).split(QStringLiteral("\r\n")));
    EXPECT_EQ(e.Genre, QStringLiteral("rock"));
    EXPECT_EQ(e.ArtistTitle, QStringLiteral("Banda Azul"));
    EXPECT_EQ(e.CDTitle, QStringLiteral("Mar Aberto"));
    EXPECT_EQ(e.Tracks, (QStringList{QStringLiteral("Primeira"), QStringLiteral("Segunda")}));
    // "Convidada / Segunda" splits into artist and title; "Primeira" has no slash and takes the
    // disc's artist.
    EXPECT_EQ(e.Artists, (QStringList{QStringLiteral("Banda Azul"), QStringLiteral("Convidada")}));

    // The same entry is filled again: its lists must be replaced, not appended to, so one track is
    // left. A disc title without a slash serves as both artist and title.
    e.PreencherDaLeitura(
        {QStringLiteral("210 jazz 1 x"), QStringLiteral("DTITLE=Sem Barra"), QStringLiteral("TTITLE0=Uma")});
    EXPECT_EQ(e.ArtistTitle, QStringLiteral("Sem Barra"));
    EXPECT_EQ(e.CDTitle, QStringLiteral("Sem Barra"));
    EXPECT_EQ(e.Artists, QStringList{QStringLiteral("Sem Barra")});
}

TEST(CDDB, LabelNumbers)
{
    // Zeros pad the number to the given width and a blank goes between the digits.
    EXPECT_EQ(CDDB::TextoNumero(7, 4), QStringLiteral("0 0 0 7"));
    // The number takes the place of the first "%n%" and is appended when there is no marker; a
    // second marker stays as text. Width 0 means no padding.
    EXPECT_EQ(CDDB::TextoEtiqueta(QStringLiteral("CD %n%"), 12, 3), QStringLiteral("CD 0 1 2"));
    EXPECT_EQ(CDDB::TextoEtiqueta(QStringLiteral("Lote"), 12, 3), QStringLiteral("Lote0 1 2"));
    EXPECT_EQ(CDDB::TextoEtiqueta(QStringLiteral("%n%-%n%"), 5, 0), QStringLiteral("5-%n%"));
}

TEST(CDDB, ALookUpAgainstTheCdDatabaseFillsTheDisc)
{
    TCDDBFalso falso;
    TDriveFalso d = cddbDriveDoisFaixas();
    TCDDBConnect c;
    c.Server = falso.Endereco();
    c.UserName = QStringLiteral("musical");

    // One exact match, then its read.
    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] =
        "200 rock 0b021a02 Banda Azul / Mar Aberto\r\n";
    falso.respostas[QStringLiteral("cddb read rock 0b021a02")] = cddbLeitura;
    TCDDBEntry e;
    int escolhas = 0;
    // Counts its calls, so the test can tell whether the choice was put to the user, and picks the
    // first match.
    const auto escolher = [&](const QStringList &) { return ++escolhas, 0; };
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, escolher), fdbFound);
    EXPECT_EQ(e.CDID, QStringLiteral("0b021a02"));
    EXPECT_EQ(e.Tracks, (QStringList{QStringLiteral("Primeira"), QStringLiteral("Segunda")}));
    // The status kept is that of the last reply, the read's 210, not the query's 200.
    EXPECT_EQ(c.LastError(), 210);
    ASSERT_EQ(falso.corpos.size(), 2);
    // Only the user name was set; the other three hello fields show their defaults.
    EXPECT_EQ(falso.corpos[0],
              QStringLiteral("cmd=cddb+query+0b021a02+2+150+18900+538&hello=musical+Unknown+Unknown+1.0&proto=4"));

    // Several matches: a single listed disc is read without asking; two are offered.
    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] =
        "211 close matches\r\nfolk 0b021a02 Banda / Folk\r\n.\r\n";
    falso.respostas[QStringLiteral("cddb read folk 0b021a02")] = cddbLeitura;
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, escolher), fdbFound);
    EXPECT_EQ(escolhas, 0);
    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] =
        "210 matches\r\nfolk 0b021a02 Banda / Folk\r\nrock 0b021a02 Banda Azul / Mar Aberto\r\n.\r\n";
    QStringList oferecidos;
    // The choice is a 0-based index into the offered titles, so 1 means the rock disc. The titles
    // come without category and id, which the look-up must keep to build the read checked below.
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, [&](const QStringList &t) { return oferecidos = t, 1; }), fdbFound);
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("Banda / Folk"), QStringLiteral("Banda Azul / Mar Aberto")}));
    EXPECT_EQ(falso.corpos.last(),
              QStringLiteral("cmd=cddb+read+rock+0b021a02&hello=musical+Unknown+Unknown+1.0&proto=4"));
    // A negative choice means none was taken: matches existed, so the result differs from not
    // found.
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, [](const QStringList &) { return -1; }), fdbFoundIncorret);

    // A category that is not a word never reaches the next request.
    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] = "200 rock&cmd=x 0b021a02 T\r\n";
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, escolher), fdbError);

    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] = "202 No match found\r\n";
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, escolher), fdbNotFound);

    // An oversized reply and a closed port end as errors.
    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] =
        "200 rock 0b021a02 T\r\n" + QByteArray(TCDDBConnect::MaxResposta + 10, 'x');
    // The first line alone would be a valid match; it is the size, past MaxResposta, that makes
    // this an error.
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, escolher), fdbError);
    // The look-up still holds the address taken at the start, where nobody listens any more.
    falso.servidor.close();
    EXPECT_EQ(c.GetInfoForCurrentCD(d, e, escolher), fdbError);
}

namespace {
// A drive whose disc comes and goes while the watch reads it from its thread.
class TDriveTrocado : public ICDDrive
{
public:
    // Written by the test and read by the watch's thread, hence atomic, as is the count of
    // readings.
    std::atomic<bool> pronto{false};
    std::atomic<int> leituras{0};
    bool Ready() override
    {
        ++leituras;
        return pronto;
    }
    int TotalTrackCount() override { return 0; }
    TOC TrackPosition(int) override { return {}; }
    TOC TrackLength(int) override { return {}; }
    void Eject() override { pronto = false; }
};

// Runs this thread's events while waiting, because notices from the watch's thread reach their
// owner through them; a plain sleep would never see them. Gives up after 5 seconds, and the last
// check decides the result.
bool cddbAguardar(const std::function<bool()> &condicao)
{
    QElapsedTimer t;
    t.start();
    while (!condicao() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicao();
}
} // namespace

TEST(CDDB, TheDriveWatchTellsOfAnInsertedAndAnEjectedDiscOnTheOwnersThread)
{
    auto drive = std::make_shared<TDriveTrocado>();
    int insercoes = 0;
    int ejecoes = 0;
    {
        // The inner block ends the monitor's life before the final check, while the drive lives on
        // to be counted.
        TCDMonitor monitor(drive);
        EXPECT_FALSE(monitor.Pronto());
        // The connection has no context object, so the function runs in whichever thread emits.
        // The check therefore pins the emission itself to the main thread, and the plain int
        // counters need no lock.
        QObject::connect(&monitor, &TCDMonitor::OnInsert, [&] {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            ++insercoes;
        });
        QObject::connect(&monitor, &TCDMonitor::OnEject, [&] { ++ejecoes; });
        drive->pronto = true;
        EXPECT_TRUE(cddbAguardar([&] { return insercoes == 1; }));
        EXPECT_TRUE(monitor.Pronto());
        drive->Eject();
        EXPECT_TRUE(cddbAguardar([&] { return ejecoes == 1; }));
        // Readings without a change tell nothing.
        const int lidas = drive->leituras;
        // Two more readings, because the one counted last may still be under way: when the second
        // starts, the first has certainly finished with the disc out.
        EXPECT_TRUE(cddbAguardar([&] { return drive->leituras >= lidas + 2; }));
        EXPECT_EQ(insercoes, 1);
        EXPECT_EQ(ejecoes, 1);
    }
    // Gone with its owner: no more readings.
    const int lidas = drive->leituras;
    // Two intervals leave a thread that was still polling time for at least one more reading.
    QThread::msleep(2 * TCDMonitor::IntervaloMs);
    EXPECT_EQ(drive->leituras, lidas);
}

TEST(CDDB, TheLookUpDialogShowsTheDiscAndWritesTheCorrectionsBackCutToTheCataloguesWidths)
{
    TCDDBFalso falso;
    TDriveFalso d = cddbDriveDoisFaixas();
    TCDDBConnect c;
    c.Server = falso.Endereco();
    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] =
        "210 matches\r\nfolk 0b021a02 Banda / Folk\r\nrock 0b021a02 Banda Azul / Mar Aberto\r\n.\r\n";
    falso.respostas[QStringLiteral("cddb read rock 0b021a02")] = cddbLeitura;

    TCDDBEntry e;
    QStringList vistos;
    // Works inside the look-up dialog: notes what it shows, then edits it and confirms. In the
    // grid, column 1 is the track's title and column 2 its artist.
    const std::function<void(QWidget *)> dialogo = [&](QWidget *w) {
        auto *f = qobject_cast<TFormFreeDB *>(w);
        ASSERT_TRUE(f);
        vistos << f->EditInterprete->text() << f->sgFaixas->item(1, 1)->text() << f->sgFaixas->item(1, 2)->text();
        f->grab().save(QStringLiteral("/tmp/cdimp/freedb.png"));
        // 60 characters go in and 50 must come back, the cut to the catalogue's width.
        f->EditTitulo->setText(QString(60, u't'));
        f->sgFaixas->item(0, 1)->setText(QStringLiteral("  Primeira Faixa "));
        f->ButtonOK->click();
    };
    bool ok = false;
    ComModal([&] { ok = TFormFreeDB::Executar(e, d, c); },
             [&](QWidget *w) {
                 auto *escolha = qobject_cast<TCDDBMultipleMatchesForm *>(w);
                 ASSERT_TRUE(escolha);
                 // There is nothing to confirm until a row is selected.
                 EXPECT_FALSE(escolha->ButtonOK->isEnabled());
                 // Row 1 is the rock disc, the one whose read the fake knows; folk would be
                 // answered with 500.
                 escolha->MatchesList->setCurrentRow(1);
                 EXPECT_TRUE(escolha->ButtonOK->isEnabled());
                 // Set before the click, since accepting the choice lets Executar go on to the
                 // next dialog, which would otherwise open with nobody to answer it.
                 QuandoModal(dialogo, w);
                 escolha->ButtonOK->click();
             });
    EXPECT_TRUE(ok);
    EXPECT_EQ(vistos,
              (QStringList{QStringLiteral("Banda Azul"), QStringLiteral("Segunda"), QStringLiteral("Convidada")}));
    EXPECT_EQ(e.CDTitle, QString(50, u't'));
    // The blanks around the edited title are gone and the untouched track is kept as read.
    EXPECT_EQ(e.Tracks, (QStringList{QStringLiteral("Primeira Faixa"), QStringLiteral("Segunda")}));
    EXPECT_EQ(e.Artists, (QStringList{QStringLiteral("Banda Azul"), QStringLiteral("Convidada")}));

    // Not found and a dead server are told; neither confirms.
    falso.respostas[QStringLiteral("cddb query 0b021a02 2 150 18900 538")] = "202 No match found\r\n";
    QString texto;
    // Notes the message and presses OK, which lets the blocked Executar return.
    const auto caixa = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        texto = box->text();
        box->button(QMessageBox::Ok)->click();
    };
    // ok is still true from the confirmed run, so the false below must come from this call.
    ComModal([&] { ok = TFormFreeDB::Executar(e, d, c); }, caixa);
    EXPECT_FALSE(ok);
    EXPECT_EQ(texto, QStringLiteral("CD não encontrado no FreeDB!"));
    falso.servidor.close();
    ComModal([&] { ok = TFormFreeDB::Executar(e, d, c); }, caixa);
    EXPECT_FALSE(ok);
    EXPECT_EQ(texto, TFormFreeDB::MensagemErroConexao());
}
