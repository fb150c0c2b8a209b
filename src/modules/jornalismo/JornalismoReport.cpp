/*
 * Lays out and previews the newsroom's texts from one master band that repeats per record. The
 * constructor installs the layout, Visualizar binds the data set and then starts the base preview,
 * and AjustarLayout applies the page choice to the layout it is given. Band and data set are found
 * by name, so those strings must agree across the methods.
 */
#include "JornalismoReport.h"

#include "JornalismoData.h"

namespace {

const QString bandaTextos = QStringLiteral("MasterDataJornalismo");

} // namespace

TDmJornalismoReport::TDmJornalismoReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutJornalismo());
    setTitulo(NomeRelatorio);
}

TReportLayout TDmJornalismoReport::LayoutJornalismo()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &page = layout.pages.first();
    const double width = page.paperWidth() - page.leftMargin - page.rightMargin;
    TReportBand dados = TReportBand::make(btMasterData, bandaTextos, 22);
    dados.dataSet = QStringLiteral("DatasetJornalismo");
    dados.stretch = true;
    TReportObject assunto = TReportObject::memo(QStringLiteral("MemoAssunto"), {0, 1, width, 6},
                                                QStringLiteral("[DatasetJornalismo.\"ASSUNTO\"]"));
    assunto.font.bold = true;
    assunto.font.family = QStringLiteral("Arial");
    assunto.font.size = 12;
    TReportObject data =
        TReportObject::memo(QStringLiteral("MemoDataHora"), {0, 7, width, 5},
                            QStringLiteral("[FormatDateTime('dd/mm/yyyy dddd', <DatasetJornalismo.\"DATA\">)] "
                                           "[DatasetJornalismo.\"HORA\"]"));
    // The heights fit inside the band of 22: subject from 1 to 7, date line from 7 to 12, body
    // from 13 to 21. Body and band both stretch for longer texts.
    TReportObject texto = TReportObject::richText(QStringLiteral("RichTexto"), {0, 13, width, 8},
                                                  QStringLiteral("DatasetJornalismo.TEXTO"));
    texto.stretch = true;
    dados.objects << assunto << data << texto;
    page.bands << dados;
    layout.name = NomeRelatorio;
    return layout;
}

// SepararPorPagina is read here and not in the constructor, because callers set it after creating
// the report.
void TDmJornalismoReport::AjustarLayout(TReportLayout &layout)
{
    TDmNevraReport::AjustarLayout(layout);
    for (TReportPage &page : layout.pages)
        for (TReportBand &band : page.bands)
            if (band.name == bandaTextos)
                band.startNewPage = SepararPorPagina;
}

void TDmJornalismoReport::Vincular(TdmJornalismo *dm)
{
    setDataSet(QStringLiteral("DatasetJornalismo"), dm->cdsJornalismo);
}

void TDmJornalismoReport::Visualizar(TdmJornalismo *dm, QWidget *parent)
{
    Vincular(dm);
    TCustomDmReport::Visualizar(parent);
}
