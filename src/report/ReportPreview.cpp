/*
 * Shows one page of a prepared report at a time and passes commands on to the renderer, the
 * dot-matrix export or the report it came from. The page model, current page, zoom, highlight and
 * search position are members of the preview; TPreviewPage holds no copy and reads what it needs
 * back when it sizes and paints itself. A change to what is shown ends in refresh, which brings
 * the label, the actions and the page widget up to date. Applying a page set-up changes the source
 * report, prepares it again and loads the result through setReport.
 */
#include "ReportPreview.h"

#include "CustomReport.h"
#include "DotMatrixExport.h"
#include "ReportPageSetupDialog.h"
#include "ReportRenderer.h"
#include "TextMeasurer.h"

#include "core/StringUtils.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr double ScreenDpi = 96.0;

} // namespace

// The page as the screen shows it at the preview's zoom.
class TPreviewPage : public QWidget
{
public:
    explicit TPreviewPage(TReportPreview *preview) : QWidget(preview), m_preview(preview) {}

    // At zoom 1.0 this is 96 / 25.4, about 3.78 pixels per millimetre, so an A4 page is 794 by
    // 1123 pixels.
    double pxPerMm() const { return ScreenDpi / MmPerInch * m_preview->zoom(); }

    // Needs currentPage to be a valid index whenever there are pages. Without pages the widget
    // shrinks to one pixel.
    void updateSize()
    {
        const TPreparedReport &r = m_preview->report();
        if (r.pages.isEmpty()) {
            setFixedSize(1, 1);
            return;
        }
        const TPreparedPage &p = r.pages.at(m_preview->currentPage());
        setFixedSize(qRound(p.width * pxPerMm()), qRound(p.height * pxPerMm()));
        // Setting an unchanged size repaints nothing, so a new page or highlight at the same size
        // needs this.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const TPreparedReport &r = m_preview->report();
        if (!r.pages.isEmpty())
            TReportRenderer::paintPage(painter, r.pages.at(m_preview->currentPage()), pxPerMm(),
                                       m_preview->highlight());
    }

private:
    TReportPreview *m_preview;
};

TReportPreview::TReportPreview(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->addAction(tr("Imprimir"), this, &TReportPreview::printWithDialog);
    bar->addAction(tr("Exportar"), this, &TReportPreview::exportWithDialog);
    bar->addAction(tr("Matricial..."), this, &TReportPreview::dotMatrixWithDialog);
    m_mailAction = bar->addAction(tr("Enviar por e-mail"), this, &TReportPreview::mail);
    m_pageSetupAction = bar->addAction(tr("Configurar página"), this, &TReportPreview::pageSetupWithDialog);
    bar->addSeparator();
    bar->addAction(tr("Reduzir"), this, [this] { setZoom(m_zoom / 1.25); });
    bar->addAction(tr("Ampliar"), this, [this] { setZoom(m_zoom * 1.25); });
    bar->addAction(tr("100%"), this, [this] { setZoom(1.0); });
    bar->addSeparator();
    m_findEdit = new QLineEdit(bar);
    m_findEdit->setPlaceholderText(tr("Localizar"));
    m_findEdit->setMaximumWidth(180);
    bar->addWidget(m_findEdit);
    // Enter pressed again with the same text moves on to the next match.
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] {
        if (!find(m_findEdit->text()))
            QMessageBox::information(this, tr("Informação"), tr("Texto não encontrado."));
    });
    bar->addSeparator();
    bar->addAction(tr("Primeira"), this, [this] { goToPage(0); });
    // The buttons check no range: goToPage clamps, so stepping back from the first page does
    // nothing.
    bar->addAction(tr("Anterior"), this, [this] { goToPage(m_page - 1); });
    m_pageLabel = new QLabel(bar);
    bar->addWidget(m_pageLabel);
    bar->addAction(tr("Próxima"), this, [this] { goToPage(m_page + 1); });
    bar->addAction(tr("Última"), this, [this] { goToPage(pageCount() - 1); });
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new TPreviewPage(this);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);
    // Must come last: it uses the label, both actions and the page widget made above.
    refresh();
}

TReportPreview::~TReportPreview() = default;

