/*
 * Builds the printed layouts of payment slips and booklets in code and runs them over a data set
 * of slips. Each layout is one page with one master band that repeats for each row; TDesenhoBoleto
 * adds texts, boxes, lines and pictures to that band, measured in millimetres from its top left
 * corner. Both layouts share the compensation form and differ in its sizes and in what stands
 * around it. The two functions at the end choose a report, give it the rows and then preview or
 * export it, in that order.
 */
#include "BoletoReport.h"

#include "data/DataSet.h"

#include "base/Exceptions.h"

namespace {

// Gives a placeholder such as [Boletos."CEDENTE"], which is filled in for each row at printing
// time. The name Boletos is written out here, so it has to agree with
// TDmBaseBoletoCarne::NomeDados, under which the rows are registered.
QString campo(const char *nome)
{
    return QStringLiteral("[Boletos.\"%1\"]").arg(QString::fromLatin1(nome));
}
// Amount and dates go through a format function inside the placeholder, so the slip does not
// depend on how the field itself is displayed: 1234.5 gets a thousands separator and two decimals.
const QString valorBoleto = QStringLiteral("[FormatFloat('#,##0.00', <Boletos.\"VALOR\">)]");
const QString vencimentoBoleto = QStringLiteral("[FormatDateTime('dd/mm/yyyy', <Boletos.\"VENCIMENTO\">)]");
const QString emissaoBoleto = QStringLiteral("[FormatDateTime('dd/mm/yyyy', <Boletos.\"EMISSAO\">)]");

// Places the objects of one band, each with a name of its own.
class TDesenhoBoleto
{
public:
    explicit TDesenhoBoleto(TReportBand &banda) : m_banda(banda) {}

