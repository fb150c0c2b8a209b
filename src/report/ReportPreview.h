#pragma once

// The preview of a prepared report: page navigation, zoom, find, print, export (PDF, HTML,
// image, text) and mail. The widget only shows the page model and hands the commands to the
// renderers; the report that made it is needed only for mailing.
//
//   TReportPreview::Executar(report.Preparar(), &report, this);   // modal window

#include "PreparedReport.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPageLayout;
class QLineEdit;
class QScrollArea;
class QAction;
class TCustomDmReport;
class TPreviewPage;

class TReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPreview(QWidget *parent = nullptr);
    ~TReportPreview() override;

    void setReport(const TPreparedReport &report, TCustomDmReport *source = nullptr);
    const TPreparedReport &report() const { return m_report; }

    int pageCount() const { return static_cast<int>(m_report.pages.size()); }
    int currentPage() const { return m_page; } // 0-based
    void goToPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // The next item, after the one found last, whose text holds `text` (letter case ignored);
    // shows its page and frames it. False when there is none up to the end.
    bool find(const QString &text);
    QRectF highlight() const { return m_highlight; }

    // The export by the file's extension: .pdf, .html, .txt, .jpg, .png or .prn (dot-matrix).
    bool exportTo(const QString &path, QString *error = nullptr);

    // Page set-up: the report's pages get the paper, orientation and margins and are prepared
    // again. Only a preview of a report (not of a bare page model) can; false with the reason.
    bool canSetUpPage() const;
    bool applyPageLayout(const QPageLayout &layout, QString *error = nullptr);
    // The pages as dot-matrix text, raw to a CUPS queue or to a device or file (one of the two).
    bool printDotMatrix(const QString &queue, const QString &device, QString *error = nullptr);

    static void Executar(const TPreparedReport &report, TCustomDmReport *source, QWidget *parent);

signals:
    void pageChanged(int page);

private:
    void refresh();
    void exportWithDialog();
    void printWithDialog();
    void mail();
    void pageSetupWithDialog();
    void dotMatrixWithDialog();

    TPreparedReport m_report;
    QPointer<TCustomDmReport> m_source;
    int m_page = 0;
    double m_zoom = 1.0;
    QRectF m_highlight;
    int m_findPage = 0;
    int m_findItem = -1;
    QString m_findText;
    TPreviewPage *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QAction *m_mailAction = nullptr;
    QAction *m_pageSetupAction = nullptr;
};
