#pragma once

// The sheet of a CD: code, performer and title of the CD the form shows, then one line per song.
//
//   TDmCDReport report;
//   report.Visualizar(&cdsCD, &cdsMusicas);

#include "NevraReport.h"

class TDmCDReport : public TDmNevraReport
{
    Q_OBJECT
public:
    static inline const QString NomeRelatorio = QStringLiteral("Impressão de CD");

    explicit TDmCDReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);

    // "DatasetCD" is the current record of `cd`; "DatasetMusica" every song of `musicas` (a
    // detail data set that follows its master).
    void Vincular(TDataSet *cd, TDataSet *musicas);
    void Visualizar(TDataSet *cd, TDataSet *musicas, QWidget *parent = nullptr);
    using TCustomDmReport::Visualizar;

    static TReportLayout LayoutCD();
};