    // Returns a reference to the object stored in the band, so the caller can still set its frame
    // or word wrap. Use it at once: adding another object may move the list's storage and leave
    // the reference dangling.
    TReportObject &texto(double x, double y, double w, double h, const QString &t, double tamanho = 8,
                         bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
    {
        TReportObject o = TReportObject::memo(nome(), QRectF(x, y, w, h), t);
        o.font.size = tamanho;
        o.font.bold = negrito;
        o.alignment = alinhamento;
        m_banda.objects << o;
        return m_banda.objects.last();
    }
    // A framed box with its label above and its value below.
    void caixa(double x, double y, double w, double h, const QString &rotulo, const QString &valor,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop, bool negrito = false)
    {
        // The frame belongs to the label's object, which covers the whole box, and it is set
        // before the value is added because that addition may invalidate the reference. The value
        // starts 2.3 mm lower to clear the label. An empty value adds no second object, leaving a
        // blank box to be filled in by hand.
        TReportObject &moldura = texto(x, y, w, h, rotulo, 5.5);
        moldura.frame = fsAll;
        moldura.frameWidth = 0.2;
        moldura.wordWrap = false;
        if (!valor.isEmpty())
            texto(x, y + 2.3, w, h - 2.3, valor, 8, negrito, alinhamento).wordWrap = true;
    }
    void linha(double x1, double y1, double x2, double y2, double largura = 0.2)
    {
        TReportObject o = TReportObject::line(nome(), QPointF(x1, y1), QPointF(x2, y2));
        o.frameWidth = largura;
        m_banda.objects << o;
    }
    void figura(double x, double y, double w, double h, const QString &campoFigura, bool manterProporcao)
    {
        TReportObject o = TReportObject::picture(nome(), QRectF(x, y, w, h), campoFigura);
        o.keepAspect = manterProporcao;
        m_banda.objects << o;
    }
    // The bank's logo (or its name when it has none), code with digit and, optionally, the line.
    void cabecalho(double x, double y, double largura, bool comLinha, bool compacto = false)
    {
        // Logo, code box and a 1 mm gap on each side of the code come before the digit line: 38 +
        // 20 + 2 = 60 mm, which leaves 130 of the 190 mm slip. In the compact form it is 27 + 16 +
        // 2 = 45 mm.
        const double logo = compacto ? 27 : 38, codigoW = compacto ? 16 : 20;
        figura(x, y, logo, 9, QStringLiteral("Boletos.LOGO"), true);
        // The name lies over the logo's area on purpose: TDmBoleto clears BANCO when it stores a
        // LOGO, so just one of the two shows.
        texto(x, y + 1.5, logo, 7, campo("BANCO"), compacto ? 8 : 10, true);
        TReportObject &codigo = texto(x + logo + 1, y + 2, codigoW, 7, campo("BANCO_COM_DIGITO"), compacto ? 10.5 : 13,
                                      true, Qt::AlignCenter);
        codigo.frame = fsLeft | fsRight;
        codigo.frameWidth = 0.5;
        if (comLinha) {
            const double inicio = logo + codigoW + 2;
            texto(x + inicio, y + 3, largura - inicio, 6, campo("LINHA_DIGITAVEL"), compacto ? 7.5 : 9.5, true,
                  Qt::AlignRight | Qt::AlignVCenter)
                .wordWrap = false;
        }
        linha(x, y + 9.2, x + largura, y + 9.2, 0.5);
    }
    void pagador(double x, double y, double w, double h, const char *rotulo)
    {
        caixa(x, y, w, h, QString::fromUtf8(rotulo),
              campo("NOME_SACADO") + QStringLiteral(" - CPF/CNPJ: ") + campo("CPF_CNPJ_SACADO") + QStringLiteral("\n")
                  + campo("ENDERECO_SACADO") + QStringLiteral(" - ") + campo("BAIRRO_SACADO") + QStringLiteral("\n")
                  + campo("CEP_SACADO") + QStringLiteral(" - ") + campo("CIDADE_SACADO") + QStringLiteral("/")
                  + campo("UF_SACADO"));
    }
    // The deduction and addition boxes, one under the other, from y.
    double deducoes(double x, double y, double w, double h)
    {
        // Five boxes are stacked, so the column is 5 * h high and the returned y is its bottom:
        // from 33 with h = 6 it ends at 63. They carry labels only, as these amounts are not known
        // when the slip is printed.
        for (const char *r : {"(-) Desconto", "(-) Outras Deduções / Abatimentos", "(+) Mora / Multa / Juros",
                              "(+) Outros Acréscimos", "(=) Valor Cobrado"}) {
            caixa(x, y, w, h, QString::fromUtf8(r), QString());
            y += h;
        }
        return y;
    }

    // The compensation form from (x, y), `w` wide, boxes `h` high (the instruction box `hi`);
    // returns its bottom.
    double fichaCompensacao(double x, double y, double w, double h, double hi, const char *rodape,
                            bool compacto = false)
    {
        // The right column has a fixed width and the left one takes the rest. For w = 190 that is
        // 45 and 145 mm; for the booklet's 141 mm it is 38 and 103 mm.
        const double d = compacto ? 38 : 45, e = w - d;
        cabecalho(x, y, w, true, compacto);
        y += 10;
        caixa(x, y, e, h, QStringLiteral("Local de Pagamento"), campo("LOCAL_PAGAMENTO"));
        caixa(x + e, y, d, h, QStringLiteral("Vencimento"), vencimentoBoleto, Qt::AlignRight | Qt::AlignTop, true);
        y += h;
        caixa(x, y, e, h, QStringLiteral("Beneficiário"),
              campo("CEDENTE") + QStringLiteral(" - CNPJ/CPF: ") + campo("CPF_CNPJ_CEDENTE"));
        caixa(x + e, y, d, h, QStringLiteral("Agência / Código Beneficiário"), campo("CODIGO_CEDENTE"),
              Qt::AlignRight | Qt::AlignTop);
        y += h;
        // The next two rows split the left column into five equal boxes, 29 mm each on the full
        // slip.
        const double c = e / 5;
        caixa(x, y, c, h, QStringLiteral("Data do Documento"), emissaoBoleto);
        caixa(x + c, y, c, h, QStringLiteral("Nº do Documento"), campo("NUMERO_DOCUMENTO"));
        caixa(x + 2 * c, y, c, h, QStringLiteral("Espécie Doc."), campo("ESPECIE_DOC"));
        caixa(x + 3 * c, y, c, h, QStringLiteral("Aceite"), campo("ACEITE"));
        caixa(x + 4 * c, y, c, h, QStringLiteral("Data do Processamento"), emissaoBoleto);
        caixa(x + e, y, d, h, QStringLiteral("Nosso Número"), campo("NOSSO_NUMERO"), Qt::AlignRight | Qt::AlignTop);
        y += h;
        caixa(x, y, c, h, QStringLiteral("Uso do Banco"), QString());
        caixa(x + c, y, c, h, QStringLiteral("Carteira"), campo("CARTEIRA"));
        caixa(x + 2 * c, y, c, h, QStringLiteral("Espécie"), campo("ESPECIE"));
        caixa(x + 3 * c, y, c, h, QStringLiteral("Quantidade"), QString());
        caixa(x + 4 * c, y, c, h, QStringLiteral("Valor"), QString());
        caixa(x + e, y, d, h, QStringLiteral("(=) Valor do Documento"), valorBoleto, Qt::AlignRight | Qt::AlignTop,
              true);
        y += h;
        caixa(x, y, e, hi, QStringLiteral("Instruções (Texto de responsabilidade do Beneficiário)"),
              campo("INSTRUCAO"));
        // A fifth of the instruction box's height for each deduction box makes both columns end on
        // the same line: 40 / 5 = 8 mm on the slip, 20 / 5 = 4 mm in the booklet.
        deducoes(x + e, y, d, hi / 5);
        y += hi;
        // The payer's box holds three lines of text. The height given here and the step below it
        // must stay equal, or the box and the line under it would overlap or part.
        pagador(x, y, w, compacto ? 11 : 14, "Pagador");
        y += compacto ? 11 : 14;
        texto(x, y, w / 2, 4, QStringLiteral("Sacador / Avalista"), 5.5);
        texto(x + w / 3, y, w * 2 / 3, 4, QString::fromUtf8(rodape), compacto ? 5.5 : 6.5, true,
              Qt::AlignRight | Qt::AlignTop);
        y += 4;
        // The bar code: 103 mm by 13 mm, with white around it for the readers.
        figura(x + 2, y + 1, 103, 13, QStringLiteral("Boletos.CODIGO_BARRAS_IMAGEM"), false);
        // The bar code starts 1 mm down and is 13 mm high, so 15 leaves 1 mm under it. It is drawn
        // without keeping its proportions, so the picture always fills the full 103 by 13 mm.
        return y + 15;
    }

private:
    // Texts, lines and pictures share one counter, so names stay distinct as long as a band is
    // filled by a single TDesenhoBoleto.
    QString nome() { return QStringLiteral("Memo%1").arg(++m_contador); }

    TReportBand &m_banda;
    int m_contador = 0;
};

// Makes a page with a single master band and hands back, through banda, a pointer to the band
// inside the returned layout. The pointer is taken after both appends because these store copies:
// drawing on the local b would change nothing in the layout. Adding pages or bands afterwards
// could move the band and leave the pointer invalid. The side margins of 10 mm leave the 190 mm
// used by the layouts on a sheet 210 mm wide.
TReportLayout layoutBase(const QString &nome, double alturaBanda, TReportBand **banda)
{
    TReportLayout layout;
    layout.name = nome;
    TReportPage page;
    page.leftMargin = 10;
    page.rightMargin = 10;
    page.topMargin = 8;
    page.bottomMargin = 8;
    TReportBand b = TReportBand::make(btMasterData, QStringLiteral("MasterData1"), alturaBanda);
    b.dataSet = TDmBaseBoletoCarne::NomeDados;
    page.bands << b;
    layout.pages << page;
    *banda = &layout.pages.last().bands.last();
    return layout;
}

} // namespace

TDmBaseBoletoCarne::TDmBaseBoletoCarne(QObject *parent) : TCustomDmReport(nullptr, parent) {}

// The pointer is kept for AntesDeImprimir and the rows are registered for the band under
// NomeDados. Nothing is owned here, so the data set must stay alive until the report is done.
void TDmBaseBoletoCarne::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    setDataSet(NomeDados, dataSet);
}