// Keeps its own copy of the pages but just a guarded pointer to the source, which turns null if
// the report is destroyed first. Page, highlight and search start over, because they refer to the
// old pages; the zoom stays. pageChanged is not emitted.
void TReportPreview::setReport(const TPreparedReport &report, TCustomDmReport *source)
{
    m_report = report;
    m_source = source;
    m_page = 0;
    m_highlight = {};
    m_findItem = -1;
    m_findPage = 0;
    m_findText.clear();
    setWindowTitle(report.name);
    refresh();
}

// Out-of-range pages are clamped: with 3 pages, 7 becomes 2; with none, 0. The highlight is
// dropped since its rectangle belongs to the page being left. The search position is kept, so the
// next find for the same text goes on from the last match.
void TReportPreview::goToPage(int page)
{
    const int p = qBound(0, page, qMax(0, pageCount() - 1));
    if (p == m_page)
        return;
    m_page = p;
    m_highlight = {};
    refresh();
    emit pageChanged(m_page);
}

void TReportPreview::setZoom(double zoom)
{
    m_zoom = qBound(0.1, zoom, 8.0);
    refresh();
}

// The search resumes from m_findPage and m_findItem. A text that differs, letter case aside,
// starts at the first item of the page on show, because m_findItem is then -1. After a match in
// item 4 of page 2, the same text looks from item 5 there and then from item 0 of page 3. A miss
// leaves the position as it was, so repeating it fails again without wrapping to the start.
bool TReportPreview::find(const QString &text)
{
    if (text.isEmpty())
        return false;
    if (text.compare(m_findText, Qt::CaseInsensitive) != 0) {
        m_findText = text;
        m_findPage = m_page;
        m_findItem = -1;
    }
    for (int p = m_findPage; p < pageCount(); ++p) {
        const QList<TPreparedItem> &items = m_report.pages.at(p).items;
        for (int i = (p == m_findPage ? m_findItem + 1 : 0); i < items.size(); ++i) {
            if (items.at(i).text.contains(text, Qt::CaseInsensitive)) {
                m_findPage = p;
                m_findItem = i;
                m_page = p;
                m_highlight = items.at(i).rect;
                refresh();
                emit pageChanged(m_page);
                return true;
            }
        }
    }
    return false;
}

// The part after the last dot decides, in either letter case, so "conta.PDF" is a PDF.
bool TReportPreview::exportTo(const QString &path, QString *error)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return TReportRenderer::exportPdf(m_report, path, error);
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return TReportRenderer::exportHtml(m_report, path, error);
    if (ext == QLatin1String("txt"))
        return TReportRenderer::exportText(m_report, path, error);
    if (ext == QLatin1String("prn"))
        return TDotMatrixExport::exportFile(m_report, path,
                                            m_source ? m_source->OpcoesMatricial() : TDotMatrixOptions(), error);
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png"))
        return TReportRenderer::exportImages(m_report, path, 150, error).size() == m_report.pages.size();
    if (error)
        *error = tr("Formato de exportação desconhecido: %1").arg(ext);
    return false;
}

void TReportPreview::Executar(const TPreparedReport &report, TCustomDmReport *source, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(report.name);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *preview = new TReportPreview(&dialog);
    preview->setReport(report, source);
    layout->addWidget(preview);
    dialog.resize(1000, 800);
    dialog.exec();
}

void TReportPreview::refresh()
{
    m_pageLabel->setText(pageCount() == 0 ? tr("0 de 0") : tr("%1 de %2").arg(m_page + 1).arg(pageCount()));
    m_mailAction->setEnabled(m_source && TCustomDmReport::hasMailer());
    m_pageSetupAction->setEnabled(canSetUpPage());
    m_view->updateSize();
}

void TReportPreview::exportWithDialog()
{
    // The file is named after the report, made safe for a file name.
    const QString base = m_report.name.isEmpty() ? QStringLiteral("Anexo")
                                                 : TStringUtils::LimparNomeArquivo(m_report.name, u'_').left(45);
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Exportar"), base + QStringLiteral(".pdf"),
        tr("PDF (*.pdf);;HTML (*.html);;Imagem JPEG (*.jpg);;Imagem PNG (*.png);;Texto (*.txt);;Matricial (*.prn)"));
    if (path.isEmpty())
        return;
    // The path's extension picks the format, not the filter chosen in the dialog.
    QString error;
    if (!exportTo(path, &error))
        QMessageBox::critical(this, windowTitle(), error);
}

