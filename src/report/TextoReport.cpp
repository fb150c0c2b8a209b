/*
 * Builds the layout of the text sheet in code and binds it to a dataset. The constructor registers
 * the layout as the default; Visualizar binds the records and then hands over to the base class
 * for the preview. Layout and binding meet only through the dataset name "DatasetTextos", which
 * has to stay the same in both.
 */
#include "TextoReport.h"

namespace {

// Labels are 28 mm wide at the left edge, which leaves a 2 mm gap before the values at 30.
TReportObject rotulo(const QString &name, double top, const QString &text)
{
    TReportObject o = TReportObject::memo(name, {0, top, 28, 5}, text);
    o.font.bold = true;
    return o;
}

} // namespace

TDmTextoReport::TDmTextoReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutTexto());
    setTitulo(NomeRelatorio);
}

// Starts from the common portrait layout of LayoutNevra and adds one master band to its first
// page.
TReportLayout TDmTextoReport::LayoutTexto()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &page = layout.pages.first();
    const double width = page.paperWidth() - page.leftMargin - page.rightMargin;
    TReportBand dados = TReportBand::make(btMasterData, QStringLiteral("MasterDataTexto"), 30);
    dados.dataSet = QStringLiteral("DatasetTextos");
    // Band and rich text both stretch, so the band can follow a text taller than the 10 mm planned
    // for it.
    dados.stretch = true;
    dados.objects << rotulo(QStringLiteral("LabelCliente"), 0, QStringLiteral("Cliente:"))
                  << TReportObject::memo(QStringLiteral("MemoCliente"), {30, 0, width - 30, 5},
                                         QStringLiteral("[DatasetTextos.\"CLIENTE\"]"))
                  << rotulo(QStringLiteral("LabelDescricao"), 6, QStringLiteral("Descrição:"))
                  << TReportObject::memo(QStringLiteral("MemoDescricao"), {30, 6, width - 30, 5},
                                         QStringLiteral("[DatasetTextos.\"DESCRICAO\"]"))
                  << rotulo(QStringLiteral("LabelDataInicio"), 12, QStringLiteral("Data Início:"));
    TReportObject inicio = TReportObject::memo(QStringLiteral("MemoDataInicio"), {30, 12, 40, 5},
                                               QStringLiteral("[DatasetTextos.\"DATA_INICIO\"]"));
    inicio.hideZeros = true;
    TReportObject texto =
        TReportObject::richText(QStringLiteral("RichTexto"), {0, 19, width, 10}, QStringLiteral("DatasetTextos.TEXTO"));
    // The rich text is the lowest object of the band, from 19 to 29 mm of its 30, so its growth
    // runs into no other object.
    texto.stretch = true;
    dados.objects << inicio << texto;
    page.bands << dados;
    layout.name = NomeRelatorio;
    return layout;
}

void TDmTextoReport::Vincular(TDataSet *textos)
{
    setDataSet(QStringLiteral("DatasetTextos"), textos, true);
}

void TDmTextoReport::Visualizar(TDataSet *textos, QWidget *parent)
{
    // Binding comes first so that the preview finds the dataset under the name the layout uses.
    Vincular(textos);
    TCustomDmReport::Visualizar(parent);
}

#include "moc_TextoReport.cpp"