// Takes the recipient's e-mail and name from the row the data set stands on. With no data set, a
// closed one or an empty one there is no row to read, and the recipient is left as it was.
void TDmBaseBoletoCarne::AntesDeImprimir()
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return;
    setEnderecoDestinatario(m_dataSet->FieldByName(QStringLiteral("EMAIL")).AsString());
    setNomeDestinatario(m_dataSet->FieldByName(QStringLiteral("NOME_SACADO")).AsString());
}

// Stacks three parts in the band: the delivery receipt from 0 to 47 mm, the payer's receipt from
// 47 to 129, and the compensation form from 129 to 244, inside a band of 275. The running y
// carries each part's end to the next, so a changed height shifts all that follows.
TReportLayout TDmBoletoReport::LayoutBoleto()
{
    TReportBand *banda = nullptr;
    TReportLayout layout = layoutBase(QStringLiteral("Boleto"), 275, &banda);
    TDesenhoBoleto d(*banda);
    const double w = 190;

    // Protocolo de Entrega.
    d.texto(0, 0, w, 4, QStringLiteral("Protocolo de Entrega"), 7, true, Qt::AlignRight | Qt::AlignTop);
    d.cabecalho(0, 3, w, false);
    double y = 13;
    d.caixa(0, y, 95, 8, QStringLiteral("Beneficiário"), campo("CEDENTE"));
    d.caixa(95, y, 95, 8, QStringLiteral("Pagador"), campo("NOME_SACADO"));
    y += 8;
    d.caixa(0, y, 50, 8, QStringLiteral("Agência / Código Beneficiário"), campo("CODIGO_CEDENTE"));
    d.caixa(50, y, 50, 8, QStringLiteral("Nosso Número"), campo("NOSSO_NUMERO"));
    d.caixa(100, y, 30, 8, QStringLiteral("Vencimento"), vencimentoBoleto);
    d.caixa(130, y, 30, 8, QStringLiteral("Nº do Documento"), campo("NUMERO_DOCUMENTO"));
    d.caixa(160, y, 30, 8, QStringLiteral("Valor"), valorBoleto, Qt::AlignRight | Qt::AlignTop);
    y += 8;
    d.caixa(0, y, 60, 12, QStringLiteral(" Recebemos o bloqueto\n de características acima"), QString());
    d.caixa(60, y, 30, 12, QStringLiteral("Data"), QString());
    d.caixa(90, y, 40, 12, QStringLiteral("Assinatura"), QString());
    d.caixa(130, y, 60, 12, QStringLiteral("Motivos de não entrega (Para uso da Empresa Entregadora)"), QString());
    y += 15;
    d.linha(0, y, w, y, 0.1);
    y += 3;

    // Recibo do Pagador.
    d.texto(0, y, w, 4, QStringLiteral("Recibo do Pagador"), 7, true, Qt::AlignRight | Qt::AlignTop);
    d.cabecalho(0, y + 3, w, true);
    y += 13;
    const double e = 145, c = 45;
    d.caixa(0, y, e, 10, QStringLiteral("Beneficiário"),
            campo("CEDENTE") + QStringLiteral(" - CNPJ/CPF: ") + campo("CPF_CNPJ_CEDENTE") + QStringLiteral("\n")
                + campo("ENDERECO_COMPLETO_CEDENTE"));
    d.caixa(e, y, c, 10, QStringLiteral("Vencimento"), vencimentoBoleto, Qt::AlignRight | Qt::AlignTop, true);
    y += 10;
    d.caixa(0, y, 36, 8, QStringLiteral("Data do Documento"), emissaoBoleto);
    d.caixa(36, y, 55, 8, QStringLiteral("Agência / Código Beneficiário"), campo("CODIGO_CEDENTE"));
    d.caixa(91, y, 54, 8, QStringLiteral("Nosso Número"), campo("NOSSO_NUMERO"));
    d.caixa(e, y, c, 8, QStringLiteral("(=) Valor do Documento"), valorBoleto, Qt::AlignRight | Qt::AlignTop, true);
    y += 8;
    d.caixa(0, y, 45, 8, QStringLiteral("Nº do Documento"), campo("NUMERO_DOCUMENTO"));
    d.caixa(45, y, 100, 8, QStringLiteral("Pagador"), campo("NOME_SACADO"));
    y += 8;
    d.caixa(0, y, e, 32, QStringLiteral("Mensagens"), campo("MENSAGEM"));
    // The column starts 8 mm higher, beside the document number row, whose boxes end at 145 mm.
    // Its five boxes of 8 mm then match that row plus the message box: 8 + 32 = 40.
    d.deducoes(e, y - 8, c, 8);
    y += 32;
    d.texto(95, y, 95, 4, QStringLiteral("Autenticação Mecânica - Recibo do Pagador"), 6.5, true,
            Qt::AlignRight | Qt::AlignTop);
    y += 8;
    d.linha(0, y, w, y, 0.1);
    y += 3;

    // Ficha de Compensação.
    d.fichaCompensacao(0, y, w, 8, 40, "Autenticação Mecânica - Ficha de Compensação");
    return layout;
}

