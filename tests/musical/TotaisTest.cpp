// The music consults without a server: a work-list song's colour by its executions, the item
// codes of the schedule print, the rows the print takes ("Somente Músicas" from 6 to 8 o'clock)
// read back from its PDF, and the conflicts table's texts and colours.

#include "musical/MusicaisConsultas.h"
#include "musical/ProgMusDia.h"
#include "musical/TotaisRegras.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Builds one schedule row. The static counter gives each row its own id for the whole test run, so
// tests should take an id from the row itself and not assume a number. The name also serves as the
// description.
TProgMusLinha linha(int hora, char codigo, const QString &interprete, const QString &nome)
{
    TProgMusLinha l;
    static int n = 0;
    l.id = QString::number(++n);
    l.hora = hora;
    l.codigo = codigo;
    l.interprete = interprete;
    l.nome = nome;
    l.descricao = nome;
    return l;
}

// Returns the text of the PDF, with an empty string meaning that pdftotext is not installed, which
// the caller turns into a skip.
QString pdfTexto(const QString &pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The exit code counts only once the process has ended, hence the wait of up to 30 seconds
    // first. The marker is not empty, so a failed conversion makes the text checks fail instead of
    // skipping them.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(TotaisRegras, AWorkListSongIsRedBelowItsExecutionsBlueAboveBlackWhenEqual)
{
    // Colours are compared as opaque ARGB: 8 against 10 gives red, 12 against 10 blue.
    EXPECT_EQ(TotaisRegras::CorLinhaLista(8, 10), 0xFFFF0000u);
    EXPECT_EQ(TotaisRegras::CorLinhaLista(12, 10), 0xFF0000FFu);
    EXPECT_EQ(TotaisRegras::CorLinhaLista(10, 10), 0xFF000000u);
}

TEST(TotaisRegras, ThePrintTakesTheHoursAlwaysAndTheTickedItems)
{
    // With the first argument true, the item choices play no part and only H and M remain.
    EXPECT_EQ(TotaisRegras::ItensImpressao(true, {}), QStringLiteral("HM"));
    TotaisRegras::TItensPersonalizados itens;
    // A default-made choice has everything ticked. Clearing two items below drops B and L and
    // leaves the other codes in their order.
    EXPECT_EQ(TotaisRegras::ItensImpressao(false, itens), QStringLiteral("HMIBCOL"));
    itens.breaks = false;
    itens.locucao = false;
    EXPECT_EQ(TotaisRegras::ItensImpressao(false, itens), QStringLiteral("HMICO"));
    // Both ends of the range count, so 6 and 8 print. Hour 9 fails on the range, while the B row
    // at 7 fails on its code alone.
    EXPECT_TRUE(TotaisRegras::LinhaImpressa(6, 'M', 6, 8, QStringLiteral("HM")));
    EXPECT_TRUE(TotaisRegras::LinhaImpressa(8, 'H', 6, 8, QStringLiteral("HM")));
    EXPECT_FALSE(TotaisRegras::LinhaImpressa(9, 'M', 6, 8, QStringLiteral("HM")));
    EXPECT_FALSE(TotaisRegras::LinhaImpressa(7, 'B', 6, 8, QStringLiteral("HM")));
}

TEST(ImpressaoProgramacaoMusical, OnlySongsFromSixToEightPrintsTheirHoursAndSongs)
{
    TProgMusDia dia;
    // Hours 5 and 9 lie just outside the printed range, to catch a limit that is off by one.
    for (int h : {5, 6, 7, 8, 9}) {
        dia.push_back(linha(h, 'H', QStringLiteral("Hora %1").arg(h), {}));
        dia.push_back(linha(h, 'M', QStringLiteral("Intérprete %1").arg(h), QStringLiteral("Canção %1").arg(h)));
        dia.push_back(linha(h, 'B', {}, QStringLiteral("Break das %1").arg(h)));
        dia.push_back(linha(h, 'C', {}, QStringLiteral("Comentário %1").arg(h)));
    }
    TDmProgramacaoMusicalReport report;
    TDmProgramacaoMusicalReport::TExtras extras;
    // Each hour adds four rows in the order H, M, B, C, so index 5 is the second row of the second
    // hour: the song at 6. Changing the rows above moves this index.
    extras.insert(dia[5].id, {QStringLiteral("CD 12 - 3"), QStringLiteral("cancao6.mp3")});
    report.PrepararRelatorio(dia, extras, 6, 8, TotaisRegras::ItensImpressao(true, {}));
    EXPECT_EQ(report.Itens(), QStringLiteral("HM"));

    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("programacao.pdf"));
    QString erro;
    ASSERT_TRUE(report.ExportarPDF(pdf, &erro)) << erro.toStdString();
    const QString texto = pdfTexto(pdf);
    // The skip comes after the export has been asserted, so that part is tested even without the
    // tool.
    if (texto.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    for (int h : {6, 7, 8}) {
        EXPECT_TRUE(texto.contains(QStringLiteral("Intérprete %1").arg(h))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Canção %1").arg(h))) << texto.toStdString();
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("CD 12 - 3"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("cancao6.mp3"))) << texto.toStdString();
    // The first two are songs left out by their hour; the last two are inside the range and left
    // out by their item code.
    for (const QString &fora : {QStringLiteral("Canção 5"), QStringLiteral("Canção 9"), QStringLiteral("Break das 7"),
                                QStringLiteral("Comentário 7")})
        EXPECT_FALSE(texto.contains(fora)) << fora.toStdString();
}

TEST(FrameChoques, EachConflictShowsItsTextOnItsColour)
{
    TFrameChoques frame;
    TChoque interprete;
    interprete.Data = TDateTime::fromDate(QDate(2026, 3, 10));
    interprete.Hora = 7;
    interprete.Tipo = tcInterprete;
    interprete.MusicaInterprete = QStringLiteral("Elis Regina");
    interprete.MusicaNome = QStringLiteral("Madalena");
    // The copies differ only in Tipo, so differences in text and colour between the rows come from
    // the type alone.
    TChoque feminino = interprete;
    feminino.Tipo = tcFeminino;
    TChoque musica = interprete;
    musica.Tipo = tcMusica;
    frame.MostrarChoques({interprete, feminino, musica});
    // This must stop the test on a mismatch, because item() returns null for a missing cell and
    // the lines below dereference it.
    ASSERT_EQ(frame.Tabela->rowCount(), 3);
    EXPECT_EQ(frame.Tabela->item(0, 3)->text(), QStringLiteral("Elis Regina - Madalena"));
    EXPECT_EQ(frame.Tabela->item(0, 2)->text(), QStringLiteral("07"));
    EXPECT_EQ(frame.Tabela->item(1, 3)->text(), QStringLiteral("Choque de vocal feminino!"));
    EXPECT_EQ(frame.Tabela->item(0, 3)->background().color().rgba(), 0xFFA6D2FFu);
    EXPECT_EQ(frame.Tabela->item(1, 3)->background().color().rgba(), 0xFFFFFF9Du);
    EXPECT_EQ(frame.Tabela->item(2, 3)->background().color().rgba(), 0xFFFFA4A4u);
    // Column 0 is hidden but still exists, so the indexes 2 and 3 used above count it.
    EXPECT_TRUE(frame.Tabela->isColumnHidden(0));
}
