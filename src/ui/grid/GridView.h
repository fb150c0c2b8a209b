#pragma once

// TGridView is the consult grid over the grid model of a data set: a QTableView while the grid
// is flat (uniform row heights, nothing laid out per row, so opening 10 000 rows costs what the
// visible rows cost) and a QTreeView while columns are grouped or the grid has a detail level
// (made the first time it is needed).
// Both share the header that sorts (click; Shift+click adds a column), moves, resizes and hides
// columns, a header menu to group, filter by value, choose the footer summary and show columns,
// the footer with the summaries, and the filter panel that shows the grid's value filter with a
// switch and a clear button. Its focused row follows the data set's cursor and moves it, so a consult's Editar and
// Excluir act on the row the user sees.
//
//   TGridView *grid = new TGridView(form);
//   grid->setObjectName(QStringLiteral("GridView"));
//   grid->SetDataSet(dm->cdsClientes);
//   grid->Controller().CriarColunasDosCampos(grid->objectName());

#include "GridDataController.h"
#include "GridModel.h"

#include <QWidget>

class QAbstractItemView;
class QCheckBox;
class QHeaderView;
class QTableView;
class QTreeView;
class QLabel;
class QToolButton;
class TGridFooter;

class TGridView : public QWidget
{
    Q_OBJECT

public:
    explicit TGridView(QWidget *parent = nullptr);
    ~TGridView() override;

    // A cell's text colour made readable on the background it is drawn on: one too close to it
    // (a screen's navy on a dark skin's grid) is lightened, or darkened, in its own hue until it
    // stands out; a readable one is kept.
    static QColor CorLegivel(const QColor &texto, const QColor &fundo);

    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSet() const { return m_controller.DataSet(); }
    TGridDataController &Controller() { return m_controller; }
    const TGridDataController &Controller() const { return m_controller; }
    TGridModel &Model() { return *m_model; }
    // The view showing the rows now (the table, or the tree while grouped), and its header.
    QAbstractItemView &View() const { return *m_view; }
    QHeaderView *Header() const;
    bool MostraArvore() const;

    // Shows the controller's columns (visibility, order, widths, sort indicator) in the header.
    void AplicarColunas();

    // ---- rows ----
    int FocusedRecord() const; // the data set's cursor row, -1 on a group row or none
    void SetFocusedRecord(int record);
    void FocarPrimeiraLinha();
    std::vector<int> SelectedRecords() const; // data rows only, in grid order
    void SelecionarRegistros(const std::vector<int> &records, bool clear = true);
    void LimparSelecao();
    int RowCount() const; // data rows that pass the filter
    void ExpandirTodos();
    void RecolherTodos();
    // Expanded group rows as value paths from the top group (texts of the values).
    bool GrupoExpandido(const TGridGroup &group) const;
    void ExpandirGrupo(const TGridGroup &group, bool expand = true);
    int TopRecord() const;
    void SetTopRecord(int record);

    // ---- detail level ----
    // With a detail level the grid shows as a tree: each data row for which temDetalhe holds
    // expands to the widget criar builds for the record (a grid of its detail rows), made the
    // first time the row is expanded and kept until the rows are read again.
    using TCriarDetalhe = std::function<QWidget *(int record, QWidget *parent)>;
    void SetDetalhe(std::function<bool(int record)> temDetalhe, TCriarDetalhe criar);
    // Drops the detail callbacks and nothing else: for an owner whose callbacks read its own
    // members, from its destructor, before its child grid is destroyed and repainted.
    void EsquecerDetalhe();
    bool TemNivelDetalhe() const { return bool(m_criarDetalhe); }
    void ExpandirDetalhe(int record, bool expand = true);
    bool DetalheExpandido(int record) const;
    // The detail widget of a record, nullptr until its row was first expanded.
    QWidget *Detalhe(int record) const;

    // ---- look ----
    void SetHeaderVisible(bool visible);
    void SetFilterBoxAlwaysVisible(bool always);
    bool FiltroVisivel() const;
    void SetStoreLayoutFile(const QString &file) { m_layoutFile = file; }
    QString StoreLayoutFile() const { return m_layoutFile; }
    // Whether the user may sort by the header (the consults allow it).
    bool SortingAllowed() const { return m_sortingAllowed; }
    void SetSortingAllowed(bool allowed) { m_sortingAllowed = allowed; }

signals:
    void recordDoubleClicked(int record);
    void focusedRecordChanged(int record);
    void layoutChanged();
    // The context menu of the rows was asked for, at a global position.
    void rowsContextMenu(const QPoint &globalPos);

private:
    void headerClicked(int section);
    void headerMenu(const QPoint &pos);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void sectionResized(int logical, int oldSize, int newSize);
    void currentChanged(const QModelIndex &current);
    void dataSetScrolled();
    void beforeReset();
    void afterReset();
    void updateFilterPanel();
    void updateSpans();
    void escolherVista();
    void conectarSelecao();
    void configurarVista(QAbstractItemView *view, QHeaderView *header);
    void conectarRodape(QAbstractItemView *view, QHeaderView *header);
    void criarArvore();
    void criarPainelFiltro();
    void linhaExpandida(const QModelIndex &index);
    int primeiraColunaVisivel() const;

    TGridDataController m_controller;
    TGridModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QTableView *m_table = nullptr;
    QAbstractItemView *m_view = nullptr;
    TGridFooter *m_footer = nullptr;
    QWidget *m_filterPanel = nullptr;
    QCheckBox *m_filterSwitch = nullptr;
    QLabel *m_filterText = nullptr;
    QToolButton *m_filterClear = nullptr;
    bool m_filterAlways = false;
    bool m_applying = false;
    bool m_syncing = false;
    bool m_sortingAllowed = true;
    bool m_headerVisible = true;
    int m_focusBeforeReset = -1;
    QString m_layoutFile;
    TCriarDetalhe m_criarDetalhe;
};