TDmBoletoReport::TDmBoletoReport(QObject *parent) : TDmBaseBoletoCarne(parent)
{
    DefinirLayoutPadrao(LayoutBoleto());
}

// Puts a narrow stub to the left of the compact compensation form. The stub ends at 84 mm and the
// form at 88, so both stay above the closing line at 90.5 in a band of 92; three booklet slips
// take 276 mm of a page.
TReportLayout TDmCarneReport::LayoutCarne()
{
    TReportBand *banda = nullptr;
    TReportLayout layout = layoutBase(QStringLiteral("Carnê"), 92, &banda);
    TDesenhoBoleto d(*banda);
    // The payer's stub, 48 mm, beside the compensation form, 140 mm.
    const double s = 46;
    d.texto(0, 0, s, 4, QStringLiteral("Recibo do Pagador"), 7, true);
    d.figura(0, 4, 30, 7, QStringLiteral("Boletos.LOGO"), true);
    // As in cabecalho, name and logo share one place and only one of them has content.
    d.texto(0, 5, 30, 6, campo("BANCO"), 9, true);
    d.texto(31, 5, s - 31, 6, campo("BANCO_COM_DIGITO"), 10, true, Qt::AlignRight | Qt::AlignTop);
    double y = 12;
    d.caixa(0, y, s, 7, QStringLiteral("Vencimento"), vencimentoBoleto, Qt::AlignRight | Qt::AlignTop, true);
    y += 7;
    d.caixa(0, y, s, 7, QStringLiteral("Nosso Número"), campo("NOSSO_NUMERO"), Qt::AlignRight | Qt::AlignTop);
    y += 7;
    d.caixa(0, y, s, 7, QStringLiteral("(=) Valor do Documento"), valorBoleto, Qt::AlignRight | Qt::AlignTop, true);
    y += 7;
    y = d.deducoes(0, y, s, 6);
    d.caixa(0, y, s, 7, QStringLiteral("Nº do Documento"), campo("NUMERO_DOCUMENTO"));
    y += 7;
    d.caixa(0, y, s, 14, QStringLiteral("Pagador"), campo("NOME_SACADO"));
    // The upright line runs in the middle of the 3 mm gap between the stub, which ends at 46, and
    // the form, which starts at 49.
    d.linha(s + 1.5, 0, s + 1.5, 89, 0.1);

    // The compensation form beside it.
    d.fichaCompensacao(s + 3, 0, 190 - s - 3, 7, 20, "Autenticação Mecânica no Verso / Ficha de Compensação", true);
    d.linha(0, 90.5, 190, 90.5, 0.1);
    return layout;
}

