/*
 * Prints the check and its copy from layouts built in code, with the current data of a TDmCheque.
 * The public calls of the base class first attach cdsCheques under the name DadosCheque and then
 * pass control to TCustomDmReport or to a replaceable printing function. The two derived classes
 * supply their default layouts at construction. The bands refer to DadosCheque while the
 * expressions spell the dataset as Cheque, so both names have to agree.
 */
#include "ChequeReport.h"

#include "ChequeData.h"

#include "core/Abort.h"
#include "core/DmEmpresa.h"

#include <QDate>

namespace {

// Wrapping is off so that a long text stays on its line instead of running into the fields below;
// this is why the amount in words is split over two memos.
TReportObject chqMemo(const QString &nome, const QRectF &r, const QString &texto, bool negrito = false)
{
    TReportObject o = TReportObject::memo(nome, r, texto);
    o.font.bold = negrito;
    o.font.size = 10;
    o.wordWrap = false;
    return o;
}

// One printing function for the whole program, shared by both reports. It is a local static, so it
// exists from the first use and stays empty until SetImpressao fills it.
TDmChequeReportBase::TImpressao &chqImpressao()
{
    static TDmChequeReportBase::TImpressao imprimir;
    return imprimir;
}

// Pattern of a field expression: with VALOR as the argument it becomes [Cheque."VALOR"].
const QString Campo = QStringLiteral("[Cheque.\"%1\"]");

} // namespace

// ---- base -------------------------------------------------------------------------------------

TDmChequeReportBase::TDmChequeReportBase(IReportLayoutStore *store, QObject *parent) : TCustomDmReport(store, parent) {}

void TDmChequeReportBase::SetImpressao(TImpressao imprimir)
{
    // Replaces the function for later calls of Imprimir on any of these reports; an empty one
    // brings back the preview.
    chqImpressao() = std::move(imprimir);
}

void TDmChequeReportBase::vincular(TCustomDM *dataModulo)
{
    // The argument has to be a TDmCheque: null or another module makes the cast null and trips the
    // assertion.
    auto *cheque = qobject_cast<TDmCheque *>(dataModulo);
    ORBENTA_ASSERT(cheque);
    setDataSet(DadosCheque, cheque->cdsCheques, true);
}

void TDmChequeReportBase::Editar(TCustomDM *dataModulo, QWidget *parent)
{
    vincular(dataModulo);
    TCustomDmReport::Editar(parent);
}

void TDmChequeReportBase::Visualizar(TCustomDM *dataModulo, QWidget *parent)
{
    vincular(dataModulo);
    TCustomDmReport::Visualizar(parent);
}

void TDmChequeReportBase::Imprimir(TCustomDM *dataModulo, QWidget *parent)
{
    vincular(dataModulo);
    // The function receives this report with its dataset already attached. Without one, Imprimir
    // opens the same preview as Visualizar.
    if (chqImpressao())
        chqImpressao()(*this, parent);
    else
        TCustomDmReport::Visualizar(parent);
}

// ---- the check --------------------------------------------------------------------------------

TDmChequeReport::TDmChequeReport(IReportLayoutStore *store, QObject *parent) : TDmChequeReportBase(store, parent)
{
    DefinirLayoutPadrao(LayoutCheque());
    // Continuous check forms: no form feed, and the printer keeps its own set-up.
    OpcoesMatricial().saltoPagina = false;
    OpcoesMatricial().inicializar = false;
    setNome(QStringLiteral("Cheque"));
}

TReportLayout TDmChequeReport::LayoutCheque()
{
    TReportLayout layout;
    layout.name = QStringLiteral("Cheque");
    TReportPage p;
    p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = 5;
    TReportBand b = TReportBand::make(btMasterData, QStringLiteral("MasterDataCheque"), 76);
    b.dataSet = DadosCheque;
    // An expression without brackets, to be placed inside the two Copy calls. The first line takes
    // characters 1 to 57 and the second goes on from 58, for up to 250 more: a text of 80
    // characters puts 23 on the second line, one of 57 or fewer leaves it empty. If the first
    // line's length changes, the second's start has to change with it.
    const QString extenso = QStringLiteral("ValorPorExtenso(<Cheque.\"VALOR\">)");
    TReportObject valor =
        chqMemo(QStringLiteral("MemoValor"), {120, 4, 45, 6}, Campo.arg(QStringLiteral("VALOR")), true);
    valor.format = QStringLiteral("n2");
    valor.alignment = Qt::AlignRight | Qt::AlignTop;
    b.objects << valor
              << chqMemo(QStringLiteral("MemoExtenso1"), {20, 16, 150, 6},
                         QStringLiteral("[Copy(%1, 1, 57)]").arg(extenso))
              << chqMemo(QStringLiteral("MemoExtenso2"), {5, 24, 165, 6},
                         QStringLiteral("[Copy(%1, 58, 250)]").arg(extenso))
              << chqMemo(QStringLiteral("MemoNominal"), {10, 32, 160, 6}, Campo.arg(QStringLiteral("NOMINAL")))
              << chqMemo(QStringLiteral("MemoCidade"), {60, 42, 45, 6}, Campo.arg(QStringLiteral("CIDADE")))
              << chqMemo(QStringLiteral("MemoDia"), {107, 42, 10, 6},
                         QStringLiteral("[FormatDateTime('dd', <Cheque.\"DATA\">)]"))
              << chqMemo(QStringLiteral("MemoMes"), {120, 42, 30, 6},
                         QStringLiteral("[FormatDateTime('mmmm', <Cheque.\"DATA\">)]"))
              << chqMemo(QStringLiteral("MemoAno"), {153, 42, 15, 6},
                         QStringLiteral("[FormatDateTime('yyyy', <Cheque.\"DATA\">)]"));
    p.bands << b;
    layout.pages << p;
    return layout;
}

