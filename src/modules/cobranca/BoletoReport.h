#pragma once

// The printed slips on the report engine: TDmBaseBoletoCarne binds the slip rows as the report
// data set "Boletos" and, before printing, takes the mail recipient from the current row;
// TDmBoletoReport ("Boleto") prints a delivery protocol, the payer's receipt and the compensation
// form per slip, one slip a page; TDmCarneReport ("Carnê") one leaf per slip, three a page, the
// payer's stub beside the compensation form. The bar code is the row's interleaved 2 of 5 picture.
//
//   VisualizarCobranca(boletos.cdsBoletos, TipoCobranca::Carne);
//   ExportarCobrancaPDF(boletos.cdsBoletos, "/tmp/Boletos.pdf");

#include "report/CustomReport.h"

class TDataSet;

class TDmBaseBoletoCarne : public TCustomDmReport
{
    Q_OBJECT

public:
    static inline const QString NomeDados = QStringLiteral("Boletos");

    explicit TDmBaseBoletoCarne(QObject *parent = nullptr);
    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSetBoletos() const { return m_dataSet; }

    void AntesDeImprimir() override;

private:
    TDataSet *m_dataSet = nullptr;
};

class TDmBoletoReport : public TDmBaseBoletoCarne
{
    Q_OBJECT

public:
    explicit TDmBoletoReport(QObject *parent = nullptr);
    static TReportLayout LayoutBoleto();
};

class TDmCarneReport : public TDmBaseBoletoCarne
{
    Q_OBJECT

public:
    explicit TDmCarneReport(QObject *parent = nullptr);
    static TReportLayout LayoutCarne();
};

namespace TipoCobranca {
inline constexpr int Boleto = 0;
inline constexpr int Carne = 1;
} // namespace TipoCobranca

// Previews the rows as slips (0) or as a booklet (1); the preview also prints, saves the PDF
// and mails. Any other kind: "Tipo de cobrança inválida!".
void VisualizarCobranca(TDataSet *dataSet, int tipo, QWidget *parent = nullptr);
// Writes the rows as slips to a PDF file; EExpectedError with the reason when it cannot.
void ExportarCobrancaPDF(TDataSet *dataSet, const QString &fileName);
