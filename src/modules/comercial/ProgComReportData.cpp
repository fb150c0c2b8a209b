/*
 * Lays out and fills the printed commercial schedule, one group of rows per break. The constructor
 * registers the default layout, whose bands read a data source called Programacao and group it by
 * HORARIO. Vincular copies the caller's dataset into an in-memory source of that name, working out
 * the break label and the flags row by row. Visualizar binds first and only then opens the base
 * class's preview. The field names in the layout and the list in Vincular must stay in step.
 */
#include "ProgComReportData.h"

#include "report/ReportExpression.h"

#include "data/DataSet.h"
#include "data/Field.h"

#include "core/TimeFormat.h"

namespace {

TReportObject progComReportMemo(const QString &nome, const QRectF &r, const QString &texto, bool negrito = false)
{
    TReportObject o = TReportObject::memo(nome, r, texto);
    o.font.bold = negrito;
    o.font.size = 9;
    o.wordWrap = false;
    return o;
}

} // namespace

TDmProgComReport::TDmProgComReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutProgCom());
    setTitulo(NomeRelatorio);
}

TDmProgComReport::~TDmProgComReport() = default;

TReportLayout TDmProgComReport::LayoutProgCom()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &p = layout.pages.first();
    const double largura = p.paperWidth() - p.leftMargin - p.rightMargin;
    struct Coluna
    {
        const char *titulo;
        const char *texto;
        double largura;
    };
    const double wFlags = 14, wBreak = 16, wTempo = 22, wCodigo = 30;
    // Client and material share what the four fixed columns (82 in total) leave. With a usable
    // width of 190, 108 remain: 48.6 for the client and 59.4 for the material.
    const double wResto = largura - wFlags - wBreak - wTempo - wCodigo;
    const Coluna colunas[] = {
        {"Break", "[Programacao.\"BREAK\"]", wBreak},
        {"Cliente", "[Programacao.\"CLIENTE_NOME\"]", wResto * 0.45},
        {"Material", "[Programacao.\"TEXTO\"]", wResto * 0.55},
        {"Tempo", "[FormatarTimeCode(<Programacao.\"TEMPO\">)]", wTempo},
        {"Código", "[Programacao.\"ARQUIVO\"]", wCodigo},
        {"", "[Programacao.\"FLAGS\"]", wFlags},
    };
    TReportBand cab = TReportBand::make(btColumnHeader, QStringLiteral("ColumnHeader"), 6);
    TReportBand dados = TReportBand::make(btMasterData, QStringLiteral("MasterDataProgramacao"), 4.5);
    dados.dataSet = QStringLiteral("Programacao");
    double x = 0;
    int i = 0;
    // One pass builds the heading and the data cell from the same width and x, so they stay
    // aligned; i keeps the object names distinct.
    for (const Coluna &c : colunas) {
        TReportObject h = progComReportMemo(QStringLiteral("LabelColuna%1").arg(i), {x, 0.5, c.largura, 5},
                                            QString::fromUtf8(c.titulo), true);
        h.frame = fsBottom;
        cab.objects << h;
        dados.objects << progComReportMemo(QStringLiteral("MemoColuna%1").arg(i), {x, 0, c.largura, 4.5},
                                           QString::fromUtf8(c.texto));
        x += c.largura;
        ++i;
    }
    TReportBand grupo = TReportBand::make(btGroupHeader, QStringLiteral("GroupHeaderBreak"), 1);
    grupo.dataBand = dados.name;
    // Grouped by the full time and not by BREAK, which Vincular leaves blank after a break's first
    // row and which would split the group.
    grupo.condition = QStringLiteral("Programacao.\"HORARIO\"");
    TReportBand rodape = TReportBand::make(btGroupFooter, QStringLiteral("GroupFooterBreak"), 6);
    rodape.group = grupo.name;
    // Left edge of the Tempo column: break, client and material end here, so the total falls under
    // the times it sums.
    const double xTempo = wBreak + wResto;
    TReportObject rotulo = progComReportMemo(QStringLiteral("LabelTotalBreak"), {0, 0.5, xTempo, 5},
                                             QStringLiteral("Total do break:"), true);
    rotulo.alignment = Qt::AlignRight | Qt::AlignTop;
    TReportObject total = progComReportMemo(QStringLiteral("MemoTotalBreak"), {xTempo, 0.5, wTempo, 5},
                                            QStringLiteral("[FormatarTimeCode(SUM(<Programacao.\"TEMPO\">))]"), true);
    total.frame = fsTop;
    rodape.objects << rotulo << total;
    p.bands << cab << grupo << dados << rodape;
    layout.name = NomeRelatorio;
    return layout;
}

void TDmProgComReport::Vincular(TDataSet &insercoes)
{
    // The break time only on the first row of its break; the flags side by side.
    m_insercoes = std::make_unique<TMemoryReportDataSource>(QStringList{
        QStringLiteral("HORARIO"), QStringLiteral("BREAK"), QStringLiteral("CLIENTE_NOME"), QStringLiteral("TEXTO"),
        QStringLiteral("TEMPO"), QStringLiteral("ARQUIVO"), QStringLiteral("FLAGS")});
    // The caller's dataset is walked with its own cursor, so its row is remembered and put back
    // after the loop.
    const TBookmark marca = insercoes.GetBookmark();
    QDateTime anterior;
    bool primeiro = true;
    for (insercoes.First(); !insercoes.Eof(); insercoes.Next()) {
        const QDateTime horario = insercoes.FieldByName(QStringLiteral("HORARIO")).AsDateTime().toDateTime();
        // Only the previous row is compared, so rows must come sorted by time: 08:00, 08:00, 08:30
        // print as "08:00", blank, "08:30". `primeiro` spares the first row a comparison with an
        // unset time.
        const bool novoBreak = primeiro || horario != anterior;
        primeiro = false;
        anterior = horario;
        QStringList flags;
        if (insercoes.FieldByName(QStringLiteral("CALHAU")).AsString().compare(QStringLiteral("1"), Qt::CaseInsensitive)
            == 0)
            flags << QStringLiteral("(+)");
        if (insercoes.FieldByName(QStringLiteral("DETERMINADO"))
                .AsString()
                .compare(QStringLiteral("1"), Qt::CaseInsensitive)
            == 0)
            flags << QStringLiteral("(D)");
        // Values go in by position, in the order of the names given to the constructor above.
        // TEMPO stays a number because the footer sums it.
        m_insercoes->append({horario, novoBreak ? horario.toString(QStringLiteral("HH:mm")) : QString(),
                             insercoes.FieldByName(QStringLiteral("CLIENTE_NOME")).AsString(),
                             insercoes.FieldByName(QStringLiteral("TEXTO")).AsString(),
                             qlonglong(insercoes.FieldByName(QStringLiteral("TEMPO")).AsInteger()),
                             insercoes.FieldByName(QStringLiteral("ARQUIVO")).AsString(), flags.join(u' ')});
    }
    if (insercoes.BookmarkValid(marca))
        insercoes.GotoBookmark(marca);
    // The report gets a plain pointer; m_insercoes keeps the rows alive after this method returns.
    setDataSource(QStringLiteral("Programacao"), m_insercoes.get());
    setFrameRate(int(TTimeFormat::FramesPorSegundo()), TTimeFormat::DropFrame());
    setVariable(QStringLiteral("FramesPorSegundo"), qlonglong(TTimeFormat::FramesPorSegundo()));
}

void TDmProgComReport::Visualizar(TDataSet &insercoes, QWidget *parent)
{
    Vincular(insercoes);
    TCustomDmReport::Visualizar(parent);
}
