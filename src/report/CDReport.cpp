/*
 * Describes a portrait report of CDs with their songs and connects it to two data sets. The
 * constructor installs the layout from LayoutCD() as the default; Visualizar() first binds the
 * data through Vincular() and then hands over to the base class. Layout and data meet only through
 * names, so the data set names in the bands, in the bracketed expressions and in Vincular() must
 * stay the same.
 */
#include "CDReport.h"

namespace {

// Works on its own copy, so it can wrap a new object right inside a list of band contents.
TReportObject negrito(TReportObject o)
{
    o.font.bold = true;
    return o;
}

} // namespace

TDmCDReport::TDmCDReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutCD());
    setTitulo(NomeRelatorio);
}

TReportLayout TDmCDReport::LayoutCD()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    // A reference, not a copy, so the bands appended at the end land in the returned layout.
    // LayoutNevra() must supply at least one page, since first() needs a non-empty list.
    TReportPage &page = layout.pages.first();
    const double width = page.paperWidth() - page.leftMargin - page.rightMargin;

    // Three rows start at 0, 6 and 12 and are 5 high, so the last ends at 17 within the band's 20.
    // Labels take 25 in width and values start at 26, filling the rest.
    TReportBand cd = TReportBand::make(btMasterData, QStringLiteral("MasterDataCD"), 20);
    cd.dataSet = QStringLiteral("DatasetCD");
    cd.objects << negrito(TReportObject::memo(QStringLiteral("LabelCodigo"), {0, 0, 25, 5}, QStringLiteral("Código:")))
               << TReportObject::memo(QStringLiteral("MemoCodigo"), {26, 0, width - 26, 5},
                                      QStringLiteral("[DatasetCD.\"CODIGO\"]"))
               << negrito(TReportObject::memo(QStringLiteral("LabelInterprete"), {0, 6, 25, 5},
                                              QStringLiteral("Intérprete:")))
               << TReportObject::memo(QStringLiteral("MemoInterprete"), {26, 6, width - 26, 5},
                                      QStringLiteral("[DatasetCD.\"INTERPRETE\"]"))
               << negrito(TReportObject::memo(QStringLiteral("LabelTitulo"), {0, 12, 25, 5}, QStringLiteral("Título:")))
               << TReportObject::memo(QStringLiteral("MemoTituloCD"), {26, 12, width - 26, 5},
                                      QStringLiteral("[DatasetCD.\"TITULO\"]"));

    const double faixa = 20;
    // The track column has a fixed width and the other two share what remains. With a usable width
    // of 190, coluna is 85, the columns start at 0, 85 and 170, and the last ends at 190. Header
    // and detail use the same figures, which keeps captions above their values.
    const double coluna = (width - faixa) / 2;
    TReportBand cabecalho = TReportBand::make(btHeader, QStringLiteral("HeaderMusicas"), 12);
    // Must equal the name given to the detail band below, as this string is what ties the header
    // to it.
    cabecalho.dataBand = QStringLiteral("DetailDataMusica");
    TReportObject titulo =
        negrito(TReportObject::memo(QStringLiteral("LabelMusicas"), {0, 0, width, 6}, QStringLiteral("Músicas")));
    titulo.font.size = 12;
    TReportObject colInterprete = negrito(
        TReportObject::memo(QStringLiteral("LabelColInterprete"), {0, 6, coluna, 5}, QStringLiteral("Intérprete")));
    colInterprete.frame = fsBottom;
    TReportObject colNome =
        negrito(TReportObject::memo(QStringLiteral("LabelColNome"), {coluna, 6, coluna, 5}, QStringLiteral("Nome")));
    colNome.frame = fsBottom;
    TReportObject colFaixa = negrito(
        TReportObject::memo(QStringLiteral("LabelColFaixa"), {2 * coluna, 6, faixa, 5}, QStringLiteral("Faixa")));
    colFaixa.frame = fsBottom;
    colFaixa.alignment = Qt::AlignRight | Qt::AlignTop;
    cabecalho.objects << titulo << colInterprete << colNome << colFaixa;

    TReportBand musica = TReportBand::make(btDetailData, QStringLiteral("DetailDataMusica"), 5);
    musica.dataSet = QStringLiteral("DatasetMusica");
    // Names the CD band as master, so renaming that band means changing this too.
    musica.master = QStringLiteral("MasterDataCD");
    TReportObject numero = TReportObject::memo(QStringLiteral("MemoFaixa"), {2 * coluna, 0, faixa, 5},
                                               QStringLiteral("[DatasetMusica.\"FAIXACD\"]"));
    numero.alignment = Qt::AlignRight | Qt::AlignTop;
    musica.objects << TReportObject::memo(QStringLiteral("MemoMusicaInterprete"), {0, 0, coluna, 5},
                                          QStringLiteral("[DatasetMusica.\"INTERPRETE\"]"))
                   << TReportObject::memo(QStringLiteral("MemoNome"), {coluna, 0, coluna, 5},
                                          QStringLiteral("[DatasetMusica.\"NOME\"]"))
                   << numero;

    // The bands are copied in here, so changes to them have to come before this line.
    page.bands << cd << cabecalho << musica;
    layout.name = NomeRelatorio;
    return layout;
}

void TDmCDReport::Vincular(TDataSet *cd, TDataSet *musicas)
{
    setDataSet(QStringLiteral("DatasetCD"), cd, true);
    setDataSet(QStringLiteral("DatasetMusica"), musicas);
}

void TDmCDReport::Visualizar(TDataSet *cd, TDataSet *musicas, QWidget *parent)
{
    // Binding comes first so that the base class call already has the data sets of this request.
    Vincular(cd, musicas);
    TCustomDmReport::Visualizar(parent);
}

#include "moc_CDReport.cpp"
