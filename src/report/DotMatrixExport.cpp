/*
 * Turns prepared pages into a byte stream of text and ESC/P codes for a dot-matrix printer, and
 * sends it to an lp queue, a character device or a file. render maps millimetres to a grid of
 * columns and rows and collects text segments per row; dotMatrixRow then writes a row's blanks,
 * styles and text from left to right. Styles are tracked by difference, so a row must start and
 * end plain. The senders report failure by returning false with the reason in erro, which may be
 * null.
 */
#include "DotMatrixExport.h"

#include "base/Win1252Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr double DotMatrixMmPerInch = 25.4;

enum TDotMatrixAttr { daBold = 1, daItalic = 2, daUnderline = 4, daCondensed = 8 };

struct TDotMatrixSegment
{
    double column = 0; // in columns of the normal pitch
    QString text;
    int attrs = 0;
};

QString &dotMatrixLpProgram()
{
    static QString program = QStringLiteral("lp");
    return program;
}

// Width of one character of a segment, in columns of the normal pitch.
double dotMatrixCharWidth(int attrs)
{
    return (attrs & daCondensed)
               ? TDotMatrixExport::ColunasPorPolegada / TDotMatrixExport::ColunasCondensadasPorPolegada
               : 1.0;
}

// Texts come from records: tabs become blanks, every other control character goes.
QString dotMatrixClean(const QString &line, bool semAcentos)
{
    // Decomposing splits an accented letter into base and mark, and the loop then drops the mark:
    // "ção" comes out as "cao".
    QString s = semAcentos ? line.normalized(QString::NormalizationForm_D) : line;
    QString out;
    out.reserve(s.size());
    for (const QChar c : std::as_const(s)) {
        if (c == u'\t')
            out += u' ';
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            continue;
        else if (semAcentos && c.category() == QChar::Mark_NonSpacing)
            continue;
        else
            out += c;
    }
    return out;
}

// Word wrap at `width` characters: at the last blank that fits, else a hard cut.
QStringList dotMatrixWrap(const QString &line, int width)
{
    QStringList out;
    QString rest = line;
    while (rest.size() > width) {
        // The search starts at index width itself, so a word that fills the line exactly is kept:
        // "ABCD EFGH" at width 4 gives "ABCD" and "EFGH". With no blank, or one just at index 0,
        // the cut falls at width. width must be at least 1, or the cut would be 0 and the loop
        // would not end.
        qsizetype cut = rest.lastIndexOf(u' ', width);
        if (cut <= 0)
            cut = width;
        out << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    out << rest;
    return out;
}

QByteArray dotMatrixAttrCodes(int from, int to)
{
    // Codes come out just for the bits that differ between from and to. The literals are split
    // after \x1b because E, F, 4 and 5 are hexadecimal digits and would be read as part of the
    // escape.
    QByteArray b;
    const auto toggle = [&](int bit, const char *on, const char *off) {
        if ((from & bit) != (to & bit))
            b += (to & bit) ? QByteArray(on) : QByteArray(off);
    };
    toggle(daBold,
           "\x1b"
           "E",
           "\x1b"
           "F");
    toggle(daItalic,
           "\x1b"
           "4",
           "\x1b"
           "5");
    // The length is given because the off code ends in a zero byte, which a plain string
    // conversion would drop.
    if ((from & daUnderline) != (to & daUnderline))
        b += (to & daUnderline) ? QByteArray("\x1b-\x01", 3) : QByteArray("\x1b-\x00", 3);
    toggle(daCondensed, "\x0f", "\x12");
    return b;
}

QByteArray dotMatrixRow(QList<TDotMatrixSegment> segments)
{
    // The sort is stable: of two texts at the same column, the one added first wins and the later
    // one loses the part already covered.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const TDotMatrixSegment &a, const TDotMatrixSegment &b) { return a.column < b.column; });
    QByteArray out;
    double cur = 0;
    int attrs = 0;
    for (TDotMatrixSegment s : segments) {
        const double w = dotMatrixCharWidth(s.attrs);
        if (s.column < cur - 1e-9) {
            // What an earlier text covers already is left out.
            const qsizetype skip = qsizetype(std::ceil((cur - s.column) / w - 1e-9));
            // With cur at 10, a normal-pitch "ABCDEFG" at column 7 skips 3 characters and prints
            // "DEFG" from 10. A text starting left of column 0 loses its first characters the same
            // way.
            s.text = s.text.mid(skip);
            s.column += skip * w;
        }
        if (s.text.isEmpty())
            continue;
        const double gap = s.column - cur;
        if (gap > 1e-9) {
            // Styles go off before the gap, so its blanks have normal width and carry no
            // underline.
            out += dotMatrixAttrCodes(attrs, 0);
            attrs = 0;
            if (std::abs(gap - std::round(gap)) < 1e-6) {
                out += QByteArray(qsizetype(std::lround(gap)), ' ');
            } else {
                // ESC $: absolute position in sixtieths of an inch from the left margin.
                const int pos = int(std::lround(s.column * 60.0 / TDotMatrixExport::ColunasPorPolegada));
                // The position goes low byte first: 300 is sent as 44 and 1.
                out += "\x1b$";
                out += char(pos & 0xff);
                out += char((pos >> 8) & 0xff);
            }
        }
        out += dotMatrixAttrCodes(attrs, s.attrs);
        attrs = s.attrs;
        out += TWin1252Codec::encode(s.text);
        cur = s.column + s.text.size() * w;
    }
    // The next row assumes plain style, so whatever is still on is switched off here.
    out += dotMatrixAttrCodes(attrs, 0);
    return out;
}

} // namespace

