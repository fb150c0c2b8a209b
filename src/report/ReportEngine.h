#pragma once

// The band engine: runs a layout over its data sources and produces the page model. Bands print
// in the order the layout lists them, as the band kinds say: report title and page header at
// the top of the page, page footer at its foot, master data once per record with its group
// headers and footers, detail data once per linked record under each master record, data
// headers and footers around them, summary at the end. A band that does not fit moves to the
// next column or page; stretched memos and rich texts grow their band, and a band grown taller
// than a whole column goes on over the next ones, its text cut between paragraphs. When a text names
// TotalPages the report is prepared twice, the second pass knowing the page count
// ("Página 1 de 2").
//
//   TReportEngine engine(layout);
//   engine.setDataSource("Empresa", &empresa);
//   engine.setVariable("Titulo", "Contratos");
//   TPreparedReport report = engine.prepare();

#include "PreparedReport.h"
#include "ReportDataSource.h"
#include "ReportLayout.h"
#include "TextMeasurer.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>

class TReportEngine
{
public:
    // A runaway report (a data source that never ends) stops here with an error.
    static constexpr int MaxPages = 20000;

    explicit TReportEngine(TReportLayout layout);
    ~TReportEngine();

    // The source is not owned; names match the layout's data sets without regard to case.
    void setDataSource(const QString &name, IReportDataSource *source);
    void setVariable(const QString &name, const QVariant &value);
    // Defaults to the real fonts; tests pass a fixed-pitch measurer.
    void setMeasurer(ITextMeasurer *measurer);
    // The clock behind Date and Time; defaults to the current local time.
    void setClock(std::function<QDateTime()> clock);
    void setFrameRate(int framesPorSegundo, bool dropFrame);

    const TReportLayout &layout() const { return m_layout; }

    // Raises EReportError for a layout that is not valid or names an unknown data set or field.
    TPreparedReport prepare();

private:
    friend class TReportPass;
    TReportLayout m_layout;
    QHash<QString, IReportDataSource *> m_sources;
    QHash<QString, QVariant> m_variables;
    TFontTextMeasurer m_fontMeasurer;
    ITextMeasurer *m_measurer = &m_fontMeasurer;
    std::function<QDateTime()> m_clock;
    int m_framesPorSegundo = 1;
    bool m_dropFrame = false;
};
