// The dot-matrix export: a small check-copy layout printed as ESC/P text and compared byte for
// byte with its golden file; the options; sending raw to a print queue (through a stand-in for
// lp) and to a device or file.

#include "FixedMeasurer.h"

#include "report/DotMatrixExport.h"
#include "report/ReportEngine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The printer's grid: 10 characters and 6 lines to the inch.
double col(double n)
{
    // Positions and sizes in these layouts are in millimetres, 25.4 to the inch, so col(10) is
    // 25.4 and col(2) is 5.08. Giving every position as whole columns and lines makes the expected
    // output countable by hand.
    return n * 25.4 / 10;
}
double lin(double n)
{
    return n * 25.4 / 6;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// the contents has to check for emptiness itself.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text is decoded as UTF-8 because the samples carry accents. The name goes through Latin-1,
// so keep it plain ASCII.
TReportObject memo(const char *nome, QRectF rect, const char *texto)
{
    return TReportObject::memo(QString::fromLatin1(nome), rect, QString::fromUtf8(texto));
}

// Runs a one-page layout with two records through the real engine, so the golden comparison covers
// band filling as well as the export. Any change to a text, position or font here changes the
// bytes and needs a matching golden file.
TPreparedReport copiaDeCheque()
{
    TReportLayout layout;
    TReportPage &page = layout.pages.emplace_back();
    page.width = col(80);
    page.height = lin(22);
    // Two of the 80 columns go to the left margin and none to the right, leaving 78. The title and
    // the separator are 78 wide for that reason, and the date ends there too: 58 + 20.
    page.leftMargin = col(2);
    page.topMargin = lin(1);
    page.rightMargin = page.bottomMargin = 0;

    TReportBand cabecalho = TReportBand::make(btReportTitle, QStringLiteral("Cabecalho"), lin(3));
    TReportObject empresa = memo("MemoEmpresa", {0, 0, col(40), lin(1)}, "Rádio Açaí FM Ltda.");
    empresa.font.bold = true;
    TReportObject data = memo("MemoData", {col(58), 0, col(20), lin(1)}, "17/12/2026");
    data.alignment = Qt::AlignRight | Qt::AlignTop;
    TReportObject titulo = memo("MemoTitulo", {0, lin(1), col(78), lin(1)}, "Cópia de Cheque");
    titulo.alignment = Qt::AlignHCenter | Qt::AlignTop;
    titulo.font.underline = true;
    cabecalho.objects << empresa << data << titulo
                      << TReportObject::line(QStringLiteral("Separador"), {0, lin(2)}, {col(78), lin(2)});

    TReportBand itens = TReportBand::make(btMasterData, QStringLiteral("Itens"), lin(1));
    // This name must match the one given to setDataSource and the prefix inside the bracketed
    // fields, and the field names must match the columns of the data source.
    itens.dataSet = QStringLiteral("Itens");
    TReportObject valor = memo("MemoValor", {col(30), 0, col(15), lin(1)}, "[Itens.\"VALOR\"]");
    valor.alignment = Qt::AlignRight | Qt::AlignTop;
    // The value ends at column 45 and this starts at 46, which leaves one blank column between
    // them.
    TReportObject obs = memo("MemoObs", {col(46), 0, col(32), lin(1)}, "[Itens.\"OBS\"]");
    obs.font.condensed = true;
    itens.objects << memo("MemoDescricao", {0, 0, col(30), lin(1)}, "[Itens.\"DESCRICAO\"]") << valor << obs;

    TReportBand total = TReportBand::make(btReportSummary, QStringLiteral("Total"), lin(2));
    // 22 + 23 ends at column 45, the same right edge as the values above, so the total lines up
    // with them. The amount is fixed text, not a computed sum: it equals 1.234,56 + 65,50, and
    // must be edited by hand if the records change.
    TReportObject soma = memo("MemoTotal", {col(22), 0, col(23), lin(1)}, "Total: 1.300,06");
    soma.alignment = Qt::AlignRight | Qt::AlignTop;
    soma.font.bold = true;
    TReportObject assinatura = memo("MemoAssinatura", {0, lin(1), col(40), lin(1)}, "Assinatura: ____________");
    assinatura.font.italic = true;
    total.objects << soma << assinatura;
    page.bands << cabecalho << itens << total;

    // The values of each record below follow the order of these column names.
    TMemoryReportDataSource dados({QStringLiteral("DESCRICAO"), QStringLiteral("VALOR"), QStringLiteral("OBS")});
    dados.append({QStringLiteral("Spot 30s"), QStringLiteral("1.234,56"), QStringLiteral("Veiculação de janeiro")});
    // Printer codes hidden in a record never reach the printer; a tab is a blank.
    dados.append({QStringLiteral("Fita\x1b@ K7\tdupla"), QStringLiteral("65,50"), QString()});
    TFixedMeasurer medidor;
    TReportEngine engine(layout);
    // The measurer and the data source are locals passed by address, so prepare() has to run
    // before this function returns.
    engine.setMeasurer(&medidor);
    engine.setDataSource(QStringLiteral("Itens"), &dados);
    return engine.prepare();
}

// Builds the prepared pages directly, without the engine, so the option cases depend on the export
// alone. Two identical pages show what is sent between pages as well as after the last one.
TPreparedReport duasPaginas(const QString &texto, bool condensado = false)
{
    TPreparedReport r;
    for (int i = 0; i < 2; ++i) {
        TPreparedPage &p = r.pages.emplace_back();
        p.width = col(40);
        p.height = lin(10);
        TPreparedItem item;
        item.rect = QRectF(col(2), lin(1), col(20), lin(1));
        item.text = texto;
        item.font.condensed = condensado;
        p.items << item;
    }
    return r;
}

} // namespace