QByteArray TDotMatrixExport::render(const TPreparedReport &report, const TDotMatrixOptions &opcoes)
{
    const int lpi = opcoes.linhasPorPolegada == 8 ? 8 : 6;
    const double colMm = DotMatrixMmPerInch / ColunasPorPolegada;
    const double rowMm = DotMatrixMmPerInch / lpi;
    QByteArray out;
    if (opcoes.inicializar)
        out += "\x1b@";
    // Line spacing must be set before the form length below, which the printer counts in lines of
    // the current spacing.
    out += lpi == 8 ? "\x1b"
                      "0"
                    : "\x1b"
                      "2";
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        const TPreparedPage &page = report.pages[p];
        // An A4 page of 297 mm at 6 lines per inch gives 297 / 4.233 = 70.16, so 70 rows. The
        // small addend keeps an exact multiple from rounding down.
        const int rows = std::max(1, int(std::floor(page.height / rowMm + 1e-6)));
        if (p == 0 && opcoes.inicializar && rows <= 127) {
            // ESC C n: the form is n lines long, so a form feed ends up at the next form's top.
            out += "\x1b"
                   "C";
            out += char(rows);
        }
        QMap<int, QList<TDotMatrixSegment>> linhas;
        for (const TPreparedItem &item : page.items) {
            const int row0 = int(std::lround(item.rect.top() / rowMm));
            if (item.kind == okLine) {
                // A level line prints as dashes across its width.
                if (std::abs(item.rect.height()) < rowMm / 2) {
                    const int n = int(std::lround(std::abs(item.rect.width()) / colMm));
                    if (n > 0)
                        linhas[row0] << TDotMatrixSegment{double(std::lround(item.rect.normalized().left() / colMm)),
                                                          QString(n, u'-'), 0};
                }
                // Upright and sloped lines end here without output.
                continue;
            }
            if (item.kind != okMemo && item.kind != okRichText)
                continue;
            int attrs = 0;
            if (item.font.bold)
                attrs |= daBold;
            if (item.font.italic)
                attrs |= daItalic;
            if (item.font.underline)
                attrs |= daUnderline;
            if (item.font.condensed)
                attrs |= daCondensed;
            const double charMm = colMm * dotMatrixCharWidth(attrs);
            const int width = std::max(1, int(std::floor(item.rect.width() / charMm + 1e-6)));
            QStringList texto;
            QString t = item.text;
            t.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n').remove(u'\r');
            for (const QString &linha : t.split(u'\n')) {
                const QString limpa = dotMatrixClean(linha, opcoes.removerAcentos);
                texto << (item.wordWrap ? dotMatrixWrap(limpa, width) : QStringList{limpa});
            }
            // Trailing blank lines would otherwise count in the vertical alignment below.
            while (!texto.isEmpty() && texto.last().trimmed().isEmpty())
                texto.removeLast();
            if (texto.isEmpty())
                continue;
            const int altura = std::max(1, int(std::floor(item.rect.height() / rowMm + 1e-6)));
            // In a frame 5 rows high, 2 lines move down 1 row when centred and 3 when aligned to
            // the bottom. A text taller than its frame starts at the top.
            int desloc = 0;
            if (item.alignment & Qt::AlignVCenter)
                desloc = std::max(0, (altura - int(texto.size())) / 2);
            else if (item.alignment & Qt::AlignBottom)
                desloc = std::max(0, altura - int(texto.size()));
            const double col0 = std::lround(item.rect.left() / colMm);
            for (qsizetype i = 0; i < texto.size(); ++i) {
                QString linha = texto[i];
                // Trailing blanks would spoil right alignment and could hide a neighbouring text
                // in dotMatrixRow.
                while (linha.endsWith(u' '))
                    linha.chop(1);
                if (linha.isEmpty())
                    continue;
                // With a width of 20, a 14-character line is indented by 6 at the right and by 3
                // when centred. The indent counts the item's own characters, hence the factor
                // below that turns it into normal columns.
                int recuo = 0;
                const int sobra = width - int(linha.size());
                if (sobra > 0 && (item.alignment & Qt::AlignRight))
                    recuo = sobra;
                else if (sobra > 0 && (item.alignment & Qt::AlignHCenter))
                    recuo = sobra / 2;
                linhas[row0 + desloc + int(i)]
                    << TDotMatrixSegment{col0 + recuo * dotMatrixCharWidth(attrs), linha, attrs};
            }
        }
        // QMap keeps its keys sorted, so lastKey is the last used row. Rows with no text still
        // send a line end, and negative rows, from items above the page top, are not reached.
        const int ultima = linhas.isEmpty() ? -1 : linhas.lastKey();
        for (int r = 0; r <= ultima; ++r)
            out += dotMatrixRow(linhas.value(r)) + "\r\n";
        if (opcoes.saltoPagina)
            out += '\f';
    }
    return out;
}

