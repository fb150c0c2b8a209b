#pragma once

// TDmProgComReport prints the day's commercial schedule break by break ("Programação
// Comercial"): the break time on the first row of its break, the client, material, time code,
// file code and the flags "(+)" (filler) and "(D)" (fixed placement) of each insertion, and
// the break's total time in its footer.
//
//   TDmProgComReport r;
//   r.setSubTitulo(data.toString("dd/MM/yyyy dddd"));
//   r.Visualizar(*progComData.cdsComercial);

#include "report/NevraReport.h"

#include <memory>

class TDataSet;

class TDmProgComReport : public TDmNevraReport
{
    Q_OBJECT

public:
    static inline const QString NomeRelatorio = QStringLiteral("Programação Comercial");

    explicit TDmProgComReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TDmProgComReport() override;

    static TReportLayout LayoutProgCom();
    // Binds the insertions (DATA, HORARIO, POSICAO order) the report prints.
    void Vincular(TDataSet &insercoes);
    void Visualizar(TDataSet &insercoes, QWidget *parent = nullptr);

private:
    std::unique_ptr<TMemoryReportDataSource> m_insercoes;
};
