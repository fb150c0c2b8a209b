#pragma once

// The printed receipt (setting "LayoutRecibo" for the layout a station designs): "Recibo N."
// with the number and the amount, "Recebemos de" and the payer block, "A quantia de" and the
// amount in words, "Referente a", "Emitido em" with the issue date in words, "Outras
// Informações" and the signature block. The report data set "DatasetRecibo" is the receipt
// being printed.
//
//   TDmReciboReport r;
//   r.SetRecibo(&recibo);      // the current receipt of recibo.cdsRecibos
//   r.Visualizar(this);

#include "report/NevraReport.h"

#include <memory>

class TReciboDM;

class TDmReciboReport : public TDmNevraReport
{
    Q_OBJECT

public:
    static inline const QString DadosRecibo = QStringLiteral("DatasetRecibo");

    explicit TDmReciboReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TDmReciboReport() override;

    QString NomeParametroLayout() const override { return QStringLiteral("LayoutRecibo"); }
    void SetRecibo(TReciboDM *value);
    void AntesDeImprimir() override;

    static TReportLayout LayoutRecibo();
    // "sexta-feira, 18 de dezembro de 2026".
    static QString DataPorExtenso(const QDate &data);

private:
    TReciboDM *m_recibo = nullptr;
    std::unique_ptr<TMemoryReportDataSource> m_dados;
};
