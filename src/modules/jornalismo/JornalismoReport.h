#pragma once

// The newsroom's texts on paper ("Jornalismo", portrait): per text its subject in bold, a line
// with the date, weekday and hour, and the rich-text body as tall as it needs. A text that does
// not fit above the footer starts on a new page, but the first one always starts on the first;
// with SepararPorPagina every text starts a page of its own.
//
//   TDmJornalismoReport report;
//   report.SepararPorPagina = true;
//   report.Visualizar(dm);

#include "report/NevraReport.h"

class TdmJornalismo;

class TDmJornalismoReport : public TDmNevraReport
{
    Q_OBJECT
public:
    static inline const QString NomeRelatorio = QStringLiteral("Jornalismo");

    explicit TDmJornalismoReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);

    bool SepararPorPagina = false;

    // Binds the texts of `dm`'s data set, as it is filtered.
    void Vincular(TdmJornalismo *dm);
    void Visualizar(TdmJornalismo *dm, QWidget *parent = nullptr);
    using TCustomDmReport::Visualizar;

    static TReportLayout LayoutJornalismo();

protected:
    void AjustarLayout(TReportLayout &layout) override;
};
