#pragma once

// The report designer: the page with its bands and objects, edited with the mouse (see
// TReportDesignCanvas), beside the tree of pages, bands and objects, the lists of the report's
// data sets with their fields and of the functions with their descriptions (a double click or a
// drag puts a memo with the expression on the page), the inspector of the selection's
// properties, and a live preview of the report over its own data, prepared again a moment after
// every change. Every change is one step of the undo stack. Layouts stay data: the designer
// changes the fields of TReportLayout and nothing else. "Salvar" stores the layout as the user's
// layout of the report (the right to do so is checked by the report's store); "Abrir..." loads
// a layout file and stores it at once; "Salvar como..." writes a file and leaves the stored
// layout alone; "Restaurar Layout Padrão" asks, then goes back to the layout compiled into the
// program.
//
//   TReportLayoutEditor editor(report);
//   editor.Selecionar(0, 1, 0);                    // page 1, its second band, first object
//   editor.DefinirPropriedade("text", "Total: [Soma]");
//   editor.Modelo()->PilhaDesfazer()->undo();

#include "CustomReport.h"
#include "ReportDesignerModel.h"

#include <QWidget>

#include <functional>

class QFormLayout;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QTabWidget;
class TReportDesignCanvas;
class TReportPreview;

class TReportLayoutEditor : public QWidget
{
    Q_OBJECT
public:
    using TSelecao = TReportDesignerModel::TSelecao;

    explicit TReportLayoutEditor(TCustomDmReport &report, QWidget *parent = nullptr);
    ~TReportLayoutEditor() override;

    const TReportLayout &Layout() const { return m_model->Layout(); }
    bool Modificado() const { return m_model->Modificado(); }
    TSelecao Selecao() const { return m_model->Selecao(); }
    void Selecionar(int page, int band = -1, int object = -1) { m_model->Selecionar(page, band, object); }
    TReportDesignerModel *Modelo() const { return m_model; }

    // The properties of the selection by name ("name", "height", "text", "font.bold", "x" ...),
    // as the panel shows and edits them. False for a name the selection does not have or a
    // value it refuses (a negative height ...).
    QStringList Propriedades() const { return m_model->Propriedades(); }
    QVariant Propriedade(const QString &nome) const { return m_model->Propriedade(nome); }
    bool DefinirPropriedade(const QString &nome, const QVariant &valor)
    {
        return m_model->DefinirPropriedade(nome, valor);
    }

    // Structure: a band is added to the selected page (after the selected band), an object to
    // the selected band; names are made unique.
    void AdicionarBanda(TBandType tipo) { m_model->AdicionarBanda(tipo); }
    void AdicionarObjeto(TObjectKind tipo) { m_model->AdicionarObjeto(tipo); }
    void ExcluirSelecao() { m_model->ExcluirSelecao(); }

    // Prepares the preview now (the editor does it by itself shortly after each change). The
    // message of a layout the data cannot fill is kept in ErroPreview and shown above it.
    void AtualizarPreview();
    QString ErroPreview() const { return m_erroPreview; }
    TReportPreview *Preview() const { return m_preview; }
    QTreeWidget *Arvore() const { return m_arvore; }
    TReportDesignCanvas *Pagina() const { return m_canvas; }
    // The data sets with their fields and the variables; the functions. Each item carries the
    // expression a double click inserts (Qt::UserRole).
    QTreeWidget *ListaDados() const { return m_dados; }
    QTreeWidget *ListaFuncoes() const { return m_funcoes; }
    QWidget *PainelPropriedades() const { return m_painel; }

    // False (with the message shown) when the layout is not valid or may not be stored.
    bool Salvar();
    bool AbrirArquivo(const QString &arquivo);
    bool SalvarComo(const QString &arquivo);
    void RestaurarPadrao();

    // The dialogs, replaceable (tests answer them).
    std::function<bool(const QString &pergunta)> Confirmar;
    std::function<void(const QString &mensagem)> Informar;
    std::function<QString(bool salvar)> EscolherArquivo;

    // Opens the editor as a modal window over the report.
    static void Executar(TCustomDmReport &report, QWidget *parent = nullptr);

signals:
    void layoutAlterado();

private:
    void montarBarra();
    void montarArvore();
    void montarPainel();
    void montarListas();
    void agendarPainel();
    void alterado(bool estrutura);

    TCustomDmReport &m_report;
    TReportDesignerModel *m_model;
    bool m_montando = false;
    bool m_editandoPainel = false;
    bool m_painelAgendado = false;
    QString m_erroPreview;
    QTreeWidget *m_arvore;
    QTreeWidget *m_dados;
    QTreeWidget *m_funcoes;
    QLabel *m_descricao;
    TReportDesignCanvas *m_canvas;
    QTabWidget *m_abas;
    QWidget *m_painel;
    QFormLayout *m_form;
    QLabel *m_erro;
    TReportPreview *m_preview;
    QTimer *m_timer;
};