// ---- the copy ---------------------------------------------------------------------------------

TDmChequeCopiaReport::TDmChequeCopiaReport(IReportLayoutStore *store, QObject *parent)
    : TDmChequeReportBase(store, parent)
{
    DefinirLayoutPadrao(LayoutChequeCopia());
    setNome(QStringLiteral("Cópia de Cheque"));
}

TReportLayout TDmChequeCopiaReport::LayoutChequeCopia()
{
    TReportLayout layout;
    layout.name = QStringLiteral("Cópia de Cheque");
    TReportPage p;
    // The printable width; the rules, the title and the value column are sized from it, so they
    // follow the page's margins.
    const double largura = p.paperWidth() - p.leftMargin - p.rightMargin;
    TReportBand b = TReportBand::make(btMasterData, QStringLiteral("MasterDataCopia"), 120);
    b.dataSet = DadosCheque;
    double y = 0;
    b.objects << chqMemo(QStringLiteral("MemoData"), {0, y, 60, 6}, QStringLiteral("[Date]"));
    // Left empty on purpose: AjustarLayout finds this memo by its name and writes the company's
    // name into it.
    b.objects << chqMemo(QStringLiteral("MemoEmpresa"), {60, y, largura - 60, 6}, QString(), true);
    b.objects.last().alignment = Qt::AlignRight | Qt::AlignTop;
    y += 8;
    b.objects << chqMemo(QStringLiteral("MemoTracoTopo"), {0, y, largura, 5}, QString(96, u'-'));
    y += 6;
    b.objects << chqMemo(QStringLiteral("MemoTitulo"), {0, y, largura, 7}, QStringLiteral("Cópia de Cheque"), true);
    b.objects.last().alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += 9;
    b.objects << chqMemo(QStringLiteral("MemoTracoTitulo"), {0, y, largura, 5}, QString(96, u'-'));
    y += 7;
    // Adds one row, with the label in the first 35 units and the value from 36 to the right edge,
    // then moves y down by 7 through the reference capture. The first call, at y 30, creates
    // MemoNumeroRotulo and MemoNumero and leaves y at 37.
    const auto linha = [&](const char *nome, const QString &rotulo, const QString &valor, const QString &formato = {}) {
        b.objects << chqMemo(QStringLiteral("Memo%1Rotulo").arg(QLatin1String(nome)), {0, y, 35, 6}, rotulo, true);
        TReportObject v = chqMemo(QStringLiteral("Memo%1").arg(QLatin1String(nome)), {36, y, largura - 36, 6}, valor);
        v.format = formato;
        b.objects << v;
        y += 7;
    };
    linha("Numero", QStringLiteral("Cheque Nº:"), Campo.arg(QStringLiteral("NUMERO")));
    linha("Descricao", QStringLiteral("Descrição:"), Campo.arg(QStringLiteral("DESCRICAO")));
    linha("Favorecido", QStringLiteral("Favorecido:"), Campo.arg(QStringLiteral("RAZAOSOCIAL")));
    linha("Nominal", QStringLiteral("Nominal a:"), Campo.arg(QStringLiteral("NOMINAL")));
    linha("DataCheque", QStringLiteral("Data:"), QStringLiteral("[DateToStr(<Cheque.\"DATA\">)]"));
    linha("Assinatura", QStringLiteral("Assinatura:"), Campo.arg(QStringLiteral("ASSINATURA")));
    linha("Valor", QStringLiteral("Valor:"), Campo.arg(QStringLiteral("VALOR")), QStringLiteral("n2"));
    linha("Conta", QStringLiteral("Conta:"), Campo.arg(QStringLiteral("CONTA_DESC")));
    b.objects << chqMemo(QStringLiteral("MemoTracoFim"), {0, y, largura, 5}, QString(96, u'-'));
    // Replaces the provisional 120 now that the rows are placed: the heading ends at 30, eight
    // rows of 7 bring y to 86, and the band becomes 94 high. It is set before the band is appended
    // to the page.
    b.height = y + 8;
    p.bands << b;
    layout.pages << p;
    return layout;
}

void TDmChequeCopiaReport::AjustarLayout(TReportLayout &layout)
{
    // The name is filled in on the layout received, not stored in the default one. A layout
    // without this memo is left unchanged.
    if (TReportObject *empresa = layout.object(QStringLiteral("MemoEmpresa")))
        empresa->text = GetDmEmpresa().NomeEmpresaImpressao();
}
