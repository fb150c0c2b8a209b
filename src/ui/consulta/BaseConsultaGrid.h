#pragma once

// TFormBaseConsultaGrid shows the result of the consult in a TGridView: a free-text search box
// over a chosen field or over every searchable field ("[ Todos ]"), the data set's views in the
// "Visualização" list of the right tool bar, a default order, the exports, expand and collapse
// of groups, the "#" row-number column and the cancelled records painted grey.

#include "BaseConsulta.h"

#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

class TFormBaseConsultaGrid : public TFormBaseConsulta
{
    Q_OBJECT

public:
    explicit TFormBaseConsultaGrid(QWidget *parent = nullptr);

    QWidget *GrupoPesquisarEm = nullptr;
    QLineEdit *EditPesquisar = nullptr;
    QComboBox *ComboCampos = nullptr;
    TGridView *Grid = nullptr;
    QToolBar *BarraDireita = nullptr;
    QComboBox *ComboVisualizacao = nullptr;
    QAction *ActionExpandirTodos = nullptr;
    QAction *ActionRecolherTodos = nullptr;
    bool PermitirPesquisarTodos = true;
    TGridHelper *GridHelper() const { return m_gridHelper; }

    IPrintControl *GetPrintControl() override;
    bool GradeComFoco() override;
    void FocarGrade() override;
    void SetDataSet(TQueryDataSet *value) override;
    void AplicarFiltros() override;
    void AbrirDataSet() override;
    void AposAbrir() override;
    void AposPesquisar() override;
    void LimparFiltros() override;
    virtual bool RegistroCancelado(int record)
    {
        Q_UNUSED(record);
        return false;
    }
    virtual void VisualizacaoClick(int index);
    virtual void OrdenacaoPadrao();
    // The grid's pop-up menu on its rows: "Expandir Todos" and "Recolher Todos" while grouped.
    // Screens add their own actions; an empty menu does not show.
    virtual void MenuLinhas(QMenu &menu);

    // The field list: "[ Todos ]" (when allowed) and the searchable fields by display label.
    void PreencherCampos();
    void ResetarCampos();
    // The field chosen in the list, empty for "[ Todos ]".
    QString CampoSelecionado() const;

    void DoAfterShow() override;

protected:
    void FormShow() override;
    bool teclaEspecial(QObject *watched, int key) override;
    void exportar(int kind) override;

private:
    void preencherVisualizacoes();
    // The default order, when the user may sort and the grid has no order yet.
    bool aplicarOrdenacaoPadrao();

    TGridHelper *m_gridHelper = nullptr;
    IPrintControl *m_printControl = nullptr;
    bool m_primeiraAbertura = true;
    bool m_aposExibirFeito = false;
};
