#pragma once

// The sheet of a recording's text: client, description and start date of the record the form
// shows, and under them its rich text, as tall as it needs.
//
//   TDmTextoReport report;
//   report.Visualizar(&cdsTextos);

#include "NevraReport.h"

class TDmTextoReport : public TDmNevraReport
{
    Q_OBJECT
public:
    static inline const QString NomeRelatorio = QStringLiteral("Texto para a Gravação");

    explicit TDmTextoReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);

    // Binds "DatasetTextos" to the current record of `textos`.
    void Vincular(TDataSet *textos);
    void Visualizar(TDataSet *textos, QWidget *parent = nullptr);
    using TCustomDmReport::Visualizar;

    static TReportLayout LayoutTexto();
};
