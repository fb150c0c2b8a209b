#pragma once

// TFormBaseConsultaPivot shows the result of the consult in a pivot grid: the fields a screen
// declares (PivotGrid->engine().addField in its constructor) are dragged by the user between the
// row, column, data and filter areas; the cells sum or count, with sub totals and grand totals;
// row and column values expand and collapse; a double click on a cell (or "Detalhar" on the
// selection) shows the records behind it. The layout (areas, order, sorts, filters, widths,
// collapsed values) is restored when the screen is first shown and stored when it goes, as
// the grid consults keep theirs. The four exports write the pivot as shown, every group open;
// "Imprimir" prints it in landscape. "Avançado" shows or hides the field areas.

#include "BaseConsulta.h"

#include "pivot/PivotGrid.h"

#include <QSortFilterProxyModel>

class TDataSetModel;

// The source rows behind the cells a user drilled into, as a model over the consult's data.
class TPivotDrillDownModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setRows(const QList<int> &rows);
    const QList<int> &rows() const { return m_list; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QList<int> m_list;
    QSet<int> m_rows;
};

class TFormBaseConsultaPivot : public TFormBaseConsulta
{
    Q_OBJECT

public:
    explicit TFormBaseConsultaPivot(QWidget *parent = nullptr);
    ~TFormBaseConsultaPivot() override;

    TPivotGrid *PivotGrid = nullptr;
    QAction *ActionAvancado = nullptr;
    QAction *ActionDetalhar = nullptr;
    QMenu *MenuPivot = nullptr;
    // The drill-down rows, in the consult's data set's own columns.
    TPivotDrillDownModel *DrillDown() const { return m_drillDown; }

    IPrintControl *GetPrintControl() override;
    bool ImprimirPaisagem() override { return true; }
    bool GradeComFoco() override;
    void FocarGrade() override;
    void SetDataSet(TQueryDataSet *value) override;
    void AposAbrir() override;

    // The layout file of the pivot (folder and prefix of the grid layouts).
    QString ArquivoLayout() const;
    void RestaurarLayout();
    void SalvarLayout();

    // Writes the pivot to a file; the kinds are those of the export actions (xlsx, html, xml, txt).
    void ExportarPara(int kind, const QString &arquivo);
    // The records behind the cells: the drill-down model is set to them, then MostrarDetalhes.
    void Detalhar(const QList<int> &sourceRows);

protected:
    // Shows the drill-down records; the base opens a window with a table over DrillDown().
    virtual void MostrarDetalhes();
    void showEvent(QShowEvent *event) override;
    void exportar(int kind) override;

private:
    TDataSetModel *m_model = nullptr;
    TPivotDrillDownModel *m_drillDown = nullptr;
    IPrintControl *m_printControl = nullptr;
    bool m_layoutRestaurado = false;
};