void TReportPreview::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!TReportRenderer::print(m_report, printer, &error))
        QMessageBox::critical(this, windowTitle(), error);
}

void TReportPreview::mail()
{
    // The action's state dates from the last refresh; the report may have gone since.
    if (!m_source)
        return;
    // An EError from the mailing ends as a message box; let out, it would pass through Qt's event
    // handling, which exceptions must not cross.
    try {
        m_source->EnviarPorEmail();
    } catch (const EError &e) {
        QMessageBox::critical(this, windowTitle(), e.message());
    }
}

bool TReportPreview::canSetUpPage() const
{
    return !m_source.isNull();
}

// Changes the source first and the preview last. The old layout is copied beforehand, so that a
// failed preparation can put it back, and the new pages go into a local until they are complete;
// on failure m_report is untouched.
bool TReportPreview::applyPageLayout(const QPageLayout &layout, QString *error)
{
    if (!m_source) {
        if (error)
            *error = tr("Esta visualização não pode ser configurada.");
        return false;
    }
    const TReportLayout antes = m_source->Layout();
    m_source->DefinirPagina(layout);
    TPreparedReport report;
    try {
        report = m_source->Preparar();
    } catch (const EError &e) {
        // The pages stay as they were when the report cannot be laid out on the new paper.
        m_source->DefinirLayout(antes);
        if (error)
            *error = e.message();
        return false;
    }
    // setReport goes back to page 0, so the page is put aside and restored. goToPage clamps it:
    // the fifth page of a report that now has 3 becomes the third.
    const int page = m_page;
    setReport(report, m_source);
    goToPage(page);
    return true;
}

// A queue name that is not blank wins over the device. Without a source the default options apply.
bool TReportPreview::printDotMatrix(const QString &queue, const QString &device, QString *error)
{
    const QByteArray bytes =
        TDotMatrixExport::render(m_report, m_source ? m_source->OpcoesMatricial() : TDotMatrixOptions());
    if (!queue.trimmed().isEmpty())
        return TDotMatrixPrinter::EnviarParaFila(queue.trimmed(), bytes, error);
    return TDotMatrixPrinter::EnviarParaDispositivo(device, bytes, error);
}

void TReportPreview::pageSetupWithDialog()
{
    // first() needs a page to exist; the first page's set-up is the one that fills the dialog.
    if (!m_source || m_source->Layout().pages.isEmpty())
        return;
    TReportPageSetupDialog dialog(m_source->Layout().pages.first().pageLayout(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!applyPageLayout(dialog.pageLayout(), &error))
        QMessageBox::critical(this, windowTitle(), error);
}

void TReportPreview::dotMatrixWithDialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Impressão matricial"));
    auto *paraFila = new QRadioButton(tr("Fila de impressão:"));
    auto *fila = new QComboBox;
    fila->setEditable(true);
    fila->addItems(QPrinterInfo::availablePrinterNames());
    auto *paraDispositivo = new QRadioButton(tr("Dispositivo ou arquivo:"));
    auto *dispositivo = new QLineEdit(QStringLiteral("/dev/usb/lp0"));
    (fila->count() > 0 ? paraFila : paraDispositivo)->setChecked(true);
    auto *form = new QFormLayout;
    form->addRow(paraFila, fila);
    form->addRow(paraDispositivo, dispositivo);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(botoes, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    // The radio buttons exclude each other as siblings: here the dialog becomes the parent of
    // both.
    layout->addLayout(form);
    layout->addWidget(botoes);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // The target not chosen goes in empty, because printDotMatrix would prefer a queue name over
    // the device.
    const bool ok = paraFila->isChecked() ? printDotMatrix(fila->currentText(), {}, &error)
                                          : printDotMatrix({}, dispositivo->text(), &error);
    if (!ok)
        QMessageBox::critical(this, windowTitle(), error);
}

#include "moc_ReportPreview.cpp"
