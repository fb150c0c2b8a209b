#pragma once

// TGridDataController is what a consult grid shows of a data set, apart from any widget: its
// columns (field, caption, editor kind, visibility, position, width, sort, grouping, footer
// summary), the records that pass the grid's own value filter in the grid's order (Portuguese
// collation for texts, case-insensitive), the group tree built from the grouping columns and
// the footer summaries. The grid model, the layout files, the grid status and the exports all
// read it, so each of them is tested without a window.
//
//   TGridDataController c(&ds);
//   c.CriarColunasDosCampos(QStringLiteral("GridView"));
//   c.OrdenarPor(c.IndexOfField(QStringLiteral("NOME")), Qt::AscendingOrder);
//   c.Agrupar(c.IndexOfField(QStringLiteral("CIDADE")));
//   TVariant total = c.Sumario(c.IndexOfField(QStringLiteral("VALOR")));

#include "data/DataSet.h"

#include <QCollator>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class TGridEditorKind : std::uint8_t { geTexto, geCheckBox, geImagem, geMemo };

struct TGridColumn
{
    QString name; // view name + field name ("GridViewNOME"); "#" column: view name + "RowNumber"
    QString caption;
    TField *field = nullptr; // none for the row-number column
    TGridEditorKind editor = TGridEditorKind::geTexto;
    bool visible = true;
    bool customizable = true; // offered in the column customisation
    int position = 0; // visual order among all columns
    int width = 60;
    int sortIndex = -1; // place in the sort order, -1 when not sorted
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    int groupIndex = -1; // place among the grouping columns, -1 when not grouped
    std::optional<TSummaryKind> summary;
    QString summaryFormat; // "%1 registro(s)": the footer's text around the value; empty: the grid's

    bool isRowNumber() const { return field == nullptr; }
};

// One group row: the value of its grouping column shared by its records, its sub-groups (or,
// at the last grouping level, its records) and its parent.
struct TGridGroup
{
    int level = 0; // 0 for the first grouping column
    int column = -1;
    TVariant value;
    TGridGroup *parent = nullptr;
    int indexInParent = 0;
    int firstRecord = 0; // range in TGridDataController::Records()
    int recordCount = 0;
    std::vector<std::unique_ptr<TGridGroup>> groups;
};

// A value filter of one column: the records whose value is one of `values`.
struct TGridFilterItem
{
    int column = -1;
    std::vector<TVariant> values;
};

class TGridDataController : public QObject
{
    Q_OBJECT

public:
    explicit TGridDataController(TDataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~TGridDataController() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    QString ViewName() const { return m_viewName; }
    void SetViewName(const QString &name) { m_viewName = name; }

    // ---- columns ----
    const std::vector<TGridColumn> &Columns() const { return m_columns; }
    TGridColumn &Column(int i) { return m_columns[i]; }
    const TGridColumn &Column(int i) const { return m_columns[i]; }
    int ColumnCount() const { return int(m_columns.size()); }
    int IndexOfField(const QString &fieldName) const;
    int IndexOfName(const QString &columnName) const;
    // Adds the "#" column (hidden until the user shows it) at the first position.
    int AddRowNumberColumn();
    int AddColumn(TGridColumn column);
    // Every column taken away (a grid whose data set is replaced by one with other fields).
    void RemoverColunas();
    // Builds or updates one column per field of the data set (see the header of GridUtils.h).
    void CriarColunasDosCampos(const QString &viewName, int digitWidth = 7);
    // The data set's current view applied: field columns hidden, then the view's fields shown in
    // its order with their widths, and its summaries put in the footer.
    void AplicarVisualizacao(int digitWidth = 7);
    // Column indexes in visual order, visible ones only when asked.
    std::vector<int> ColumnsInOrder(bool visibleOnly) const;
    void MoveColumn(int column, int toPosition);
    static int LarguraColuna(int displayWidth, int digitWidth);

    // ---- key ----
    QString KeyFieldNames() const { return m_keyFieldNames; }
    void SetKeyFieldNames(const QString &names) { m_keyFieldNames = names; }
    // The record identifier of a cursor row: the key fields' values as text, ";" between them.
    QString RecordKey(int record) const;

    // ---- order, grouping, filter ----
    // Sorts by one column (clearing the others unless `add`); Qt::AscendingOrder first.
    void OrdenarPor(int column, Qt::SortOrder order, bool add = false);
    void LimparOrdenacao();
    bool TemOrdenacao() const;
    // Sorted columns in sort order.
    std::vector<int> SortColumns() const;
    void Agrupar(int column, int groupIndex = -1);
    void Desagrupar(int column);
    void DesagruparTodos();
    std::vector<int> GroupColumns() const;
    void SetFiltro(std::vector<TGridFilterItem> filtro);
    void AdicionarFiltro(int column, std::vector<TVariant> values);
    void LimparFiltro();
    const std::vector<TGridFilterItem> &Filtro() const { return m_filter; }
    bool FiltroAtivo() const { return m_filterEnabled; }
    void SetFiltroAtivo(bool enabled);
    // The filter as the filter panel shows it: "Cidade = 'Santos' E Código em (1, 2)".
    QString TextoFiltro() const;

    // ---- rows ----
    // The data set's cursor rows that pass the filter, in grid order (grouping columns first).
    const std::vector<int> &Records() const { return m_records; }
    int RecordIndexOf(int record) const; // position in Records(), -1 when filtered out
    const TGridGroup &Root() const { return *m_root; }
    bool Agrupado() const { return !GroupColumns().empty(); }
    // The group rows from the root to the leaf group holding a record position.
    std::vector<const TGridGroup *> GroupPath(int recordPosition) const;

    // ---- values ----
    TVariant Value(int record, int column) const;
    QString DisplayText(int record, int column) const;
    static QString FormatValue(const TField &field, const TVariant &value);
    QString GroupText(const TGridGroup &group) const;
    // The footer summary of a column over the filtered records (Null when none).
    TVariant Sumario(int column) const;
    TVariant SumarioGrupo(const TGridGroup &group, int column) const;
    QString TextoSumario(int column) const;
    // A screen's own text of a footer summary (a sum of frames as a time code); no value: the
    // grid's text.
    std::function<std::optional<QString>(int column, const TVariant &value)> TextoSumarioTela;
    // A screen's own text of a cell that depends on other fields of its row (a cancelled
    // invoice's number); no value: the grid's text.
    std::function<std::optional<QString>(int record, int column)> TextoCelulaTela;

    // Re-reads the data set: filter, order and groups (after a reload or an edit).
    void Refresh();
    // Holds Refresh back; the last EndUpdate refreshes once.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

signals:
    void aboutToReset();
    void reset();
    void columnsChanged();

private:
    std::function<bool(int, int)> makeComparator(const std::vector<std::pair<int, bool>> &keys);
    bool passesFilter(int record) const;
    void buildGroups();
    void buildLevel(TGridGroup &node, int level, const std::vector<int> &groupCols,
                    const std::function<int(int, int, int)> &cmp);
    TVariant summarize(int column, int first, int count) const;
    void request();

    QPointer<TDataSet> m_dataSet;
    QString m_viewName;
    QString m_keyFieldNames;
    std::vector<TGridColumn> m_columns;
    std::vector<int> m_records;
    std::vector<int> m_positionOfRecord;
    std::unique_ptr<TGridGroup> m_root;
    std::vector<TGridFilterItem> m_filter;
    bool m_filterEnabled = true;
    int m_updating = 0;
    bool m_pending = false;
    QCollator m_collator;
};