TEST(DotMatrixExport, ACheckCopyPrintsAsItsGoldenText)
{
    const QByteArray bytes = TDotMatrixExport::render(copiaDeCheque());
    const QByteArray golden = lerArquivo(QStringLiteral(ORBENTA_REPORT_TEST_DATA "/copia_cheque.prn"));
    // Stops here when the golden file is missing, since lerArquivo would return nothing and the
    // comparison would only show a confusing difference.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(bytes, golden) << bytes.toHex(' ').constData();
    // The search includes " K7" because ESC @ alone is also the export's own opening code. This
    // check still holds if the golden file is regenerated with a mistake in it.
    EXPECT_FALSE(bytes.contains("\x1b@ K7")) << "a record's own ESC sequence";
}

TEST(DotMatrixExport, OptionsChangeSpacingPageBreaksAndLetters)
{
    const struct
    {
        const char *caso;
        // Filled by position: lines per inch, form feed after each page, ESC @ and form length at
        // the start, letters without accents. At 8 lines an inch the 10-line page becomes 10 * 8 /
        // 6 = 13.3, sent as 13, or 0x0d.
        TDotMatrixOptions opcoes;
        const char *texto;
        bool condensado;
        // The literals are split after some hex escapes because C++ takes every hex digit that
        // follows: "\x1b2" would be one escape, not ESC and the digit 2. The same goes for \xe7
        // before an "a".
        QByteArray esperado;
    } casos[] = {
        // ESC @, 1/6" lines, a form of 10 lines, one blank line, the text two columns in, FF.
        {"padrão",
         {},
         "Açaí",
         false,
         QByteArray("\x1b@\x1b"
                    "2\x1b"
                    "C\x0a\r\n  A\xe7"
                    "a\xed\r\n\f\r\n  A\xe7"
                    "a\xed\r\n\f")},
        {"formulário contínuo",
         {6, false, true, false},
         "Açaí",
         false,
         QByteArray("\x1b@\x1b"
                    "2\x1b"
                    "C\x0a\r\n  A\xe7"
                    "a\xed\r\n\r\n  A\xe7"
                    "a\xed\r\n")},
        // 8 lines an inch: the item 1/6" down sits on the second 1/8" line, a form of 13 lines.
        {"8 linhas e sem acentos",
         {8, true, true, true},
         "Açaí Ω",
         false,
         QByteArray("\x1b@\x1b"
                    "0\x1b"
                    "C\x0d\r\n  Acai ?\r\n\f\r\n  Acai ?\r\n\f")},
        // Condensed: SI before and DC2 after, on its own row.
        {"condensado sem inicializar",
         {6, false, false, false},
         "abc",
         true,
         QByteArray("\x1b"
                    "2\r\n  \x0f"
                    "abc\x12\r\n\r\n  \x0f"
                    "abc\x12\r\n")},
    };
    for (const auto &c : casos) {
        const QByteArray bytes =
            TDotMatrixExport::render(duasPaginas(QString::fromUtf8(c.texto), c.condensado), c.opcoes);
        EXPECT_EQ(bytes, c.esperado) << c.caso << ": " << bytes.toHex(' ').constData();
    }
}