TDmCarneReport::TDmCarneReport(QObject *parent) : TDmBaseBoletoCarne(parent)
{
    DefinirLayoutPadrao(LayoutCarne());
}

// An unknown type is refused before the data set is touched. The rows are set before the preview,
// and the report is destroyed when this function ends, even if the preview throws.
void VisualizarCobranca(TDataSet *dataSet, int tipo, QWidget *parent)
{
    std::unique_ptr<TDmBaseBoletoCarne> report;
    if (tipo == TipoCobranca::Boleto)
        report = std::make_unique<TDmBoletoReport>();
    else if (tipo == TipoCobranca::Carne)
        report = std::make_unique<TDmCarneReport>();
    else
        throw EValidationError(QStringLiteral("Tipo de cobrança inválida!"));
    report->SetDataSet(dataSet);
    report->Visualizar(parent);
}

// Uses the slip layout, not the booklet's. An empty file name is a programming error and is
// asserted; a failed export is reported to the caller as EExpectedError with the text the report
// put in erro.
void ExportarCobrancaPDF(TDataSet *dataSet, const QString &fileName)
{
    ORBENTA_ASSERT(!fileName.isEmpty());
    TDmBoletoReport report;
    report.SetDataSet(dataSet);
    QString erro;
    if (!report.ExportarPDF(fileName, &erro))
        throw EExpectedError(erro);
}
