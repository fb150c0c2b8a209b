/*
 * Builds the standard company page and fits it to the title, subtitle and logo settings of one
 * report. The constructor installs the layout and binds the "Empresa" data; the setters only store
 * values, and AjustarLayout later applies them to the layout it is handed. The two halves meet
 * through object names such as "MemoSubTitulo" and "Cabecalho", so a name changed in LayoutNevra
 * must change in AjustarLayout too.
 */
#include "NevraReport.h"

#include "DadosEmpresaReport.h"

#include "core/AppRegistry.h"

TDmNevraReport::TDmNevraReport(IReportLayoutStore *store, QObject *parent) : TCustomDmReport(store, parent)
{
    DefinirLayoutPadrao(LayoutNevra());
    // The header's company comes from the companies data module when one is registered.
    // Without one, the header prints without company data.
    setDataSource(QStringLiteral("Empresa"), &m_semEmpresa);
    TAppRegistry &registry = TAppRegistry::Instance();
    // The registry is asked once, at construction: a companies module registered later does not
    // reach this report. A registered module may also return no data set, and then the empty
    // source stays bound.
    if (registry.Has<IDadosEmpresaReport>())
        if (TDataSet *empresa = registry.Get<IDadosEmpresaReport>()->DataSetEmpresa())
            setDataSet(QStringLiteral("Empresa"), empresa, true);
}

void TDmNevraReport::setTitulo(const QString &titulo)
{
    m_titulo = titulo;
    setNome(NomeSeguro(titulo, 95));
}

TReportLayout TDmNevraReport::LayoutNevra(TReportOrientation orientation)
{
    TReportLayout layout;
    TReportPage page;
    page.name = QStringLiteral("Page1");
    page.setA4();
    page.orientation = orientation;
    page.printIfEmpty = false;
    // Width between the margins, from which the header and footer are laid out. At 277 mm the
    // company name runs from 32 to 227 and the date from 229 to 277, so the 82 taken off is 32 for
    // the logo side and 50 for the date side.
    const double width = page.paperWidth() - page.leftMargin - page.rightMargin;

    TReportBand header = TReportBand::make(btPageHeader, QStringLiteral("Cabecalho"), 24);
    header.objects << TReportObject::picture(QStringLiteral("PictureLogo"), {0, 0, 30, 20},
                                             QStringLiteral("Empresa.LOGO"));
    TReportObject empresa = TReportObject::memo(QStringLiteral("MemoEmpresa"), {32, 0, width - 82, 7},
                                                QStringLiteral("[Empresa.\"NOME\"]"));
    empresa.font.size = 14;
    empresa.font.bold = true;
    TReportObject titulo =
        TReportObject::memo(QStringLiteral("MemoTitulo"), {32, 8, width - 82, 6}, QStringLiteral("[Titulo]"));
    titulo.font.size = 12;
    TReportObject subTitulo =
        TReportObject::memo(QStringLiteral("MemoSubTitulo"), {32, 15, width - 82, 5}, QStringLiteral("[SubTitulo]"));
    TReportObject data =
        TReportObject::memo(QStringLiteral("MemoData"), {width - 48, 0, 48, 5}, QStringLiteral("[Date] [Time]"));
    data.alignment = Qt::AlignRight | Qt::AlignTop;
    data.font.size = 8;
    header.objects << empresa << titulo << subTitulo << data
                   << TReportObject::line(QStringLiteral("LinhaCabecalho"), {0, 23}, {width, 23});

    TReportBand footer = TReportBand::make(btPageFooter, QStringLiteral("Rodape"), 6);
    // Spans the full width so that its top frame rules off the whole footer; the page number sits
    // over its last 50 mm, aligned to the right.
    TReportObject rodape = TReportObject::memo(QStringLiteral("MemoRodape"), {0, 1, width, 5}, LinhaRodape);
    rodape.font.size = 7;
    rodape.frame = fsTop;
    TReportObject pagina = TReportObject::memo(QStringLiteral("MemoPagina"), {width - 50, 1, 50, 5},
                                               QStringLiteral("Página [(<Page>)] de [(<TotalPages>)]"));
    pagina.alignment = Qt::AlignRight | Qt::AlignTop;
    pagina.font.size = 8;
    footer.objects << rodape << pagina;

    page.bands << header << footer;
    layout.pages << page;
    return layout;
}

void TDmNevraReport::AjustarLayout(TReportLayout &layout)
{
    // Set before the header is looked up, so a layout without the standard header can still use
    // both variables.
    setVariable(QStringLiteral("Titulo"), m_titulo);
    setVariable(QStringLiteral("SubTitulo"), m_subTitulo);
    TReportBand *header = layout.band(QStringLiteral("Cabecalho"));
    if (!header)
        return; // a user's layout without the standard header
    // Without a subtitle a long title wraps into the subtitle's room instead of losing its end.
    TReportObject *titulo = layout.object(QStringLiteral("MemoTitulo"));
    const TReportObject *subTitulo = layout.object(QStringLiteral("MemoSubTitulo"));
    // In the standard layout the title goes from 8 to 14 mm and the subtitle ends at 20, so the
    // title grows from 6 to 12 mm high.
    if (titulo && subTitulo && m_subTitulo.isEmpty() && subTitulo->rect.bottom() > titulo->rect.bottom())
        titulo->rect.setBottom(subTitulo->rect.bottom());
    if (TReportObject *sub = layout.object(QStringLiteral("MemoSubTitulo"))) {
        const qsizetype lines = m_subTitulo.isEmpty() ? 1 : m_subTitulo.count(u'\n') + 1;
        // Taken from the height of one line, so it must come before setHeight. With 3 lines of 5
        // mm, grow is 10: the subtitle becomes 15 high, the header goes from 24 to 34 and the rule
        // from 23 to 33. Running this twice on one layout would multiply the height again.
        const double grow = (lines - 1) * sub->rect.height();
        sub->rect.setHeight(sub->rect.height() * lines);
        header->height += grow;
        for (TReportObject &o : header->objects)
            if (o.kind == okLine && o.rect.top() >= sub->rect.top())
                o.rect.translate(0, grow);
    }
    if (!m_imprimirLogo) {
        if (TReportObject *logo = layout.object(QStringLiteral("PictureLogo")))
            logo->visible = false;
        // The height is set outright, whatever the subtitle lines added above. The memos keep
        // their width and only move: setMargemEsquerda(1500) puts their left edge at 15 mm instead
        // of 32.
        header->height = m_margemSuperior;
        for (const char *name : {"MemoEmpresa", "MemoTitulo", "MemoSubTitulo"})
            if (TReportObject *o = layout.object(QLatin1String(name)))
                o->rect.moveLeft(m_margemEsquerda);
        for (TReportPage &p : layout.pages)
            p.setA4();
    }
}

#include "moc_NevraReport.cpp"