TEST(DotMatrixPrinter, QueuesGetTheBytesRawThroughLpAndBadNamesAreRefused)
{
    // Each name breaks the rule in its own way: empty, readable as an option, a space, a shell
    // separator, a path, a trailing newline.
    for (const char *nome : {"", "-o", "a b", "fila;rm", "../x", "fila\n"})
        EXPECT_FALSE(TDotMatrixPrinter::NomeFilaValido(QString::fromLatin1(nome))) << nome;
    for (const char *nome : {"Epson_LX300", "lx300@servidor", "fila-2.matricial"})
        EXPECT_TRUE(TDotMatrixPrinter::NomeFilaValido(QString::fromLatin1(nome))) << nome;

    QTemporaryDir dir;
    // A stand-in for lp: keeps its arguments and what it read, and fails for the queue "falha".
    const QString lp = dir.filePath(QStringLiteral("lp"));
    QFile script(lp);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes one argument per line, and its $2 is the queue name because the printer
    // class passes -d first. Both %1 marks become the temporary directory, while %s is left for
    // the shell's printf.
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/stdin'\n"
                       "if [ \"$2\" = falha ]; then echo 'lp: The printer or class does not exist.' >&2; exit 1; fi\n")
            .arg(dir.path())
            .toUtf8());
    // The script must be closed before it is run: this flushes it, and Linux refuses to execute a
    // file still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // This setting is static and outlasts the test, so the checks below use EXPECT: a failed
    // ASSERT would return before the last line puts "lp" back.
    TDotMatrixPrinter::setProgramaLp(lp);

    // The length is explicit and must be kept in step with the text: ESC, @, five letters, CR, LF
    // and FF make 10.
    const QByteArray bytes("\x1b@texto\r\n\f", 10);
    QString erro;
    EXPECT_TRUE(TDotMatrixPrinter::EnviarParaFila(QStringLiteral("Epson_LX300"), bytes, &erro)) << qPrintable(erro);
    EXPECT_EQ(lerArquivo(dir.filePath(QStringLiteral("args"))), QByteArray("-d\nEpson_LX300\n-o\nraw\n"));
    EXPECT_EQ(lerArquivo(dir.filePath(QStringLiteral("stdin"))), bytes);

    // The message joins the queue name with what the program wrote to stderr, without its final
    // newline.
    EXPECT_FALSE(TDotMatrixPrinter::EnviarParaFila(QStringLiteral("falha"), bytes, &erro));
    EXPECT_EQ(erro, QStringLiteral("A impressão na fila \"falha\" falhou: lp: The printer or class does not exist."));
    EXPECT_FALSE(TDotMatrixPrinter::EnviarParaFila(QStringLiteral("-o"), bytes, &erro));
    EXPECT_EQ(erro, QStringLiteral("Nome de fila de impressão inválido: \"-o\"."));

    // A program that cannot be started is reported differently from one that runs and exits with
    // an error. Just the start of the message is compared.
    TDotMatrixPrinter::setProgramaLp(dir.filePath(QStringLiteral("nao-existe")));
    EXPECT_FALSE(TDotMatrixPrinter::EnviarParaFila(QStringLiteral("Epson_LX300"), bytes, &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível executar"))) << qPrintable(erro);
    TDotMatrixPrinter::setProgramaLp(QStringLiteral("lp"));
}

TEST(DotMatrixPrinter, OnlyCharacterDevicesAndRegularFilesAreWritten)
{
    QTemporaryDir dir;
    const QByteArray bytes("\x1b@abc\r\n\f", 8);
    QString erro;
    const QString arquivo = dir.filePath(QStringLiteral("cheque.prn"));
    // The file does not exist yet, so this also covers creating it.
    ASSERT_TRUE(TDotMatrixPrinter::EnviarParaDispositivo(arquivo, bytes, &erro)) << qPrintable(erro);
    EXPECT_EQ(lerArquivo(arquivo), bytes);
    EXPECT_TRUE(TDotMatrixPrinter::EnviarParaDispositivo(QStringLiteral("/dev/null"), bytes, &erro))
        << qPrintable(erro);

    EXPECT_FALSE(TDotMatrixPrinter::EnviarParaDispositivo(dir.path(), bytes, &erro));
    EXPECT_EQ(erro, QStringLiteral("\"%1\" não é um dispositivo de impressão nem um arquivo.").arg(dir.path()));
    // Opening a FIFO for writing normally blocks until a reader appears, and none does here, so a
    // refusal has to come without waiting on it.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(TDotMatrixPrinter::EnviarParaDispositivo(fifo, bytes, &erro));
    // A name made of blanks counts as no destination at all and gets its own message.
    EXPECT_FALSE(TDotMatrixPrinter::EnviarParaDispositivo(QStringLiteral("  "), bytes, &erro));
    EXPECT_EQ(erro, QStringLiteral("Informe o dispositivo ou o arquivo de destino."));
    // The parent directory does not exist, so the file cannot be created and the call must report
    // failure.
    EXPECT_FALSE(
        TDotMatrixPrinter::EnviarParaDispositivo(dir.filePath(QStringLiteral("nao/existe.prn")), bytes, &erro));
}