bool TDotMatrixExport::exportFile(const TPreparedReport &report, const QString &path, const TDotMatrixOptions &opcoes,
                                  QString *erro)
{
    return TDotMatrixPrinter::EnviarParaDispositivo(path, render(report, opcoes), erro);
}

// ---- sending ----------------------------------------------------------------------------------

void TDotMatrixPrinter::setProgramaLp(const QString &programa)
{
    dotMatrixLpProgram() = programa;
}

bool TDotMatrixPrinter::NomeFilaValido(const QString &fila)
{
    // The first character cannot be a hyphen, so lp does not take the name for an option: "-x" is
    // refused. So is an empty name or one over 128 characters.
    static const QRegularExpression nome(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.@][A-Za-z0-9_.@-]{0,127}")));
    return nome.match(fila).hasMatch();
}

bool TDotMatrixPrinter::EnviarParaFila(const QString &fila, const QByteArray &bytes, QString *erro)
{
    const auto falha = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (!NomeFilaValido(fila))
        return falha(QStringLiteral("Nome de fila de impressão inválido: \"%1\".").arg(fila));
    QProcess lp;
    // The arguments go as a list: nothing passes through a shell.
    lp.start(dotMatrixLpProgram(), {QStringLiteral("-d"), fila, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(10000))
        return falha(
            QStringLiteral("Não foi possível executar \"%1\": %2").arg(dotMatrixLpProgram(), lp.errorString()));
    lp.write(bytes);
    // lp reads the job from its standard input until the end, so with the channel left open it
    // would wait until the timeout.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        return falha(QStringLiteral("A fila de impressão \"%1\" não respondeu.").arg(fila));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString motivo = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return falha(QStringLiteral("A impressão na fila \"%1\" falhou: %2")
                         .arg(fila, motivo.isEmpty() ? lp.errorString() : motivo));
    }
    return true;
}

bool TDotMatrixPrinter::EnviarParaDispositivo(const QString &caminho, const QByteArray &bytes, QString *erro)
{
    const auto falha = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (caminho.trimmed().isEmpty())
        return falha(QStringLiteral("Informe o dispositivo ou o arquivo de destino."));
    std::error_code ec;
    const std::filesystem::path p(caminho.toStdString());
    const std::filesystem::file_status st = std::filesystem::status(p, ec);
    // Character devices are written directly, since QSaveFile works through a temporary file that
    // it renames over the target. Without buffering, a write error shows in the result checked
    // here.
    if (std::filesystem::is_character_file(st)) {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size())
            return falha(QStringLiteral("Não foi possível escrever em \"%1\": %2").arg(caminho, f.errorString()));
        return true;
    }
    // Directories, pipes, sockets and block devices are refused; a path that does not exist passes
    // and becomes a new file.
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
        return falha(QStringLiteral("\"%1\" não é um dispositivo de impressão nem um arquivo.").arg(caminho));
    // An existing file keeps its old content unless the whole write and the commit succeed.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return falha(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    return true;
}
