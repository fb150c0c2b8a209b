#pragma once

// TFormBaseConsulta is the base of every screen that lists the records of a query: a filter
// area on top, a tool bar (Exportar, Imprimir, Pesquisar) and the result below. It fixes the
// search pipeline (`Pesquisar`, see PesquisaConsulta.h) whose steps descendants override, the
// keys of the consults (Enter opens the record or searches, Delete deletes, Esc clears the
// filters or cancels a modal screen; only without Shift, Ctrl or Alt), select all/none over a
// Boolean field, and the binding to a TQueryDataSet. It implements IDocumentModule, so the main
// window finds the tab already showing the consult of a feature.

#include "PesquisaConsulta.h"

#include "core/ModuleManager.h"
#include "data/QueryDataSet.h"
#include "ui/forms/BaseForm.h"

#include <QPointer>

class IPrintControl;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

class TFormBaseConsulta : public TFormBase, public IEtapasPesquisa, public IDocumentModule
{
    Q_OBJECT
    Q_INTERFACES(IDocumentModule)

public:
    explicit TFormBaseConsulta(QWidget *parent = nullptr);
    ~TFormBaseConsulta() override;

    TQueryDataSet *DataSet() const { return m_dataSet; }
    QString DocumentID() const { return m_documentId; }
    QString GetDocumentID() const override { return m_documentId; }
    void SetDocumentID(const QString &id) override { m_documentId = id; }

    // Modal runs (the selection mode): shown with exec(), closed with a modal result.
    bool Modal() const { return isModal(); }
    TModalResult ExecutarModal();
    // Closes a modal run with the result (ActionSelecionarExecute closes with OK).
    void Fechar(TModalResult result) { done(result); }
    void ActionSelecionarExecute() { Fechar(mrOk); }
    bool StoreGrid = true;
    bool PesquisarOnShow = false;
    bool FiltroPadraoOnShow = true;
    // The Boolean field that select all/none sets.
    TField *CampoSelecao = nullptr;

    void Pesquisar();
    void MarcarTodos(bool selecionado);
    // The title of a printout asked from the user; false when cancelled.
    virtual bool PerguntarTituloRelatorio(QString &titulo);
    // "Imprimir": the title, then the print preview of the print control; a cancelled title
    // does nothing.
    void Imprimir();

    QWidget *Panel1 = nullptr;
    QWidget *LayoutControlFiltros = nullptr;
    QHBoxLayout *LayoutFiltros = nullptr;
    QToolBar *BarraFerramentas = nullptr;
    QWidget *LayoutControlConteudo = nullptr;
    QVBoxLayout *LayoutConteudo = nullptr;
    QToolButton *BotaoExportar = nullptr;
    QMenu *MenuExportar = nullptr;

    QAction *ActionPesquisar = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionExportarExcel = nullptr;
    QAction *ActionExportarHtml = nullptr;
    QAction *ActionExportarXml = nullptr;
    QAction *ActionExportarTxt = nullptr;
    QAction *ActionSelecionarTodos = nullptr;
    QAction *ActionSelecionarNenhum = nullptr;

    // The virtual operations, in the order of the consult bases.
    // The printable control, made on first use; none while no report engine is installed.
    virtual IPrintControl *GetPrintControl() { return nullptr; }
    virtual bool ImprimirPaisagem() { return true; }
    virtual QString GetTituloRelatorio() { return windowTitle(); }
    // The "Exportar" button stays enabled on a searched empty list (a screen whose own exports
    // write a file for no rows); the grid's own exports stay disabled.
    virtual bool ExportaListaVazia() const { return false; }
    virtual bool GradeComFoco() = 0;
    void AbrirDataSet() override;
    void AplicarFiltros() override {}
    void AposAbrir() override {}
    virtual void Excluir() {}
    virtual void Inserir() {}
    void AposPesquisar() override {}
    virtual void AbrirRegistro() {}
    virtual void SetDataSet(TQueryDataSet *value);
    virtual void FocarGrade() = 0;
    virtual void AposMarcar() {}
    virtual void LimparFiltros();
    virtual void FiltroPadrao() { LimparFiltros(); }
    void AntesDePesquisar() override {}

    // The key handling, as the posted messages of the consults run it.
    void TeclaEnter();
    void TeclaDelete();
    void TeclaEsc();

    void DoAfterShow() override;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs an action's work; a failure goes to the user as the program's error display does.
    void executar(const std::function<void()> &work);
    void atualizarAcoes();
    virtual void exportar(int kind);
    // Whether a key reaching `watched` is handled by the consult; the search box of the grid
    // consult takes the arrows.
    virtual bool teclaEspecial(QObject *watched, int key);

private:
    QPointer<TQueryDataSet> m_dataSet;
    QString m_documentId;
    bool m_shownOnce = false;
    bool m_afterShowDone = false;
};
